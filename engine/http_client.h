#pragma once
// Asynchronous HTTP over libcurl. One worker thread runs every transfer; results wait in a
// queue until the game thread calls dispatchCompleted(), which the director does at the
// start of each frame, so completion callbacks never run on another thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct HttpResponse {
  std::string tag;
  bool succeeded = false;  // the transfer finished with a 2xx status
  long statusCode = 0;     // 0 when no HTTP answer arrived
  std::string body;        // the bytes as received, also for error statuses
  std::string error;       // why it did not succeed; empty on success
  bool timedOut = false;
};

using HttpCallback = std::function<void(const HttpResponse&)>;

struct HttpRequest {
  enum class Method { Get, Post };

  Method method = Method::Get;
  std::string url;                   // http:// or https:// only
  std::vector<std::string> headers;  // "Name: value", without line breaks
  std::string body;                  // sent with Post
  std::string tag;                   // handed back in the response
  long connectTimeoutMs = 0;         // 0: the client's default
  long timeoutMs = 0;                // the whole transfer; 0: the client's default
  HttpCallback onComplete;
};

class HttpClient {
 public:
  static constexpr long kDefaultConnectTimeoutMs = 10000;
  static constexpr long kDefaultTimeoutMs = 60000;
  static constexpr size_t kMaxBodyBytes = 64u << 20;  // a larger reply fails

  static HttpClient& instance();

  HttpClient();
  ~HttpClient();  // shuts down
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Queues the request and returns at once. A request that cannot be sent (bad address or
  // header, client shut down) still completes, as a failure, through dispatchCompleted().
  void send(HttpRequest request);

  // Game thread: runs the callbacks of every finished request; returns how many ran.
  size_t dispatchCompleted();
  size_t readyCount() const;  // finished requests waiting for dispatchCompleted()

  // Drops every queued, running and finished request; none of their callbacks will run.
  void cancelAll();
  // cancelAll() and stops the worker; later sends fail.
  void shutdown();

  // Scripted plays against a real server: when above 0, dispatchCompleted() first waits (at most
  // this long) until every request sent so far has finished, so a reply always reaches the game
  // in the frame after its request, however fast the frames run. 0 (the default): no wait.
  void setSettleBeforeDispatchMs(long ms);
  // Requests sent whose callbacks have not run yet (queued, running or finished).
  size_t openCount() const;

  void setDefaultConnectTimeoutMs(long ms);
  void setDefaultTimeoutMs(long ms);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
