#include "server/http_server.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace hvserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Unescape(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += plusIsSpace && c == '+' ? ' ' : c;
    }
  }
  return out;
}

void ParseQuery(std::string_view query, std::multimap<std::string, std::string>& params) {
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string key = Unescape(pair.substr(0, eq), true);
    std::string value = eq == std::string_view::npos ? std::string() : Unescape(pair.substr(eq + 1), true);
    params.emplace(std::move(key), std::move(value));
  }
}

// A read holds at most this much beyond the header limit: the parser moves body bytes out of
// the buffer as it reads them, so a connection's memory is the buffer plus its body.
constexpr size_t kReadChunk = 16 << 10;
// After a refusal the client may still be sending its body; we read and drop this much (or for
// this long) before closing, so the refusal reaches it instead of a reset.
constexpr size_t kDrainBytes = 256 << 10;
constexpr int kDrainSeconds = 2;

}  // namespace

bool HttpRequest::has_header(const std::string& name) const {
  for (const auto& h : headers)
    if (SameName(h.first, name)) return true;
  return false;
}

std::string HttpRequest::get_header_value(const std::string& name) const {
  for (const auto& h : headers)
    if (SameName(h.first, name)) return h.second;
  return {};
}

bool HttpRequest::has_param(const std::string& name) const { return params.count(name) > 0; }

std::string HttpRequest::get_param_value(const std::string& name) const {
  auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

void HttpResponse::set_content(std::string text, const std::string& type) {
  body = std::move(text);
  contentType = type;
}

void HttpResponse::set_header(const std::string& name, const std::string& value) {
  for (auto& h : headers) {
    if (SameName(h.first, name)) {
      h.second = value;
      return;
    }
  }
  headers.emplace_back(name, value);
}

struct Route {
  std::string method;
  std::regex pattern;
  HttpHandler handler;
};

struct HttpServer::Impl {
  std::vector<Route> routes;
  HttpGuard guard;
  HttpHandler onError, onException;
  HttpLimits limits;
  std::unique_ptr<asio::io_context> io;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::unique_ptr<asio::steady_timer> acceptRetry;
  std::vector<std::thread> threads;
  int port = 0;

  mutable std::mutex countMutex;
  std::unordered_map<std::string, int> perAddress;
  int total = 0;

  bool trusted(const std::string& address) const {
    return std::find(limits.trustedProxies.begin(), limits.trustedProxies.end(), address) != limits.trustedProxies.end();
  }

  bool admit(const std::string& address) {
    std::lock_guard<std::mutex> lock(countMutex);
    if (total >= limits.maxConnections) return false;
    if (trusted(address)) {
      ++total;
      return true;
    }
    int& n = perAddress[address];
    if (limits.connectionsPerAddress > 0 && n >= limits.connectionsPerAddress) {
      if (n == 0) perAddress.erase(address);
      return false;
    }
    ++n;
    ++total;
    return true;
  }
  void release(const std::string& address) {
    std::lock_guard<std::mutex> lock(countMutex);
    if (trusted(address)) {
      --total;
      return;
    }
    auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
    --total;
  }

  void accept();
  void dispatch(HttpRequest& req, HttpResponse& res);
  void fillError(const HttpRequest& req, HttpResponse& res) {
    if (res.body.empty() && onError) onError(req, res);
  }
};

namespace {

// One client connection. Every wait has a deadline: idle between requests, one for the whole
// of a request's header and body, one for the reply.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(HttpServer::Impl& server, tcp::socket socket, std::string address, bool admitted)
      : server_(server),
        limits_(server.limits),
        stream_(std::move(socket)),
        buffer_(server.limits.maxHeaderBytes + kReadChunk),
        address_(std::move(address)),
        admitted_(admitted) {}

  ~Session() {
    if (admitted_) server_.release(address_);
  }

  void start() {
    if (!admitted_) {
      request_.remote_addr = address_;
      return refuse(503);
    }
    waitForRequest();
  }

 private:
  void waitForRequest() {
    parser_.emplace();
    parser_->header_limit(static_cast<uint32_t>(limits_.maxHeaderBytes));
    parser_->body_limit(limits_.maxBodyBytes);
    request_ = HttpRequest();
    request_.remote_addr = address_;
    if (buffer_.size() > 0) return readHeader();
    // Nothing of a next request yet: the idle deadline, then the request's own once it starts.
    stream_.expires_after(std::chrono::seconds(limits_.idleTimeoutSec));
    stream_.async_read_some(buffer_.prepare(kReadChunk),
                            [self = shared_from_this()](beast::error_code ec, size_t n) {
                              if (ec) return self->close();
                              self->buffer_.commit(n);
                              self->readHeader();
                            });
  }

  void readHeader() {
    stream_.expires_after(std::chrono::seconds(limits_.requestTimeoutSec));
    http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
      self->onHeader(ec);
    });
  }

  // Status for a failed read; 0 when the client simply went away.
  static int ReadFailure(beast::error_code ec) {
    if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == asio::error::connection_reset ||
        ec == asio::error::operation_aborted)
      return 0;
    if (ec == beast::error::timeout) return 408;
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return 431;
    if (ec == http::error::body_limit) return 413;
    return 400;
  }

  void onHeader(beast::error_code ec) {
    if (ec) {
      int status = ReadFailure(ec);
      return status ? refuse(status) : close();
    }
    const auto& m = parser_->get();
    int count = 0;
    for (const auto& field : m) {
      if (++count > limits_.maxHeaders) return refuse(431);
      request_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    if (server_.trusted(address_)) {
      // The balancer appends the address it took the request from; earlier entries are the
      // client's own word.
      std::string forwarded = request_.get_header_value("X-Forwarded-For");
      size_t comma = forwarded.rfind(',');
      std::string last = forwarded.substr(comma == std::string::npos ? 0 : comma + 1);
      last.erase(0, last.find_first_not_of(' '));
      last.erase(last.find_last_not_of(' ') + 1);
      if (!last.empty()) request_.remote_addr = last;
    }
    request_.method = std::string(m.method_string());
    std::string_view target(m.target().data(), m.target().size());
    size_t q = target.find('?');
    request_.path = Unescape(target.substr(0, q), false);
    if (q != std::string_view::npos) ParseQuery(target.substr(q + 1), request_.params);

    HttpResponse out;
    if (server_.guard && server_.guard(request_, out)) {
      server_.fillError(request_, out);
      return send(out, false);
    }
    if (SameName(std::string(m[http::field::expect]), "100-continue") && !parser_->is_done()) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(stream_, asio::buffer(kContinue), [self = shared_from_this()](beast::error_code e, size_t) {
        if (e) return self->close();
        self->readBody();
      });
      return;
    }
    readBody();
  }

  void readBody() {
    if (parser_->is_done()) return onBody({});
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
      self->onBody(ec);
    });
  }

  void onBody(beast::error_code ec) {
    if (ec) {
      int status = ReadFailure(ec);
      return status ? refuse(status) : close();
    }
    auto message = parser_->release();
    request_.body = std::move(message.body());
    bool keepAlive = message.keep_alive() && ++served_ < limits_.keepAliveRequests;
    version_ = message.version();
    HttpResponse out;
    server_.dispatch(request_, out);
    send(out, keepAlive);
  }

  void refuse(int status) {
    HttpResponse out;
    out.status = status;
    server_.fillError(request_, out);
    send(out, false);
  }

  void send(HttpResponse& out, bool keepAlive) {
    reply_ = {};
    reply_.version(version_);
    reply_.result(static_cast<unsigned>(out.status));
    for (const auto& h : out.headers) {
      if (SameName(h.first, "Connection")) {
        if (SameName(h.second, "close")) keepAlive = false;
        continue;
      }
      reply_.set(h.first, h.second);
    }
    if (!out.contentType.empty()) reply_.set(http::field::content_type, out.contentType);
    reply_.body() = std::move(out.body);
    reply_.keep_alive(keepAlive);
    reply_.prepare_payload();
    stream_.expires_after(std::chrono::seconds(limits_.writeTimeoutSec));
    http::async_write(stream_, reply_, [self = shared_from_this(), keepAlive](beast::error_code ec, size_t) {
      if (ec) return self->close();
      if (!keepAlive) return self->drainAndClose();
      self->waitForRequest();
    });
  }

  // Sends our end, then reads and drops what the client still sends for a short while.
  void drainAndClose() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    buffer_.consume(buffer_.size());
    stream_.expires_after(std::chrono::seconds(kDrainSeconds));
    drain();
  }

  void drain() {
    stream_.async_read_some(buffer_.prepare(kReadChunk), [self = shared_from_this()](beast::error_code ec, size_t n) {
      self->drained_ += n;
      self->buffer_.consume(self->buffer_.size());
      if (ec || self->drained_ >= kDrainBytes) return self->close();
      self->drain();
    });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  HttpServer::Impl& server_;
  const HttpLimits& limits_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::string address_;
  bool admitted_;
  std::optional<http::request_parser<http::string_body>> parser_;
  HttpRequest request_;
  http::response<http::string_body> reply_;
  unsigned version_ = 11;
  int served_ = 0;
  size_t drained_ = 0;
};

std::string AddressOf(const tcp::socket& socket) {
  beast::error_code ec;
  auto endpoint = socket.remote_endpoint(ec);
  if (ec) return {};
  auto address = endpoint.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
  return address.to_string();
}

}  // namespace

void HttpServer::Impl::accept() {
  acceptor->async_accept(asio::make_strand(*io), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors or the like: try again shortly rather than spin.
      acceptRetry->expires_after(std::chrono::milliseconds(50));
      acceptRetry->async_wait([this](beast::error_code e) {
        if (!e) accept();
      });
      return;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::string address = AddressOf(socket);
    bool admitted = admit(address);
    std::make_shared<Session>(*this, std::move(socket), std::move(address), admitted)->start();
    accept();
  });
}

void HttpServer::Impl::dispatch(HttpRequest& req, HttpResponse& res) {
  for (const Route& route : routes) {
    if (route.method != req.method || !std::regex_match(req.path, req.matches, route.pattern)) continue;
    try {
      route.handler(req, res);
    } catch (...) {
      res = HttpResponse();
      res.status = 500;
      if (onException) onException(req, res);
    }
    if (res.status >= 400) fillError(req, res);
    return;
  }
  res.status = 404;
  fillError(req, res);
}

HttpServer::HttpServer() : impl_(std::make_unique<Impl>()) {}

HttpServer::~HttpServer() { stop(); }

void HttpServer::Get(const std::string& pattern, HttpHandler handler) {
  impl_->routes.push_back({"GET", std::regex(pattern), std::move(handler)});
}

void HttpServer::Post(const std::string& pattern, HttpHandler handler) {
  impl_->routes.push_back({"POST", std::regex(pattern), std::move(handler)});
}

void HttpServer::set_pre_read_guard(HttpGuard guard) { impl_->guard = std::move(guard); }
void HttpServer::set_error_handler(HttpHandler handler) { impl_->onError = std::move(handler); }
void HttpServer::set_exception_handler(HttpHandler handler) { impl_->onException = std::move(handler); }

bool HttpServer::listen(const std::string& host, int port, const HttpLimits& limits, std::string& error) {
  Impl& m = *impl_;
  if (!m.threads.empty()) {
    error = "already listening";
    return false;
  }
  m.limits = limits;
  // Each connection is a descriptor: take what the system allows and keep some for the
  // database and the log.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    if (files.rlim_cur < files.rlim_max) {
      files.rlim_cur = files.rlim_max;
      setrlimit(RLIMIT_NOFILE, &files);
      getrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur > 128)
      m.limits.maxConnections = std::min<int>(m.limits.maxConnections, static_cast<int>(files.rlim_cur - 96));
  }
  m.io = std::make_unique<asio::io_context>(std::max(1, limits.threads));
  m.acceptRetry = std::make_unique<asio::steady_timer>(*m.io);
  beast::error_code ec;
  tcp::resolver resolver(*m.io);
  auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service, ec);
  if (ec || found.empty()) {
    error = ec ? ec.message() : "no such address";
    m.io.reset();
    return false;
  }
  tcp::endpoint endpoint = found.begin()->endpoint();
  m.acceptor = std::make_unique<tcp::acceptor>(*m.io);
  m.acceptor->open(endpoint.protocol(), ec);
  if (!ec) m.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) m.acceptor->bind(endpoint, ec);
  if (!ec) m.acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) m.port = m.acceptor->local_endpoint(ec).port();
  if (ec) {
    error = ec.message();
    m.acceptor.reset();
    m.acceptRetry.reset();
    m.io.reset();
    return false;
  }
  m.accept();
  for (int i = 0; i < std::max(1, limits.threads); ++i) m.threads.emplace_back([&m] { m.io->run(); });
  return true;
}

void HttpServer::stop() {
  Impl& m = *impl_;
  if (m.threads.empty()) return;
  m.io->stop();
  for (auto& t : m.threads) t.join();
  m.threads.clear();
  // Closing the acceptor and dropping the context frees every connection still open.
  m.acceptor.reset();
  m.acceptRetry.reset();
  m.io.reset();
}

int HttpServer::port() const { return impl_->port; }

int HttpServer::connections() const {
  std::lock_guard<std::mutex> lock(impl_->countMutex);
  return impl_->total;
}

int HttpServer::connectionsOf(const std::string& address) const {
  std::lock_guard<std::mutex> lock(impl_->countMutex);
  auto it = impl_->perAddress.find(address);
  return it == impl_->perAddress.end() ? 0 : it->second;
}

}  // namespace hvserver
