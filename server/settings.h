#pragma once
// The server's settings file, server.conf in the data folder: "key = value" lines, '#' starts
// a comment. A missing file is written with the defaults on first start.
#include <cstdint>
#include <string>
#include <vector>

namespace hvserver {

struct Settings {
  // Who may talk to us: every request carries these as "appid" and "apppw".
  std::string appId = "102";
  std::string appPassword = "0000";
  // Base address handed out by /ip_release.json; empty: http://<listen address>/.
  std::string publicUrl;

  size_t maxBodyBytes = 1 << 20;       // larger request bodies are refused unread
  size_t maxSaveBytes = 4 << 20;       // limit on a cloud save's uncompressed size ("maxSize")
  size_t maxCardBytes = 16 << 10;      // limit on a player card's text
  // Threads that answer requests (also bounds the database connection pool). Connections
  // waiting for their next request hold no thread.
  int threads = 16;

  // What one request and one client may hold while it is read.
  size_t maxHeaderBytes = 16 << 10;    // request line and headers together
  int maxHeaders = 64;
  int requestTimeoutSec = 10;          // from a request's first byte to its last
  int idleTimeoutSec = 5;              // a kept-alive connection waiting for its next request
  int connectionsPerAddress = 32;      // open connections per client address (0: no limit)
  int maxConnections = 4096;           // open connections in all
  // Load balancers in front of us: their connections are not capped per address, and the
  // client address of their requests is the last one they add to X-Forwarded-For.
  std::vector<std::string> trustedProxies;

  // Token buckets per client address: every request takes one token; 0 turns a bucket off.
  double ratePerSecond = 20;
  double rateBurst = 100;
  double signupsPerHour = 30;          // "user/getUniqID" only
  double signupBurst = 10;

  int64_t talkIntervalSec = 10;        // one talk post per account in this time
  int64_t mailIntervalSec = 28800;     // one mail per sender and receiver in this time
  std::vector<int> mailItems = {202};  // items players may attach to mail
  int mailItemMax = 1;                 // and how many of them
  int64_t rankSeasonDays = 7;          // length of a ranking board period
  int64_t logKeepDays = 90;            // play and currency logs older than this are pruned

  // "app/checkUpdate": a version code above the client's offers the update.
  int updateVersionCode = 0;
  std::string updateVersionName;
  std::string updateMessage;
  std::string updateInfo;
  std::string updateUrl;
  int updateType = 0;
};

// Reads path into settings (keys missing from the file keep their defaults). When the file
// does not exist it is written with the defaults, readable by its owner only. False with a
// message naming the line for an unreadable file, an unknown key or a bad value.
bool LoadSettings(const std::string& path, Settings& settings, std::string& error);

// The text of a settings file holding s.
std::string FormatSettings(const Settings& s);

}  // namespace hvserver
