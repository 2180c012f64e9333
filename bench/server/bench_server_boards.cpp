// The read traffic of the community screens under load: a harbovale-server process pinned to
// two cores, with 100,000 players on the "World" board, answers rank/getList (the first page
// with the caller's standing), rank/getRangeList (pages anywhere on the board), talk/getList
// and user/login from client threads of this process on other cores, over kept-alive loopback
// connections. Reports requests per second and the 99th percentile of the request time; the
// target is 2,000 requests per second with a 99th percentile under 20 ms.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/sha256.h"

#ifndef HV_SERVER_BINARY
// execl does not search PATH, so this fallback is looked up relative to the current directory.
#define HV_SERVER_BINARY "harbovale-server"
#endif

namespace {

constexpr int kPlayers = 100000;
constexpr int kTalkPosts = 2000;
constexpr int kServerCores = 2;
constexpr int kClients = 32;
constexpr int kSecondsPerRun = 4;
// Populate numbers seasons as whole weeks since 1970: 1,700,000,000 / 604,800 gives season 2810.
// The scores are written once, for the season current at that moment.
constexpr int64_t kSeasonDays = 7;

// Secrets and ids are derived from the player number, so Populate and the client threads agree on
// them without sharing a list. The database gets the hash, the requests carry the plain text.
std::string SecretOf(int i) { return "bench-secret-" + std::to_string(i); }
std::string UniqidOf(int i) { return "hvbench" + std::to_string(i); }

bool Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
  std::fprintf(stderr, "bench_server_boards: %s\n", err ? err : "?");
  // err can still be null here, and sqlite3_free accepts that.
  sqlite3_free(err);
  return false;
}

// 100,000 accounts with their scores on this season's "World" board, and a talk board.
bool Populate(const std::string& dbPath) {
  // Needs the tables to exist already, so it runs between the two server starts, while no server
  // has the database open.
  sqlite3* db = nullptr;
  if (sqlite3_open(dbPath.c_str(), &db) != SQLITE_OK) return false;
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  const int64_t season = now / (kSeasonDays * 86400);
  // One transaction for the whole fill spares a sync to disk for each of the 200,000 account and
  // score rows.
  bool ok = Exec(db, "BEGIN");
  sqlite3_stmt* acc = nullptr;
  sqlite3_stmt* score = nullptr;
  sqlite3_stmt* talk = nullptr;
  // A statement that fails to prepare stays null. Stepping a null statement returns an error, so
  // ok turns false at the first row that needs it.
  sqlite3_prepare_v2(db, "INSERT INTO accounts(id, uniqid, secret_hash, created_at, country, level) VALUES (?,?,?,?,?,?)",
                     -1, &acc, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO scores(keyword, season, account_id, score, name, country, level, photo_url, info, "
                     "updated_at) VALUES ('World', ?, ?, ?, ?, ?, ?, '', '3', ?)",
                     -1, &score, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO talk(talk_type, account_id, country, user_name, title, content, written_at) "
                     "VALUES (30, ?, 'kr', ?, 'talk', ?, ?)",
                     -1, &talk, nullptr);
  std::mt19937 rng(7);
  const char* countries[] = {"kr", "us", "jp", "de", "br"};
  for (int i = 1; ok && i <= kPlayers; ++i) {
    const hvserver::Sha256Digest h = hvserver::Sha256::hash(SecretOf(i));
    const std::string uniqid = UniqidOf(i), name = "Captain " + std::to_string(i);
    sqlite3_bind_int64(acc, 1, i);
    sqlite3_bind_text(acc, 2, uniqid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(acc, 3, h.data(), int(h.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(acc, 4, now);
    sqlite3_bind_text(acc, 5, countries[i % 5], -1, SQLITE_STATIC);
    sqlite3_bind_int64(acc, 6, 1 + i % 100);
    ok = sqlite3_step(acc) == SQLITE_DONE;
    // A stepped statement must be reset before its parameters can be bound again. The old bindings
    // survive the reset, but each pass overwrites all of them.
    sqlite3_reset(acc);
    sqlite3_bind_int64(score, 1, season);
    sqlite3_bind_int64(score, 2, i);
    sqlite3_bind_int64(score, 3, int64_t(rng() % 100000000));
    sqlite3_bind_text(score, 4, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(score, 5, countries[i % 5], -1, SQLITE_STATIC);
    sqlite3_bind_int64(score, 6, 1 + i % 100);
    sqlite3_bind_int64(score, 7, now - int64_t(rng() % 100000));
    ok = ok && sqlite3_step(score) == SQLITE_DONE;
    sqlite3_reset(score);
  }
  for (int i = 1; ok && i <= kTalkPosts; ++i) {
    const std::string content = "Fair winds from port " + std::to_string(i);
    sqlite3_bind_int64(talk, 1, 1 + i % kPlayers);
    sqlite3_bind_text(talk, 2, "Captain", -1, SQLITE_STATIC);
    sqlite3_bind_text(talk, 3, content.c_str(), -1, SQLITE_TRANSIENT);
    // Posts are one second apart and end at now: the first is dated now - 1999, the last now.
    sqlite3_bind_int64(talk, 4, now - kTalkPosts + i);
    ok = sqlite3_step(talk) == SQLITE_DONE;
    sqlite3_reset(talk);
  }
  sqlite3_finalize(acc);
  sqlite3_finalize(score);
  sqlite3_finalize(talk);
  // ANALYZE comes after the commit so the query planner's statistics describe the full tables. If
  // a row failed, COMMIT is skipped and closing the connection rolls everything back.
  ok = ok && Exec(db, "COMMIT") && Exec(db, "ANALYZE");
  sqlite3_close(db);
  return ok;
}

// Pid 0 means the calling thread. Threads it creates later inherit the mask, and it also survives
// exec. With 8 cores, PinTo(2, 6) selects cores 2 to 7. With two cores the set is empty, the
// kernel refuses it and the old mask stays.
void PinTo(int firstCore, int count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cores = int(std::thread::hardware_concurrency());
  for (int c = firstCore; c < firstCore + count && c < cores; ++c) CPU_SET(c, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// The server as a process of its own on the first two cores.
struct ServerProcess {
  std::string dir;
  pid_t pid = -1;
  int port = 0;

  bool start(const std::string& conf) {
    std::string pattern = (std::filesystem::temp_directory_path() / "hv-bench-boards-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return false;
    dir = pattern;
    std::ofstream(dir + "/server.conf") << conf;
    if (!run()) return false;
    stop();  // the first start made the schema
    if (!Populate(dir + "/harbovale.db")) return false;
    return run();
  }

  // Starts the server with its standard output on a pipe and blocks until the first line arrives,
  // which both signals readiness and carries the port. It returns false if the output ends without
  // a usable port.
  bool run() {
    int out[2];
    if (pipe(out) != 0) return false;
    pid = fork();
    if (pid == 0) {
      PinTo(0, kServerCores);
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      // Port 0 lets the system pick a free port, so the second start may well get a different one
      // from the first.
      execl(HV_SERVER_BINARY, HV_SERVER_BINARY, "--data", dir.c_str(), "--listen", "127.0.0.1:0", (char*)nullptr);
      // Reached only if exec fails. _exit leaves without running the parent's exit handlers and
      // static destructors in the child. The pipe then closes, the parent reads an empty line and
      // run() returns false.
      _exit(127);
    }
    // The parent must drop its own write end, or read would never report end of file when the
    // child dies early.
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const size_t colon = line.rfind(':');
    port = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    return port > 0;
  }

  // Waiting for the process to end matters as much as the signal: Populate opens the same database
  // right after. Setting pid to -1 makes a second call do nothing.
  void stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }

  ~ServerProcess() {
    stop();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

// Returns members without the surrounding braces, so callers can put their own in front. Values
// are spliced in unescaped, so they must not contain quotes or backslashes.
std::string Common(const std::string& cmd, int player) {
  return "\"cmd\":\"" + cmd + "\",\"uniqid\":\"" + UniqidOf(player) +
         "\",\"appid\":\"102\",\"apppw\":\"0000\",\"appver\":\"1.0\",\"appvc\":1,\"country\":\"kr\","
         "\"language\":\"ko\",\"market\":20,\"secret\":\"" +
         SecretOf(player) + "\"";
}

struct Call {
  int kind;  // index into kKinds
  const char* path;
  std::string body;
};

// The order must match the kind numbers NextCall returns, and the count must match the arrays of 4
// in BM_BoardsUnderLoad.
constexpr const char* kKinds[] = {"getList", "getRangeList", "talk", "login"};

// The mix of one client: first pages, pages anywhere on the board, the talk board, logins.
Call NextCall(std::mt19937& rng, int player) {
  switch (rng() % 4) {
    case 0:
      return {0, "/v1.2/rank/getList",
              R"({"local":"0","period":20,"keyword":"World","range_min":0,"range_max":20,)" +
                  Common("rank/getList", player) + "}"};
    case 1: {
      // from lies between 1 and 99,980, so the page of 20 ends at 99,999 at most and stays on the
      // board.
      const int from = 1 + int(rng() % (kPlayers - 20));
      return {1, "/v1.2/rank/getRangeList",
              R"({"local":"0","period":20,"keyword":"World","range_min":)" + std::to_string(from) +
                  ",\"range_max\":" + std::to_string(from + 19) + "," + Common("rank/getRangeList", player) + "}"};
    }
    case 2:
      return {2, "/v1.2/talk/getList",
              R"({"type":0,"range_min":0,"range_max":15,)" + Common("talk/getList", player) + "}"};
    default:
      return {3, "/v1.2/user/login", "{" + Common("user/login", player) + "}"};
  }
}

void BM_BoardsUnderLoad(benchmark::State& state) {
  static ServerProcess server;
  // Runs once, with the first run's arguments. A failed start is remembered too, so later runs are
  // skipped instead of trying again.
  static bool started = server.start("rate_per_second = 0\nsignups_per_hour = 0\nthreads = " +
                                     std::to_string(state.range(0)) + "\n");
  state.counters["offered_per_s"] = double(state.range(1));
  if (!started) {
    state.SkipWithError("the server did not start");
    return;
  }
  // Done before the client threads exist, so they inherit the mask and stay off the server's
  // cores.
  PinTo(kServerCores, int(std::thread::hardware_concurrency()) - kServerCores);
  const double rate = double(state.range(1));
  std::vector<double> latencies;
  std::vector<double> byKind[4];
  std::mutex lock;
  std::atomic<int> failures{0};
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(kSecondsPerRun);
    std::vector<std::thread> clients;
    for (int t = 0; t < kClients; ++t) {
      clients.emplace_back([&, t] {
        httplib::Client c("127.0.0.1", server.port);
        c.set_keep_alive(true);
        c.set_tcp_nodelay(true);  // as libcurl in the game does
        c.set_read_timeout(30, 0);
        // Each client has its own seed, so the clients send different requests, but a new
        // iteration starts the same sequences again.
        std::mt19937 rng(unsigned(t) * 7919u + 1u);
        std::vector<double> mine;
        std::vector<double> mineByKind[4];
        // At a set rate each client keeps its own timetable, and a request counts from the
        // time it was due, so a server that falls behind pays for the queue it builds.
        const auto interval = std::chrono::duration<double>(rate > 0 ? kClients / rate : 0.0);
        // At 2,000 requests per second each of the 32 clients sends every 16 ms, and client t
        // starts t x 0.5 ms late, so the requests are spread evenly instead of arriving in bursts
        // of 32.
        auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval * (double(t) / kClients));
        while (std::chrono::steady_clock::now() < end) {
          const int player = 1 + int(rng() % kPlayers);
          const Call call = NextCall(rng, player);
          if (rate > 0) {
            // Returns at once if the due time has passed, so a late client sends back to back
            // until it has caught up.
            std::this_thread::sleep_until(due);
            if (due >= end) break;
          }
          const auto t0 = rate > 0 ? due : std::chrono::steady_clock::now();
          // Steps from the due time, not from now. If a request due at 100 ms is answered at 150
          // ms, the next one is due at 116 ms, goes out at 150 ms and already counts 34 ms of
          // waiting.
          due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
          auto res = c.Post(call.path, call.body, "application/json");
          mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
          mineByKind[call.kind].push_back(mine.back());
          if (!res || res->status != 200 || res->body.compare(0, 11, "{\"result\":0") != 0) {
            // The counter is shared by all threads, so one failure is printed for the whole run,
            // not one per client.
            if (failures++ == 0)
              std::fprintf(stderr, "bench_server_boards: %s failed: %s\n", call.path,
                           res ? res->body.substr(0, 200).c_str() : httplib::to_string(res.error()).c_str());
          }
        }
        std::lock_guard g(lock);
        latencies.insert(latencies.end(), mine.begin(), mine.end());
        for (int k = 0; k < 4; ++k) byKind[k].insert(byKind[k].end(), mineByKind[k].begin(), mineByKind[k].end());
      });
    }
    for (auto& t : clients) t.join();
    // Includes the time after end in which the last answers come in, so requests_per_s can fall
    // slightly below the offered rate even if the server keeps up.
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (failures > 0) state.SkipWithError("some requests failed");
  std::sort(latencies.begin(), latencies.end());
  auto pct = [&](double p) { return latencies.empty() ? 0 : latencies[size_t(p * double(latencies.size() - 1))]; };
  state.counters["requests_per_s"] = double(latencies.size()) / seconds;
  state.counters["p50_ms"] = pct(0.50);
  state.counters["p99_ms"] = pct(0.99);
  for (int k = 0; k < 4; ++k) {
    std::sort(byKind[k].begin(), byKind[k].end());
    // A kind that was never sent gets no counter. The check also keeps size() - 1 from wrapping
    // around on an empty list.
    if (!byKind[k].empty())
      state.counters[std::string("p99_ms_") + kKinds[k]] = byKind[k][size_t(0.99 * double(byKind[k].size() - 1))];
  }
}

}  // namespace

// Arguments: the server's thread pool size (the first run's is kept), and the offered load in
// requests per second (0: as fast as the server answers).
BENCHMARK(BM_BoardsUnderLoad)
    ->Args({64, 0})
    ->Args({64, 2000})
    ->Args({64, 3000})
    ->Args({64, 5000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The static ServerProcess is destroyed when the program exits normally, which ends the child
// process and removes its folder.
BENCHMARK_MAIN();
