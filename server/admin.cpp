/*
 * Runs one administrator command against the server's data directory and returns an exit status.
 * RunAdmin splits the arguments into a command and its option values, checks the names against the
 * table in Commands, loads the settings and then reads typed values through Options. Option errors
 * gather in Options, so a command that writes to the store opens it only once its input has
 * passed. Results go to out, messages to err. The status is 0 for success, 2 for input or a setup
 * the caller can correct, and 1 for a store or backup failure.
 */
#include "server/admin.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>

#include "server/backup.h"
#include "server/settings.h"
#include "server/store_open.h"

namespace hvserver {
namespace {

// Option names a command accepts, without the leading dashes.
struct Spec {
  std::set<std::string> required, optional;
};

// Built once on the first call. A new command needs a row here and a branch in RunAdmin; with the
// row alone it would fall through to the player list at the end.
const std::map<std::string, Spec>& Commands() {
  static const std::map<std::string, Spec> commands = {
      {"add-notice", {{"text"}, {"type", "image", "link", "language", "from", "until"}}},
      {"add-ad", {{"banner", "link"}, {"type", "admob-key"}}},
      {"add-gift", {{"item", "count"}, {"sender", "message", "to", "from", "until"}}},
      {"add-coupon", {{"code", "item", "count"}, {"message", "link", "image", "uses", "from", "until"}}},
      {"list-players", {{}, {"limit", "offset"}}},
      {"backup", {{"to"}, {}}},
  };
  return commands;
}

// from_chars skips no blanks and stops at the first character that is no digit, so the end check
// is what refuses "12x". On failure out keeps its old value, which number() relies on.
bool ParseInt(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool IsWebAddress(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

// Typed reading of the option values. A bad value doesn't stop the reading: it clears ok_, and the
// caller must test ok() before using what it read.
class Options {
 public:
  Options(std::map<std::string, std::string> values, FILE* err) : values_(std::move(values)), err_(err) {}

  // The limit counts bytes, not characters, so accented text reaches it sooner. An absent option
  // gives an empty string.
  std::string text(const char* key, size_t maxBytes = 1024) {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    if (it->second.size() > maxBytes) bad(key, "is too long");
    return it->second;
  }
  std::string url(const char* key) {
    std::string v = text(key);
    if (!v.empty() && !IsWebAddress(v)) bad(key, "must be an http:// or https:// address");
    return v;
  }
  // The fallback is returned without a range check, so it may lie outside lo..hi. It is also what
  // a malformed value yields.
  int64_t number(const char* key, int64_t lo, int64_t hi, int64_t fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    int64_t v = fallback;
    if (!ParseInt(it->second, lo, hi, v)) bad(key, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
  }
  bool ok() const { return ok_; }
  // Only the first problem is printed; later ones may merely follow from it.
  void bad(const char* key, const std::string& why) {
    if (ok_) std::fprintf(err_, "harbovale-server admin: --%s %s\n", key, why.c_str());
    ok_ = false;
  }

 private:
  std::map<std::string, std::string> values_;
  FILE* err_;
  bool ok_ = true;
};

// Coupon codes are kept in upper case; players type them in any case.
bool NormalizeCode(std::string& code) {
  // Works in place: "spring-5" becomes "SPRING-5". A refused code may be left half converted, so
  // it must not be used after false.
  if (code.empty() || code.size() > 32) return false;
  for (char& c : code) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  }
  return true;
}

// Turns the store's answer into a message and exit status. The number is printed only on Ok.
int Report(StoreStatus st, FILE* out, FILE* err, const char* what, int64_t no) {
  if (st == StoreStatus::Ok) {
    std::fprintf(out, "%s %lld added\n", what, static_cast<long long>(no));
    return 0;
  }
  if (st == StoreStatus::Conflict) {
    std::fprintf(err, "harbovale-server admin: that coupon code exists already\n");
    return 2;
  }
  if (st == StoreStatus::NotFound) {
    std::fprintf(err, "harbovale-server admin: no player with that unique id\n");
    return 2;
  }
  std::fprintf(err, "harbovale-server admin: storage failure\n");
  return 1;
}

}  // namespace

// Written by hand beside Commands and the fallbacks in RunAdmin; a changed option or default must
// be changed here too.
void AdminUsage(FILE* out) {
  std::fprintf(out,
               "Usage: harbovale-server admin --data DIR COMMAND [options]\n"
               "  add-notice  --text T [--type N] [--image URL] [--link URL] [--language CODE]\n"
               "              [--from SEC] [--until SEC]\n"
               "  add-ad      --banner URL --link URL [--type N] [--admob-key K]\n"
               "  add-gift    --item ID --count N [--sender S] [--message M] [--to UNIQID]\n"
               "              [--from SEC] [--until SEC]\n"
               "  add-coupon  --code C --item ID --count N [--message M] [--link URL] [--image URL]\n"
               "              [--uses N (0: any number of players, default 0)] [--from SEC] [--until SEC]\n"
               "  list-players [--limit N (default 50)] [--offset N]\n"
               "  backup      --to FILE   (SQLite: a consistent copy taken while the server runs;\n"
               "              for PostgreSQL use pg_dump)\n"
               "Times are seconds since 1970; 0 or none means no limit. The server may run meanwhile.\n");
}

// args must start after the program name, since the first bare word is taken as the command.
int RunAdmin(const std::vector<std::string>& args, FILE* out, FILE* err, int64_t now) {
  std::string dataDir, command;
  std::map<std::string, std::string> values;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      AdminUsage(out);
      return 0;
    }
    if (a.rfind("--", 0) == 0) {
      if (i + 1 >= args.size()) {
        std::fprintf(err, "harbovale-server admin: %s needs a value\n", a.c_str());
        return 2;
      }
      // The next argument is the value whatever it looks like: "--text --help" sets the text to
      // "--help".
      const std::string key = a.substr(2);
      if (key == "data") {
        dataDir = args[++i];
      } else if (!values.emplace(key, args[++i]).second) {
        std::fprintf(err, "harbovale-server admin: %s given twice\n", a.c_str());
        return 2;
      }
    } else if (command.empty()) {
      command = a;
    } else {
      std::fprintf(err, "harbovale-server admin: unexpected \"%s\" (see --help)\n", a.c_str());
      return 2;
    }
  }
  auto spec = Commands().find(command);
  if (dataDir.empty() || spec == Commands().end()) {
    std::fprintf(err, "harbovale-server admin: %s (see --help)\n",
                 dataDir.empty() ? "--data DIR is required" : command.empty() ? "no command given" : "unknown command");
    return 2;
  }
  for (const auto& [key, value] : values) {
    if (!spec->second.required.count(key) && !spec->second.optional.count(key)) {
      std::fprintf(err, "harbovale-server admin: %s does not take --%s\n", command.c_str(), key.c_str());
      return 2;
    }
  }
  // Tests presence only; an empty value passes here.
  for (const std::string& key : spec->second.required) {
    if (!values.count(key)) {
      std::fprintf(err, "harbovale-server admin: %s needs --%s\n", command.c_str(), key.c_str());
      return 2;
    }
  }
  const std::string db = (std::filesystem::path(dataDir) / "harbovale.db").string();
  const std::string conf = (std::filesystem::path(dataDir) / "server.conf").string();
  Settings settings;
  std::string confError;
  if (std::filesystem::exists(conf) && !LoadSettings(conf, settings, confError)) {
    std::fprintf(err, "harbovale-server admin: %s\n", confError.c_str());
    return 2;
  }
  // Without a configured database the file must already exist, so a mistyped directory stops here.
  if (settings.database.empty() && !std::filesystem::exists(db)) {
    std::fprintf(err, "harbovale-server admin: no database in %s (start the server once first)\n", dataDir.c_str());
    return 2;
  }
  // Zero means the real clock; a caller can pass a fixed time instead. Only the last login column
  // uses it.
  if (now == 0) {
    using namespace std::chrono;
    now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  }

  Options o(values, err);
  // Half the int64_t range leaves room to add two such times without overflow. Commands that don't
  // take these options were refused them above and get 0.
  const int64_t from = o.number("from", 0, INT64_MAX / 2, 0);
  const int64_t until = o.number("until", 0, INT64_MAX / 2, 0);
  // Zero means no end. From 100, until 100 is refused and 101 passes.
  if (o.ok() && until != 0 && until <= from) o.bad("until", "must come after --from");

  std::string error;
  // Called only after the option checks; error is captured by reference so that the branches can
  // print it.
  auto open = [&]() { return OpenStore(settings, dataDir, 1, error); };

  if (command == "add-notice") {
    Notice n;
    n.contents = o.text("text", 1279);
    n.type = o.number("type", 0, INT32_MAX, 1);
    n.imageUrl = o.url("image");
    n.linkUrl = o.url("link");
    const std::string language = o.text("language", 16);
    if (o.ok() && n.contents.empty()) o.bad("text", "is empty");
    if (!o.ok()) return 2;
    auto store = open();
    // The comma operator prints first, then makes 1 the returned value.
    if (!store) return std::fprintf(err, "harbovale-server admin: %s\n", error.c_str()), 1;
    int64_t no = 0;
    const StoreStatus st = store->AddNotice(n, language, from, until, no);
    return Report(st, out, err, "notice", no);
  }
  if (command == "add-ad") {
    Ad ad;
    ad.bannerUrl = o.url("banner");
    ad.linkUrl = o.url("link");
    ad.type = o.number("type", 0, INT32_MAX, 20);
    ad.admobKey = o.text("admob-key", 128);
    if (!o.ok()) return 2;
    auto store = open();
    if (!store) return std::fprintf(err, "harbovale-server admin: %s\n", error.c_str()), 1;
    int64_t no = 0;
    const StoreStatus st = store->AddAd(ad, no);
    return Report(st, out, err, "ad", no);
  }
  if (command == "add-gift") {
    Gift g;
    // The fallback 0 is never used for a valid command, because item and count are required.
    g.itemId = o.number("item", 1, INT32_MAX, 0);
    g.itemCount = o.number("count", 1, INT32_MAX, 0);
    g.sender = o.text("sender", 127);
    g.message = o.text("message", 1023);
    const std::string to = o.text("to", 127);
    if (!o.ok()) return 2;
    auto store = open();
    if (!store) return std::fprintf(err, "harbovale-server admin: %s\n", error.c_str()), 1;
    int64_t no = 0;
    const StoreStatus st = store->AddGift(g, to, from, until, no);
    return Report(st, out, err, "gift", no);
  }
  if (command == "add-coupon") {
    Coupon c;
    // Wider than the 32 NormalizeCode allows: 40 characters get its fuller message, 70 get "is too
    // long".
    std::string code = o.text("code", 64);
    c.itemId = o.number("item", 1, INT32_MAX, 0);
    c.itemCount = o.number("count", 1, INT32_MAX, 0);
    c.message = o.text("message", 1023);
    c.linkUrl = o.url("link");
    c.imageUrl = o.url("image");
    const int64_t uses = o.number("uses", 0, INT32_MAX, 0);
    // Must run before AddCoupon, which then receives the upper-case form.
    if (o.ok() && !NormalizeCode(code)) o.bad("code", "must be 1 to 32 letters, digits, '-' or '_'");
    if (!o.ok()) return 2;
    auto store = open();
    if (!store) return std::fprintf(err, "harbovale-server admin: %s\n", error.c_str()), 1;
    int64_t no = 0;
    const StoreStatus st = store->AddCoupon(c, code, uses, from, until, no);
    return Report(st, out, err, "coupon", no);
  }
  if (command == "backup") {
    if (!settings.database.empty()) {
      std::fprintf(err, "harbovale-server admin: the data is in PostgreSQL; back it up with pg_dump\n");
      return 2;
    }
    // Works on the database file directly, without opening the store. "to" is required, so
    // operator[] adds no entry.
    if (!BackupSqlite(db, values["to"], error))
      return std::fprintf(err, "harbovale-server admin: backup failed: %s\n", error.c_str()), 1;
    std::fprintf(out, "backup written to %s\n", values["to"].c_str());
    return 0;
  }
  // list-players
  const int64_t limit = o.number("limit", 1, 10000, 50);
  // With the default limit, offset 100 asks for the third page of 50.
  const int64_t offset = o.number("offset", 0, INT32_MAX, 0);
  if (!o.ok()) return 2;
  auto store = open();
  if (!store) return std::fprintf(err, "harbovale-server admin: %s\n", error.c_str()), 1;
  // The widths must match those of the row format below.
  std::fprintf(out, "%-24s %-7s %5s %12s %8s %-10s %s\n", "uniqid", "country", "level", "gold", "stars", "last login",
               "social name");
  for (const PlayerInfo& p : store->ListPlayers(offset, limit)) {
    // Whole days, rounded down: 200000 seconds ago shows as "2d ago". -1 marks a player with no
    // recorded login.
    const long long days = p.lastLoginAt > 0 ? (now - p.lastLoginAt) / 86400 : -1;
    const std::string login = days < 0 ? "never" : std::to_string(days) + "d ago";
    std::fprintf(out, "%-24s %-7s %5lld %12lld %8lld %-10s %s\n", p.uniqid.c_str(), p.country.c_str(),
                 static_cast<long long>(p.level), static_cast<long long>(p.gold), static_cast<long long>(p.stars),
                 login.c_str(), p.socialName.c_str());
  }
  return 0;
}

}  // namespace hvserver
