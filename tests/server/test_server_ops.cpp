// What a host watches: the health answer, the metrics and the request log.
#include <chrono>
#include <set>
#include <thread>

#include "server_test_util.h"

using hvtest::Player;
using hvtest::ServerHarness;

// Sends one request for each kind of outcome (fine, wrong secret, unknown command) and then checks
// that same traffic twice: first in the counters of /metrics, and after the stop in the log file.
// Adding a request here changes the exact counts expected further down.
TEST(ServerOps, HealthMetricsAndOneLogLinePerRequest) {
  ServerHarness h;
  ASSERT_TRUE(h.start("rate_per_second = 0\nsignups_per_hour = 0\nrequest_log = requests.log\n"));
  auto health = h.http->Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(health->body, "ok\n");

  Player p = h.newPlayer();
  EXPECT_EQ(h.send("user/login", {}, p).result(), 0);
  EXPECT_EQ(h.send("user/login", {}, {p.uniqid, "wrong"}).result(), -4);
  EXPECT_EQ(h.raw("/v1.2/no/suchThing", "{}").status, 404);

  // A request is counted just after its answer went out, so the count may trail the answer
  // a moment when the next request comes on another connection.
  std::string m;
  // Waits for the two failed requests to be counted, up to 200 tries 10 ms apart, so about two
  // seconds. Running out of tries is no failure by itself: the checks below then fail on the last
  // body fetched.
  for (int i = 0; i < 200; ++i) {
    auto metrics = h.http->Get("/metrics");
    ASSERT_TRUE(metrics);
    m = metrics->body;
    if (m.find("command=\"unknown\",result=\"-1\"") != std::string::npos &&
        m.find("command=\"user/login\",result=\"-4\"") != std::string::npos)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The line break after the 1 makes the count exact, since a bare "1" would also match 10 or 12.
  EXPECT_NE(m.find("harbovale_requests_total{command=\"user/login\",result=\"0\"} 1\n"), std::string::npos) << m;
  EXPECT_NE(m.find("harbovale_requests_total{command=\"user/login\",result=\"-4\"} 1\n"), std::string::npos);
  EXPECT_NE(m.find("harbovale_requests_total{command=\"unknown\",result=\"-1\"} 1\n"), std::string::npos);
  EXPECT_EQ(m.find("suchThing"), std::string::npos) << "what clients send never becomes a label";
  EXPECT_NE(m.find("harbovale_request_seconds_count{command=\"user/getUniqID\"} 1\n"), std::string::npos);
  // Histogram buckets are cumulative, so "+Inf" holds both logins whatever their result, while the
  // counters above split them into 0 and -4.
  EXPECT_NE(m.find("harbovale_request_seconds_bucket{command=\"user/login\",le=\"+Inf\"} 2\n"), std::string::npos);
  EXPECT_NE(m.find("harbovale_db_connections{state=\"in_use\"}"), std::string::npos);

  // Stopping first means that the log is no longer being written when it is read.
  h.server.stop();
  const std::string log = hvtest::ReadFile(h.dir.file("requests.log"));
  std::vector<rapidjson::Document> lines;
  size_t at = 0;
  while (at < log.size()) {
    const size_t end = log.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "every line ends";
    lines.emplace_back().Parse(log.substr(at, end - at).c_str());
    ASSERT_TRUE(lines.back().IsObject()) << log.substr(at, end - at);
    at = end + 1;
  }
  ASSERT_GE(lines.size(), 6u) << log;  // healthz, sign-up, two logins, unknown, metrics (maybe more than once)
  // Lines of requests on different connections may land in either order.
  std::multiset<std::pair<std::string, int>> seen;
  for (auto& line : lines) {
    seen.insert({line["command"].GetString(), line["result"].GetInt()});
    EXPECT_TRUE(line["ms"].IsNumber());
    EXPECT_TRUE(line["time"].IsNumber());
    EXPECT_EQ(std::string(line["peer"].GetString()), "127.0.0.1");
    // A login with a wrong secret is still HTTP 200; the refusal shows only in the result.
    if (std::string(line["command"].GetString()) == "user/login") EXPECT_EQ(line["status"].GetInt(), 200);
  }
  EXPECT_EQ(seen.count({"user/login", 0}), 1u) << log;
  EXPECT_EQ(seen.count({"user/login", -4}), 1u) << log;
  EXPECT_EQ(seen.count({"unknown", -1}), 1u) << log;
  EXPECT_EQ(seen.count({"healthz", 0}), 1u) << log;
  EXPECT_EQ(log.find(p.secret), std::string::npos) << "bodies, and so secrets, stay out of the log";
}

TEST(ServerOps, RateLimitsSeeTheClientBehindATrustedBalancer) {
  ServerHarness h;
  // With a burst of 2, the third request is refused as long as it comes within the second that
  // refills one token.
  ASSERT_TRUE(h.start("rate_per_second = 1\nrate_burst = 2\nsignups_per_hour = 0\ntrusted_proxies = 127.0.0.1\n"));
  // The client stands last in the header, after an address that is the same for both clients. A
  // server that went by the first entry would put both in one bucket, and the final check would
  // give 429. No answer counts as status 0.
  auto from = [&](const char* client) {
    httplib::Headers headers = {{"X-Forwarded-For", std::string("203.0.113.9, ") + client}};
    auto res = h.http->Get("/ip_release.json", headers);
    return res ? res->status : 0;
  };
  EXPECT_EQ(from("198.51.100.1"), 200);
  EXPECT_EQ(from("198.51.100.1"), 200);
  EXPECT_EQ(from("198.51.100.1"), 429) << "one client's bucket is empty";
  EXPECT_EQ(from("198.51.100.2"), 200) << "another client behind the same balancer has its own";
}
