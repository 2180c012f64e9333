// Cloud save traffic under load: 50 clients on their own connections upload and download a
// 200 KB save at once against a server on the loopback address. Reports requests per second
// and the 99th percentile of the request time.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "engine/base64.h"
#include "server/game_server.h"

namespace {

// Server signs up one account for each client, so secrets[i] and payloads[i] belong to client i.
// One iteration sends 50 clients x 4 rounds x 2 requests = 400 requests.
constexpr int kClients = 50;
constexpr int kRoundsPerClient = 4;  // upload + download per round
constexpr size_t kSaveBytes = 200 * 1024;

std::string Compact(const rapidjson::Document& d) {
  rapidjson::StringBuffer b;
  rapidjson::Writer<rapidjson::StringBuffer> w(b);
  d.Accept(w);
  return b.GetString();
}

// A save document of about kSaveBytes with the mix of numbers and names a real one has.
std::string MakeSave(unsigned seed) {
  std::mt19937 rng(seed);
  std::string s = "{\"ver\":1,\"level\":42,\"EXP\":123456,\"savetime\":1700000000,\"ships\":[";
  // An entry is at most 57 characters and the closing "]}" adds 2, so stopping 64 short of the
  // limit keeps the document under kSaveBytes. The last entry can start at length 204,735 at the
  // latest, which ends at 204,794 of 204,800.
  for (int i = 0; s.size() < kSaveBytes - 64; ++i) {
    if (i) s += ',';
    s += "{\"id\":" + std::to_string(rng() % 400) + ",\"name\":\"ship" + std::to_string(rng() % 100000) +
         "\",\"hp\":" + std::to_string(rng() % 1000) + ",\"pos\":[" + std::to_string(rng() % 3796) + "," +
         std::to_string(rng() % 2500) + "]}";
  }
  return s + "]}";
}

std::string MakePayload(const std::string& save) {
  // compressBound gives the worst-case length, so compress cannot run out of room. compress then
  // overwrites size with the real compressed length, which is why desSize and the base64 step must
  // come after it and use size, not z.size().
  uLongf size = compressBound(uLong(save.size()));
  std::vector<uint8_t> z(size);
  compress(z.data(), &size, reinterpret_cast<const Bytef*>(save.data()), uLong(save.size()));
  rapidjson::Document d;
  d.SetObject();
  auto& a = d.GetAllocator();
  d.AddMember("maxSize", int64_t(save.size()), a);
  d.AddMember("desSize", int64_t(size), a);
  std::string b64 = engine::Base64::encode(z.data(), size);
  d.AddMember("data", rapidjson::Value(b64.c_str(), rapidjson::SizeType(b64.size()), a), a);
  return Compact(d);
}

std::string Request(const std::string& cmd, const std::string& uniqid, const std::string& secret,
                    const std::string* payload) {
  rapidjson::Document d;
  d.SetObject();
  auto& a = d.GetAllocator();
  d.AddMember("keyword", "save", a);
  d.AddMember("sns_id", rapidjson::Value(uniqid.c_str(), a), a);
  d.AddMember("version", int64_t(1), a);
  // The payload is JSON text stored as a string value, not as a nested object, so the writer
  // escapes its quotes. A null payload leaves the member out, as the download request does.
  if (payload) d.AddMember("data", rapidjson::Value(payload->c_str(), rapidjson::SizeType(payload->size()), a), a);
  d.AddMember("cmd", rapidjson::Value(cmd.c_str(), a), a);
  d.AddMember("uniqid", rapidjson::Value(uniqid.c_str(), a), a);
  d.AddMember("appid", "102", a);
  d.AddMember("apppw", "0000", a);
  d.AddMember("secret", rapidjson::Value(secret.c_str(), a), a);
  return Compact(d);
}

// Owns the temporary folder, the server running inside this process and the guest secrets. The
// constructor writes the settings file before start(), and a failed start returns with secrets
// empty, which is how the benchmark notices it.
struct Server {
  std::string dir;
  hvserver::GameServer server;
  std::vector<std::string> secrets;

  Server() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hv-bench-server-XXXXXX").string();
    dir = ::mkdtemp(pattern.data()) ? pattern : "";
    std::ofstream(dir + "/server.conf") << "rate_per_second = 0\nsignups_per_hour = 0\nthreads = 64\n";
    hvserver::ServerOptions o;
    o.dataDir = dir;
    std::string error;
    if (!server.start(o, error)) return;
    httplib::Client c("127.0.0.1", server.port());
    for (int i = 0; i < kClients; ++i) {
      auto res = c.Post("/v1.2/user/getUniqID", R"({"keyword":"guest","uniqid":"","appid":"102","apppw":"0000"})",
                        "application/json");
      rapidjson::Document d;
      if (res) d.Parse(res->body.c_str());
      // A failed sign-up still pushes an empty string, so positions keep matching client numbers.
      // Without a response d stays null and IsObject() is false.
      secrets.push_back(d.IsObject() && d.HasMember("secret") ? d["secret"].GetString() : "");
    }
  }
  ~Server() {
    // The server is stopped before its data folder is deleted under it.
    server.stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_CloudSaveUnderLoad(benchmark::State& state) {
  // Static, so the sign-ups happen once, outside the timed loop, even if the function is entered
  // again.
  static Server s;
  // The size test comes first, so secrets[0] is not read from an empty vector.
  if (s.secrets.size() != size_t(kClients) || s.secrets[0].empty()) {
    state.SkipWithError("server did not start");
    return;
  }
  // Compression is done ahead of the timed loop. The threads then share these strings by
  // reference, since nothing changes them afterwards.
  std::vector<std::string> payloads;
  for (int i = 0; i < kClients; ++i) payloads.push_back(MakePayload(MakeSave(unsigned(i))));

  std::vector<double> latencies;
  std::mutex lock;
  int failures = 0;
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
      // i is captured by value because the loop goes on changing it while the thread runs. The
      // other captures are references to locals, so the threads must be joined before this
      // function leaves the iteration.
      clients.emplace_back([&, i] {
        httplib::Client c("127.0.0.1", s.server.port());
        c.set_keep_alive(true);
        c.set_read_timeout(30, 0);
        std::string cloud = "bench-cloud-" + std::to_string(i);
        // Both bodies are built once per thread, before any t0, so building them adds to the wall
        // time in seconds but not to a request's latency.
        std::string up = Request("user/uploadSaveFile", cloud, s.secrets[size_t(i)], &payloads[size_t(i)]);
        std::string down = Request("user/downloadSaveFile", cloud, s.secrets[size_t(i)], nullptr);
        std::vector<double> mine;
        int bad = 0;
        for (int r = 0; r < kRoundsPerClient; ++r) {
          for (const std::string* body : {&up, &down}) {
            auto t0 = std::chrono::steady_clock::now();
            auto res = c.Post(body == &up ? "/v1.2/user/uploadSaveFile" : "/v1.2/user/downloadSaveFile", *body,
                              "application/json");
            mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            // The prefix {"result":0 is 11 characters long, so a reply passes only if result is
            // its first member. A failed request keeps its time in the list, and each thread
            // prints just its first failure.
            if (!res || res->status != 200 || res->body.compare(0, 11, "{\"result\":0") != 0) {
              if (bad++ == 0)
                std::fprintf(stderr, "bench_server: %s failed: %s\n", body == &up ? "upload" : "download",
                             res ? res->body.substr(0, 200).c_str() : httplib::to_string(res.error()).c_str());
            }
          }
        }
        // Times are gathered per thread and merged once at the end, so the lock does not disturb
        // the requests being measured.
        std::lock_guard g(lock);
        latencies.insert(latencies.end(), mine.begin(), mine.end());
        failures += bad;
      });
    }
    for (auto& t : clients) t.join();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (failures > 0) state.SkipWithError("some requests failed");
  std::sort(latencies.begin(), latencies.end());
  // Takes the sorted value at the rounded-down rank: with 2,000 times, p = 0.99 gives 0.99 x 1999
  // = 1979.01, so index 1979. An empty list gives 0.
  auto pct = [&](double p) { return latencies.empty() ? 0 : latencies[size_t(p * double(latencies.size() - 1))]; };
  state.counters["requests_per_s"] = double(latencies.size()) / seconds;
  state.counters["p50_ms"] = pct(0.50);
  state.counters["p99_ms"] = pct(0.99);
  state.counters["payload_kb"] = double(payloads[0].size()) / 1024;
}

}  // namespace

// The work happens in other threads while this one waits in join, so wall time is the figure that
// counts. Five iterations make 2,000 requests.
BENCHMARK(BM_CloudSaveUnderLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

BENCHMARK_MAIN();
