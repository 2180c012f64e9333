#pragma once
// What a host runs the server with: the health answer for the balancer, Prometheus-format
// metrics (requests by command and result, latencies, database pool use) and one JSON line
// per request in the request log.
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "server/http_server.h"
#include "server/settings.h"
#include "server/store.h"

namespace hvserver {

class Ops {
 public:
  explicit Ops(Store& store) : store_(store) {}
  ~Ops();
  Ops(const Ops&) = delete;
  Ops& operator=(const Ops&) = delete;

  // where: a file (relative to dataDir), "-" for standard error, empty for none.
  bool openLog(const std::string& where, const std::string& dataDir, std::string& error);
  // GET /healthz (200 while the database answers, else 503) and GET /metrics.
  void addRoutes(HttpServer& http);
  // Counts and logs a request as its answer goes out.
  void finish(const HttpRequest& req, const HttpResponse& res, double seconds);

  std::string metricsText();

 private:
  struct Timing {
    std::vector<uint64_t> buckets;
    double sum = 0;
    uint64_t count = 0;
  };
  Store& store_;
  std::mutex mutex_;
  std::map<std::pair<std::string, int>, uint64_t> requests_;  // (command, result) -> count
  std::map<std::string, Timing> timings_;
  FILE* log_ = nullptr;
  bool ownLog_ = false;
};

// The client's address: the TCP peer, or, when the peer is one of the trusted balancers,
// the last address it wrote into X-Forwarded-For.
std::string ClientAddress(const HttpRequest& req, const Settings& settings);

}  // namespace hvserver
