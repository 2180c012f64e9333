// The real game against a real game server, each run a process of its own on its own data
// folder: a company played online, a day played offline, then online again. The offline day's
// progress stays and goes up as the cloud copy, which a second computer of the same player
// then plays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "save/save_document.h"

namespace fs = std::filesystem;

namespace {

struct Server {
  pid_t pid = -1;
  int port = 0;
};

Server StartServer(const std::string& data) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execl(HV_SERVER_BINARY, HV_SERVER_BINARY, "--listen", "127.0.0.1:0", "--data", data.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  FILE* out = ::fdopen(fds[0], "r");
  char line[256] = {};
  Server s;
  s.pid = pid;
  const std::string prefix = "listening on 127.0.0.1:";
  if (out && std::fgets(line, sizeof line, out) && std::string(line).rfind(prefix, 0) == 0)
    s.port = std::atoi(line + prefix.size());
  // The server's later lines go nowhere; its log is in its data folder.
  return s;
}

// Plays a script with the real game; the exit status.
int Play(const std::string& data, const std::string& script, const std::string& server) {
  std::vector<std::string> args = {HV_GAME_BINARY, "--headless", "--language", "en", "--assets", HV_ASSETS_DIR,
                                   "--data-dir", data, "--script", script, "--screenshot", data + "/last.png"};
  if (server.empty()) {
    args.push_back("--offline");
  } else {
    args.push_back("--server");
    args.push_back(server);
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Script(const char* name) { return std::string(HV_E2E_DIR) + "/" + name; }

SaveSetSummary SaveOf(const std::string& data) { return ReadSaveSetSummary(data + "/"); }

class CloudProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hv-cloud-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    server = StartServer(root + "/server");
    ASSERT_GT(server.port, 0);
    discovery = "http://127.0.0.1:" + std::to_string(server.port) + "/ip_release.json";
  }
  void TearDown() override {
    if (server.pid > 0) {
      ::kill(server.pid, SIGTERM);
      ::waitpid(server.pid, nullptr, 0);
    }
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(root, ec);
  }
  std::string root, discovery;
  Server server;
};

}  // namespace

TEST_F(CloudProgress, AnOfflineDayStaysAndGoesUpAtTheNextOnlineStart) {
  const std::string pc = root + "/pc";
  fs::create_directories(pc);
  // Online: a new company's first voyage, collected and uploaded.
  ASSERT_EQ(Play(pc, Script("voyage.txt") , discovery), 0) << "online voyage; last frame " << pc << "/last.png";
  ASSERT_EQ(Play(pc, Script("cloud_wait.txt"), discovery), 0);
  const SaveSetSummary online = SaveOf(pc);
  ASSERT_TRUE(online.whole);
  ASSERT_GT(online.version, 0) << "the collected voyage was uploaded";

  // Offline: a second ship bought with the voyage's gold and the stars exchanged.
  ASSERT_EQ(Play(pc, Script("buy_ship.txt"), ""), 0) << "offline day; last frame " << pc << "/last.png";
  const SaveSetSummary offline = SaveOf(pc);
  ASSERT_TRUE(offline.whole);
  EXPECT_EQ(offline.ships, online.ships + 1);
  EXPECT_GE(offline.version, online.version);

  // Online again through the title: the cloud copy is older, the offline day stays and is sent.
  ASSERT_EQ(Play(pc, Script("cloud_wait.txt"), discovery), 0) << "last frame " << pc << "/last.png";
  const SaveSetSummary again = SaveOf(pc);
  ASSERT_TRUE(again.whole);
  EXPECT_EQ(again.ships, offline.ships) << "the offline day's ship is still there";
  // The gold of the offline day, and what the minute on the map added since.
  EXPECT_GE(again.gold, offline.gold);
  EXPECT_EQ(again.stars, offline.stars) << "the stars exchanged offline stay spent";
  EXPECT_EQ(again.level, offline.level);
  EXPECT_GT(again.version, offline.version) << "sent at this start, with a higher version";

  // A second computer of the same player (its account files came along): it gets the offline day.
  const std::string laptop = root + "/laptop";
  fs::create_directories(laptop);
  for (const auto& entry : fs::directory_iterator(pc)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.find("net") != std::string::npos) fs::copy_file(entry.path(), laptop + "/" + name);
  }
  ASSERT_EQ(Play(laptop, Script("cloud_wait.txt"), discovery), 0) << "last frame " << laptop << "/last.png";
  const SaveSetSummary second = SaveOf(laptop);
  ASSERT_TRUE(second.whole);
  EXPECT_EQ(second.ships, offline.ships);
  EXPECT_GE(second.gold, offline.gold);
  EXPECT_EQ(second.stars, offline.stars);
}

TEST_F(CloudProgress, ADeletedSaveStaysDeletedAtTheNextOnlineStart) {
  const std::string pc = root + "/pc";
  fs::create_directories(pc);
  ASSERT_EQ(Play(pc, Script("voyage.txt"), discovery), 0) << "online voyage; last frame " << pc << "/last.png";
  ASSERT_EQ(Play(pc, Script("cloud_wait.txt"), discovery), 0);
  ASSERT_GT(SaveOf(pc).version, 0) << "the company has a cloud copy";

  ASSERT_EQ(Play(pc, Script("delete_save.txt"), discovery), 0) << "last frame " << pc << "/last.png";
  EXPECT_FALSE(SaveOf(pc).present);
  // Online again: the cloud copy does not bring the deleted company back.
  ASSERT_EQ(Play(pc, Script("start_port.txt"), discovery), 0) << "last frame " << pc << "/last.png";
  EXPECT_FALSE(SaveOf(pc).present);
  // The deleted company is still there as the newest backup.
  ASSERT_TRUE(fs::exists(pc + "/backups"));
  std::vector<std::string> sets;
  for (const auto& e : fs::directory_iterator(pc + "/backups")) sets.push_back(e.path().string());
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_TRUE(ReadSaveSetSummary(sets[0] + "/").whole);
}
