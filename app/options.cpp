/*
 * Reads the command line into a LaunchOptions, then settles which asset and data folders the game
 * uses. ParseLaunchOptions works on the argument strings alone and never looks at the disk.
 * ResolveLaunchPaths takes its result second: it probes folders, asks the environment for what was
 * not given, and creates the data folder. Both return false with a message in *error, but a failed
 * parse leaves *out untouched, while a failed resolve may already have filled in assetsDir or
 * dataDir.
 */
#include "app/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

namespace fs = std::filesystem;

// Accepts a decimal integer from lo to hi inclusive and writes *out only on success. from_chars
// takes no leading space or plus sign and reports overflow through ec, so "+5", " 5" and
// "99999999999" all fail.
bool parseCount(const std::string& s, int lo, int hi, int* out) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // p must have reached the end of the text, otherwise "12x" would pass as 12.
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Splits at the first x of either case: "800x600" gives 800 and 600, while "800x600x2" leaves
// "600x2" for the height, which parseCount refuses. *w may already be set when the height fails.
bool parseWindow(const std::string& s, int* w, int* h) {
  size_t x = s.find_first_of("xX");
  if (x == std::string::npos) return false;
  return parseCount(s.substr(0, x), 64, 16384, w) && parseCount(s.substr(x + 1), 64, 16384, h);
}

// lexically_normal folds "." and ".." by text alone, without following symlinks: "/a/b/../c"
// becomes "/a/c". If the working folder cannot be read, the path comes back as given.
std::string absolute(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

// The error_code overload makes a missing or unreachable path plain false instead of an exception.
bool isDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

}  // namespace

// ParseLaunchOptions checks --language against this list, but its error message and the usage text
// spell the codes out again, so a new code has to go into all three.
const std::vector<std::string>& LaunchLanguageCodes() {
  static const std::vector<std::string> codes = {"en", "ko", "cn", "ja", "ru",
                                                 "fr", "de", "es", "pt"};
  return codes;
}

std::string LaunchUsage() {
  return "usage: harbovale [options]\n"
         "  --assets DIR       asset folder (default: the installed one, else ./assets, else\n"
         "                     $HV_ASSETS)\n"
         "  --data-dir DIR     saves and settings (default: $XDG_DATA_HOME/harbovale or\n"
         "                     ~/.local/share/harbovale)\n"
         "  --headless         no window: software rendering, for tests and screenshots\n"
         "  --frames N         quit after N frames\n"
         "  --script FILE      scripted play (commands in docs/script-commands.md)\n"
         "  --screenshot FILE  save the last frame as PNG\n"
         "  --window WxH       window size (default: as the game was last closed, else\n"
         "                     960x640 times the UI scale)\n"
         "  --server URL       the game server's discovery document\n"
         "  --offline          play without the game server\n"
         "  --language CODE    en, ko, cn, ja, ru, fr, de, es or pt\n"
         "  --demo             the engine demonstration scene instead of the game\n"
         "  --restore-backup N bring back save backup N (1 = newest; the current save is\n"
         "                     kept as a backup first), then play it\n"
         "  --editor           offer the world editor on the world map (a designer's tool)\n"
         "  --clock SECONDS    start the game clock at this time (seconds since 1970) and move\n"
         "                     it by exactly one frame's time per frame (scripted plays)\n"
         "  --help             this text\n";
}

// Gathers everything in a local copy and hands it over only when the whole line is good. The first
// bad argument ends the parse; a flag given twice keeps its last value.
bool ParseLaunchOptions(const std::vector<std::string>& args, LaunchOptions* out,
                        std::string* error) {
  LaunchOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    std::string value;
    bool inlineValue = false;
    // Splits "--flag=value" at the first equals sign, so "--script=a=b.txt" yields the value
    // "a=b.txt".
    if (flag.rfind("--", 0) == 0) {
      size_t eq = flag.find('=');
      if (eq != std::string::npos) {
        value = flag.substr(eq + 1);
        flag = flag.substr(0, eq);
        inlineValue = true;
      }
    }
    // Advances the loop's own i, so the argument used as a value is not read again as a flag. The
    // next argument is taken whatever it looks like, dashes included. An empty inline value, as in
    // "--frames=", counts as given and is left to the flag's own check.
    auto takeValue = [&]() {
      if (inlineValue) return true;
      if (i + 1 >= args.size()) {
        *error = flag + " needs a value (see --help)";
        return false;
      }
      value = args[++i];
      return true;
    };
    // Refuses "--demo=0", which would otherwise switch the demo on.
    auto noValue = [&]() {
      if (!inlineValue) return true;
      *error = flag + " takes no value";
      return false;
    };

    if (flag == "--help" || flag == "-h") {
      if (!noValue()) return false;
      o.help = true;
    } else if (flag == "--headless") {
      if (!noValue()) return false;
      o.headless = true;
    } else if (flag == "--offline") {
      if (!noValue()) return false;
      o.offline = true;
    } else if (flag == "--demo") {
      if (!noValue()) return false;
      o.demo = true;
    } else if (flag == "--editor") {
      if (!noValue()) return false;
      o.editor = true;
    } else if (flag == "--restore-backup") {
      if (!takeValue()) return false;
      // Starts at 1 because 0 in restoreBackup means that no backup was asked for.
      if (!parseCount(value, 1, 1000, &o.restoreBackup)) {
        *error = "--restore-backup needs a backup number from 1 (the newest), not '" + value + "'";
        return false;
      }
    } else if (flag == "--assets" || flag == "--data-dir" || flag == "--script" ||
               flag == "--screenshot") {
      if (!takeValue()) return false;
      // An empty string is how the later steps recognise an option that was not given, so it must
      // not get in as a value.
      if (value.empty()) {
        *error = flag + " needs a non-empty value";
        return false;
      }
      if (flag == "--assets") o.assetsDir = value;
      else if (flag == "--data-dir") o.dataDir = value;
      else if (flag == "--script") o.script = value;
      else o.screenshot = value;
    } else if (flag == "--frames") {
      if (!takeValue()) return false;
      // Zero is allowed; negatives are refused, which keeps -1 free to mean no frame limit.
      if (!parseCount(value, 0, 1000000000, &o.frames)) {
        *error = "--frames needs a whole number of frames, not '" + value + "'";
        return false;
      }
    } else if (flag == "--clock") {
      if (!takeValue()) return false;
      int seconds = 0;
      // Zero is refused because it stands for the system clock in clockStart. The upper end is the
      // largest value the int in parseCount can hold.
      if (!parseCount(value, 1, 2147483647, &seconds)) {
        *error = "--clock needs a time in seconds since 1970, not '" + value + "'";
        return false;
      }
      o.clockStart = seconds;
    } else if (flag == "--window") {
      if (!takeValue()) return false;
      if (!parseWindow(value, &o.windowWidth, &o.windowHeight)) {
        *error = "--window needs WIDTHxHEIGHT (64 to 16384 each), not '" + value + "'";
        return false;
      }
      o.windowGiven = true;
    } else if (flag == "--server") {
      if (!takeValue()) return false;
      if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) {
        *error = "--server needs an http:// or https:// address, not '" + value + "'";
        return false;
      }
      o.server = value;
    } else if (flag == "--language") {
      if (!takeValue()) return false;
      std::string code = value;
      // Lower-cases first, so "DE" is stored as "de". The unsigned char parameter matters: tolower
      // is undefined for negative char values.
      std::transform(code.begin(), code.end(), code.begin(),
                     [](unsigned char c) { return char(std::tolower(c)); });
      const auto& codes = LaunchLanguageCodes();
      if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
        *error = "--language: unknown language '" + value + "' (en, ko, cn, ja, ru, fr, de, es, pt)";
        return false;
      }
      o.language = code;
    } else {
      *error = "unknown option '" + args[i] + "' (see --help)";
      return false;
    }
  }
  // Tested after the loop so that the order of flags does not matter. frames is below zero only
  // while --frames is absent, so "--frames 0" satisfies this too.
  if (o.headless && o.frames < 0 && o.script.empty() && !o.help) {
    *error = "--headless needs --frames N or --script FILE to know when to stop";
    return false;
  }
  *out = o;
  return true;
}

// Follows Linux's link to the running program: "/opt/hv/bin/harbovale" leads to
// "/opt/hv/share/harbovale". A program outside a folder named "bin" gets "", and
// ResolveLaunchPaths then goes on to ./assets.
std::string InstalledAssetsDir() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return "";
  fs::path dir = self.parent_path();
  if (dir.filename() != "bin") return "";
  fs::path assets = dir.parent_path() / "share" / "harbovale";
  // The data tables mark a real asset folder; a stray empty folder is not one.
  return fs::is_directory(assets / "data", ec) ? assets.string() : "";
}

// An explicit --assets folder that does not exist is an error, not a reason to try the next
// candidate.
bool ResolveLaunchPaths(LaunchOptions* o, const EnvLookup& env, std::string* error,
                        const std::string& installedAssets) {
  // Treats an unset variable, an empty one and an empty env function alike, as "".
  auto get = [&](const char* name) -> std::string {
    const char* v = env ? env(name) : nullptr;
    return v ? std::string(v) : std::string();
  };

  if (!o->assetsDir.empty()) {
    if (!isDirectory(o->assetsDir)) {
      *error = "assets folder '" + o->assetsDir + "' not found";
      return false;
    }
  } else if (!installedAssets.empty() && isDirectory(installedAssets)) {
    o->assetsDir = installedAssets;
  } else if (isDirectory("assets")) {
    o->assetsDir = "assets";
  } else {
    // Consulted last, so HV_ASSETS does not override an installed folder or ./assets.
    std::string fromEnv = get("HV_ASSETS");
    if (fromEnv.empty()) {
      *error = "no assets folder: run from the game's folder or pass --assets DIR";
      return false;
    }
    if (!isDirectory(fromEnv)) {
      *error = "assets folder '" + fromEnv + "' (from HV_ASSETS) not found";
      return false;
    }
    o->assetsDir = fromEnv;
  }

  if (o->dataDir.empty()) {
    // XDG_DATA_HOME counts only when absolute; a relative value is ignored.
    std::string xdg = get("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') {
      o->dataDir = (fs::path(xdg) / "harbovale").string();
    } else {
      std::string home = get("HOME");
      if (home.empty()) {
        *error = "no data folder: HOME is not set (pass --data-dir DIR)";
        return false;
      }
      o->dataDir = (fs::path(home) / ".local/share/harbovale").string();
    }
  }
  std::error_code ec;
  // The return value is no use here, since false also means the folder was already there. The
  // isDirectory test decides, and ec only adds the reason to the message.
  fs::create_directories(o->dataDir, ec);
  if (!isDirectory(o->dataDir)) {
    *error = "cannot create the data folder '" + o->dataDir + "'" +
             (ec ? ": " + ec.message() : std::string());
    return false;
  }
  // Full paths from here on: whatever changes the working folder later, the game still finds
  // its files, and names built from these never pick up the search path twice.
  o->assetsDir = absolute(o->assetsDir);
  o->dataDir = absolute(o->dataDir);
  return true;
}

}  // namespace app
