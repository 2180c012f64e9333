/*
 * Tests the HTTP client against a real server on the loopback address, run on its own thread
 * within each test. Requests are sent from the test thread, finished ones wait in the client, and
 * their callbacks run when the test calls dispatchCompleted. The fixture's callback collects the
 * responses, and waitFor keeps dispatching until enough have arrived. The /slow route blocks until
 * released, which lets tests hold a transfer open while they time out, cancel or shut down.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "engine/http_client.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

namespace {

using Clock = std::chrono::steady_clock;

// A port nothing listens on: bound once to learn a free number, then closed again.
int closedLoopbackPort() {
  // The port is left at 0, so the system picks a free one and getsockname reads it back.
  // Connecting to it after the close is refused, since no socket listens there.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// A loopback server for one test: fixed answers, an echo, and a request that hangs until
// the test lets it go (or ten seconds pass).
class TestServer {
 public:
  TestServer() {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello, harbour", "text/plain");
    });
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("X-Test") + "|" + req.body, "text/plain");
    });
    server_.Get("/gone", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such port", "text/plain");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // The wait gives up the mutex while it blocks, so release() and the counter methods can
      // still get in. The counter is raised and announced before the wait, so waitSlowStarted
      // returns while the request is still hanging.
      std::unique_lock lock(mutex_);
      ++slowStarted_;
      changed_.notify_all();
      changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
      ++slowFinished_;
      res.set_content("late", "text/plain");
    });
    // Binding happens before the thread starts, so the port is known by the time url() is used.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // Release comes first. Otherwise a handler still waiting in /slow could hold up the join for as
  // long as ten seconds.
  ~TestServer() {
    release();
    server_.stop();
    thread_.join();
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Returns false if the count is not reached in time. Tests use it to be sure that a transfer is
  // under way before they act on it.
  bool waitSlowStarted(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return slowStarted_ >= count; });
  }
  int slowFinished() {
    std::lock_guard lock(mutex_);
    return slowFinished_;
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  int slowStarted_ = 0;
  int slowFinished_ = 0;
  bool released_ = false;
};

// Members are destroyed in reverse order, so the client goes before the server it talks to.
struct HttpClientTest : ::testing::Test {
  TestServer server;
  HttpClient client;
  std::vector<HttpResponse> responses;

  HttpRequest request(const std::string& path, const std::string& tag) {
    HttpRequest req;
    req.url = server.url(path);
    req.tag = tag;
    // The callback writes to the fixture without a lock. That works because callbacks run inside
    // dispatchCompleted, on the test's own thread.
    req.onComplete = [this](const HttpResponse& r) { responses.push_back(r); };
    return req;
  }

  // Dispatches on this thread until count responses arrived or ten seconds passed.
  bool waitFor(size_t count) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (responses.size() < count && Clock::now() < deadline) {
      client.dispatchCompleted();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return responses.size() >= count;
  }
};

TEST_F(HttpClientTest, GetDeliversBodyStatusAndTag) {
  client.send(request("/hello", "greeting"));
  ASSERT_TRUE(waitFor(1));
  const HttpResponse& r = responses[0];
  EXPECT_TRUE(r.succeeded);
  EXPECT_EQ(r.statusCode, 200);
  EXPECT_EQ(r.body, "hello, harbour");
  EXPECT_EQ(r.tag, "greeting");
  EXPECT_EQ(r.error, "");
}

TEST_F(HttpClientTest, PostSendsBodyAndHeaders) {
  HttpRequest req = request("/echo", "user/login");
  req.method = HttpRequest::Method::Post;
  req.headers = {"Content-type: application/json; charset=UTF-8", "X-Test: ahoy"};
  const char body[] = "{\"name\":\"\xed\x95\x9c\"}\0tail";
  // The length is given so that the zero byte and "tail" are kept; built from the pointer alone,
  // the string would end before them. The 1 taken off is the literal's terminator.
  req.body = std::string(body, sizeof body - 1);
  client.send(req);
  ASSERT_TRUE(waitFor(1));
  EXPECT_TRUE(responses[0].succeeded);
  EXPECT_EQ(responses[0].body, "ahoy|" + req.body);
}

// A 404 is a failure that still had an answer, so status and body are filled in. A refused
// connection instead leaves the status at 0.
TEST_F(HttpClientTest, ErrorStatusFailsButKeepsTheBody) {
  client.send(request("/gone", "missing"));
  ASSERT_TRUE(waitFor(1));
  EXPECT_FALSE(responses[0].succeeded);
  EXPECT_EQ(responses[0].statusCode, 404);
  EXPECT_EQ(responses[0].body, "no such port");
  EXPECT_NE(responses[0].error, "");
  EXPECT_FALSE(responses[0].timedOut);
}

TEST_F(HttpClientTest, RefusedConnectionFails) {
  HttpRequest req = request("/", "refused");
  req.url = "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/";
  client.send(req);
  ASSERT_TRUE(waitFor(1));
  EXPECT_FALSE(responses[0].succeeded);
  EXPECT_EQ(responses[0].statusCode, 0);
  EXPECT_NE(responses[0].error, "");
  EXPECT_EQ(responses[0].tag, "refused");
}

TEST_F(HttpClientTest, TotalTimeOutEndsAHangingRequest) {
  HttpRequest req = request("/slow", "slow");
  // 300 ms is far below the ten seconds /slow would wait, so the client's own limit has to end the
  // request.
  req.timeoutMs = 300;
  client.send(req);
  ASSERT_TRUE(waitFor(1));
  EXPECT_FALSE(responses[0].succeeded);
  EXPECT_TRUE(responses[0].timedOut);
  EXPECT_EQ(server.slowFinished(), 0);  // the answer never came, curl gave up
}

TEST_F(HttpClientTest, BadRequestsFailWithoutReachingTheServer) {
  // In turn: a line break that would smuggle in a second header, a line without a colon, and a
  // header with no name.
  const char* badHeaders[] = {"X-Test: a\r\nX-Injected: b", "NoColon", ": empty name"};
  for (const char* h : badHeaders) {
    HttpRequest req = request("/echo", h);
    req.headers = {h};
    client.send(req);
  }
  HttpRequest file = request("/", "file");
  file.url = "file:///etc/passwd";
  client.send(file);
  // Three bad headers and one file URL make four. Rejected requests still get their callback, so a
  // caller is never left waiting.
  ASSERT_TRUE(waitFor(4));
  for (const auto& r : responses) {
    EXPECT_FALSE(r.succeeded) << r.tag;
    EXPECT_EQ(r.statusCode, 0) << r.tag;
    EXPECT_EQ(r.body, "") << r.tag;
  }
}

TEST_F(HttpClientTest, CompletionsRunOnlyInDispatchOnTheCallingThread) {
  std::thread::id callbackThread;
  int calls = 0;
  HttpRequest req = request("/hello", "thread");
  req.onComplete = [&](const HttpResponse&) {
    callbackThread = std::this_thread::get_id();
    ++calls;
  };
  client.send(req);

  auto deadline = Clock::now() + std::chrono::seconds(10);
  // Polls readyCount instead of using waitFor, because waitFor would dispatch and hide a callback
  // that ran too early.
  while (client.readyCount() == 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(client.readyCount(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(calls, 0);  // finished, but waiting for the game thread

  EXPECT_EQ(client.dispatchCompleted(), 1u);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  EXPECT_EQ(client.dispatchCompleted(), 0u);
  EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, CallbackCanSendTheNextRequest) {
  HttpRequest first = request("/hello", "first");
  first.onComplete = [this](const HttpResponse& r) {
    responses.push_back(r);
    // Sends from within dispatchCompleted, so the client must accept new requests while it is
    // running callbacks.
    client.send(request("/hello", "second"));
  };
  client.send(first);
  ASSERT_TRUE(waitFor(2));
  EXPECT_EQ(responses[1].tag, "second");
}

// Covers two states at once: one transfer still running on the server, and one finished whose
// callback has not run yet. Neither may be delivered after cancelAll, while a request sent later
// must be.
TEST_F(HttpClientTest, CancelAllDropsEveryCallback) {
  client.send(request("/slow", "running"));
  ASSERT_TRUE(server.waitSlowStarted(1));
  client.send(request("/hello", "finished"));
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (client.readyCount() == 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  client.cancelAll();
  server.release();

  client.send(request("/hello", "after"));
  ASSERT_TRUE(waitFor(1));
  // Leaves time for the released /slow answer to come back, so that a callback that was not
  // dropped would be seen by the next dispatch.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  client.dispatchCompleted();
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].tag, "after");
}

TEST_F(HttpClientTest, ShutdownDoesNotWaitForRunningTransfers) {
  client.send(request("/slow", "running"));
  ASSERT_TRUE(server.waitSlowStarted(1));
  client.shutdown();
  EXPECT_EQ(server.slowFinished(), 0);  // still hanging on the server when we returned

  // After shutdown a request is not sent but still completes, with an error, through the usual
  // dispatch.
  client.send(request("/hello", "late"));
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(responses[0].tag, "late");
  EXPECT_FALSE(responses[0].succeeded);
  EXPECT_NE(responses[0].error, "");
}

}  // namespace
