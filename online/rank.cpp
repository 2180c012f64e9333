/*
 * Sends scores and board queries to the server, turns the replies into rank rows, friend rows and
 * reward events, and keeps the player's own world record in a small binary file. Each request goes
 * through send(), which borrows the account from QuorNetwork and sets lastState to 1; a reply then
 * moves it to 2 or 3. An accepted reply first passes scoreStep, which updates and saves the
 * player's standing, and then the step that fills its list. Lists are cleared when a new query is
 * made, not when its reply arrives.
 */
#include "online/rank.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "economy/model_hooks.h"
#include "economy/text_format.h"
#include "engine/http_client.h"
#include "foundation/data_file.h"
#include "foundation/local_text.h"
#include "online/json_helpers.h"
#include "online/online_view.h"
#include "online/server_content.h"
#include "online/social.h"
#include "staff/employee.h"
#include "world/my_port.h"

namespace {

// Size of a text field in the record file, closing zero included, so 127 bytes of text fit. Three
// such fields from offset 4 end at 388, where the level starts.
constexpr size_t kFieldBytes = 128;
// Pages are appended as the player scrolls; nobody scrolls past this many rows.
constexpr size_t kMaxRankRows = 1000;
// The caps on events and rewards bound how far one reply can grow the lists; entries beyond them
// are ignored.
constexpr size_t kMaxEvents = 100;
constexpr size_t kMaxRewards = 50;

// Cut to 127 bytes on arrival, so text from a reply fits its record field whole and PutText has
// nothing left to cut.
std::string Field(const rapidjson::Value& v, const char* key) {
  return CutUtf8(GetJsonString(v, key), kFieldBytes - 1);
}

std::string Text(const rapidjson::Value& v, const char* key) {
  return CutUtf8(GetJsonString(v, key), kMaxReplyTextBytes);
}

// Writes the low byte first whatever the machine's own order: 300 becomes 2C 01 00 00. The shift
// is done on the unsigned value so that negative numbers split cleanly, and IntAt reverses it.
void PutInt(uint8_t* at, int32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

int32_t IntAt(const uint8_t* at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
  return static_cast<int32_t>(v);
}

// Writes no closing zero. It relies on the caller's buffer being zeroed beforehand, which
// EncodeRankRecord sees to.
void PutText(uint8_t* at, const std::string& text) {
  std::memcpy(at, text.data(), std::min(text.size(), kFieldBytes - 1));
}

// The search stops at the field's end, so a field with no zero in it yields 127 bytes instead of
// running into the next one.
std::string TextAt(const uint8_t* at) {
  const void* zero = std::memchr(at, 0, kFieldBytes);
  return std::string(reinterpret_cast<const char*>(at), zero ? static_cast<const uint8_t*>(zero) - at : kFieldBytes - 1);
}

// A port board's keyword: the port id in decimal, nothing else.
int PortIdOfKeyword(const std::string& keyword) {
  // Three digits at most keep std::stoi far from overflow. 0 stands for "not a port": "12" gives
  // 12, while "World", "1234" and "0" give 0.
  if (keyword.empty() || keyword.size() > 3) return 0;
  for (char c : keyword) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
  }
  return std::stoi(keyword);
}

}  // namespace

// ---- record file ----

std::vector<uint8_t> EncodeRankRecord(const _RANKUSER& r) {
  // Starting from zeros terminates the texts and gives the gaps, such as bytes 401 to 419, a fixed
  // value. The offsets are the file format and must match those in DecodeRankRecord. Pictures,
  // photo addresses, info and the friend rank are not stored.
  std::vector<uint8_t> out(kRankRecordSize, 0);
  PutInt(&out[0], r.rank);
  PutText(&out[4], r.uniqid);
  PutText(&out[132], r.name);
  PutText(&out[260], r.country);
  PutInt(&out[388], r.level);
  PutInt(&out[392], r.score);
  PutInt(&out[396], r.celebratedRank);
  out[400] = r.badge ? 1 : 0;
  PutInt(&out[420], r.modelType);
  return out;
}

bool DecodeRankRecord(const uint8_t* data, size_t size, _RANKUSER* record) {
  // A shorter block is read into a zeroed record, as much as there is.
  uint8_t block[kRankRecordSize] = {};
  std::memcpy(block, data, std::min<size_t>(size, kRankRecordSize));
  _RANKUSER r;
  r.rank = IntAt(&block[0]);
  r.uniqid = TextAt(&block[4]);
  r.name = TextAt(&block[132]);
  r.country = TextAt(&block[260]);
  r.level = IntAt(&block[388]);
  r.score = IntAt(&block[392]);
  r.celebratedRank = IntAt(&block[396]);
  r.badge = block[400] != 0;
  r.modelType = IntAt(&block[420]);
  *record = std::move(r);
  // False reports a short block, but the record has been filled all the same, with zero or empty
  // values for what was absent.
  return size >= kRankRecordSize;
}

QuorRank* QuorRank::share() {
  static QuorRank* instance = [] {
    auto* r = new QuorRank();
    r->retain();  // lives for the process, never in a scene
    r->init();
    return r;
  }();
  return instance;
}

bool QuorRank::init() {
  lastState = 0;
  keyword.clear();
  local.clear();
  myWorldRank = myPoint = 0;
  listRecord = _RANKUSER();
  clearList();
  friendRankList.clear();
  eventList.clear();
  serverTime = 0;
  remainingTime = 0;
  // Loaded after the other state is reset; load() replaces worldRecord only, so the lists start
  // empty.
  load();
  return true;
}

void QuorRank::load() {
  // Reset first, so a missing, unreadable or too short file leaves a default record and not the
  // previous one.
  worldRecord = _RANKUSER();
  QuorFile* file = M_OpenFile(kRankRecordFile, "rb", true);
  if (!file) return;
  const int32_t size = __fileSize;
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  // Four bytes are the least that can hold the length in front of the record.
  const bool read = size >= 4 && M_ReadFile(file, bytes.data(), size) == size;
  M_CloseFile(file);
  if (!read) return;
  const int32_t length = IntAt(bytes.data());
  if (length <= 0) return;
  // The stored length is not taken at its word: it is limited by the bytes really read and by the
  // record size. If it says 5000 and 104 bytes follow, 104 are decoded.
  const size_t n = std::min({static_cast<size_t>(length), bytes.size() - 4, static_cast<size_t>(kRankRecordSize)});
  DecodeRankRecord(bytes.data() + 4, n, &worldRecord);
}

// Writes the record size, then the record, which is the layout load() expects. Only worldRecord is
// kept; the lists and listRecord last as long as the process.
void QuorRank::save() {
  std::vector<uint8_t> out(4, 0);
  PutInt(out.data(), kRankRecordSize);
  const std::vector<uint8_t> record = EncodeRankRecord(worldRecord);
  out.insert(out.end(), record.begin(), record.end());
  QuorFile* file = M_OpenFile(kRankRecordFile, "w+", true);
  if (!file) return;
  M_WriteFile(file, out.data(), static_cast<int32_t>(out.size()));
  M_CloseFile(file);
}

// ---- requests ----

void QuorRank::send(const std::string& cmd, rapidjson::Document& doc) {
  // The account is the server client's; this object only borrows it for the request.
  QuorNetwork* net = QuorNetwork::share();
  // Copied anew for each request, so a change of account is picked up by the next one.
  uniqID = net->uniqID;
  secret = net->secret;
  lastState = 1;
  requestPost(uniqID, cmd, doc);
}

namespace {

void AddScoreMembers(rapidjson::Document& d, const std::string& keyword, int level, const std::string& name) {
  auto& a = d.GetAllocator();
  FBManager* fb = FBManager::share();
  d.AddMember("level", level, a);
  d.AddMember("name", ConvertToJsonString(name, a), a);
  // What is sent is the bare social id, or an empty text when not logged in; RankRowPhotoURL turns
  // such an id into an address when rows come back.
  d.AddMember("photo_url", ConvertToJsonString(fb->isLoggedIn() ? fb->getUID() : std::string(), a), a);
  // Sent as decimal text. rowsStep reads a row's info back as its modelType when the row has no
  // usable photo.
  d.AddMember("info", ConvertToJsonString(std::to_string(playRec), a), a);
  (void)keyword;
}

rapidjson::Document BoardDoc(const std::string& keyword) {
  rapidjson::Document d;
  d.SetObject();
  auto& a = d.GetAllocator();
  d.AddMember("period", kRankPeriod, a);
  d.AddMember("keyword", ConvertToJsonString(keyword, a), a);
  return d;
}

}  // namespace

void QuorRank::setScore(const std::string& kw, int64_t point, int level, const std::string& name) {
  rapidjson::Document d = BoardDoc(kw);
  d.AddMember("point", point, d.GetAllocator());
  AddScoreMembers(d, kw, level, name);
  send("rank/setScore", d);
}

void QuorRank::addScore(const std::string& kw, int point, int level, const std::string& name) {
  rapidjson::Document d = BoardDoc(kw);
  d.AddMember("point", point, d.GetAllocator());
  AddScoreMembers(d, kw, level, name);
  send("rank/addScore", d);
}

namespace {

rapidjson::Document ListDoc(const std::string& keyword, const std::string& local, int min, int max) {
  rapidjson::Document d;
  d.SetObject();
  auto& a = d.GetAllocator();
  d.AddMember("local", ConvertToJsonString(local, a), a);
  d.AddMember("period", kRankPeriod, a);
  d.AddMember("keyword", ConvertToJsonString(keyword, a), a);
  d.AddMember("range_min", min, a);
  d.AddMember("range_max", max, a);
  return d;
}

}  // namespace

void QuorRank::requestList(const std::string& kw, const std::string& loc, int min, int max) {
  clearList();
  rapidjson::Document d = ListDoc(kw, loc, min, max);
  // A list from the top and one from further down are different commands: a min of 0 asks for
  // getList, a min of 50 for getRangeList. handleReply treats both alike.
  send(min == 0 ? "rank/getList" : "rank/getRangeList", d);
}

// Unlike requestList, keeps the rows already there, and the reply is appended. rowsStep does not
// look for duplicates, so ask for the range that follows the rows already loaded.
void QuorRank::requestAddList(const std::string& kw, const std::string& loc, int min, int max) {
  rapidjson::Document d = ListDoc(kw, loc, min, max);
  send("rank/getRangeList", d);
}

void QuorRank::requestFriendsList(const std::string& kw, int min, int max) {
  friendRankList.clear();
  QuorNetwork* net = QuorNetwork::share();
  // Without friends the list stays empty and nothing is sent, so lastState does not change; do not
  // wait for a reply in that case.
  if (net->friendList.empty()) return;
  std::vector<std::string> ids;
  for (const _FRIENDDATA& f : net->friendList) ids.push_back(f.uniqid);
  rapidjson::Document d = ListDoc(kw, "0", min, max);
  d.AddMember("friend_list", ConvertToJsonString(FriendListText(ids), d.GetAllocator()), d.GetAllocator());
  send("rank/getFriendList", d);
}

void QuorRank::requestEventListAll() {
  // eventsStep skips keywords it already holds, so without this clearing a changed event would
  // never replace its old entry.
  eventList.clear();
  rapidjson::Document d;
  d.SetObject();
  d.AddMember("range_min", 0, d.GetAllocator());
  d.AddMember("range_max", 100, d.GetAllocator());
  send("rank/getEventList", d);
}

// ---- lists ----

void QuorRank::clearList() { rankList.clear(); }

// The pointer is good only until the list is cleared or grows, which a later page does.
_RANKUSER* QuorRank::getRankListByIndex(int i) {
  return i >= 0 && i < getRankListSize() ? &rankList[static_cast<size_t>(i)] : nullptr;
}

_RANKUSER* QuorRank::getFriendRankListByIndex(int i) {
  return i >= 0 && i < getFriendRankListSize() ? &friendRankList[static_cast<size_t>(i)] : nullptr;
}

_RANKEVENT* QuorRank::getEventList(const std::string& kw) {
  for (_RANKEVENT& e : eventList) {
    if (e.keyword == kw) return &e;
  }
  return nullptr;
}

const _RANKEVENTREWARD* QuorRank::getEventListReward(const _RANKEVENT* event, int rank) const {
  if (!event) return nullptr;
  // Both ends of a range count, and the first match wins if ranges overlap. With ranges 1-1 and
  // 2-10, rank 10 gets the second reward and rank 11 gets null.
  for (const _RANKEVENTREWARD& r : event->rewards) {
    if (r.rank_from <= rank && rank <= r.rank_to) return &r;
  }
  return nullptr;
}

const _RANKEVENTREWARD* QuorRank::getEventListReward(const std::string& kw, int rank) {
  return getEventListReward(getEventList(kw), rank);
}

void QuorRank::loadUserImage(const std::string& url, const std::string& uniqid) {
  DownloadOnlinePicture(url, [this, uniqid](const std::string&, engine::RefPtr<engine::Texture2D> image) {
    // Rows are found by player id because the list may have been cleared or refilled since the
    // download began. Rows that already have a picture keep it.
    for (_RANKUSER& row : rankList) {
      if (row.uniqid == uniqid && !row.picture) row.picture = image;
    }
  });
}

void QuorRank::setWorldRankCelebrated(int rank) {
  worldRecord.celebratedRank = rank;
  worldRecord.badge = true;
  save();
}

// Gives a picture address or an empty text, never the raw input of a row unless IsSocialPictureURL
// accepts it. "12345" becomes an address through SocialPictureURL, while "a/b" is refused for its
// slash.
std::string RankRowPhotoURL(const std::string& photo) {
  if (photo.empty()) return std::string();
  if (photo.find("https://") == std::string::npos) {
    // A bare social id; anything that could leave the path of the address is not one.
    for (char c : photo) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return std::string();
    }
    if (photo.size() > 127) return std::string();
    return SocialPictureURL(photo);
  }
  return IsSocialPictureURL(photo) ? photo : std::string();
}

// ---- replies ----

void QuorRank::onHttpRequestCompleted(const engine::HttpResponse& response) {
  // A failed transfer leaves the lists and the standing as they were; only the state tells of it.
  if (!response.succeeded) {
    lastState = 3;
    return;
  }
  handleReply(response.body);
}

void QuorRank::handleReply(const std::string& body) {
  lastState = 2;
  // An empty body counts as received, state 2, but changes nothing else.
  if (body.empty()) return;
  std::string text = body;
  // The server writes '@' where JSON needs a quote, so the text cannot be parsed before this
  // replacement. It works on a copy because body is const.
  std::replace(text.begin(), text.end(), '@', '"');
  rapidjson::Document doc;
  doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (doc.HasParseError() || !doc.IsObject()) {
    lastState = 3;
    return;
  }
  // A reply without a result member is accepted; only a negative one is a refusal.
  if (doc.HasMember("result") && GetJsonInt(doc, "result") < 0) {
    lastState = 3;
    return;
  }
  std::string cmd = GetJsonString(doc, "command");
  // When both members are present, "cmd" wins over "command".
  if (doc.HasMember("cmd")) cmd = GetJsonString(doc, "cmd");
  if (cmd.empty()) {
    lastState = 3;
    return;
  }
  // Runs for list and event replies as well as score replies, since the standing is read from
  // whichever reply arrives. Replies rejected above never reach it.
  scoreStep(doc);
  if (cmd == "rank/getList" || cmd == "rank/getRangeList") {
    rowsStep(doc);
  } else if (cmd == "rank/getFriendList") {
    friendRowsStep(doc);
  } else if (cmd == "rank/getEventList") {
    eventsStep(doc);
  }
}

void QuorRank::scoreStep(const rapidjson::Document& doc) {
  keyword = Field(doc, "keyword");
  local = Field(doc, "local");
  myWorldRank = GetJsonInt(doc, "my_worldrank");
  const int myRank = GetJsonInt(doc, "my_rank");
  // A rank or score of 0 does not overwrite the last known one in listRecord, while myWorldRank
  // and myPoint take whatever the reply gives.
  if (myRank > 0) listRecord.rank = myRank;
  myPoint = GetJsonInt(doc, "my_point");
  if (myPoint > 0) listRecord.score = myPoint;
  remainingTime = GetJsonInt(doc, "remaining_time");
  // The server's time is read as 64 bits and held at the 32-bit limits, so a larger value does not
  // wrap round to a negative one.
  serverTime = static_cast<int32_t>(std::clamp<int64_t>(GetJsonLong(doc, "server_time"), INT32_MIN, INT32_MAX));

  if (keyword == "World" || keyword == "0") {
    worldRecord.score = myPoint;
    // Read before the new rank is stored below; the comparison needs the old value.
    const int stored = worldRecord.rank;
    // Not on the board (a new season, or not yet reported): nothing to announce.
    if (myWorldRank > 0) {
      // A smaller number is a better place: going from 12 to 9 is a rise and sets the badge, from
      // 9 to 12 a fall.
      if (stored > 0 && myWorldRank < stored) {
        OnlineOpenToast(FormatText(GetLocalString("월드 순위가 %d위로 상승하였습니다."), {myWorldRank}));
        worldRecord.badge = true;
      } else if (stored > 0 && myWorldRank > stored) {
        OnlineOpenToast(FormatText(GetLocalString("월드 순위가 %d위로 하락하였습니다."), {myWorldRank}));
        // A rank celebrated earlier follows the player down, for example from 5 to 8. A 0 stays 0,
        // so a fall never marks a rank as celebrated by itself.
        if (worldRecord.celebratedRank > 0) worldRecord.celebratedRank = myWorldRank;
      } else {
        // The same place, or the first place ever reported: say where the player stands.
        OnlineOpenToast(FormatText(GetLocalString("현재 월드 순위는 %d위 입니다."), {myWorldRank}));
      }
    }
    // Stored even when it is 0. After a spell off the board, the next rank is therefore announced
    // as a current place, not as a rise or fall.
    worldRecord.rank = myWorldRank;
  } else if (const int port = PortIdOfKeyword(keyword); port > 0 && IsMyPort(port)) {
    SetMyPortRank(port, myWorldRank, myPoint);
  }
  // The file is rewritten for each accepted reply, whichever board it was about.
  save();
  lastState = 2;
}

namespace {

// The fields every board's row carries.
_RANKUSER ReadRankRow(const rapidjson::Value& e) {
  _RANKUSER row;
  row.uniqid = Field(e, "uniqid");
  row.rank = GetJsonInt(e, "rank");
  row.name = Field(e, "name");
  row.country = Field(e, "country");
  row.level = GetJsonInt(e, "level");
  row.score = GetJsonInt(e, "score");
  row.photoURL = RankRowPhotoURL(GetJsonString(e, "photo_url"));
  return row;
}

}  // namespace

void QuorRank::rowsStep(const rapidjson::Document& doc) {
  auto it = doc.FindMember("rank_list");
  if (it == doc.MemberEnd() || !it->value.IsArray()) return;
  for (const rapidjson::Value& e : it->value.GetArray()) {
    if (rankList.size() >= kMaxRankRows) break;
    if (!e.IsObject()) continue;
    _RANKUSER row = ReadRankRow(e);
    row.info = Text(e, "info");
    // The model number is only needed when there is no photo to show. "_" is treated like an empty
    // info, text that is not a number gives 0, and the result is held within 0 to 100000, so
    // "250000" becomes 100000.
    if (row.photoURL.empty() && !row.info.empty() && row.info != "_") {
      row.modelType = static_cast<int32_t>(std::clamp(std::strtol(row.info.c_str(), nullptr, 10), 0L, 100000L));
    }
    // Added before the download is asked for, because the callback searches rankList for the row.
    // It is copied, not moved, as the next line still reads it.
    rankList.push_back(row);
    if (!row.photoURL.empty()) loadUserImage(row.photoURL, row.uniqid);
  }
}

void QuorRank::friendRowsStep(const rapidjson::Document& doc) {
  listRecord.friendRank = GetJsonInt(doc, "my_rank");
  auto it = doc.FindMember("rank_list");
  if (it == doc.MemberEnd() || !it->value.IsArray()) return;
  for (const rapidjson::Value& e : it->value.GetArray()) {
    if (friendRankList.size() >= kMaxRankRows) break;
    if (!e.IsObject()) continue;
    _RANKUSER row = ReadRankRow(e);
    // Friend rows get no picture download: loadUserImage fills rows of rankList only.
    friendRankList.push_back(row);
  }
}

void QuorRank::eventsStep(const rapidjson::Document& doc) {
  auto it = doc.FindMember("event_list");
  if (it == doc.MemberEnd() || !it->value.IsArray()) return;
  for (const rapidjson::Value& e : it->value.GetArray()) {
    if (eventList.size() >= kMaxEvents) break;
    if (!e.IsObject()) continue;
    _RANKEVENT event;
    event.keyword = Field(e, "keyword");
    event.date_start = Field(e, "date_start");
    event.date_end = Field(e, "date_end");
    auto rw = e.FindMember("reward");
    if (rw != e.MemberEnd() && rw->value.IsArray()) {
      for (const rapidjson::Value& r : rw->value.GetArray()) {
        if (event.rewards.size() >= kMaxRewards) break;
        if (!r.IsObject()) continue;
        _RANKEVENTREWARD reward;
        reward.item_name = Text(r, "item_name");
        reward.reward_item = GetJsonInt(r, "reward_item");
        reward.item_count = GetJsonInt(r, "item_count");
        reward.rank_from = GetJsonInt(r, "rank_from");
        reward.rank_to = GetJsonInt(r, "rank_to");
        reward.message = Text(r, "message");
        event.rewards.push_back(std::move(reward));
      }
    }
    // The first event with a given keyword is kept and later ones are dropped, so getEventList has
    // a single answer for each keyword.
    if (!getEventList(event.keyword)) eventList.push_back(std::move(event));
  }
}

// ---- model bindings ----

void BindOnlineModelHooks() {
  // The hooks look up the shared objects when they are called, so binding them does not create
  // either object.
  ModelHooks& hooks = GetModelHooks();
  hooks.postCurrencyLog = [](const char* currency, const char* reason, int amount, int total, int level) {
    // A std::string must not be built from a null pointer, so null texts are sent as empty ones.
    QuorNetwork::share()->postCurrencyLog(currency ? currency : "", reason ? reason : "", amount, total, level);
  };
  hooks.worldRankAnnounced = [](int rank) { QuorRank::share()->setWorldRankCelebrated(rank); };
  hooks.gradeCelebrated = [] { QuorRank::share()->save(); };
}
