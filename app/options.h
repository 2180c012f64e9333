#pragma once
// The game's command line: parsing, defaults that depend on the environment, and the help text.
// Kept apart from main() so the launch can change without touching it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace app {

struct LaunchOptions {
  std::string assetsDir;   // asset search folder (resolved: never empty after ResolveLaunchPaths)
  std::string dataDir;     // saves, options and settings
  bool headless = false;
  int frames = -1;         // quit after this many frames; -1: run until the window closes
  std::string script;      // scripted play file
  std::string screenshot;  // PNG written after the last frame
  std::string server;      // discovery document URL
  bool offline = false;
  std::string language;    // one of the game's language codes, "" = the stored or device one
  int windowWidth = 960;
  int windowHeight = 640;
  bool windowGiven = false;  // --window was on the command line (else the remembered window)
  bool demo = false;       // the engine demonstration instead of the game
  int restoreBackup = 0;   // bring back save backup set N (1 = newest) before starting
  bool editor = false;     // show the world editor's button on the world map
  int64_t clockStart = 0;  // the game clock starts here (seconds since 1970) and runs with the frames; 0: the system clock
  bool help = false;
};

// Reads the environment (getenv by default); tests hand in their own.
using EnvLookup = std::function<const char*(const char*)>;

// args: the arguments after the program name. False with a one-line message on a bad flag.
bool ParseLaunchOptions(const std::vector<std::string>& args, LaunchOptions* out,
                        std::string* error);
// The assets of an installed game: PREFIX/share/harbovale beside PREFIX/bin, where this program
// runs from (so an unpacked package works wherever it lies). "" when there are none.
std::string InstalledAssetsDir();

// Fills in the assets folder (--assets, else the installed ones, else ./assets, else
// $HV_ASSETS) and the data folder (--data-dir, else $XDG_DATA_HOME/harbovale, else
// ~/.local/share/harbovale), creating the data folder. False with a one-line message when
// either is unusable.
bool ResolveLaunchPaths(LaunchOptions* options, const EnvLookup& env, std::string* error,
                        const std::string& installedAssets = InstalledAssetsDir());
std::string LaunchUsage();

// The language codes --language accepts (the game's own two-letter codes).
const std::vector<std::string>& LaunchLanguageCodes();

}  // namespace app
