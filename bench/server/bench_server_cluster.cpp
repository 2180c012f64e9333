// One server process on SQLite against three on PostgreSQL behind HAProxy, side by side in
// one run, on the same data: 1,000,000 registered players on the World board, and the mix
// of requests the game sends (board pages and range reads, talk, mail, logins, score
// reports, player cards and cloud save uploads of a real save's size), over kept-alive
// connections with TCP_NODELAY. Then cloud uploads alone at a fixed rate, and a soak of
// simulated players, each with its own account and cloud save, checked against the
// database at the end. Prints one table.
//
//   bench_server_cluster [--quick] [--soak-only]
//       --quick: 20,000 players and short phases; --soak-only: the soak against the three
//       PostgreSQL processes alone (the test run uses both)
// Environment: HV_BENCH_PLAYERS, HV_BENCH_SECONDS (each load phase), HV_SOAK_PLAYERS,
// HV_SOAK_SECONDS override the sizes.
#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base64.h"
#include "server/sha256.h"

namespace {

using Clock = std::chrono::steady_clock;

// An unset or empty variable gives the fallback. Text that does not begin with a number reads as 0
// through atoll, not as the fallback.
int64_t EnvInt(const char* name, int64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoll(v) : fallback;
}

// A missing file reads as an empty string, and main relies on that when it polls for a server's
// first line of output. Trailing newlines and spaces are cut so that a pid or address file can be
// parsed or joined into a command as it stands.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  std::string t = s.str();
  while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
  return t;
}

// The command goes through the shell, so callers can use redirections, & and $(...). Zero means
// success.
int Run(const std::string& command) { return std::system(command.c_str()); }

// The seeded players' secrets are their numbers, so the load can sign in as any of them.
std::string SeedSecret(int64_t i) {
  // Pads to 64 characters: player 42 gets 62 zeros and then "42". The PostgreSQL seeding in main
  // builds the same text with lpad before hashing it, so both must change together.
  std::string n = std::to_string(i);
  return std::string(64 - n.size(), '0') + n;
}
std::string SeedUniqid(int64_t i) {
  // "hvb" and 19 digits, 22 characters in all. The PostgreSQL seeding in main repeats this format
  // in SQL.
  std::string n = std::to_string(i);
  return "hvb" + std::string(19 - n.size(), '0') + n;
}

// A save document of the game's real size (about 200 KB of ships, ports and records),
// packed as the game packs its cloud copy.
std::string MakePayload(unsigned seed) {
  // A fixed seed gives the same document on each run, so runs stay comparable.
  std::mt19937 rng(seed);
  std::string s = "{\"ver\":1,\"level\":42,\"EXP\":123456,\"savetime\":1700000000,\"ships\":[";
  // The length ends the loop, not a count: ships are added until the text reaches 204,800 bytes,
  // so the document ends slightly above that.
  for (int i = 0; s.size() < 200 * 1024; ++i) {
    if (i) s += ',';
    s += "{\"id\":" + std::to_string(rng() % 400) + ",\"name\":\"ship" + std::to_string(rng() % 100000) +
         "\",\"hp\":" + std::to_string(rng() % 1000) + ",\"pos\":[" + std::to_string(rng() % 3796) + "," +
         std::to_string(rng() % 2500) + "]}";
  }
  s += "]}";
  // compressBound gives the largest size the output can need. compress then overwrites size with
  // the real length, which is why size is read for desSize and the encoder only after that call.
  uLongf size = compressBound(uLong(s.size()));
  std::vector<uint8_t> z(size);
  compress(z.data(), &size, reinterpret_cast<const Bytef*>(s.data()), uLong(s.size()));
  // maxSize is the length before compression, desSize the length after it and before base64.
  return "{\"maxSize\":" + std::to_string(s.size()) + ",\"desSize\":" + std::to_string(size) + ",\"data\":\"" +
         engine::Base64::encode(z.data(), size) + "\"}";
}

// Escapes quotes and backslashes only, which is what the ids and payloads here need. A payload is
// itself JSON, so it travels as a string inside the request: {"maxSize":5} becomes
// "{\"maxSize\":5}".
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// An empty uniqid marks a soak player whose sign-up gave no id; Soak skips it while playing and
// counts it as lost at the end.
struct Player {
  std::string uniqid, secret;
};

// members is ready-made JSON without the outer braces, such as "range_min":1,"range_max":20. The
// comma after it is left out when it is empty, as for user/login, or the object would not parse.
std::string Body(const std::string& cmd, const std::string& members, const Player& p) {
  return "{" + members + (members.empty() ? "" : ",") + "\"cmd\":\"" + cmd + "\",\"uniqid\":" + Quote(p.uniqid) +
         ",\"appid\":\"102\",\"apppw\":\"0000\",\"appver\":\"1.0\",\"appvc\":1,\"country\":\"KR\","
         "\"language\":\"ko\",\"market\":1,\"secret\":" + Quote(p.secret) + "}";
}

// The defaults stand for "no usable answer". A result of -999 is left when the connection failed
// or the body did not start as expected, and Soak reads it as a write whose outcome is unknown.
struct Result {
  int status = 0, result = -999;
};

Result Post(httplib::Client& http, const std::string& cmd, const std::string& body) {
  auto res = http.Post(("/v1.2/" + cmd).c_str(), body, "application/json; charset=UTF-8");
  Result r;
  // No HTTP response at all, for example after a timeout: the defaults go back, and Expected
  // counts them as a failure.
  if (!res) return r;
  r.status = res->status;
  // Reads the code without a JSON parser, so it depends on result being the first member, with no
  // spaces. sizeof counts the closing NUL, hence the - 1: ten characters are compared and atoi
  // starts at the eleventh, so {"result":-8,"x":1} gives -8.
  static const char prefix[] = "{\"result\":";
  if (res->body.compare(0, sizeof prefix - 1, prefix) == 0) r.result = std::atoi(res->body.c_str() + sizeof prefix - 1);
  return r;
}

// One request of the game's mix for player p (of players seeded ones).
struct Mix {
  // Upper limit for the random board positions and mail receivers, so it has to equal the number
  // of seeded players.
  int64_t players;
  // Not owned; the string must outlive every Load that uses this mix.
  const std::string* payload;
  // Returns the command and its members for Body. Only the upload branch advances counter, so a
  // client's save versions rise by one per upload whatever else it sends in between.
  std::pair<std::string, std::string> pick(std::mt19937_64& rng, const Player& p, int64_t& counter) const {
    // The limits below are cumulative, so each share is the difference from the limit before: 25 %
    // board pages, 15 % range reads, 10 % each for talk lists, mail lists, logins and score
    // reports, 5 % port scores, 3 % talk posts, 2 % mail, 5 % cards and the last 5 % uploads.
    const int roll = int(rng() % 100);
    const std::string board = "\"local\":\"0\",\"period\":20,\"keyword\":\"World\"";
    if (roll < 25) return {"rank/getList", board + ",\"range_min\":1,\"range_max\":20"};
    if (roll < 40) {
      // A window of seven rows starting anywhere from 1 to players; near the end of the board it
      // reaches past the last seeded position.
      const int64_t at = 1 + int64_t(rng() % uint64_t(players));
      return {"rank/getRangeList", board + ",\"range_min\":" + std::to_string(at) + ",\"range_max\":" + std::to_string(at + 6)};
    }
    if (roll < 50) return {"talk/getList", "\"range_min\":1,\"range_max\":20"};
    if (roll < 60) return {"pobox/getList", ""};
    if (roll < 70) return {"user/login", ""};
    if (roll < 80)
      return {"rank/setScore", "\"period\":20,\"keyword\":\"World\",\"point\":" + std::to_string(rng() % 2000000) +
                                   ",\"level\":7,\"name\":\"bench\",\"photo_url\":\"\",\"info\":\"1\""};
    if (roll < 85)
      return {"rank/addScore", "\"period\":20,\"keyword\":\"port" + std::to_string(rng() % 200) +
                                   "\",\"point\":10,\"level\":7,\"name\":\"bench\",\"photo_url\":\"\",\"info\":\"1\""};
    if (roll < 88)
      return {"talk/post", "\"talk_type\":20,\"user_id\":" + Quote(p.uniqid) + ",\"user_name\":\"bench\",\"content\":\"ahoy\""};
    if (roll < 90)
      return {"pobox/send", "\"sender_id\":" + Quote(p.uniqid) + ",\"reciver\":" + Quote(SeedUniqid(1 + int64_t(rng() % uint64_t(players)))) +
                                ",\"title\":\"hi\",\"message\":\"gift\",\"item_id\":202,\"item_count\":1"};
    if (roll < 95) return {"user/savePlayerData", "\"keyword\":\"card\",\"data\":\"{\\\"level\\\":7,\\\"name\\\":\\\"bench\\\"}\""};
    // The increment comes first, so a client that starts its counter at 0 uploads version 1 first.
    return {"user/uploadSaveFile", "\"version\":" + std::to_string(++counter) + ",\"keyword\":\"save\",\"sns_id\":\"\",\"data\":" +
                                       Quote(*payload)};
  }
};

struct Stats {
  std::vector<double> ms;
  int64_t failures = 0;  // anything but a success or an expected refusal
  double seconds = 0;
  double rate() const { return seconds > 0 ? double(ms.size()) / seconds : 0; }
  // Sorts ms in place, so it can't be const, and picks one sample without interpolating. With 150
  // samples, p(0.99) takes index 148 (148.5 cut down), the second largest. The min keeps q = 1
  // inside the vector.
  double p(double q) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))];
  }
};

// Result -8 is the one refusal that counts as normal. A missing answer has status 0 and so fails
// the first test.
bool Expected(const Result& r) { return r.status == 200 && (r.result >= 0 || r.result == -8); }

// clients threads for seconds; rate 0: as fast as they go, else that many requests a second
// in all, each timed from when it was due.
Stats Load(int port, int clients, double seconds, double rate, const Mix& mix, bool uploadsOnly, int64_t firstPlayer) {
  // Guards all. Each thread collects its own samples and takes the lock once at its end, so the
  // clients don't wait for each other while they are being timed.
  std::mutex m;
  Stats all;
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (int t = 0; t < clients; ++t) {
    threads.emplace_back([&, t] {
      httplib::Client http("127.0.0.1", port);
      http.set_tcp_nodelay(true);
      http.set_keep_alive(true);
      http.set_read_timeout(30, 0);
      // The seed depends only on the thread number, so both sides are offered the same random
      // sequence of requests.
      std::mt19937_64 rng(uint64_t(t) * 7919 + 1);
      int64_t counter = 0;
      // Each client is one player for the phase; uploads go under the player's own cloud id.
      const int64_t id = firstPlayer + t;
      Player p{SeedUniqid(id), SeedSecret(id)};
      std::vector<double> ms;
      int64_t failures = 0;
      // The total rate is shared out evenly: 64 clients at 2,000 requests a second send one each
      // every 32 ms.
      const double interval = rate > 0 ? clients / rate : 0;
      auto due = start;
      while (true) {
        if (interval > 0) {
          due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
          // Returns at once when due has already passed, so a client that fell behind sends back
          // to back until it has caught up.
          std::this_thread::sleep_until(due);
        }
        // Timing from due keeps a stall visible in the requests queued behind it. At a 32 ms
        // interval, after an answer that took 100 ms the next request is already 68 ms late, and
        // those 68 ms count in its latency.
        const auto began = interval > 0 ? due : Clock::now();
        // Tested before sending, so a request begun in time is still finished and recorded. At a
        // fixed rate the requests due within the phase are all sent, even late.
        if (std::chrono::duration<double>(began - start).count() >= seconds) break;
        auto [cmd, members] = uploadsOnly ? std::pair<std::string, std::string>{"user/uploadSaveFile",
                                                "\"version\":" + std::to_string(++counter) +
                                                    ",\"keyword\":\"save\",\"sns_id\":\"\",\"data\":" + Quote(*mix.payload)}
                                          : mix.pick(rng, p, counter);
        // The same prefix is used by Soak, whose final query looks the save up by this cloud id.
        const std::string uniq = cmd == "user/uploadSaveFile" ? "cloud" + p.uniqid : p.uniqid;
        Player sender{uniq, p.secret};
        Result r = Post(http, cmd, Body(cmd, members, sender));
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
        if (!Expected(r)) ++failures;
      }
      std::lock_guard lock(m);
      all.ms.insert(all.ms.end(), ms.begin(), ms.end());
      all.failures += failures;
    });
  }
  for (auto& t : threads) t.join();
  // Taken after the join, so it includes the time spent finishing late requests. A side that can't
  // hold a fixed rate therefore shows an achieved rate below the target.
  all.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return all;
}

// The first field of /proc/loadavg is the one-minute average: "0.52 0.58 0.59 ..." gives "0.52".
std::string LoadAverage() {
  std::string s = ReadAll("/proc/loadavg");
  return s.substr(0, s.find(' '));
}

// Finds the line "VmRSS:   12345 kB"; atoll skips the blanks after the six-character label. A
// process that is gone has no status file and counts as 0.
int64_t ServerRssKb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
  return 0;
}

struct Side {
  std::string name;
  int port = 0;
  // The server processes whose memory Soak adds up.
  std::vector<int> pids;
  std::function<std::string(const std::string&)> query;  // first cell
};

// Seeding: the players and their World scores go straight into the database.
bool SeedSqlite(const std::string& db, int64_t players, int64_t season) {
  // Both tables are filled with two prepared statements inside one transaction; without it SQLite
  // would commit each of the two inserts per player separately, which is far slower.
  sqlite3* c = nullptr;
  if (sqlite3_open(db.c_str(), &c) != SQLITE_OK) return false;
  sqlite3_exec(c, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* a = nullptr;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(c, "INSERT INTO accounts(id, uniqid, secret_hash, created_at, country) VALUES (?, ?, ?, 0, 'KR')", -1, &a, nullptr);
  sqlite3_prepare_v2(c,
                     "INSERT INTO scores(keyword, season, account_id, score, name, country, updated_at) "
                     "VALUES ('World', ?, ?, ?, 'seed', 'KR', 0)",
                     -1, &s, nullptr);
  for (int64_t i = 1; i <= players; ++i) {
    auto d = hvserver::Sha256::hash(SeedSecret(i));
    const std::string u = SeedUniqid(i);
    // The id is set explicitly so that the score row below can refer to the account without
    // reading it back.
    sqlite3_bind_int64(a, 1, i);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bound bytes.
    sqlite3_bind_text(a, 2, u.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(a, 3, d.data(), int(d.size()), SQLITE_TRANSIENT);
    sqlite3_step(a);
    // A statement must be reset before it can be bound and run again for the next player.
    sqlite3_reset(a);
    sqlite3_bind_int64(s, 1, season);
    sqlite3_bind_int64(s, 2, i);
    // Spreads the scores over 0 to 999,999 in a fixed pattern: player 1 gets 435761, player 2 gets
    // 871522. The product needs 64 bits. The PostgreSQL seeding uses the same formula, so both
    // boards hold the same order.
    sqlite3_bind_int64(s, 3, (i * 2654435761LL) % 1000000);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  // sqlite3_close refuses to close a connection that still has open statements, so both are
  // finalized first.
  sqlite3_finalize(a);
  sqlite3_finalize(s);
  const bool ok = sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(c);
  return ok;
}

// Opens a connection for each call. Also used for statements without rows, such as INSERT and
// VACUUM, which return an empty string. An SQL error is printed and gives an empty string too.
std::string PgValue(const std::string& url, const std::string& sql) {
  PGconn* c = PQconnectdb(url.c_str());
  std::string v;
  PGresult* r = PQexec(c, sql.c_str());
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) v = PQgetvalue(r, 0, 0);
  else if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
    std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
  PQclear(r);
  PQfinish(c);
  return v;
}

std::string SqliteValue(const std::string& db, const std::string& sql) {
  sqlite3* c = nullptr;
  sqlite3_open(db.c_str(), &c);
  // The server may hold a lock on the same file, so a query waits up to five seconds for it.
  sqlite3_busy_timeout(c, 5000);
  sqlite3_stmt* st = nullptr;
  std::string v;
  if (sqlite3_prepare_v2(c, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
    v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(c);
  return v;
}

// The soak: players sign up, then play sessions: log in, report scores after voyages,
// upload their cloud save, publish their card, read boards, talk and mail. At the end each
// player's last acknowledged save version and score must be in the database.
struct SoakReport {
  // lost: an acknowledged write that is not in the database; overtaken: one replaced there by
  // an older write of the same player that never got an answer from a server (the client or
  // the balancer gave up waiting, and the server carried it out later).
  int64_t requests = 0, failures = 0, lost = 0, overtaken = 0;
  // Each minute's p99 is worked out on its own and the highest kept, so one bad minute isn't
  // averaged away over a long soak.
  double worstMinuteP99 = 0;
  // Sums over the side's server processes. The first stays 0 if the soak ends before its second
  // minute.
  int64_t rssFirstKb = 0, rssLastKb = 0;
};

SoakReport Soak(Side& side, int players, double seconds, const std::string& payload) {
  SoakReport rep;
  // Thread t handles players t, t + threads, t + 2 * threads and so on. No two threads touch the
  // same element, so these vectors need no lock.
  std::vector<Player> who(static_cast<size_t>(players));
  // 0 and -1 mean nothing acknowledged yet; the check at the end skips any value of 0 or less.
  std::vector<int64_t> lastVersion(size_t(players), 0), lastScore(size_t(players), -1);
  std::vector<std::vector<int64_t>> unansweredVersions(static_cast<size_t>(players)),
      unansweredScores(static_cast<size_t>(players));
  std::mutex m;
  // Latencies by the minute in which the request began, counted from the start of the soak. This
  // map is shared by the threads and guarded by m.
  std::map<int, std::vector<double>> byMinute;
  std::atomic<int64_t> requests{0}, failures{0};
  const auto start = Clock::now();
  // With 2,000 players each of the 200 threads plays ten in turn over one connection.
  const int threads = std::min(players, 200);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      httplib::Client http("127.0.0.1", side.port);
      http.set_tcp_nodelay(true);
      http.set_keep_alive(true);
      http.set_read_timeout(30, 0);
      std::mt19937_64 rng(uint64_t(t) + 99);
      // Sends, times and counts one request. The lock is taken only after the answer has arrived,
      // so it doesn't serialize the traffic.
      auto send = [&](const std::string& cmd, const std::string& members, const Player& p) {
        const auto began = Clock::now();
        Result r = Post(http, cmd, Body(cmd, members, p));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        const int minute = int(std::chrono::duration<double>(began - start).count() / 60);
        ++requests;
        if (!Expected(r)) ++failures;
        std::lock_guard lock(m);
        byMinute[minute].push_back(ms);
        return r;
      };
      // Every player signs up first; the answer carries the id and the secret.
      for (int i = t; i < players; i += threads) {
        // Posted directly because the body is needed, which send doesn't return; sign-ups are
        // therefore not in the request count or the latencies. A player without an answer keeps an
        // empty uniqid.
        auto res = http.Post("/v1.2/user/getUniqID", Body("user/getUniqID", "\"keyword\":\"guest\"", {}),
                             "application/json; charset=UTF-8");
        if (!res) continue;
        // Cuts the text value out from between "key":" and the next quote; a missing key gives an
        // empty string.
        auto grab = [&](const char* key) {
          const std::string k = std::string("\"") + key + "\":\"";
          size_t at = res->body.find(k);
          if (at == std::string::npos) return std::string();
          at += k.size();
          return res->body.substr(at, res->body.find('"', at) - at);
        };
        who[size_t(i)] = {grab("uniqid"), grab("secret")};
      }
      // One running total for the thread's players. It never falls, so a player's latest report is
      // also that player's highest.
      int64_t score = 0;
      while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        for (int i = t; i < players; i += threads) {
          const Player& p = who[size_t(i)];
          if (p.uniqid.empty()) continue;
          // Each turn reports a score and reads the board; the roll adds the rest. 0 logs in and
          // uploads, 1 and 2 only upload, 4 to 7 each add one other request, and 3, 8 and 9 add
          // nothing.
          const int roll = int(rng() % 10);
          if (roll == 0) send("user/login", "", p);
          score += int64_t(rng() % 500);
          const Result scored = send("rank/setScore", "\"period\":20,\"keyword\":\"World\",\"point\":" + std::to_string(score) +
                                                         ",\"level\":3,\"name\":\"soak\",\"photo_url\":\"\",\"info\":\"1\"",
                                     p);
          // Only 0 counts as acknowledged. With no usable answer the server may still have stored
          // the score, so it is remembered for the check at the end; a refusal is neither.
          if (scored.result == 0) lastScore[size_t(i)] = score;
          else if (scored.result == -999) unansweredScores[size_t(i)].push_back(score);
          send("rank/getRangeList", "\"local\":\"0\",\"period\":20,\"keyword\":\"World\",\"range_min\":1,\"range_max\":20", p);
          if (roll < 3) {
            // Counts on from the last acknowledged version, so an upload that got no answer is
            // followed by another try with the same number.
            const int64_t v = lastVersion[size_t(i)] + 1;
            Player cloud{"cloud" + p.uniqid, p.secret};
            const Result up = send("user/uploadSaveFile",
                                   "\"version\":" + std::to_string(v) + ",\"keyword\":\"save\",\"sns_id\":\"\",\"data\":" + Quote(payload),
                                   cloud);
            if (up.result == 0) lastVersion[size_t(i)] = v;
            else if (up.result == -999) unansweredVersions[size_t(i)].push_back(v);
          }
          if (roll == 4) send("talk/getList", "\"range_min\":1,\"range_max\":20", p);
          if (roll == 5) send("talk/post", "\"talk_type\":20,\"user_id\":" + Quote(p.uniqid) + ",\"user_name\":\"soak\",\"content\":\"ahoy\"", p);
          if (roll == 6) send("pobox/getList", "", p);
          if (roll == 7) send("user/savePlayerData", "\"keyword\":\"card\",\"data\":\"{}\"", p);
          if (std::chrono::duration<double>(Clock::now() - start).count() >= seconds) break;
        }
        // A player acts every few seconds, not flat out.
        std::this_thread::sleep_for(std::chrono::milliseconds(2000 + int(rng() % 1000)));
        const int minute = int(std::chrono::duration<double>(Clock::now() - start).count() / 60);
        // Thread 0 alone takes this sample, once, at its first pause after a full minute. Testing
        // t first keeps the other threads from reading rep while it is written.
        if (t == 0 && minute >= 1 && rep.rssFirstKb == 0)
          for (int pid : side.pids) rep.rssFirstKb += ServerRssKb(pid);
      }
    });
  }
  // The vectors, byMinute and rep are read without a lock from here on, which is only right once
  // every thread has ended.
  for (auto& th : pool) th.join();
  for (int pid : side.pids) rep.rssLastKb += ServerRssKb(pid);
  rep.requests = requests;
  rep.failures = failures;
  for (auto& [minute, ms] : byMinute) {
    std::sort(ms.begin(), ms.end());
    rep.worstMinuteP99 = std::max(rep.worstMinuteP99, ms[std::min(ms.size() - 1, size_t(0.99 * double(ms.size())))]);
  }
  // The check runs against the database itself, not through the server, so an answer from a
  // server's memory can't hide a missing row.
  for (int i = 0; i < players; ++i) {
    const Player& p = who[size_t(i)];
    // A player who never got an id counts as one lost write, so failed sign-ups make the run fail.
    if (p.uniqid.empty()) {
      ++rep.lost;
      continue;
    }
    // Example: score 900 was acknowledged and 850 never got an answer. If the database holds 900
    // all is well, 850 counts as overtaken, and 700 or no row as lost.
    auto check = [&](int64_t acknowledged, const std::vector<int64_t>& unanswered, const std::string& query) {
      if (acknowledged <= 0) return;
      const std::string kept = side.query(query);
      if (kept == std::to_string(acknowledged)) return;
      const int64_t k = std::atoll(kept.c_str());
      if (!kept.empty() && std::find(unanswered.begin(), unanswered.end(), k) != unanswered.end()) ++rep.overtaken;
      else ++rep.lost;
    };
    check(lastVersion[size_t(i)], unansweredVersions[size_t(i)],
          "SELECT version FROM cloud_saves WHERE cloud_id = 'cloud" + p.uniqid + "' AND keyword = 'save'");
    // Newest season first, so a soak that runs over a season change is checked against the later
    // row.
    check(lastScore[size_t(i)], unansweredScores[size_t(i)],
          "SELECT s.score FROM scores s JOIN accounts a ON a.id = s.account_id WHERE a.uniqid = '" + p.uniqid +
              "' AND s.keyword = 'World' ORDER BY s.season DESC LIMIT 1");
  }
  return rep;
}

// Reads s1/pid, s2/pid and so on; a missing file gives 0, for which ServerRssKb also finds
// nothing.
std::vector<int> Pids(const std::string& clusterDir, int servers) {
  std::vector<int> out;
  for (int i = 1; i <= servers; ++i) out.push_back(std::atoi(ReadAll(clusterDir + "/s" + std::to_string(i) + "/pid").c_str()));
  return out;
}

}  // namespace

// Sets up both sides with the same data, runs the load phases on one side after the other, then
// the soak, and tears everything down. Exit code 0 means a clean run, so a test can use it; a
// failed setup step returns 1.
int main(int argc, char** argv) {
  bool quick = false, soakOnly = false;
  for (int i = 1; i < argc; ++i) {
    quick = quick || std::strcmp(argv[i], "--quick") == 0;
    soakOnly = soakOnly || std::strcmp(argv[i], "--soak-only") == 0;
  }
  // An environment variable wins over the --quick size as well as over the full one.
  const int64_t players = EnvInt("HV_BENCH_PLAYERS", quick ? 20000 : 1000000);
  const double phase = double(EnvInt("HV_BENCH_SECONDS", quick ? 3 : 20));
  const int soakPlayers = int(EnvInt("HV_SOAK_PLAYERS", quick ? 200 : 2000));
  const double soakSeconds = double(EnvInt("HV_SOAK_SECONDS", quick ? 15 : 1800));
  const int clients = quick ? 16 : 64;
  // Read before seeding starts, so it shows the work of others and not the benchmark's own.
  const std::string loadAtStart = LoadAverage();

  char pattern[] = "/tmp/hv-bench-cluster-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  ::chmod(dir.c_str(), 0755);
  const std::string conf = dir + "/extra.conf";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // copied below. Both sides run with these settings.
  std::ofstream(conf) << "rate_per_second = 0\nsignups_per_hour = 0\ntalk_interval_sec = 0\nmail_interval_sec = 0\n"
                       "connections_per_address = 0\n";
  // Whole weeks since the epoch: 1,700,000,000 s / 604,800 gives 2810. Computed once so that both
  // databases are seeded with the same season.
  const int64_t season = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() /
                         (7 * 86400);

  // One process on SQLite.
  const std::string lite = dir + "/lite";
  std::filesystem::create_directories(lite);
  std::filesystem::copy_file(conf, lite + "/server.conf");
  // The first start creates the schema; the players go in before the second.
  Run(std::string("timeout 20 ") + HV_SERVER_BINARY + " --listen 127.0.0.1:0 --data " + lite + " >/dev/null 2>&1 & sleep 1; kill $! 2>/dev/null; wait");
  std::printf("seeding %lld players into SQLite...\n", (long long)players);
  std::fflush(stdout);
  if (!SeedSqlite(lite + "/harbovale.db", players, season)) return 1;
  // Port 0 lets the system choose a free port, which is then read from the server's output. The
  // shell writes the pid of the background process for the kill at the end.
  Run(std::string(HV_SERVER_BINARY) + " --listen 127.0.0.1:0 --data " + lite + " >" + lite + "/stdout 2>" + lite + "/stderr & echo $! >" + lite + "/pid");
  // Waits up to ten seconds for the first output, which carries the address.
  for (int i = 0; i < 100 && ReadAll(lite + "/stdout").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The port is the number after the last colon of the output.
  Side sqliteSide{"1 x SQLite", std::atoi(ReadAll(lite + "/stdout").substr(ReadAll(lite + "/stdout").rfind(':') + 1).c_str()),
                  {std::atoi(ReadAll(lite + "/pid").c_str())},
                  [db = lite + "/harbovale.db"](const std::string& q) { return SqliteValue(db, q); }};

  // Three processes on PostgreSQL behind the balancer.
  const std::string cluster = dir + "/cluster";
  if (Run(std::string(HV_DEPLOY_DIR "/local-cluster.sh start ") + cluster + " --binary " + HV_SERVER_BINARY + " --conf " + conf + " >/dev/null") != 0)
    return 1;
  const std::string pgUrl = ReadAll(cluster + "/pg/url");
  std::printf("seeding %lld players into PostgreSQL...\n", (long long)players);
  std::fflush(stdout);
  PgValue(pgUrl, "INSERT INTO accounts(id, uniqid, secret_hash, created_at, country) "
                 "SELECT i, 'hvb' || lpad(i::text, 19, '0'), sha256(convert_to(lpad(i::text, 64, '0'), 'UTF8')), 0, 'KR' "
                 "FROM generate_series(1, " + std::to_string(players) + ") i");
  // Inserting explicit ids doesn't advance the sequence. Without this the first sign-up would be
  // given id 1 and collide with a seeded player.
  PgValue(pgUrl, "SELECT setval(pg_get_serial_sequence('accounts', 'id'), " + std::to_string(players) + ")");
  PgValue(pgUrl, "INSERT INTO scores(keyword, season, account_id, score, name, country, updated_at) "
                 "SELECT 'World', " + std::to_string(season) + ", i, (i * 2654435761) % 1000000, 'seed', 'KR', 0 "
                 "FROM generate_series(1, " + std::to_string(players) + ") i");
  // Gives the planner fresh statistics after the bulk insert; otherwise the first queries could
  // run on poor plans.
  PgValue(pgUrl, "VACUUM ANALYZE");
  std::string url = ReadAll(cluster + "/url");
  // The port is the one in the cluster's url file, so the load goes through the balancer; the pids
  // are those of the three servers behind it.
  Side pgSide{"3 x PostgreSQL + HAProxy", std::atoi(url.substr(url.rfind(':') + 1).c_str()), Pids(cluster, 3),
              [pgUrl](const std::string& q) { return PgValue(pgUrl, q); }};

  const std::string payload = MakePayload(7);
  Mix mix{players, &payload};
  struct Row {
    std::string what;
    double lite, pg;
    std::string unit;
  };
  std::vector<Row> rows;
  int64_t failures = 0;
  if (soakOnly) {
    SoakReport soak = Soak(pgSide, soakPlayers, soakSeconds, payload);
    std::printf("soak: %d players, %.0f s, %lld requests, %lld failures, %lld acknowledged writes missing, "
                "%lld overtaken, worst one-minute p99 %.1f ms\n",
                soakPlayers, soakSeconds, (long long)soak.requests, (long long)soak.failures, (long long)soak.lost,
                (long long)soak.overtaken, soak.worstMinuteP99);
    Run("kill $(cat " + lite + "/pid) 2>/dev/null");
    Run(std::string(HV_DEPLOY_DIR "/local-cluster.sh remove ") + cluster + " >/dev/null");
    std::filesystem::remove_all(dir);
    // Overtaken writes are reported but don't fail the run. At least one request is required, so a
    // soak that did nothing can't pass.
    return soak.failures == 0 && soak.lost == 0 && soak.requests > 0 ? 0 : 1;
  }
  // Warm: the first board read loads the board into each process.
  for (Side* s : {&sqliteSide, &pgSide}) Load(s->port, clients, 2, 0, mix, false, 1);

  // Index 0 is SQLite and 1 is PostgreSQL, here and in sides.
  Stats peak[2], at80[2], uploads[2];
  Side* sides[2] = {&sqliteSide, &pgSide};
  for (int i = 0; i < 2; ++i) {
    // One side at a time, so the two don't compete for the machine.
    peak[i] = Load(sides[i]->port, clients, phase, 0, mix, false, 1 + i * 1000);
    failures += peak[i].failures;
  }
  for (int i = 0; i < 2; ++i) {
    // Each side is held to its own peak, so 5,000 requests a second flat out means 4,000 here.
    // This compares latency at equal relative load.
    at80[i] = Load(sides[i]->port, clients, phase, 0.8 * peak[i].rate(), mix, false, 1 + i * 1000);
    failures += at80[i].failures;
  }
  for (int i = 0; i < 2; ++i) {
    // Here both sides get the same rate. The clients start at players 5001 and 6001, apart from
    // those of the earlier phases. With 64 clients the highest number is 6064, so HV_BENCH_PLAYERS
    // should not be set lower.
    uploads[i] = Load(sides[i]->port, clients, phase, quick ? 500 : 2000, mix, true, 5001 + i * 1000);
    failures += uploads[i].failures;
  }
  rows.push_back({"mix, flat out", peak[0].rate(), peak[1].rate(), "req/s"});
  rows.push_back({"mix, flat out: p99", peak[0].p(0.99), peak[1].p(0.99), "ms"});
  rows.push_back({"mix at 80 % of own peak: p99", at80[0].p(0.99), at80[1].p(0.99), "ms"});
  rows.push_back({std::string("uploads alone at ") + (quick ? "500" : "2000") + "/s: achieved", uploads[0].rate(),
                  uploads[1].rate(), "req/s"});
  rows.push_back({"uploads alone: p99", uploads[0].p(0.99), uploads[1].p(0.99), "ms"});

  SoakReport soak = Soak(pgSide, soakPlayers, soakSeconds, payload);

  std::printf("\nServer cluster: %lld players, %d clients, %.0f s phases, %u cores, load average %s at the start, %s "
              "at the end (other work on the machine slows both sides alike)\n",
              (long long)players, clients, phase, std::thread::hardware_concurrency(), loadAtStart.c_str(),
              LoadAverage().c_str());
  std::printf("| %-36s | %14s | %26s |\n", "figure", "1 x SQLite", "3 x PostgreSQL + HAProxy");
  std::printf("|%s|%s|%s|\n", std::string(38, '-').c_str(), std::string(16, '-').c_str(), std::string(28, '-').c_str());
  for (const Row& r : rows)
    std::printf("| %-36s | %9.1f %-4s | %21.1f %-4s |\n", r.what.c_str(), r.lite, r.unit.c_str(), r.pg, r.unit.c_str());
  // The max avoids a division by zero when the first side completed nothing.
  std::printf("| %-36s | %14s | %21.2f x    |\n", "throughput ratio", "1.00 x", peak[1].rate() / std::max(1.0, peak[0].rate()));
  std::printf("\nSoak (3 x PostgreSQL): %d players, %.0f s, %lld requests, %lld failures, %lld acknowledged writes "
              "missing, %lld overtaken by an older unanswered write, worst one-minute p99 %.1f ms, server memory "
              "%lld kB after the first minute, %lld kB at the end\n",
              soakPlayers, soakSeconds, (long long)soak.requests, (long long)soak.failures, (long long)soak.lost,
              (long long)soak.overtaken, soak.worstMinuteP99, (long long)soak.rssFirstKb, (long long)soak.rssLastKb);
  std::printf("unexpected answers during the load phases: %lld\n", (long long)failures);

  // Both sides are stopped before their folder is deleted, since the data files lie inside it.
  Run("kill $(cat " + lite + "/pid) 2>/dev/null");
  Run(std::string(HV_DEPLOY_DIR "/local-cluster.sh remove ") + cluster + " >/dev/null");
  std::filesystem::remove_all(dir);
  // Unlike the soak-only run, unexpected answers in the load phases fail this one too.
  return soak.failures == 0 && soak.lost == 0 && failures == 0 ? 0 : 1;
}
