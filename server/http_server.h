#pragma once
// The server's HTTP/1.1 front: event-driven, so a connection that waits (idle, or sending
// slowly) holds no thread, and every limit holds while a request is being read.
//
// Routes are registered before listen():
//   http.Get("/healthz", [](const HttpRequest&, HttpResponse& res) { res.set_content("ok", "text/plain"); });
//   http.Post(R"(/v1\.2/([a-z]+))", [](const HttpRequest& req, HttpResponse& res) { ... req.matches[1] ... });
// Handlers run on the server's worker threads and may block (the database) for a while.
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace hvserver {

struct HttpRequest {
  std::string method;       // "GET", "POST", ...
  std::string path;         // the target without its query
  std::string remote_addr;  // the client's address, without the port (see trustedProxies)
  std::string body;         // empty in the pre-read guard
  std::smatch matches;      // the route's pattern against path
  std::vector<std::pair<std::string, std::string>> headers;
  std::multimap<std::string, std::string> params;  // query parameters, decoded

  bool has_header(const std::string& name) const;  // names compare without case
  std::string get_header_value(const std::string& name) const;
  bool has_param(const std::string& name) const;
  std::string get_param_value(const std::string& name) const;
};

struct HttpResponse {
  int status = 200;
  std::string body;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;

  void set_content(std::string text, const std::string& type);
  void set_header(const std::string& name, const std::string& value);
};

using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;
// Runs once a request's headers are in and before its body is read; true when it answered
// (the request is then refused: the body stays unread and the connection closes).
using HttpGuard = std::function<bool(const HttpRequest&, HttpResponse&)>;

struct HttpLimits {
  size_t maxBodyBytes = 1 << 20;     // chunked bodies too; larger ones get 413 once they pass it
  size_t maxHeaderBytes = 16 << 10;  // request line and headers together (431)
  int maxHeaders = 64;               // header lines (431)
  int requestTimeoutSec = 10;        // first byte to last of one request (408)
  int idleTimeoutSec = 5;            // kept-alive connection between requests
  int writeTimeoutSec = 10;          // a reply the client does not take
  int connectionsPerAddress = 32;    // 0: no limit; more are answered 503 and closed
  int maxConnections = 4096;         // in all (also kept below the open-file limit)
  int threads = 8;
  int keepAliveRequests = 1000;      // requests on one connection before it closes
  // Peers that forward for clients (load balancers): not capped per address, and a request's
  // remote_addr is the last address of its X-Forwarded-For.
  std::vector<std::string> trustedProxies;
};

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();  // stops
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // The pattern is a regular expression that must match the whole path.
  void Get(const std::string& pattern, HttpHandler handler);
  void Post(const std::string& pattern, HttpHandler handler);
  void set_pre_read_guard(HttpGuard guard);
  // Fills the body of refusals and misses (400, 404, 408, 413, 431, 503) the handlers did
  // not write themselves: status is set, body empty.
  void set_error_handler(HttpHandler handler);
  // A handler that throws answers what this writes (status preset to 500).
  void set_exception_handler(HttpHandler handler);

  // Binds (port 0: any free port) and starts the worker threads. False with the reason.
  bool listen(const std::string& host, int port, const HttpLimits& limits, std::string& error);
  void stop();
  int port() const;

  // Open connections now (all, and of one address): for tests and the operator.
  int connections() const;
  int connectionsOf(const std::string& address) const;

  struct Impl;  // defined with the connections that share it

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace hvserver
