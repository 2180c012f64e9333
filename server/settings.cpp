/*
 * Reads the server's settings file, or writes one with the caller's current values when none
 * exists. A single table ties each key to its explanation, a setter that parses and checks, and a
 * getter that prints. FormatSettings walks the table to produce the file and LoadSettings looks
 * its lines up in it, so a new setting needs one new row besides its field in Settings. Loading
 * works on a copy that replaces the caller's settings only after the whole file was accepted.
 */
#include "server/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace hvserver {
namespace {

// '\r' is stripped because LoadSettings opens the file in binary mode, where a line ending in CRLF
// keeps its '\r' after getline. A string of blanks alone comes back empty.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

// The number must take up the whole text and lie in lo..hi, both included: for "12x" from_chars
// reads 12 but p stops at the 'x'. An empty text or an overflow sets ec, and an unsigned T takes
// no minus sign, so "-1" cannot wrap to a huge size. out keeps its value on failure.
template <class T>
bool ParseInt(const std::string& v, T& out, T lo, T hi) {
  T x{};
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
  if (ec != std::errc() || p != v.data() + v.size() || x < lo || x > hi) return false;
  out = x;
  return true;
}

bool ParseRate(const std::string& v, double& out) {
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so an old value would fail a good
  // number.
  errno = 0;
  double x = std::strtod(v.c_str(), &end);
  // The empty test is needed: strtod leaves end at the terminating NUL of an empty text, which
  // looks like a complete number. isfinite drops "inf" and "nan", which strtod accepts.
  if (v.empty() || *end != '\0' || errno != 0 || !std::isfinite(x) || x < 0 || x > 1e9) return false;
  out = x;
  return true;
}

// Checks only the characters of each part, not that they form an address; a host name such as
// "localhost" fails at its 'l'. Empty parts are skipped, so an empty value yields an empty list,
// which makes ClientAddress ignore X-Forwarded-For. out is replaced only when no part was refused.
bool ParseAddresses(const std::string& v, std::vector<std::string>& out) {
  std::vector<std::string> addresses;
  std::stringstream ss(v);
  std::string part;
  while (std::getline(ss, part, ',')) {
    part = Trim(part);
    if (part.empty()) continue;
    if (part.find_first_not_of("0123456789abcdefABCDEF.:") != std::string::npos) return false;
    addresses.push_back(part);
  }
  out = addresses;
  return true;
}

std::string JoinAddresses(const std::vector<std::string>& addresses) {
  std::string s;
  for (const std::string& a : addresses) s += (s.empty() ? "" : ",") + a;
  return s;
}

// Keeps order and duplicates: "7, 12,,7" gives 7, 12, 7. A single bad part, such as 0 or a word,
// refuses the whole list and leaves out as it was.
bool ParseItems(const std::string& v, std::vector<int>& out) {
  std::vector<int> items;
  std::stringstream ss(v);
  std::string part;
  while (std::getline(ss, part, ',')) {
    part = Trim(part);
    if (part.empty()) continue;
    int id = 0;
    if (!ParseInt(part, id, 1, 1000000)) return false;
    items.push_back(id);
  }
  out = items;
  return true;
}

std::string JoinItems(const std::vector<int>& items) {
  std::string s;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) s += ',';
    s += std::to_string(items[i]);
  }
  return s;
}

using Setter = std::function<bool(Settings&, const std::string&)>;

// One table drives both reading and the default file, so the two cannot drift apart.
struct Key {
  const char* name;
  // Written after a single "# ", so it must stay on one line: LoadSettings would take a second
  // line for a setting.
  const char* comment;
  // Returns false to refuse the value. Some setters store the value before they test it, so after
  // a refusal the Settings object must be thrown away.
  Setter set;
  // Has to print text that set accepts, as LoadSettings reads back the file FormatSettings made.
  std::function<std::string(const Settings&)> get;
};

bool NoLineBreak(const std::string& v) { return v.find('\n') == std::string::npos; }

const std::vector<Key>& Keys() {
  // Built on the first call and kept until the program ends, so pointers to its rows stay valid.
  // Row order is the order in the default file. Sizes name ParseInt's type outright because limits
  // such as 1024 and 64u << 20 (67108864) have types of their own, and T could not be deduced from
  // them.
  static const std::vector<Key> keys = {
      {"app_id", "application id every client request must carry (\"appid\")",
       [](Settings& s, const std::string& v) { s.appId = v; return !v.empty(); },
       [](const Settings& s) { return s.appId; }},
      {"app_password", "application password every client request must carry (\"apppw\")",
       [](Settings& s, const std::string& v) { s.appPassword = v; return !v.empty(); },
       [](const Settings& s) { return s.appPassword; }},
      {"public_url", "base address handed out by /ip_release.json; empty: http://<listen address>/",
       [](Settings& s, const std::string& v) {
         s.publicUrl = v;
         // An empty value passes before the other tests. Any other needs one of the two schemes, a
         // final '/' and no double quote.
         return v.empty() || ((v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0) &&
                              v.back() == '/' && v.find('"') == std::string::npos);
       },
       [](const Settings& s) { return s.publicUrl; }},
      {"max_body_bytes", "largest request body accepted",
       [](Settings& s, const std::string& v) { return ParseInt<size_t>(v, s.maxBodyBytes, 1024, 64u << 20); },
       [](const Settings& s) { return std::to_string(s.maxBodyBytes); }},
      {"max_save_bytes", "largest uncompressed cloud save accepted",
       [](Settings& s, const std::string& v) { return ParseInt<size_t>(v, s.maxSaveBytes, 1024, 256u << 20); },
       [](const Settings& s) { return std::to_string(s.maxSaveBytes); }},
      {"max_card_bytes", "largest player card accepted",
       [](Settings& s, const std::string& v) { return ParseInt<size_t>(v, s.maxCardBytes, 256, 1u << 20); },
       [](const Settings& s) { return std::to_string(s.maxCardBytes); }},
      {"threads", "request worker threads",
       [](Settings& s, const std::string& v) { return ParseInt(v, s.threads, 1, 1024); },
       [](const Settings& s) { return std::to_string(s.threads); }},
      {"max_header_bytes", "largest request line and headers, together",
       [](Settings& s, const std::string& v) { return ParseInt<size_t>(v, s.maxHeaderBytes, 1024, 1u << 20); },
       [](const Settings& s) { return std::to_string(s.maxHeaderBytes); }},
      {"max_headers", "most header lines a request may carry",
       [](Settings& s, const std::string& v) { return ParseInt(v, s.maxHeaders, 8, 1000); },
       [](const Settings& s) { return std::to_string(s.maxHeaders); }},
      {"request_timeout_sec", "seconds a client has to send a whole request",
       [](Settings& s, const std::string& v) { return ParseInt(v, s.requestTimeoutSec, 1, 600); },
       [](const Settings& s) { return std::to_string(s.requestTimeoutSec); }},
      {"idle_timeout_sec", "seconds a kept-alive connection may wait for its next request",
       [](Settings& s, const std::string& v) { return ParseInt(v, s.idleTimeoutSec, 1, 600); },
       [](const Settings& s) { return std::to_string(s.idleTimeoutSec); }},
      {"connections_per_address", "open connections one client address may hold (0: no limit)",
       [](Settings& s, const std::string& v) { return ParseInt(v, s.connectionsPerAddress, 0, 100000); },
       [](const Settings& s) { return std::to_string(s.connectionsPerAddress); }},
      {"trusted_proxies", "load balancer addresses, comma separated, whose X-Forwarded-For names the client",
       [](Settings& s, const std::string& v) { return ParseAddresses(v, s.trustedProxies); },
       [](const Settings& s) { return JoinAddresses(s.trustedProxies); }},
      {"max_connections", "open connections in all",
       [](Settings& s, const std::string& v) { return ParseInt(v, s.maxConnections, 16, 1000000); },
       [](const Settings& s) { return std::to_string(s.maxConnections); }},
      {"rate_per_second", "requests per second per client address (0: no limit)",
       [](Settings& s, const std::string& v) { return ParseRate(v, s.ratePerSecond); },
       [](const Settings& s) { return std::to_string(s.ratePerSecond); }},
      {"rate_burst", "requests a client address may send at once",
       [](Settings& s, const std::string& v) { return ParseRate(v, s.rateBurst); },
       [](const Settings& s) { return std::to_string(s.rateBurst); }},
      {"signups_per_hour", "new accounts per hour per client address (0: no limit)",
       [](Settings& s, const std::string& v) { return ParseRate(v, s.signupsPerHour); },
       [](const Settings& s) { return std::to_string(s.signupsPerHour); }},
      {"signup_burst", "new accounts a client address may create at once",
       [](Settings& s, const std::string& v) { return ParseRate(v, s.signupBurst); },
       [](const Settings& s) { return std::to_string(s.signupBurst); }},
      {"talk_interval_sec", "seconds between two talk posts of one account",
       [](Settings& s, const std::string& v) { return ParseInt<int64_t>(v, s.talkIntervalSec, 0, 86400); },
       [](const Settings& s) { return std::to_string(s.talkIntervalSec); }},
      {"mail_interval_sec", "seconds between two mails from one player to another",
       [](Settings& s, const std::string& v) { return ParseInt<int64_t>(v, s.mailIntervalSec, 0, 86400 * 30); },
       [](const Settings& s) { return std::to_string(s.mailIntervalSec); }},
      {"mail_items", "item ids players may attach to mail, comma separated",
       [](Settings& s, const std::string& v) { return ParseItems(v, s.mailItems); },
       [](const Settings& s) { return JoinItems(s.mailItems); }},
      {"mail_item_max", "largest item count a player may attach to mail",
       [](Settings& s, const std::string& v) { return ParseInt(v, s.mailItemMax, 0, 1000000); },
       [](const Settings& s) { return std::to_string(s.mailItemMax); }},
      {"rank_season_days", "length of a ranking board period in days",
       [](Settings& s, const std::string& v) { return ParseInt<int64_t>(v, s.rankSeasonDays, 1, 36500); },
       [](const Settings& s) { return std::to_string(s.rankSeasonDays); }},
      {"log_keep_days", "days that play and currency logs are kept",
       [](Settings& s, const std::string& v) { return ParseInt<int64_t>(v, s.logKeepDays, 1, 36500); },
       [](const Settings& s) { return std::to_string(s.logKeepDays); }},
      {"update_version_code", "newest version code; clients below it are offered the update",
       [](Settings& s, const std::string& v) { return ParseInt(v, s.updateVersionCode, 0, 2000000000); },
       [](const Settings& s) { return std::to_string(s.updateVersionCode); }},
      {"update_version_name", "its version name",
       [](Settings& s, const std::string& v) { s.updateVersionName = v; return true; },
       [](const Settings& s) { return s.updateVersionName; }},
      {"update_message", "short update message",
       [](Settings& s, const std::string& v) { s.updateMessage = v; return true; },
       [](const Settings& s) { return s.updateMessage; }},
      {"update_info", "update text shown to the player",
       [](Settings& s, const std::string& v) { s.updateInfo = v; return true; },
       [](const Settings& s) { return s.updateInfo; }},
      {"update_url", "where the update is downloaded",
       [](Settings& s, const std::string& v) { s.updateUrl = v; return true; },
       [](const Settings& s) { return s.updateUrl; }},
      {"update_type", "update kind handed to the client",
       [](Settings& s, const std::string& v) { return ParseInt(v, s.updateType, -1000000, 1000000); },
       [](const Settings& s) { return std::to_string(s.updateType); }},
  };
  return keys;
}

}  // namespace

std::string FormatSettings(const Settings& s) {
  std::string text =
      "# Harbovale game server settings: one \"key = value\" per line; '#' starts a comment.\n"
      "# Holds the application password: keep this file readable by the server's user only.\n";
  for (const Key& k : Keys()) text += "\n# " + std::string(k.comment) + "\n" + k.name + " = " + k.get(s) + "\n";
  return text;
}

// A missing file is created from settings, which then stay as they are, and that counts as
// success. Otherwise keys the file doesn't name keep the caller's values, and a repeated key takes
// its last value. On false, error says why and settings are unchanged.
bool LoadSettings(const std::string& path, Settings& settings, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno != ENOENT) {
      error = path + ": " + std::strerror(errno);
      return false;
    }
    // O_EXCL makes the call fail if the file has appeared since the open above, so an existing one
    // is never overwritten. Mode 0600 limits it to the owner, since it holds the application
    // password.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = path + ": cannot create: " + std::strerror(errno);
      return false;
    }
    std::string text = FormatSettings(settings);
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    // close stands first so that it also runs after a failed write; its own failure counts as
    // well, since a write error may show up only there.
    ok = ::close(fd) == 0 && ok;
    if (!ok) error = path + ": cannot write the default settings";
    return ok;
  }
  std::map<std::string, const Key*> byName;
  for (const Key& k : Keys()) byName[k.name] = &k;
  Settings s = settings;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string t = Trim(line);
    // '#' starts a comment only as the first character of the trimmed line; after a value it is
    // part of the value.
    if (t.empty() || t[0] == '#') continue;
    // The first '=' splits the line, so a value may hold more of them: "update_message = a=b"
    // gives the value "a=b".
    size_t eq = t.find('=');
    std::string where = path + ":" + std::to_string(number) + ": ";
    if (eq == std::string::npos) {
      error = where + "expected \"key = value\"";
      return false;
    }
    std::string key = Trim(std::string_view(t).substr(0, eq));
    std::string value = Trim(std::string_view(t).substr(eq + 1));
    auto it = byName.find(key);
    if (it == byName.end()) {
      error = where + "unknown setting \"" + key + "\"";
      return false;
    }
    // The error names the key but not the value, which may be the password.
    if (!NoLineBreak(value) || !it->second->set(s, value)) {
      error = where + "bad value for " + key;
      return false;
    }
  }
  settings = s;
  return true;
}

}  // namespace hvserver
