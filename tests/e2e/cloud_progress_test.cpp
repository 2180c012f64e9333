// The real game against a real game server, each run a process of its own on its own data
// folder: a company played online, a day played offline, then online again. The offline day's
// progress stays and goes up as the cloud copy, which a second computer of the same player
// then plays. A save deleted afterwards stays deleted at the next online start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

// The game clock of a play: noon UTC of a fixed day for the first play, an hour later for each
// play after it on any computer, so the day's orders (drawn from the start time) and every time a
// play sees are the same on each run, and a later play on the second computer is later for the
// first one too.
std::string PlayClock(const std::string&) {
  static int plays = 0;
  return std::to_string(1773144000 + 3600 * plays++);
}

// Plays a script with the real game; the exit status.
int Play(const std::string& data, const std::string& script, const std::string& server) {
  std::vector<std::string> args = {HV_GAME_BINARY, "--headless", "--language", "en", "--assets", HV_ASSETS_DIR,
                                   "--data-dir", data, "--script", script, "--screenshot", data + "/last.png",
                                   "--clock", PlayClock(data)};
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

// Online, a start without a save waits on the title (it offers a transfer code); a tap goes on.
std::string AfterTitleTap(const std::string& folder, const char* name) {
  std::ifstream in(Script(name));
  const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string path = folder + "/tap_" + name;
  std::ofstream(path) << "frames 300\ntap 480 320\n" << body;
  return path;
}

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

TEST_F(CloudProgress, AnOfflineDayStaysAndADeletedSaveStaysDeleted) {
  const std::string pc = root + "/pc";
  fs::create_directories(pc);
  // Online: a new company's first voyage, collected and uploaded.
  ASSERT_EQ(Play(pc, AfterTitleTap(root, "voyage.txt"), discovery), 0) << "online voyage; last frame " << pc << "/last.png";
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

  // Delete save on the first computer, online: the start-up that follows, and the next online
  // start, lead to a new company; the cloud copy does not bring the deleted one back.
  ASSERT_EQ(Play(pc, Script("delete_save.txt"), discovery), 0) << "last frame " << pc << "/last.png";
  EXPECT_FALSE(SaveOf(pc).present);
  ASSERT_EQ(Play(pc, AfterTitleTap(root, "start_port.txt"), discovery), 0) << "last frame " << pc << "/last.png";
  EXPECT_FALSE(SaveOf(pc).present);
  // The deleted company is still there as the newest backup.
  std::vector<std::string> sets;
  for (const auto& e : fs::directory_iterator(pc + "/backups")) sets.push_back(e.path().string());
  std::sort(sets.begin(), sets.end());
  ASSERT_FALSE(sets.empty());
  const SaveSetSummary kept = ReadSaveSetSummary(sets.back() + "/");
  EXPECT_TRUE(kept.whole);
  EXPECT_EQ(kept.ships, offline.ships);
}
