/*
 * Counts, times and logs finished requests, and serves what a host polls. finish turns a request
 * into a label and a result number, adds them to maps under the mutex, then writes one JSON log
 * line. metricsText reads the same maps, and addRoutes puts it and a database ping behind two
 * paths. openLog has to run before requests arrive, as finish reads log_ without the lock.
 * ClientAddress stands apart and picks the address a request is attributed to.
 */
#include "server/ops.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

namespace hvserver {
namespace {

// Upper bounds in seconds. finish and metricsText both index Timing::buckets by this array, so
// position i must mean the same bound in both.
constexpr double kBuckets[] = {0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.25, 0.5, 1, 2.5};
constexpr size_t kBucketCount = sizeof kBuckets / sizeof kBuckets[0];

// The label a request is counted under. Command paths that reached a handler are commands
// we know; everything else gets a fixed label, so no client can grow the metrics.
std::string CommandLabel(const HttpRequest& req, int status) {
  const std::string& p = req.path;
  if (status == 404) return "unknown";
  if (req.method == "POST" && p.rfind("/v1.2/", 0) == 0) {
    const std::string cmd = p.substr(6);
    const size_t slash = cmd.find('/');
    // Exactly one slash: "/v1.2/user/login" gives "user/login", while a path with a third part
    // falls to "other".
    if (slash != std::string::npos && cmd.find('/', slash + 1) == std::string::npos && cmd.size() <= 48) {
      bool plain = true;
      // Letters and '/' need no escaping inside the quoted label that metricsText prints.
      for (char c : cmd) plain = plain && (c == '/' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
      if (plain) return cmd;
    }
    return "other";
  }
  if (p == "/ip_release.json" || p == "/healthz" || p == "/metrics" || p == "/v1.2/wallpage/viewPPolicy" ||
      p == "/v1.2/wallpage/cshome")
    return p.substr(1);
  if (p.rfind("/v1.2/social/", 0) == 0) return "social/picture";
  return "other";
}

// Every reply of ours starts with {"result":N; anything else has no result.
int ResultOf(const HttpResponse& res) {
  static const char prefix[] = "{\"result\":";
  const std::string& b = res.body;
  if (b.compare(0, sizeof prefix - 1, prefix) != 0) return 0;
  // atoi stops at the first character after the number, so {"result":-3,"x":1} yields -3. The -1
  // leaves out the NUL that sizeof counts.
  return std::atoi(b.c_str() + sizeof prefix - 1);
}

void JsonString(std::string& out, const std::string& s) {
  out += '"';
  // Unsigned, or bytes from 0x80 up could be negative and pass for control characters.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == '@') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  out += '"';
}

}  // namespace

Ops::~Ops() {
  // stderr is not ours to close, so only a file opened by openLog is.
  if (ownLog_ && log_) std::fclose(log_);
}

bool Ops::openLog(const std::string& where, const std::string& dataDir, std::string& error) {
  if (where.empty()) return true;
  if (where == "-") {
    log_ = stderr;
    return true;
  }
  std::filesystem::path path(where);
  if (path.is_relative()) path = std::filesystem::path(dataDir) / path;
  log_ = std::fopen(path.c_str(), "a");
  if (!log_) {
    error = path.string() + ": " + std::strerror(errno);
    return false;
  }
  ownLog_ = true;
  // Line buffering hands each finished line to the system at its newline; setvbuf has to come
  // before the first write.
  setvbuf(log_, nullptr, _IOLBF, 1 << 16);
  return true;
}

void Ops::finish(const HttpRequest& req, const HttpResponse& res, double seconds) {
  const std::string label = CommandLabel(req, res.status);
  const int result = ResultOf(res);
  {
    std::lock_guard lock(mutex_);
    ++requests_[{label, result}];
    Timing& t = timings_[label];
    // A new label gets all its buckets here, which lets metricsText index them unchecked.
    if (t.buckets.empty()) t.buckets.assign(kBucketCount, 0);
    // Buckets are cumulative, as Prometheus expects: 0.003 s raises the 0.005 bucket and the eight
    // above it. Anything over 2.5 s raises none and shows only in sum and count.
    for (size_t i = 0; i < kBucketCount; ++i)
      if (seconds <= kBuckets[i]) ++t.buckets[i];
    t.sum += seconds;
    ++t.count;
  }
  // Reached after the lock is released, so a slow log write doesn't hold up counting.
  if (!log_) return;
  // The line names the request, never its body: no secret, save or message reaches the log.
  using namespace std::chrono;
  const int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  std::string line;
  line.reserve(256);
  char head[96];
  // %03lld keeps leading zeros: 5045 ms is written as 5.045, not 5.45.
  std::snprintf(head, sizeof head, "{\"time\":%lld.%03lld,\"pid\":%d,\"method\":", (long long)(ms / 1000),
                (long long)(ms % 1000), int(::getpid()));
  line += head;
  JsonString(line, req.method);
  line += ",\"path\":";
  JsonString(line, req.path.size() > 200 ? req.path.substr(0, 200) : req.path);
  line += ",\"command\":";
  JsonString(line, label);
  char tail[160];
  std::snprintf(tail, sizeof tail, ",\"status\":%d,\"result\":%d,\"ms\":%.3f,\"in\":%zu,\"out\":%zu,\"peer\":",
                res.status, result, seconds * 1000, req.body.size(), res.body.size());
  line += tail;
  JsonString(line, req.remote_addr);
  line += "}\n";
  // One call for the whole line: stdio locks the stream per call, so lines of parallel requests
  // don't mix.
  std::fwrite(line.data(), 1, line.size(), log_);
}

std::string Ops::metricsText() {
  std::string out;
  char buf[256];
  out += "# HELP harbovale_requests_total Requests answered, by command and result.\n";
  out += "# TYPE harbovale_requests_total counter\n";
  std::map<std::string, Timing> timings;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [key, n] : requests_) {
      std::snprintf(buf, sizeof buf, "harbovale_requests_total{command=\"%s\",result=\"%d\"} %llu\n",
                    key.first.c_str(), key.second, (unsigned long long)n);
      out += buf;
    }
    // Copied so that the histograms are formatted without holding the lock.
    timings = timings_;
  }
  out += "# HELP harbovale_request_seconds Time from a request's headers to its answer, by command.\n";
  out += "# TYPE harbovale_request_seconds histogram\n";
  for (const auto& [label, t] : timings) {
    for (size_t i = 0; i < kBucketCount; ++i) {
      std::snprintf(buf, sizeof buf, "harbovale_request_seconds_bucket{command=\"%s\",le=\"%g\"} %llu\n",
                    label.c_str(), kBuckets[i], (unsigned long long)t.buckets[i]);
      out += buf;
    }
    std::snprintf(buf, sizeof buf,
                  "harbovale_request_seconds_bucket{command=\"%s\",le=\"+Inf\"} %llu\n"
                  "harbovale_request_seconds_sum{command=\"%s\"} %.6f\n"
                  "harbovale_request_seconds_count{command=\"%s\"} %llu\n",
                  label.c_str(), (unsigned long long)t.count, label.c_str(), t.sum, label.c_str(),
                  (unsigned long long)t.count);
    out += buf;
  }
  const PoolUse pool = store_.Pool();
  std::snprintf(buf, sizeof buf,
                "# HELP harbovale_db_connections Database connections of this process.\n"
                "# TYPE harbovale_db_connections gauge\n"
                "harbovale_db_connections{state=\"in_use\"} %d\n"
                "harbovale_db_connections{state=\"idle\"} %d\n"
                "# HELP harbovale_db_pool_waits_total Requests that waited for a free connection.\n"
                "# TYPE harbovale_db_pool_waits_total counter\n"
                "harbovale_db_pool_waits_total %lld\n",
                pool.inUse, pool.size - pool.inUse, (long long)pool.waits);
  out += buf;
  return out;
}

void Ops::addRoutes(HttpServer& http) {
  // The handlers keep this, so the Ops object must outlive the server's use of them.
  http.Get("/healthz", [this](const HttpRequest&, HttpResponse& res) {
    const bool up = store_.Ping();
    res.status = up ? 200 : 503;
    res.set_content(up ? "ok\n" : "database unavailable\n", "text/plain; charset=UTF-8");
  });
  http.Get("/metrics", [this](const HttpRequest&, HttpResponse& res) {
    res.set_content(metricsText(), "text/plain; version=0.0.4; charset=UTF-8");
  });
}

std::string ClientAddress(const HttpRequest& req, const Settings& settings) {
  if (settings.trustedProxies.empty() || !req.has_header("X-Forwarded-For")) return req.remote_addr;
  bool trusted = false;
  // Compared as text, so a proxy must be listed in the exact spelling remote_addr uses.
  for (const std::string& p : settings.trustedProxies) trusted = trusted || p == req.remote_addr;
  if (!trusted) return req.remote_addr;
  // The balancer appends the address it saw; anything before it came from the client.
  std::string v = req.get_header_value("X-Forwarded-For");
  const size_t comma = v.rfind(',');
  if (comma != std::string::npos) v = v.substr(comma + 1);
  while (!v.empty() && v.front() == ' ') v.erase(v.begin());
  while (!v.empty() && v.back() == ' ') v.pop_back();
  // An empty or overlong last entry falls back to the peer's address.
  return v.empty() || v.size() > 64 ? req.remote_addr : v;
}

}  // namespace hvserver
