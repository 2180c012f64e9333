// Account commands, the cloud save transfer and the player cards.
#include <SDL_image.h>

#include <algorithm>

#include "save/save_document.h"
#include "save/save_files.h"
#include "engine/http_client.h"
#include "foundation/host_bridge.h"
#include "online/json_helpers.h"
#include "online/quor_network.h"

namespace {

// A picture bigger than this is not a profile picture.
constexpr size_t kMaxPictureBytes = 4u << 20;

bool IsMember(const rapidjson::Document& doc, const char* key) { return doc.IsObject() && doc.HasMember(key); }

// A missing key or a value that is not an array gives an empty list. Elements that are not 32-bit
// integers are skipped, so [3, "x", 7] becomes {3, 7} and positions in the reply are not
// preserved.
std::vector<int32_t> IntArray(const rapidjson::Value& doc, const char* key) {
  std::vector<int32_t> out;
  if (!doc.IsObject()) return out;
  auto it = doc.FindMember(key);
  if (it == doc.MemberEnd() || !it->value.IsArray()) return out;
  for (const auto& v : it->value.GetArray()) {
    if (v.IsInt()) out.push_back(v.GetInt());
  }
  return out;
}

}  // namespace

// The reply is taken up in handleAccount, which stores the new id and secret, saves them and logs
// in by itself.
void QuorNetwork::requestUniqID() {
  rapidjson::Document doc;
  doc.SetObject();
  doc.AddMember("keyword", "guest", doc.GetAllocator());
  requestPost("user/getUniqID", doc);
}

void QuorNetwork::login() {
  isLogin = false;
  requestPost("user/login");
}

void QuorNetwork::requestUpdate() {
  // The whole record is reset because the reply handler only ever sets isUpdate to true; without
  // this, the result of an earlier check would survive.
  update = _UPDATEDATA();
  update.updateState = 1;
  requestPost("app/checkUpdate");
}

void QuorNetwork::saveUserAppInfo(int level, int stars, int gold, int ports, int ships) {
  rapidjson::Document doc;
  doc.SetObject();
  auto& a = doc.GetAllocator();
  doc.AddMember("level", level, a);
  doc.AddMember("goods_v1", stars, a);
  doc.AddMember("goods_v2", gold, a);
  doc.AddMember("stage_v1", ports, a);
  doc.AddMember("stage_v2", ships, a);
  requestPost("user/setInfo", doc);
}

// The payload travels as JSON text inside a string field, not as a nested object. The cloud id
// also goes to requestPost in the place where other calls pass a player id.
void QuorNetwork::uploadSaveFile(const std::string& keyword, const std::string& cloud, int version,
                                 const rapidjson::Document& payload) {
  if (cloud.empty()) return;
  rapidjson::Document doc;
  doc.SetObject();
  auto& a = doc.GetAllocator();
  doc.AddMember("version", static_cast<int64_t>(version), a);
  doc.AddMember("sns_id", ConvertToJsonString(cloud, a), a);
  doc.AddMember("keyword", ConvertToJsonString(keyword, a), a);
  doc.AddMember("data", ConvertToJsonString(GetRapidJsonToString(payload), a), a);
  // Remembered here because the upload reply is not read for a version; handleSaveTransfer copies
  // it to uploadedVersion only when the result is not negative.
  pendingUploadVersion = version;
  requestPost(cloud, "user/uploadSaveFile", doc);
}

void QuorNetwork::downloadSaveFile(const std::string& keyword, const std::string& cloud, int version) {
  // An id under five bytes sends nothing and leaves downloadState as it was, so a screen polling
  // that field sees no change.
  if (cloud.size() < 5) return;
  rapidjson::Document doc;
  doc.SetObject();
  auto& a = doc.GetAllocator();
  doc.AddMember("keyword", ConvertToJsonString(keyword, a), a);
  doc.AddMember("sns_id", ConvertToJsonString(cloud, a), a);
  doc.AddMember("version", static_cast<int64_t>(version), a);
  // downloadState goes to 1 when sent, 2 when the server accepts and 3 when it refuses. The
  // version is zeroed because a reply may come without one.
  downloadState = 1;
  downloadVersion = 0;
  requestPost(cloud, "user/downloadSaveFile", doc);
}

// The local save is kept as a backup set first: the cloud copy may be older than it looks.
bool QuorNetwork::saveDownloadSaveDataToFile() {
  if (downloadData.empty()) return false;
  rapidjson::Document doc;
  doc.Parse<rapidjson::kParseIterativeFlag>(downloadData.data(), downloadData.size());
  if (doc.HasParseError() || !doc.IsObject()) return false;
  // The text is parsed before this point so that unusable data touches no file, and a failed
  // backup stops the local save from being overwritten.
  if (!MakeSaveBackup()) return false;
  return SaveJson(doc);
}

void QuorNetwork::saveUserData(const std::string& keyword, const std::string& uniqid, const rapidjson::Document& card) {
  rapidjson::Document doc;
  doc.SetObject();
  auto& a = doc.GetAllocator();
  doc.AddMember("keyword", ConvertToJsonString(keyword, a), a);
  doc.AddMember("data", ConvertToJsonString(GetRapidJsonToString(card), a), a);
  requestPost(uniqid, "user/savePlayerData", doc);
}

void QuorNetwork::loadUserData(const std::string& keyword, const std::string& uniqid) {
  rapidjson::Document doc;
  doc.SetObject();
  doc.AddMember("keyword", ConvertToJsonString(keyword, doc.GetAllocator()), doc.GetAllocator());
  // The card arrives later through handlePlayerData, which puts it into userSaveData;
  // getUserSaveData finds it there.
  requestPost(uniqid, "user/loadPlayerData", doc);
}

void QuorNetwork::bindSNS(int socialType, const std::string& snsID) {
  rapidjson::Document doc;
  doc.SetObject();
  auto& a = doc.GetAllocator();
  doc.AddMember("social_type", socialType, a);
  doc.AddMember("snsid", ConvertToJsonString(snsID, a), a);
  requestPost("user/bindSNS", doc);
}

// The pointer leads into the userSaveData vector, so it must not be kept across addUserSaveData,
// which erases and appends.
_NETUSERDATA* QuorNetwork::getUserSaveData(const std::string& uniqid) {
  for (_NETUSERDATA& card : userSaveData) {
    if (card.uniqid == uniqid) return &card;
  }
  return nullptr;
}

// Null means either that no card is held for the player or that the card does not list this port.
_NETUSERDATA* QuorNetwork::getUserSaveDataByPort(const std::string& uniqid, int portID) {
  _NETUSERDATA* card = getUserSaveData(uniqid);
  if (!card || std::find(card->ports.begin(), card->ports.end(), portID) == card->ports.end()) return nullptr;
  return card;
}

// Keeps one card per uniqid: an older one is dropped together with its loaded picture, and the new
// one goes to the end.
void QuorNetwork::addUserSaveData(_NETUSERDATA card) {
  userSaveData.erase(std::remove_if(userSaveData.begin(), userSaveData.end(),
                                    [&card](const _NETUSERDATA& c) { return c.uniqid == card.uniqid; }),
                     userSaveData.end());
  userSaveData.push_back(std::move(card));
}

void QuorNetwork::loadUserDataImage(const std::string& url, const std::string& uniqid) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return;
  engine::HttpRequest request;
  request.url = url;
  // The player id travels as the tag, since the card may be replaced or moved in the vector before
  // the picture arrives. The callback searches by id instead of holding a pointer.
  request.tag = uniqid;
  request.onComplete = [this](const engine::HttpResponse& r) {
    // The limit of 4,194,304 bytes also keeps the size well inside the int that SDL takes below.
    if (!r.succeeded || r.body.empty() || r.body.size() > kMaxPictureBytes) return;
    SDL_RWops* rw = SDL_RWFromConstMem(r.body.data(), static_cast<int>(r.body.size()));
    // The stream reads the response body in place, so decoding has to finish within this callback.
    // The argument 1 makes SDL_image close the stream, even when decoding fails.
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!surface) return;
    engine::RefPtr<engine::Texture2D> texture = engine::Texture2D::createFromSurface(surface);
    if (!texture) return;
    for (_NETUSERDATA& card : userSaveData) {
      if (card.uniqid == r.tag && !card.picture) card.picture = texture;
    }
  };
  engine::HttpClient::instance().send(std::move(request));
}

// ---- reply handlers ----

bool QuorNetwork::handleAccount(const std::string& cmd, int result, const rapidjson::Document& doc) {
  if (cmd == "app/checkUpdate") {
    // Set for a refused check as well, so 2 only says that a reply came; the failure shows as
    // state 3 of the command.
    update.updateState = 2;
    if (result < 0) {
      setState(cmd, 3);
    } else if (GetJsonInt(doc, "version_code") > M_GetVersionCode()) {
      // Only a strictly higher code counts: with 12 installed, a reply of 12 leaves isUpdate false
      // and the texts empty.
      update.isUpdate = true;
      update.updateMessage = GetJsonString(doc, "result_message");
      update.updateInfo = GetJsonString(doc, "info");
      update.updateURL = GetJsonString(doc, "update_url");
      update.updateType = GetJsonInt(doc, "update_type");
    }
    return true;
  }
  if (cmd == "user/getUniqID") {
    const std::string id = GetJsonString(doc, "uniqid");
    // A reply without an id counts as a failure even with a good result, so the present id is not
    // replaced by an empty one.
    if (result < 0 || id.empty()) {
      setState(cmd, 3);
      return true;
    }
    setUniqID(id);
    secret = GetJsonString(doc, "secret");
    save();
    login();
    return true;
  }
  if (cmd == "user/login") {
    // Kept before the failure check, so that a refusal code can be read too.
    loginResult = result;
    if (result < 0) {
      setState(cmd, 3);
      return true;
    }
    isLogin = true;
    const std::string id = GetJsonString(doc, "uniqid");
    // The server may answer with another id; it has to be in place before the analytics call,
    // which reads uniqID.
    if (!id.empty()) setUniqID(id);
    M_Analytics_login(uniqID.c_str());
    return true;
  }
  if (cmd == "user/setInfo" || cmd == "user/bindSNS" || cmd == "app/setToken" || cmd == "app/pingResult") {
    if (result < 0) setState(cmd, 3);
    return true;
  }
  return false;
}

bool QuorNetwork::handleSaveTransfer(const std::string& cmd, int result, const rapidjson::Document& doc) {
  if (cmd == "user/uploadSaveFile") {
    if (result < 0) {
      setState(cmd, 3);
      return true;
    }
    uploadedVersion = pendingUploadVersion;
    save();
    return true;
  }
  if (cmd != "user/downloadSaveFile") return false;
  if (result < 0) {
    downloadState = 3;
    setState(cmd, 3);
    return true;
  }
  downloadState = 2;
  if (IsMember(doc, "version")) downloadVersion = GetJsonInt(doc, "version");
  const std::string payload = GetJsonString(doc, "data");
  std::string text;
  if (!payload.empty() && DecodeCloudPayload(payload, &text)) {
    // Parsing copies the strings it keeps, so text can be moved into downloadData afterwards. In
    // this block the name save means the document, not the method.
    rapidjson::Document save;
    save.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    downloadData = std::move(text);
    downloadSaveTime = static_cast<int32_t>(GetJsonLong(save, "savetime"));
    downloadLevel = GetJsonInt(save, "level");
    downloadEXP = GetJsonInt(save, "EXP");
  }
  return true;
}

bool QuorNetwork::handlePlayerData(const std::string& cmd, int result, const rapidjson::Document& doc) {
  if (cmd == "user/savePlayerData") {
    if (result < 0) setState(cmd, 3);
    return true;
  }
  if (cmd != "user/loadPlayerData") return false;
  if (result < 0) {
    setState(cmd, 3);
    return true;
  }
  // The card is JSON text inside the reply, as saveUserData sent it, hence the second parse. An
  // empty or malformed card is dropped, yet the command still counts as handled.
  const std::string data = GetJsonString(doc, "data");
  if (data.empty()) return true;
  rapidjson::Document card;
  card.Parse<rapidjson::kParseIterativeFlag>(data.data(), data.size());
  if (card.HasParseError() || !card.IsObject() || !card.HasMember("uniqid") || !card.HasMember("key")) return true;
  const std::string uniqid = GetJsonString(card, "uniqid");
  if (uniqid.empty()) return true;
  _NETUSERDATA entry;
  entry.uniqid = uniqid;
  entry.level = GetJsonInt(card, "level");
  entry.gold = GetJsonInt(card, "gold");
  entry.modelType = GetJsonInt(card, "modelType");
  entry.ports = IntArray(card, "port_array");
  entry.ships = IntArray(card, "ship_array");
  entry.pictureURL = GetJsonString(card, "pictureURL");
  // Copied now because entry is moved from on the next line. The picture is requested only once
  // the card is listed, since the callback fills cards already there.
  const std::string picture = entry.pictureURL;
  addUserSaveData(std::move(entry));
  if (!picture.empty()) loadUserDataImage(picture, uniqid);
  return true;
}
