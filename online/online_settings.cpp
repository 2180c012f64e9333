/*
 * Keeps one set of server settings for the process, read from the settings file on first use and
 * again when the data folder changes. Read starts from the built-in defaults and replaces those
 * for which the file has a valid value. The command-line choices are held apart from the file's
 * values and laid over them on each GetOnlineSettings call, so reading again does not lose them.
 */
#include "online/online_settings.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/file_utils.h"

namespace {

constexpr const char* kDefaultDiscoveryURL = "http://127.0.0.1:47611/ip_release.json";
constexpr const char* kDefaultAppPassword = "0000";
constexpr const char* kDefaultReviewURL = "https://www.quorvix.com/harbovale/";

struct State {
  std::string folder;  // the data folder the settings were read from
  bool loaded = false;
  OnlineSettings settings;
  std::string serverOverride;
  bool offline = false;
};

State& S() {
  static State s;
  return s;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Takes exactly four digits: "0000" passes, "123" and "12345" do not.
bool IsDigits(const std::string& s) {
  if (s.size() != 4) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsHttpAddress(const std::string& s) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0;
}

void WriteDefaults(const std::string& path) {
  const std::string text = std::string(
      "# Game server settings.\n"
      "# discovery_url: the address of the server's ip_release.json\n"
      "# app_password: the application password the server is configured with\n"
      "discovery_url = ") + kDefaultDiscoveryURL + "\napp_password = " + kDefaultAppPassword + "\n";
  engine::FileUtils::writeFileAtomic(path, text.data(), text.size());
}

void Read(State& s) {
  // Defaults go in first, so a missing or rejected line leaves a usable value.
  s.settings = OnlineSettings{kDefaultDiscoveryURL, kDefaultAppPassword, false, kDefaultReviewURL};
  const std::string path = engine::FileUtils::instance().writableFullPath(kOnlineSettingsFile);
  std::ifstream in(path);
  if (!in) {
    // Without a data folder there is nowhere to write the file, and the defaults serve from
    // memory.
    if (!engine::FileUtils::instance().writablePath().empty()) WriteDefaults(path);
    return;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const size_t hash = line.find('#');
    // A # starts a comment anywhere in the line, so a value cannot contain one.
    if (hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    // The first = splits the line: "a = b=c" gives key a and value b=c. Without a = the value is
    // empty, fails each test below and is reported.
    const size_t eq = line.find('=');
    const std::string key = eq == std::string::npos ? line : Trim(line.substr(0, eq));
    const std::string value = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
    // When a key is repeated, its last valid line wins.
    if (key == "discovery_url" && IsHttpAddress(value)) {
      s.settings.discoveryURL = value;
    } else if (key == "app_password" && IsDigits(value)) {
      s.settings.appPassword = value;
    } else if (key == "review_url" && IsHttpAddress(value)) {
      s.settings.reviewURL = value;
    } else {
      std::fprintf(stderr, "%s line %d: ignored (unknown key or bad value)\n", kOnlineSettingsFile, number);
    }
  }
}

}  // namespace

const OnlineSettings& GetOnlineSettings() {
  State& s = S();
  const std::string folder = engine::FileUtils::instance().writablePath();
  if (!s.loaded || s.folder != folder) {
    Read(s);
    s.folder = folder;
    s.loaded = true;
  }
  // Applied after reading, so the override beats the file's address.
  if (!s.serverOverride.empty()) s.settings.discoveryURL = s.serverOverride;
  s.settings.offline = s.offline;
  return s.settings;
}

void SetOnlineServerOverride(const std::string& discoveryURL) {
  S().serverOverride = discoveryURL;
  // Forces a new read, which brings the file's address back when the override is emptied.
  S().loaded = false;
}

void SetOnlineOffline(bool offline) { S().offline = offline; }

void ResetOnlineSettings() { S() = State(); }
