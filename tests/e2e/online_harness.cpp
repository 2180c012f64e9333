/*
 * Runs the game and the server as child processes and deals with them from outside, through launch
 * flags, HTTP requests, logs and the files left in a data folder. Server::start has to come first,
 * because the port it reads from the server's first line goes into discoveryURL and command. A
 * play has two halves: StartPlay spawns the game and returns at once, Finish waits for its end and
 * then collects the log. Play runs the halves back to back, while PlayTogether starts the whole
 * group before it waits for the first.
 */
#include "tests/e2e/online_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "foundation/data_file.h"

extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A play that has not ended after this long is stopped (a hung process fails the test instead
// of the whole run).
constexpr auto kPlayLimit = std::chrono::seconds(420);

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// cwd: where the process runs (its relative file names land there); empty: here.
pid_t Spawn(const std::vector<std::string>& args, int outFd, const std::string& cwd = "") {
  // The pointers refer to the strings in args, which stay alive until posix_spawn returns. The
  // null entry ends the list.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both streams share one descriptor, so the log keeps errors beside the normal output. The
  // copies made by dup2 stay open across exec even when outFd itself is close-on-exec. A negative
  // outFd leaves the child on the parent's streams.
  if (outFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outFd, 2);
  }
  // Only the child changes folder. It does so before exec, so relative paths in args, the
  // program's included, would be looked up from cwd.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the process, stopping it at the deadline; its exit status or -1.
int WaitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    int status = 0;
    // waitpid has no timeout, so this polls: 0 means the child still runs, and its pid means it
    // has ended and is reaped. An end by signal gives -1, the same as a timeout.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be ignored, so this blocking wait ends soon and leaves no zombie behind.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

struct Running {
  pid_t pid = -1;
  std::string log;
  std::string shot;
};

Running StartPlay(const std::string& dataDir, const std::string& script, const std::string& discoveryURL,
                  const std::vector<std::string>& extra) {
  Running r;
  fs::create_directories(dataDir);
  // A bare name is looked up in ScriptDir(); anything with a slash is used as it is, which is how
  // paths from WriteScript get through. The stem names the results: "voyage.txt" gives voyage.log
  // and voyage.png, so playing it again in the same folder overwrites them.
  const std::string file = script.find('/') == std::string::npos ? ScriptDir() + "/" + script : script;
  const std::string stem = fs::path(file).stem().string();
  r.log = dataDir + "/" + stem + ".log";
  r.shot = dataDir + "/" + stem + ".png";
  std::vector<std::string> args = {GameBinary(), "--headless", "--language", "en", "--assets", AssetsDir(),
                                   "--data-dir", dataDir, "--script", file, "--screenshot", r.shot};
  if (discoveryURL.empty()) args.push_back("--offline");
  else {
    args.push_back("--server");
    args.push_back(discoveryURL);
  }
  args.insert(args.end(), extra.begin(), extra.end());
  int fd = open(r.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  r.pid = Spawn(args, fd, dataDir);
  if (fd >= 0) close(fd);
  return r;
}

// The log is read only after the process has ended, so it is complete. A failed spawn is reported
// as status -1, not as an exception.
PlayResult Finish(const Running& r, std::chrono::steady_clock::time_point deadline) {
  PlayResult out;
  out.status = r.pid > 0 ? WaitUntil(r.pid, deadline) : -1;
  out.output = ReadAll(r.log);
  out.screenshot = r.shot;
  return out;
}

}  // namespace

std::string GameBinary() { return HV_E2E_GAME; }
std::string ServerBinary() { return HV_E2E_SERVER; }
std::string AssetsDir() { return HV_E2E_ASSETS; }
std::string ScriptDir() { return HV_E2E_SCRIPTS; }

// Anything an earlier call left under this name is deleted, so tests whose data must coexist need
// different names.
std::string FreshDir(const std::string& name) {
  const std::string dir = std::string(HV_E2E_WORK) + "/" + name;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir;
}

// Port 0 lets the system pick a free port, which the server then reports on the pipe. On failure
// *error is set and the child, if any, is stopped.
bool Server::start(const std::string& dataDir, std::string* error) {
  dataDir_ = dataDir;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    *error = "no pipe";
    return false;
  }
  pid_ = Spawn({ServerBinary(), "--listen", "127.0.0.1:0", "--data", dataDir}, pipeFds[1]);
  // The parent has to give up its write end, or read would never see end of file when the server
  // dies early.
  close(pipeFds[1]);
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (pid_ > 0 && line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{pipeFds[0], POLLIN, 0};
    // The short poll lets the loop check the 30 second deadline again even if the server prints
    // nothing. The line may arrive in pieces, so they are appended until a newline shows up.
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[256];
    ssize_t n = read(pipeFds[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, size_t(n));
  }
  close(pipeFds[0]);
  const size_t colon = line.rfind(':');
  if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
    *error = "the server did not start: " + line;
    stop();
    return false;
  }
  port_ = std::atoi(line.c_str() + colon + 1);
  return port_ > 0;
}

// Setting pid_ to -1 makes a second call do nothing, as when the destructor follows an explicit
// stop. A server that ignores SIGTERM for 20 seconds is killed by WaitUntil.
void Server::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  WaitUntil(pid_, std::chrono::steady_clock::now() + std::chrono::seconds(20));
  pid_ = -1;
}

std::string Server::discoveryURL() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/ip_release.json";
}

// membersJson must be a JSON object, or empty for none, because the common fields are added to it
// as members. They should not be repeated there.
rapidjson::Document Server::command(const std::string& cmd, const std::string& membersJson,
                                    const std::string& uniqid, const std::string& secret) const {
  rapidjson::Document body;
  body.Parse(membersJson.empty() ? "{}" : membersJson.c_str());
  auto& a = body.GetAllocator();
  auto add = [&](const char* key, const std::string& value) {
    // Key and value are copied into the document's allocator, so the temporary strings passed to
    // add may go away before the body is written.
    body.AddMember(rapidjson::Value(key, a), rapidjson::Value(value.c_str(), a), a);
  };
  add("cmd", cmd);
  add("uniqid", uniqid);
  add("appid", "102");
  add("apppw", "0000");
  add("appver", "e2e");
  body.AddMember("appvc", 1, a);
  add("country", "kr");
  add("language", "en");
  body.AddMember("market", 0, a);
  if (!secret.empty()) add("secret", secret);
  rapidjson::StringBuffer text;
  rapidjson::Writer<rapidjson::StringBuffer> writer(text);
  body.Accept(writer);

  httplib::Client client("127.0.0.1", port_);
  rapidjson::Document reply;
  auto res = client.Post(("/v1.2/" + cmd).c_str(), text.GetString(), "application/json");
  if (res) reply.Parse(res->body.c_str());
  return reply;
}

// This is a second process working on the data folder of the server, which may be running
// meanwhile. Each call overwrites admin.out.
int Server::admin(const std::vector<std::string>& args, std::string* out) const {
  std::vector<std::string> all = {ServerBinary(), "admin", "--data", dataDir_};
  all.insert(all.end(), args.begin(), args.end());
  const std::string log = dataDir_ + "/admin.out";
  int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_t pid = Spawn(all, fd);
  if (fd >= 0) close(fd);
  int status = pid > 0 ? WaitUntil(pid, std::chrono::steady_clock::now() + std::chrono::seconds(30)) : -1;
  if (out) *out = ReadAll(log);
  return status;
}

PlayResult Play(const std::string& dataDir, const std::string& script, const std::string& discoveryURL,
                const std::vector<std::string>& extra) {
  Running r = StartPlay(dataDir, script, discoveryURL, extra);
  return Finish(r, std::chrono::steady_clock::now() + kPlayLimit);
}

std::vector<PlayResult> PlayTogether(const std::vector<std::vector<std::string>>& plays,
                                     const std::string& discoveryURL) {
  std::vector<Running> running;
  for (const auto& p : plays) running.push_back(StartPlay(p.at(0), p.at(1), discoveryURL, {}));
  // One deadline covers the group, so a hung play does not add its own 420 seconds to the others.
  // Results keep the order of plays.
  const auto deadline = std::chrono::steady_clock::now() + kPlayLimit;
  std::vector<PlayResult> out;
  for (const Running& r : running) out.push_back(Finish(r, deadline));
  return out;
}

std::string WriteScript(const std::string& dataDir, const std::string& name, const std::string& text) {
  fs::create_directories(dataDir);
  const std::string path = dataDir + "/" + name;
  std::ofstream(path) << text;
  return path;
}

std::string AccountOf(const std::string& dataDir) {
  // The server client's record: a 4-byte length, then the unique id (scrambled storage).
  std::string bytes = ReadAll(dataDir + "/com.quorvix.harbovale.net.red");
  // 132 is the 4-byte length plus a 128-byte id field. An absent file reads as empty and also ends
  // here. The stored length is not used: the id stops at its first zero byte.
  if (bytes.size() < 132) return "";
  M_ScrambleBytes(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), 0);
  return std::string(bytes.c_str() + 4, strnlen(bytes.c_str() + 4, 128));
}

std::string SecretOf(const std::string& dataDir) {
  // The secret beside the record: a 4-byte length, then the secret.
  std::string bytes = ReadAll(dataDir + "/com.quorvix.harbovale.net.key");
  if (bytes.size() < 4) return "";
  M_ScrambleBytes(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), 0);
  int32_t len = 0;
  std::memcpy(&len, bytes.data(), 4);
  // The length must fit in what follows it: in a 36-byte file 32 is accepted, while 33 gives an
  // empty result.
  if (len <= 0 || size_t(len) > bytes.size() - 4) return "";
  return bytes.substr(4, size_t(len));
}

// Uses the first match in the output. With lines = 2 and "label P: ID\nCODE\n", the first pass
// stops at the newline after ID, the second searches from one past it and stops after CODE, giving
// "ID\nCODE". If the output ends sooner, the rest of it is returned.
std::string EchoedLabel(const PlayResult& play, const std::string& path, int lines) {
  const std::string mark = "label " + path + ": ";
  const size_t at = play.output.find(mark);
  if (at == std::string::npos) return "";
  size_t from = at + mark.size(), end = from;
  for (int i = 0; i < lines && end != std::string::npos; ++i) {
    end = play.output.find('\n', i == 0 ? end : end + 1);
  }
  return play.output.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::string ScriptWithPrefix(const std::string& dataDir, const std::string& name, const std::string& prefix,
                             const std::string& scriptFile, const std::string& suffix) {
  return WriteScript(dataDir, name, prefix + "\n" + ReadAll(ScriptDir() + "/" + scriptFile) + "\n" + suffix + "\n");
}

}  // namespace e2e
