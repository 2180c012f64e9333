#include "app/session_notifications.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/clock.h"
#include "engine/file_utils.h"

extern char** environ;

namespace app {

namespace {

constexpr const char* kListFile = "session_notices.txt";

int RunAndWait(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Quiet: systemd-run reports each unit it makes; the game's terminal needs none of that.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A user manager answers on the session's runtime folder; without one (a console without
// logind, a container) systemd-run --user would only fail.
bool UserManagerReachable() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st {};
  std::string base(runtime);
  return ::stat((base + "/systemd/private").c_str(), &st) == 0 ||
         ::stat((base + "/bus").c_str(), &st) == 0;
}

const CommandRunner& runnerOf(const SessionNotifier& n) {
  static const CommandRunner real = RunAndWait;
  return n.run ? n.run : real;
}

bool hasSession(const SessionNotifier& n) { return n.hasSession ? n.hasSession() : UserManagerReachable(); }

}  // namespace

std::string SessionNoticeUnit(int id) {
  // Ids are the game's own numbers; a negative one still makes a valid unit name.
  return "harbovale-notice-" + std::string(id < 0 ? "m" : "") + std::to_string(id < 0 ? -int64_t(id) : int64_t(id));
}

namespace {

// One handed-over notification a line: unit, due time, id, title, message, tab-separated, with
// tabs, line breaks and backslashes escaped.
std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      char c = text[++i];
      out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '\t') fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

}  // namespace

int HandOverNotifications(const SessionNotifier& notifier,
                          const std::vector<PendingLocalNotification>& pending, int64_t nowMs,
                          bool pushOn) {
  if (!pushOn || pending.empty() || !hasSession(notifier)) return 0;
  const CommandRunner& run = runnerOf(notifier);
  std::string list;
  int handed = 0;
  for (const auto& n : pending) {
    int64_t delaySec = (n.dueMs - nowMs + 999) / 1000;
    if (delaySec <= 0) continue;
    std::string unit = SessionNoticeUnit(n.id);
    // A unit of that name left from a crash would make systemd-run refuse the new one.
    run({"systemctl", "--user", "stop", unit + ".timer", unit + ".service"});
    // The texts are single arguments of notify-send, never seen by a shell.
    std::vector<std::string> argv = {"systemd-run", "--user", "--quiet", "--collect",
                                     "--unit=" + unit,
                                     "--on-active=" + std::to_string(delaySec) + "s",
                                     "--timer-property=AccuracySec=1s",
                                     notifier.notifySend, "--app-name=Harbovale Tycoon", "--",
                                     n.title, n.message};
    if (run(argv) != 0) continue;
    ++handed;
    list += unit + '\t' + std::to_string(n.dueMs) + '\t' + std::to_string(n.id) + '\t' +
            escape(n.title) + '\t' + escape(n.message) + '\n';
  }
  if (handed > 0 && !notifier.listFile.empty()) {
    std::ofstream out(notifier.listFile, std::ios::trunc);
    out << list;
  }
  return handed;
}

std::vector<PendingLocalNotification> CancelHandedOverNotifications(const SessionNotifier& notifier) {
  std::vector<PendingLocalNotification> back;
  if (notifier.listFile.empty()) return back;
  std::ifstream in(notifier.listFile);
  if (!in) return back;
  std::vector<std::string> units;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f = splitTabs(line);
    // Only names this game writes; a damaged list stops nothing else.
    const std::string& unit = f[0];
    if (unit.rfind("harbovale-notice-", 0) != 0 ||
        unit.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string::npos)
      continue;
    units.push_back(unit);
    if (f.size() != 5) continue;
    char* end = nullptr;
    long long due = std::strtoll(f[1].c_str(), &end, 10);
    if (*end) continue;
    long id = std::strtol(f[2].c_str(), &end, 10);
    if (*end) continue;
    back.push_back({int(id), int64_t(due), unescape(f[3]), unescape(f[4])});
  }
  in.close();
  std::error_code ec;
  std::filesystem::remove(notifier.listFile, ec);
  const CommandRunner& run = runnerOf(notifier);
  for (const auto& u : units) run({"systemctl", "--user", "stop", u + ".timer", u + ".service"});
  return back;
}

SessionNotifier DesktopSessionNotifier() {
  SessionNotifier n;
  n.listFile = engine::FileUtils::instance().writableFullPath(kListFile);
  return n;
}

}  // namespace app

namespace app {

void TakeBackSessionNotifications(const SessionNotifier& notifier) {
  const int64_t now = engine::Clock::nowMs();
  for (const auto& n : CancelHandedOverNotifications(notifier)) {
    int64_t delaySec = (n.dueMs - now + 999) / 1000;
    // One that came due while the game was closed has been shown by the session already.
    if (delaySec > 0)
      M_LocalNoticification(n.title.c_str(), n.message.c_str(), "", "", int(std::min<int64_t>(delaySec, INT32_MAX)), 0, 0, n.id);
  }
}

int HandOverSessionNotifications(const SessionNotifier& notifier) {
  return HandOverNotifications(notifier, M_GetPendingNotifications(), engine::Clock::nowMs(),
                               M_Push_IsOn());
}

}  // namespace app
