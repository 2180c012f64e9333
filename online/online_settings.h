#pragma once
// Where the game server is and how the game proves it is the game: read from "online.conf"
// in the data folder (written with the defaults when missing), the discovery address
// overridden by the --server flag.
#include <string>

struct OnlineSettings {
  std::string discoveryURL;  // the address of "ip_release.json"
  std::string appPassword;   // four digits, as the server is configured
  bool offline = false;      // --offline: no request is sent
  std::string reviewURL;     // the store page opened after the player agreed to rate the game
};

constexpr const char* kOnlineSettingsFile = "online.conf";

// Reads the settings file of the current data folder (once per folder). Unknown keys and bad
// values are reported on standard error and leave the defaults.
const OnlineSettings& GetOnlineSettings();
// The --server flag: the discovery address for this run (empty: the file's).
void SetOnlineServerOverride(const std::string& discoveryURL);
// The --offline flag.
void SetOnlineOffline(bool offline);
// Forgets what was read (tests).
void ResetOnlineSettings();
