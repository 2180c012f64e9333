/*
 * Sends the game's commands to its server as JSON posts, hands the replies to a chain of handlers,
 * and keeps the account id, picture address, mail log and secret in two local files. Discovery
 * comes first: requestIP fetches the server address, onDiscovery stores it in _serverIP, and a
 * ping round follows. Commands go through requestPost, which adds the common fields, and post,
 * which sends them; replies return through onHttpRequestCompleted to dispatch. Along the way
 * setState records the progress of each request under its tag, which getState reports.
 */
#include "online/quor_network.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/http_client.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/local_text.h"
#include "online/json_helpers.h"
#include "online/online_settings.h"

// Empty until onDiscovery succeeds, then ends in "v1.2/", so a command name can be appended
// directly.
std::string QuorNetwork::_serverIP;
// When the last ping was sent, in milliseconds; pingResult subtracts it from the current time.
int64_t __pingMSec = 0;
// True from setToken until postToken has sent the token.
bool __isPostToken = false;

namespace {

// An entry is the 64-byte id field followed by a 4-byte time, which makes 68.
constexpr int kMailLogEntrySize = 68;
constexpr int kMailLogIdSize = 64;
// More entries than any player mails to; a larger count is damage.
constexpr int32_t kMailLogMaxEntries = 10000;
// A stored length above this is not believed, and loadSecret then leaves the secret empty.
constexpr int32_t kSecretMaxSize = 256;

// Works byte by byte, so a UTF-8 character becomes several escapes. A space is 0x20: the high half
// gives '2', the low half '0', and the result is "%20". The loop variable is unsigned because
// std::isalnum is undefined for negative values.
std::string UrlEncode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// A fixed field of the record file: text up to its first zero, never past its end.
std::string FixedText(const uint8_t* data, size_t size) {
  const void* zero = std::memchr(data, 0, size);
  return std::string(reinterpret_cast<const char*>(data), zero ? static_cast<const uint8_t*>(zero) - data : size);
}

// Copies at most size - 1 bytes into a zero-filled field, so a terminating zero always remains and
// the field takes exactly size bytes whatever the text's length.
void PutFixedText(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  const size_t n = std::min(text.size(), size - 1);
  const size_t at = out.size();
  out.resize(at + size, 0);
  std::memcpy(out.data() + at, text.data(), n);
}

// Lowest byte first on any machine, matching intAt in load(): 68 is written as the bytes 68, 0, 0,
// 0.
void PutInt(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

}  // namespace

// init() runs while the static is still being initialised, so nothing it calls may call share()
// again.
QuorNetwork* QuorNetwork::share() {
  static QuorNetwork* instance = [] {
    auto* n = new QuorNetwork();
    n->retain();  // lives for the process, never in a scene
    n->init();
    return n;
  }();
  return instance;
}

// Members are cleared before load() and loadAccountRecord(), as clearing afterwards would throw
// away what was read. The order of the push_back calls is the order in which dispatch offers a
// reply.
bool QuorNetwork::init() {
  lastState = 0;
  loginResult = 0;
  isLogin = false;
  isServerReady = false;
  requestStates.clear();
  mailSendLog.clear();
  downloadState = 0;
  downloadVersion = 0;
  downloadData.clear();
  downloadSaveTime = downloadLevel = downloadEXP = 0;
  pendingUploadVersion = uploadedVersion = 0;
  update = _UPDATEDATA();
  userSaveData.clear();
  userName.clear();
  cloudID.clear();
  token.clear();
  visitedUniqID.clear();
  _serverIP.clear();
  __pingMSec = 0;
  __isPostToken = false;
  handlers.clear();
  // First: it answers a refused login before the login handler gives up.
  handlers.push_back([this](const std::string& c, int r, const rapidjson::Document& d) { return handleAccountTransfer(c, r, d); });
  handlers.push_back([this](const std::string& c, int r, const rapidjson::Document& d) { return handleAccount(c, r, d); });
  handlers.push_back([this](const std::string& c, int r, const rapidjson::Document& d) { return handleSaveTransfer(c, r, d); });
  handlers.push_back([this](const std::string& c, int r, const rapidjson::Document& d) { return handlePlayerData(c, r, d); });
  initContent();
  load();
  loadAccountRecord();
  return true;
}

// Handlers added here come after those init() registered, so they see only replies that no earlier
// handler has claimed.
void QuorNetwork::addReplyHandler(ReplyHandler handler) {
  if (handler) handlers.push_back(std::move(handler));
}

// ---- record file ----

void QuorNetwork::load() {
  // The record holds a block length, the block with id and picture address, an entry count, then
  // the mail entries, each with its own length. Reading stops at the first part that does not fit,
  // and what was set before it stays. The secret has its own file and is loaded first, so a
  // missing record file does not affect it.
  uniqID.clear();
  pictureURL.clear();
  mailSendLog.clear();
  loadSecret();
  QuorFile* file = M_OpenFile(kNetRecordFile, "rb", true);
  if (!file) return;
  const int32_t size = __fileSize;
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  const bool read = size > 0 && M_ReadFile(file, bytes.data(), size) == size;
  M_CloseFile(file);
  if (!read || bytes.size() < 4) return;

  auto intAt = [&bytes](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return static_cast<int32_t>(v);
  };
  const int32_t block = intAt(0);
  if (block < 0) return;
  // Only the known part of a longer block is read, but the step to the entry count further down
  // uses the full stored length, so extra bytes at the block's end are skipped.
  const size_t blockSize = std::min<size_t>(static_cast<size_t>(block), kNetRecordBlockSize);
  if (bytes.size() < 4 + blockSize) return;
  // A block too short for a full id field is read as an id alone, and the picture address stays
  // empty.
  if (blockSize >= kUniqIDSize) {
    setUniqID(FixedText(bytes.data() + 4, kUniqIDSize));
    setPictureURL(FixedText(bytes.data() + 4 + kUniqIDSize, blockSize - kUniqIDSize));
  } else {
    setUniqID(FixedText(bytes.data() + 4, blockSize));
  }
  size_t at = 4 + static_cast<size_t>(block);
  if (at + 4 > bytes.size()) return;
  const int32_t count = intAt(at);
  at += 4;
  if (count < 0 || count > kMailLogMaxEntries) return;
  std::vector<_MAILSENDLOG> log;
  for (int32_t i = 0; i < count && at + 4 <= bytes.size(); ++i) {
    const int32_t len = intAt(at);
    at += 4;
    if (len < 0 || at + static_cast<size_t>(len) > bytes.size()) break;
    // An entry of another length is stepped over by its stored length, so the entries after it can
    // still be read.
    if (len == kMailLogEntrySize) {
      _MAILSENDLOG e;
      e.uniqid = FixedText(bytes.data() + at, kMailLogIdSize);
      e.sec = intAt(at + kMailLogIdSize);
      log.push_back(std::move(e));
    }
    at += static_cast<size_t>(len);
  }
  setMailSendLog(std::move(log));
}

// Writes the layout load() reads. The block length must equal the sizes of the two text fields
// together, because load() finds the entry count by skipping that many bytes.
void QuorNetwork::save() {
  std::vector<uint8_t> out;
  PutInt(out, kNetRecordBlockSize);
  PutFixedText(out, uniqID, kUniqIDSize);
  PutFixedText(out, pictureURL, kPictureURLSize);
  PutInt(out, static_cast<int32_t>(mailSendLog.size()));
  for (const _MAILSENDLOG& e : mailSendLog) {
    PutInt(out, kMailLogEntrySize);
    PutFixedText(out, e.uniqid, kMailLogIdSize);
    PutInt(out, e.sec);
  }
  QuorFile* file = M_OpenFile(kNetRecordFile, "w+", true);
  if (!file) return;
  M_WriteFile(file, out.data(), static_cast<int32_t>(out.size()));
  M_CloseFile(file);
  saveSecret();
}

// The length comes before the bytes; an empty secret is written as length 0, which loadSecret
// reads as no secret.
void QuorNetwork::saveSecret() {
  QuorFile* file = M_OpenFile(kNetSecretFile, "w+", true);
  if (!file) return;
  M_WriteFileInt(file, static_cast<int32_t>(secret.size()));
  M_WriteFile(file, secret.data(), static_cast<int32_t>(secret.size()));
  M_CloseFile(file);
}

void QuorNetwork::loadSecret() {
  secret.clear();
  QuorFile* file = M_OpenFile(kNetSecretFile, "rb", true);
  if (!file) return;
  const int32_t size = __fileSize;
  const int32_t len = size >= 4 ? M_ReadFileInt(file) : 0;
  // The stored length must fit in what follows its own 4 bytes: a 20-byte file can hold a secret
  // of at most 16. A short read also leaves the secret empty.
  if (len > 0 && len <= kSecretMaxSize && len <= size - 4) {
    std::string s(static_cast<size_t>(len), '\0');
    if (M_ReadFile(file, s.data(), len) == len) secret = std::move(s);
  }
  M_CloseFile(file);
}

// Cut to what the record field can hold beside its terminating zero, so the id in memory is no
// longer than the one that can be saved.
void QuorNetwork::setUniqID(const std::string& id) { uniqID = id.substr(0, kUniqIDSize - 1); }

void QuorNetwork::setPictureURL(const std::string& url) { pictureURL = url.substr(0, kPictureURLSize - 1); }

// ---- states ----

void QuorNetwork::setState(const std::string& cmd, int value) {
  // The values used here are 1 for sent, 2 for answered and 3 for failed. lastState follows
  // whichever request changed last, so ask getState about a particular command.
  requestStates[cmd] = value;
  lastState = value;
}

int QuorNetwork::getState(const std::string& cmd) const {
  // An empty command gives -1, while one that has not been requested since init() gives 0.
  if (cmd.empty()) return -1;
  auto it = requestStates.find(cmd);
  return it == requestStates.end() ? 0 : it->second;
}

// ---- sending ----

void QuorNetwork::appendCommonFields(rapidjson::Document& doc, const std::string& cmd, const std::string& uniqid) {
  // AddMember does not look for duplicates, so a caller's own members must not reuse the names
  // added below.
  if (!doc.IsObject()) doc.SetObject();
  auto& a = doc.GetAllocator();
  const OnlineSettings& settings = GetOnlineSettings();
  doc.AddMember("cmd", ConvertToJsonString(cmd, a), a);
  doc.AddMember("uniqid", ConvertToJsonString(uniqid, a), a);
  // StringRef stores a pointer without copying, so kAppID has to outlive the document; the other
  // texts are copied into its allocator.
  doc.AddMember("appid", rapidjson::StringRef(kAppID), a);
  doc.AddMember("apppw", ConvertToJsonString(settings.appPassword, a), a);
  doc.AddMember("appver", ConvertToJsonString(M_GetVersion(), a), a);
  doc.AddMember("appvc", M_GetVersionCode(), a);
  doc.AddMember("country", ConvertToJsonString(M_GetLocalCode(), a), a);
  doc.AddMember("language", ConvertToJsonString(GetLocalLanguageCode(), a), a);
  doc.AddMember("market", M_GetMarket(), a);
  // The server takes an account's word only with that account's secret.
  if (!secret.empty()) doc.AddMember("secret", ConvertToJsonString(secret, a), a);
}

void QuorNetwork::requestPost(const std::string& cmd) {
  rapidjson::Document doc;
  doc.SetObject();
  requestPost(uniqID, cmd, doc);
}

void QuorNetwork::requestPost(const std::string& cmd, rapidjson::Document& doc) { requestPost(uniqID, cmd, doc); }

// The command name serves three times: as the end of the address, as the "cmd" member and as the
// tag that leads the reply back to its state.
void QuorNetwork::requestPost(const std::string& uniqid, const std::string& cmd, rapidjson::Document& doc) {
  appendCommonFields(doc, cmd, uniqid);
  post(_serverIP + cmd, doc, cmd);
}

void QuorNetwork::post(const std::string& url, rapidjson::Document& doc, const std::string& tag) {
  // Set before sending, so that the outcome overwrites it even if the request completes at once.
  setState(tag, 1);
  engine::HttpRequest request;
  request.method = engine::HttpRequest::Method::Post;
  request.url = url;
  request.body = GetRapidJsonToString(doc);
  request.tag = tag;
  request.headers = {"Content-length: " + std::to_string(request.body.size()),
                     "Content-type: application/json; charset=UTF-8", "Accept: application/json;"};
  if (GetOnlineSettings().offline) request.url.clear();  // fails at once, the offline path
  request.onComplete = [this](const engine::HttpResponse& r) { onHttpRequestCompleted(r); };
  engine::HttpClient::instance().send(std::move(request));
}

// Unlike requestPost, this adds no common fields, so neither the account id nor the secret goes
// out with it.
void QuorNetwork::get(const std::string& url, const std::string& tag) {
  setState(tag, 1);
  engine::HttpRequest request;
  request.method = engine::HttpRequest::Method::Get;
  request.url = GetOnlineSettings().offline ? std::string() : url;
  request.tag = tag;
  request.headers = {"Content-type: application/json; charset=euc-kr"};
  request.onComplete = [this](const engine::HttpResponse& r) { onHttpRequestCompleted(r); };
  engine::HttpClient::instance().send(std::move(request));
}

// ---- discovery and ping ----

void QuorNetwork::requestIP() { get(GetOnlineSettings().discoveryURL, "getIP"); }

// The reply is plain text rather than JSON. Quotes and white space are dropped first, so a quoted
// address with a line end still passes the prefix test.
void QuorNetwork::onDiscovery(const std::string& body) {
  std::string address;
  for (char c : body) {
    if (c != '"' && c != '\r' && c != '\n' && c != ' ' && c != '\t') address += c;
  }
  // Only a web address is taken; anything else would send the commands who knows where.
  if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) {
    setState("getIP", 3);
    return;
  }
  // The prefix test has ruled out an empty address, which back() needs.
  if (address.back() != '/') address += '/';
  isServerReady = true;
  // Must be set before pingCheck(), whose post builds its address from it.
  _serverIP = address + "v1.2/";
  setState("getIP", 2);
  pingCheck();
}

void QuorNetwork::pingCheck() {
  __pingMSec = M_GetCurrentTime();
  requestPost("app/pingCheck");
}

void QuorNetwork::pingResult() {
  rapidjson::Document doc;
  doc.SetObject();
  auto& a = doc.GetAllocator();
  doc.AddMember("timezone", ConvertToJsonString(M_GetTimeZone(), a), a);
  // A clock set back during the ping would give a negative time, which counts as 0. Sent at 1000
  // and answered at 1085 gives 85.
  const int64_t ping = std::clamp<int64_t>(M_GetCurrentTime() - __pingMSec, 0, INT32_MAX);
  doc.AddMember("ping", static_cast<int>(ping), a);
  requestPost("app/pingResult", doc);
}

// ---- push token and pages ----

void QuorNetwork::setToken(const std::string& value) {
  token = value;
  __isPostToken = true;
}

void QuorNetwork::postToken() {
  if (!__isPostToken) return;
  // One setToken call leads to at most one post; further calls return early until a token is set
  // again.
  __isPostToken = false;
  rapidjson::Document doc;
  doc.SetObject();
  auto& a = doc.GetAllocator();
  doc.AddMember("token", ConvertToJsonString(token, a), a);
  doc.AddMember("timezone", ConvertToJsonString(M_GetTimeZone(), a), a);
  doc.AddMember("packageName", ConvertToJsonString(M_GetPackageName(), a), a);
  requestPost("app/setToken", doc);
}

// Opens in the browser rather than through post(), so the account id travels in the address and is
// escaped by UrlEncode.
void QuorNetwork::openTerm() {
  const std::string url = _serverIP + "wallpage/viewPPolicy?" + "&appid=" + kAppID + "&uniqid=" + UrlEncode(uniqID) +
                          "&language=" + UrlEncode(GetLocalLanguageCode());
  M_OpenURL(url.c_str());
}

void QuorNetwork::openFAQ() {
  const std::string url = _serverIP + "wallpage/cshome?" + "appid=" + kAppID + "&uniqid=" + UrlEncode(uniqID) +
                          "&country=" + UrlEncode(M_GetLocalCode()) + "&language=" +
                          UrlEncode(GetLocalLanguageCode()) + "&market=" + std::to_string(M_GetMarket()) +
                          "&app_version=" + UrlEncode(M_GetVersion()) + "&app_vcode=" +
                          std::to_string(M_GetVersionCode());
  M_OpenURL(url.c_str());
}

// ---- reply dispatch ----

bool ParseServerReply(const std::string& body, rapidjson::Document* doc) {
  // Each '@' becomes a double quote before parsing, so {@result@:1} reads as {"result":1}. The
  // work is done on a copy because body is const, and Parse copies the strings into doc, so the
  // copy may end with this function.
  if (body.empty() || body[0] != '{') return false;
  std::string text = body;
  std::replace(text.begin(), text.end(), '@', '"');
  // Iterative: a hostile reply nested a million deep must not use up the stack.
  doc->Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  return !doc->HasParseError() && doc->IsObject();
}

void QuorNetwork::onHttpRequestCompleted(const engine::HttpResponse& response) {
  const std::string& tag = response.tag;
  if (!response.succeeded || response.body.empty()) {
    setState(tag, 3);
    return;
  }
  // Discovery has to branch off here, because dispatch rejects a body that does not start with
  // '{'.
  if (tag == "getIP") {
    onDiscovery(response.body);
    return;
  }
  dispatch(tag, response.body);
}

void QuorNetwork::dispatch(const std::string& tag, const std::string& body) {
  if (body.empty() || body[0] != '{') {
    setState(tag, 3);
    return;
  }
  // Set before the handlers run, so they already see the request as answered and may still change
  // its state.
  setState(tag, 2);
  rapidjson::Document doc;
  if (!ParseServerReply(body, &doc)) {
    setState(tag, 3);
    return;
  }
  // A missing or non-numeric result becomes -1, which keeps it apart from a real 0.
  const int result = doc.HasMember("result") && doc["result"].IsNumber() ? GetJsonInt(doc, "result") : -1;
  std::string cmd;
  // "cmd" wins over "command", and the request's tag is the last resort. The state stays filed
  // under the tag even when the reply names another command.
  if (doc.HasMember("command") && doc["command"].IsString()) cmd = doc["command"].GetString();
  if (doc.HasMember("cmd") && doc["cmd"].IsString()) cmd = doc["cmd"].GetString();
  if (cmd.empty()) cmd = tag;
  if (cmd.empty()) {
    lastState = 3;
    return;
  }
  // The ping is answered here whatever its result says, and no handler sees it.
  if (cmd == "app/pingCheck") {
    pingResult();
    return;
  }
  // There is no return after this callback, so the handlers are offered the update reply as well.
  if (cmd == "app/checkUpdate" && result >= 0 && onCheckUpdate) {
    onCheckUpdate(GetJsonInt(doc, "version_code"), GetJsonString(doc, "version_name"), GetJsonString(doc, "info"),
                  GetJsonString(doc, "update_url"), GetJsonInt(doc, "update_type"));
  }
  for (const ReplyHandler& h : handlers) {
    // A handler that returns true claims the reply, and the later ones are not asked.
    if (h(cmd, result, doc)) break;
  }
}
