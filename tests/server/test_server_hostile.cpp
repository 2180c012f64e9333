// One client must not take the server down: the limits hold while a request is read, and
// connections that wait or trickle do not keep other players from being served.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>

#include "server_test_util.h"

namespace {

// Small limits, so every attack is over in a moment.
const char* const kTightConf =
    "rate_per_second = 0\nsignups_per_hour = 0\nmax_body_bytes = 4096\nmax_header_bytes = 2048\n"
    "max_headers = 16\nrequest_timeout_sec = 1\nidle_timeout_sec = 1\n";

// A raw connection from a chosen loopback address.
class Conn {
 public:
  explicit Conn(int port, const char* from = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, from, &a.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Conn() { ::close(fd_); }
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;

  bool ok() const { return ok_; }
  bool send(const std::string& bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }

  // What arrived within the wait (the server's answer, or nothing).
  std::string read(int waitMs = 0) {
    std::string out;
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, out.empty() ? waitMs : 50) > 0) {
      char buf[4096];
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      out.append(buf, size_t(n));
    }
    return out;
  }
  // True once the server has closed its end (within the wait).
  bool closedWithin(int waitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!closed_ && std::chrono::steady_clock::now() < end) read(50);
    return closed_;
  }

 private:
  int fd_ = -1;
  bool ok_ = false;
  bool closed_ = false;
};

int StatusOf(const std::string& answer) {
  return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

const std::string kHead = "POST /v1.2/app/pingCheck HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";

// Sends the head, then up to `pieces` copies of `piece`, stopping at the first answer. The
// status of that answer and how many pieces went out before it.
std::pair<int, int> Attack(int port, const std::string& head, const std::string& piece, int pieces) {
  Conn c(port);
  if (!c.ok() || !c.send(head)) return {0, 0};
  std::string answer;
  int sent = 0;
  while (sent < pieces && (answer = c.read()).empty()) {
    if (!c.send(piece)) break;
    ++sent;
  }
  if (answer.empty()) answer = c.read(5000);
  return {StatusOf(answer), sent};
}

}  // namespace

TEST(ServerHostile, LimitsHoldWhileReading) {
  hvtest::ServerHarness h;
  ASSERT_TRUE(h.start(kTightConf));
  const int port = h.server.port();
  const std::string kib(1024, 'a');
  std::string chunk = "400\r\n" + kib + "\r\n";
  std::string headers;
  for (int i = 0; i < 100; ++i) headers += "X-" + std::to_string(i) + ": 1\r\n";
  struct Case {
    const char* what;
    std::string head, piece;
    int status;
  } cases[] = {
      // 64 MB offered; the server answers long before, having kept none of it
      {"chunked body", kHead + "Transfer-Encoding: chunked\r\n\r\n", chunk, 413},
      {"announced body", kHead + "Content-Length: 67108864\r\n\r\n", kib, 413},
      {"one long header line", kHead + "X-Long: ", kib, 431},
      {"many headers", kHead, "X-Many: 1\r\n", 431},
      {"many headers at once", kHead + headers + "Content-Length: 2\r\n\r\n{}", "", 431},
  };
  for (const Case& k : cases) {
    auto [status, sent] = Attack(port, k.head, k.piece, 65536);
    EXPECT_EQ(status, k.status) << k.what;
    EXPECT_LT(sent, 65536) << k.what << ": read to the end before the answer";
  }
  // The server is still there, and a body inside the limit, chunked, is read whole.
  Conn c(port);
  std::string body = hvtest::JsonOf({{"appid", std::string("102")}, {"apppw", std::string("0000")}});
  char size[16];
  std::snprintf(size, sizeof size, "%zx", body.size());
  ASSERT_TRUE(c.send(kHead + "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + body + "\r\n0\r\n\r\n"));
  std::string answer = c.read(5000);
  EXPECT_EQ(StatusOf(answer), 200) << answer;
  EXPECT_NE(answer.find("\"server_time\""), std::string::npos) << answer;
}

TEST(ServerHostile, SlowAndIdleConnectionsAreCutOff) {
  hvtest::ServerHarness h;
  ASSERT_TRUE(h.start(kTightConf));
  const int port = h.server.port();

  // A request that trickles in a byte at a time is cut off at the request time, however
  // steadily it trickles; one that never starts is cut off at the idle time.
  Conn slow(port), idle(port);
  ASSERT_TRUE(slow.send(kHead));
  for (int i = 0; i < 100 && !slow.closedWithin(100); ++i) slow.send("X");
  EXPECT_TRUE(slow.closedWithin(0)) << "a trickling request was never cut off";
  EXPECT_TRUE(idle.closedWithin(10000)) << "an idle connection was never closed";
}

TEST(ServerHostile, ConnectionsPerAddressAreCappedAndTheCrowdStarvesNobody) {
  hvtest::ServerHarness h;
  ASSERT_TRUE(h.start(std::string(kTightConf) + "request_timeout_sec = 60\nidle_timeout_sec = 60\nconnections_per_address = 4\n"));
  const int port = h.server.port();

  // One address holds at most four connections; the fifth is refused at once, and a player
  // at another address is served while the four wait.
  std::vector<std::unique_ptr<Conn>> held;
  for (int i = 0; i < 4; ++i) held.push_back(std::make_unique<Conn>(port));
  Conn fifth(port);
  ASSERT_TRUE(fifth.send("GET /ip_release.json HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_EQ(StatusOf(fifth.read(5000)), 503);

  // Many waiting connections from many addresses: the next player is answered at once.
  std::vector<std::unique_ptr<Conn>> crowd;
  for (int i = 0; i < 300; ++i) {
    std::string from = "127.0.1." + std::to_string(1 + i % 250);
    if (i >= 250) from = "127.0.2." + std::to_string(1 + i % 250);
    crowd.push_back(std::make_unique<Conn>(port, from.c_str()));
    crowd.back()->send("POST /v1.2/app/pingCheck HTTP/1.1\r\n");
  }
  Conn other(port, "127.0.0.2");
  ASSERT_TRUE(other.send("GET /ip_release.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  std::string answer = other.read(5000);
  EXPECT_EQ(StatusOf(answer), 200) << answer;
}

TEST(ServerHostile, BehindALoadBalancerTheForwardedClientCounts) {
  hvtest::ServerHarness h;
  ASSERT_TRUE(h.start("signups_per_hour = 0\nrate_per_second = 1\nrate_burst = 2\nconnections_per_address = 2\n"
                      "trusted_proxies = 127.0.0.1\n"));
  const int port = h.server.port();
  auto ping = [&](const char* from, const std::string& forwardedFor) {
    Conn c(port, from);
    c.send("GET /ip_release.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
           (forwardedFor.empty() ? "" : "X-Forwarded-For: " + forwardedFor + "\r\n") + "\r\n");
    return StatusOf(c.read(5000));
  };
  // The balancer holds many connections for its clients: no cap for it.
  std::vector<std::unique_ptr<Conn>> pool;
  for (int i = 0; i < 3; ++i) pool.push_back(std::make_unique<Conn>(port));
  // Its clients are limited one by one, by the address it appends last.
  EXPECT_EQ(ping("127.0.0.1", "10.0.0.1"), 200);
  EXPECT_EQ(ping("127.0.0.1", "6.6.6.6, 10.0.0.1"), 200);
  EXPECT_EQ(ping("127.0.0.1", "10.0.0.1"), 429);
  EXPECT_EQ(ping("127.0.0.1", "10.0.0.1, 10.0.0.2"), 200) << "another client behind the balancer";
  // Anyone else's X-Forwarded-For is only words: the peer's own address counts.
  EXPECT_EQ(ping("127.0.0.2", "10.0.0.3"), 200);
  EXPECT_EQ(ping("127.0.0.2", "10.0.0.4"), 200);
  EXPECT_EQ(ping("127.0.0.2", "10.0.0.5"), 429);
}
