#include "engine/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <thread>

extern char** environ;

namespace engine {
namespace {

constexpr size_t kMaxUrlLength = 8192;

std::mutex g_launcherMutex;
UrlLauncher g_launcher;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool isOpenableUrl(std::string_view url) {
  if (url.size() > kMaxUrlLength) return false;
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;  // a space or control byte is never part of a link
  }
  for (std::string_view scheme : {"http://", "https://", "mailto:"}) {
    if (startsWithNoCase(url, scheme)) return url.size() > scheme.size();
  }
  return false;
}

bool spawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  // xdg-open may wait for the browser; reap it off the game thread so it leaves no zombie.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool openURL(const std::string& url) {
  if (!isOpenableUrl(url)) return false;
  UrlLauncher launcher;
  {
    std::lock_guard lock(g_launcherMutex);
    launcher = g_launcher;
  }
  // The link is one argument of its own, so characters a shell would act on stay inert.
  std::vector<std::string> argv{"xdg-open", url};
  return launcher ? launcher(argv) : spawnDetached(argv);
}

void setUrlLauncher(UrlLauncher launcher) {
  std::lock_guard lock(g_launcherMutex);
  g_launcher = std::move(launcher);
}

}  // namespace engine
