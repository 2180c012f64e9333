#pragma once
// Opens a web or mail link in the desktop's handler (xdg-open), never through a shell.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Starts a program from an argument vector; true when it was started.
using UrlLauncher = std::function<bool(const std::vector<std::string>& argv)>;

// True for http://, https:// and mailto: links without spaces or control characters.
bool isOpenableUrl(std::string_view url);

// False for a refused link or when the handler could not be started.
bool openURL(const std::string& url);

// Tests replace the launcher so that no browser opens; an empty one restores xdg-open.
void setUrlLauncher(UrlLauncher launcher);

// The default launcher: posix_spawnp without waiting; the child is reaped in the background.
bool spawnDetached(const std::vector<std::string>& argv);

}  // namespace engine
