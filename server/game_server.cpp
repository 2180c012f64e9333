/*
 * Runs the game's HTTP service: start() loads the settings, opens the database, builds the command
 * table and begins to listen, and stop() ends it. A request first passes a guard that can refuse
 * it before its body is read. A POST then goes to Impl::command, which parses the body, checks the
 * application and the account, runs the handler from the table and wraps its reply; a few GET
 * routes serve pages and pictures. Handlers share the store, settings and limiters held in Impl,
 * so start() has these ready before it listens.
 */
#include "server/game_server.h"

#include <signal.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "server/avatar.h"
#include "server/commands.h"
#include "server/http_server.h"
#include "server/rate_limit.h"
#include "server/sha256.h"
#include "server/store_sqlite.h"

namespace hvserver {

std::string WebAddressOrEmpty(const std::string& url) {
  if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0) return url;
  return {};
}

bool ParseListenAddress(const std::string& text, std::string& host, int& port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string h = text.substr(0, colon);
  // The colon is not at position 0, so h has at least one character and front() is valid. The size
  // test refuses "[]", which would leave an empty host.
  if (h.front() == '[') {
    if (h.size() < 3 || h.back() != ']') return false;
    h = h.substr(1, h.size() - 2);
  } else if (h.find(':') != std::string::npos) {
    return false;
  }
  std::string p = text.substr(colon + 1);
  int value = -1;
  auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), value);
  // from_chars stops at the first character that does not fit, so end must be the end of the text;
  // otherwise "80x" would pass as 80.
  if (p.empty() || ec != std::errc() || end != p.data() + p.size() || value < 0 || value > 65535)
    return false;
  host = h;
  port = value;
  return true;
}

namespace {

constexpr size_t kMaxBodyDepth = 16;
const char* const kJson = "application/json; charset=UTF-8";

// The steady clock does not jump when the system time is set, so the rate limiters neither stall
// nor refill at once.
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// An empty cmd leaves that member out, for failures met before a command is known.
std::string ErrorBody(int result, const std::string& cmd, const std::string& message) {
  rapidjson::Document d;
  d.SetObject();
  Put(d, "result", result, d.GetAllocator());
  if (!cmd.empty()) Put(d, "cmd", cmd, d.GetAllocator());
  Put(d, "result_message", message, d.GetAllocator());
  return JsonText(d);
}

// A file that cannot be opened and an empty one both give an empty string; start() takes either as
// the sign to use its built-in page.
std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* const kDefaultPolicy =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Harbovale Tycoon - Privacy</title>"
    "</head><body><h1>Privacy</h1><p>This game server keeps your player id, your cloud save, the "
    "player card and scores you publish, your talk posts and mail, and logs of currency changes. "
    "Nothing is shared with anyone else.</p></body></html>";
const char* const kDefaultHelp =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Harbovale Tycoon - Help</title>"
    "</head><body><h1>Help</h1><p>Questions about the game? Ask on the talk board in the "
    "community screen.</p></body></html>";

}  // namespace

// Members are destroyed in reverse order, so http goes before the commands, limiters and store
// that its handlers use. Keep it declared after them.
struct GameServer::Impl {
  ServerOptions options;
  Settings settings;
  std::unique_ptr<Store> store;
  std::unique_ptr<RateLimiter> requests, signups;
  std::map<std::string, Command> commands;
  HttpServer http;
  bool running = false;
  int port = 0;
  std::string baseUrl, policyPage, helpPage;

  // A clock given in the options takes the place of the real one. This one paces the rate
  // limiters; now() below gives the calendar time that handlers see.
  double steadyNow() const { return options.steadyClock ? options.steadyClock() : SteadySeconds(); }

  int64_t now() const {
    if (options.clock) return options.clock();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  }

  void routes();
  void command(const HttpRequest& req, HttpResponse& res, const std::string& cmd);
  int authenticate(const Command& c, CommandRequest& r, std::string& why);
};

int GameServer::Impl::authenticate(const Command& c, CommandRequest& r, std::string& why) {
  const CommonFields& f = r.common;
  if (c.auth == Auth::Signup) return kOk;
  if (c.auth == Auth::Open && f.uniqid.empty()) return kOk;
  if (c.auth == Auth::Account && f.uniqid.empty()) {
    why = "this command needs an account";
    return kUnauthorized;
  }
  if (f.secret.empty()) {
    why = "the account secret is missing";
    return kUnauthorized;
  }
  // The store is searched by the hash, as with the hash that UseTransferCode hands it for a new
  // secret. Both places must hash the same way, or the secrets given out there would stop working.
  Sha256Digest digest = Sha256::hash(f.secret);
  std::string hash(reinterpret_cast<const char*>(digest.data()), digest.size());
  r.caller = store->FindAccountBySecretHash(hash);
  // The secret alone finds the account; for the commands that name one, it must be that one.
  if (!r.caller || (c.auth != Auth::Caller && r.caller->uniqid != f.uniqid)) {
    // Cleared so that a refused request does not carry the account its secret happened to match.
    r.caller.reset();
    why = "unknown account or wrong secret";
    return kUnauthorized;
  }
  return kOk;
}

// Takes one command from raw body to reply. Failures found here and in handlers mostly travel as
// HTTP 200 with a negative "result"; an unknown command gets 404 and too many sign-ups 429.
void GameServer::Impl::command(const HttpRequest& req, HttpResponse& res, const std::string& cmd) {
  auto reply = [&](int status, const std::string& body) {
    res.status = status;
    res.set_content(body, kJson);
  };
  auto found = commands.find(cmd);
  if (found == commands.end()) {
    reply(404, ErrorBody(kFailed, cmd, "unknown command"));
    return;
  }
  const Command& c = found->second;

  rapidjson::Document body;
  if (!ParseJsonObject(req.body, body, kMaxBodyDepth)) {
    reply(200, ErrorBody(kBadRequest, cmd, "the body is not a JSON object in valid UTF-8"));
    return;
  }
  // r keeps a reference to body, not a copy, so body must stay alive and unchanged until the
  // handler has returned.
  CommandRequest r{cmd, body, {}, std::nullopt};
  CommonFields& f = r.common;
  Fields fields(body);
  fields.str("cmd", f.cmd, 64)
      .str("uniqid", f.uniqid, kMaxIdBytes)
      .str("appid", f.appid, 32, true)
      .str("apppw", f.apppw, 64, true)
      .str("appver", f.appver, 32)
      .integer("appvc", f.appvc, INT32_MIN, INT32_MAX)
      .str("country", f.country, 16)
      .str("language", f.language, 16)
      .integer("market", f.market, INT32_MIN, INT32_MAX)
      .str("secret", f.secret, 128);
  if (!fields.ok()) {
    reply(200, ErrorBody(kBadRequest, cmd, "bad member \"" + fields.bad() + "\""));
    return;
  }
  if (!ConstantTimeEqual(f.appid, settings.appId) || !ConstantTimeEqual(f.apppw, settings.appPassword)) {
    reply(200, ErrorBody(kBadApp, cmd, "unknown application"));
    return;
  }
  // Comes after the body and application checks, so a malformed sign-up does not count against the
  // address. user/useTransferCode is registered as Signup too and draws on the same allowance.
  if (c.auth == Auth::Signup && !signups->allow(req.remote_addr, steadyNow())) {
    reply(429, ErrorBody(kRateLimited, cmd, "too many new accounts from this address"));
    return;
  }
  std::string why;
  if (int rc = authenticate(c, r, why); rc != kOk) {
    reply(200, ErrorBody(rc, cmd, why));
    return;
  }

  // The time is read once, so a handler's comparisons and the times it stores agree with each
  // other.
  CommandEnv env{*store, settings, now()};
  CommandReply out;
  c.run(env, r, out);
  // "result" and "cmd" lead, whatever the handler added.
  rapidjson::Document d;
  d.SetObject();
  Put(d, "result", out.result, d.GetAllocator());
  Put(d, "cmd", cmd, d.GetAllocator());
  // The message is sent just for negative results. Members the handler added before failing still
  // go out below.
  if (out.result < 0) Put(d, "result_message", out.message, d.GetAllocator());
  // AddMember moves names and values into d, but their memory still belongs to out.doc's
  // allocator. out must therefore live until JsonText has written the text.
  for (auto& m : out.doc.GetObject()) d.AddMember(m.name, m.value, d.GetAllocator());
  reply(200, JsonText(d));
}

void GameServer::Impl::routes() {
  // Runs before the body is read, so an oversized upload is turned away on its headers alone.
  // Returning true refuses the request, false lets it continue.
  http.set_pre_read_guard([this](const HttpRequest& req, HttpResponse& res) {
    auto refuse = [&](int status, int result, const char* message) {
      res.status = status;
      res.set_content(ErrorBody(result, "", message), kJson);
      return true;  // the body stays unread and the connection closes
    };
    // Counted first, so requests refused for the reasons below also use up the address's
    // allowance.
    if (!requests->allow(req.remote_addr, steadyNow()))
      return refuse(429, kRateLimited, "too many requests");
    if (req.has_header("Content-Encoding") && req.get_header_value("Content-Encoding") != "identity")
      return refuse(415, kBadRequest, "compressed bodies are not accepted");
    if (req.has_header("Content-Length")) {
      const std::string& v = req.get_header_value("Content-Length");
      unsigned long long n = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // The whole value must be digits that fit the type: an empty value, "12a", "-1" or a number
      // too big for unsigned long long ends in 400 rather than in a wrong n.
      if (ec != std::errc() || end != v.data() + v.size()) return refuse(400, kBadRequest, "bad Content-Length");
      if (n > settings.maxBodyBytes) return refuse(413, kTooLarge, "the body is too large");
    }
    return false;
  });

  http.Get("/ip_release.json", [this](const HttpRequest&, HttpResponse& res) {
    res.set_content("\"" + baseUrl + "\"", kJson);
  });
  http.Get("/v1.2/wallpage/viewPPolicy", [this](const HttpRequest&, HttpResponse& res) {
    res.set_content(policyPage, "text/html; charset=UTF-8");
  });
  http.Get("/v1.2/wallpage/cshome", [this](const HttpRequest&, HttpResponse& res) {
    res.set_content(helpPage, "text/html; charset=UTF-8");
  });
  // Pictures of the social service's players, drawn from the id; any well-formed id has one,
  // so the route tells nobody which ids exist.
  http.Get(R"(/v1\.2/social/(sn[0-9a-f]{16})/picture)", [](const HttpRequest& req, HttpResponse& res) {
    // Used when width is missing or not a whole number: "64" gives 64, while "64px" stays at 110.
    int size = 110;
    if (req.has_param("width")) {
      const std::string w = req.get_param_value("width");
      int v = 0;
      auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
      if (ec == std::errc() && end == w.data() + w.size()) size = v;
    }
    res.set_content(AvatarPng(req.matches[1].str(), size), "image/png");
  });
  http.Post(R"(/v1\.2/([A-Za-z]+)/([A-Za-z]+))", [this](const HttpRequest& req, HttpResponse& res) {
    // The path chooses the command: a POST to /v1.2/talk/post looks up "talk/post". The "cmd"
    // member in the body plays no part in the choice.
    command(req, res, req.matches[1].str() + "/" + req.matches[2].str());
  });

  http.set_error_handler([](const HttpRequest&, HttpResponse& res) {
    // Replies that already have a body, such as those from the guard or an unknown command, keep
    // it; this fills in only the bare ones.
    if (!res.body.empty()) return;
    int result = res.status == 413 ? kTooLarge : res.status == 404 ? kFailed
                 : res.status == 503 ? kRateLimited : kBadRequest;
    const char* why = res.status == 413   ? "the body is too large"
                      : res.status == 404 ? "not found"
                      : res.status == 408 ? "the request took too long"
                      : res.status == 431 ? "the headers are too large"
                      : res.status == 503 ? "too many connections"
                                          : "bad request";
    res.set_content(ErrorBody(result, "", why), kJson);
  });
  // The client gets a fixed text; what the exception said is not passed on.
  http.set_exception_handler([](const HttpRequest&, HttpResponse& res) {
    res.status = 500;
    res.set_content(ErrorBody(kServerError, "", "internal error"), kJson);
  });
}

GameServer::GameServer() : impl_(std::make_unique<Impl>()) {}

// Stops the server while impl_ is still whole, before its members are destroyed.
GameServer::~GameServer() { stop(); }

// The order matters: settings come before the store and limiters they configure, and the command
// table and routes before listening. A failure returns false with the reason and leaves running
// false, so the call is not taken for a second start.
bool GameServer::start(const ServerOptions& options, std::string& error) {
  Impl& m = *impl_;
  if (m.running) {
    error = "already running";
    return false;
  }
  // A client that hangs up mid-reply must not end the process: the library writes to
  // sockets without asking the kernel to spare us SIGPIPE.
  struct sigaction current {};
  // Replaced only when the default action is in force, so a SIGPIPE handler installed by the
  // surrounding program stays.
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
  m.options = options;
  if (options.dataDir.empty()) {
    error = "no data folder given";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  if (ec) {
    error = options.dataDir + ": " + ec.message();
    return false;
  }
  std::filesystem::path dir(options.dataDir);
  if (!LoadSettings((dir / "server.conf").string(), m.settings, error)) return false;
  // The number handed to the store is capped at 16: with 40 threads the store gets 16 while the
  // HTTP server below still gets 40.
  m.store = SqliteStore::Open((dir / "harbovale.db").string(), std::min(m.settings.threads, 16), error);
  if (!m.store) return false;
  // Old logs are pruned here, once per start. With logKeepDays at 30 the limit is now minus
  // 2592000 seconds.
  m.store->PruneLogs(m.now() - m.settings.logKeepDays * 86400);

  m.policyPage = ReadWholeFile(dir / "policy.html");
  if (m.policyPage.empty()) m.policyPage = kDefaultPolicy;
  m.helpPage = ReadWholeFile(dir / "help.html");
  if (m.helpPage.empty()) m.helpPage = kDefaultHelp;

  m.requests = std::make_unique<RateLimiter>(m.settings.ratePerSecond, m.settings.rateBurst);
  // The limiter counts per second, and 3600.0 keeps the division in floating point: 18 sign-ups an
  // hour become 0.005 a second, where whole numbers would give 0.
  m.signups = std::make_unique<RateLimiter>(m.settings.signupsPerHour / 3600.0, m.settings.signupBurst);
  m.commands.clear();
  // emplace keeps the first entry of a name, so a duplicate in a later list would be ignored
  // without notice.
  for (auto* list : {AccountCommands, ContentCommands, SocialCommands, FriendCommands, TransferCommands})
    for (const Command& c : list()) m.commands.emplace(c.name, c);

  m.routes();
  HttpLimits limits;
  limits.maxBodyBytes = m.settings.maxBodyBytes;
  limits.maxHeaderBytes = m.settings.maxHeaderBytes;
  limits.maxHeaders = m.settings.maxHeaders;
  limits.requestTimeoutSec = m.settings.requestTimeoutSec;
  limits.idleTimeoutSec = m.settings.idleTimeoutSec;
  limits.connectionsPerAddress = m.settings.connectionsPerAddress;
  limits.maxConnections = m.settings.maxConnections;
  limits.threads = m.settings.threads;
  if (!m.http.listen(options.host, options.port, limits, error)) {
    error = "cannot listen on " + options.host + ":" + std::to_string(options.port) + ": " + error;
    return false;
  }
  // Asked of the server, because with an options.port of 0 the system picks the port.
  m.port = m.http.port();
  std::string shownHost = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
  m.baseUrl = m.settings.publicUrl.empty() ? "http://" + shownHost + ":" + std::to_string(m.port) + "/"
                                           : m.settings.publicUrl;
  m.running = true;
  return true;
}

// Does nothing when the server is not running, so the destructor can call it after an explicit
// stop or a failed start.
void GameServer::stop() {
  Impl& m = *impl_;
  if (!m.running) return;
  m.http.stop();
  m.running = false;
}

// These return what the last start left behind. stop() does not reset them, and before a first
// start the port is 0 and the base URL empty.
int GameServer::port() const { return impl_->port; }
std::string GameServer::host() const { return impl_->options.host; }
std::string GameServer::baseUrl() const { return impl_->baseUrl; }

}  // namespace hvserver
