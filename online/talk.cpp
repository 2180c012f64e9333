// The talk board and the friend list of QuorNetwork.
#include <algorithm>

#include "online/json_helpers.h"
#include "online/quor_network.h"
#include "online/social.h"

namespace {

constexpr int32_t kTalkPostWaitSec = 15;
// More friends than any player has; the friend check and the boards send at most these.
constexpr size_t kMaxFriends = 1000;

std::string Text(const rapidjson::Value& v, const char* key) {
  return CutUtf8(GetJsonString(v, key), kMaxReplyTextBytes);
}

}  // namespace

// The old rows are dropped as soon as the request is out, so the board stays empty until a reply
// fills it, also when the server refuses. Clearing talkPosted lets the next post be noticed.
void QuorNetwork::requestTalkList(int type, int rangeMin, int rangeMax) {
  rapidjson::Document d;
  d.SetObject();
  auto& a = d.GetAllocator();
  d.AddMember("type", type, a);
  d.AddMember("range_min", rangeMin, a);
  d.AddMember("range_max", rangeMax, a);
  requestPost("talk/getList", d);
  talkList.clear();
  talkPosted = false;
}

namespace {

// Common body of postTalk and postAnnounce, which differ only in talkType. The photo address is
// sent only for a signed-in player; otherwise it is an empty string.
void SendTalk(QuorNetwork* net, int talkType, const std::string& text) {
  rapidjson::Document d;
  d.SetObject();
  auto& a = d.GetAllocator();
  FBManager* fb = FBManager::share();
  d.AddMember("talk_type", talkType, a);
  d.AddMember("parent_no", 0, a);
  d.AddMember("group_no", 0, a);
  d.AddMember("user_id", ConvertToJsonString(net->getUniqID(), a), a);
  d.AddMember("user_name", ConvertToJsonString(net->getUserName(), a), a);
  d.AddMember("user_photo", ConvertToJsonString(fb->isLoggedIn() ? fb->getImageURL() : std::string(), a), a);
  d.AddMember("title", "talk", a);
  d.AddMember("content", ConvertToJsonString(text, a), a);
  d.AddMember("security", 111, a);
  net->requestPost("talk/post", d);
  // The wait starts with the sending and not with the reply, so a refused post costs the 15
  // seconds too.
  net->talkPostWait = kTalkPostWaitSec;
}

}  // namespace

void QuorNetwork::postTalk(const std::string& text) { SendTalk(this, kTalkTypePost, text); }

void QuorNetwork::postAnnounce(const std::string& text) { SendTalk(this, kTalkTypeAnnounce, text); }

_TALKDATA* QuorNetwork::getTalkDataByIndex(int i) {
  // The pointer leads into talkList and is valid only until the list is next cleared, which both a
  // new request and its reply do.
  return i >= 0 && i < getTalkDataSize() ? &talkList[static_cast<size_t>(i)] : nullptr;
}

// ---- friends ----

void QuorNetwork::addFriendData(const _FRIENDDATA& data) {
  // The social id is the key. A known friend keeps uniqid and picture, so a refreshed list loses
  // neither the match with the game account nor the loaded image; the other fields are
  // overwritten.
  for (_FRIENDDATA& f : friendList) {
    if (f.socialID == data.socialID) {
      f.socialType = data.socialType;
      f.name = data.name;
      f.pictureURL = data.pictureURL;
      f.level = data.level;
      return;
    }
  }
  // A full list refuses newcomers only; friends already in it were updated above.
  if (friendList.size() >= kMaxFriends) return;
  friendList.push_back(data);
}

_FRIENDDATA* QuorNetwork::getFriendData(const std::string& uniqid) {
  if (uniqid.empty()) return nullptr;  // unmatched friends all have an empty id
  for (_FRIENDDATA& f : friendList) {
    if (f.uniqid == uniqid) return &f;
  }
  return nullptr;
}

_FRIENDDATA* QuorNetwork::getFriendDataByIndex(int i) {
  return i >= 0 && i < getFriendDataSize() ? &friendList[static_cast<size_t>(i)] : nullptr;
}

void QuorNetwork::setFriendData(const std::string& socialID, engine::RefPtr<engine::Texture2D> image) {
  if (!image) return;
  for (_FRIENDDATA& f : friendList) {
    // The first picture stays: a later download for the same id does not replace it.
    if (f.socialID == socialID && !f.picture) f.picture = image;
  }
}

void QuorNetwork::removeFriendDataAll() { friendList.clear(); }

// The friend list as the server takes it: a JSON object from positions "0", "1", ... to ids.
std::string FriendListText(const std::vector<std::string>& ids) {
  rapidjson::Document d;
  d.SetObject();
  auto& a = d.GetAllocator();
  // The ids "a7" and "b2" become {"0":"a7","1":"b2"}. Ids from position 1000 on are left out.
  for (size_t i = 0; i < ids.size() && i < kMaxFriends; ++i) {
    d.AddMember(ConvertToJsonString(std::to_string(i), a), ConvertToJsonString(ids[i], a), a);
  }
  return GetRapidJsonToString(d);
}

void QuorNetwork::verifyFriends() {
  if (friendList.empty()) return;
  std::vector<std::string> ids;
  for (const _FRIENDDATA& f : friendList) ids.push_back(f.socialID);
  rapidjson::Document d;
  d.SetObject();
  auto& a = d.GetAllocator();
  d.AddMember("social_type", kSocialTypeFacebook, a);
  // The list travels as a string that contains JSON, not as a nested object.
  d.AddMember("friend_list", ConvertToJsonString(FriendListText(ids), a), a);
  requestPost("user/verifyFriends", d);
}

// ---- replies ----

bool QuorNetwork::handleTalk(const std::string& cmd, int result, const rapidjson::Document& doc) {
  if (cmd == "talk/getList") {
    if (result < 0) {
      setState(cmd, 3);
      return true;
    }
    auto it = doc.FindMember("talk_list");
    // A reply without a list leaves the board as it is.
    if (it == doc.MemberEnd() || !it->value.IsArray()) return true;
    // Cleared again although the request did so, because with two requests under way the second
    // reply would otherwise append to the first.
    talkList.clear();
    for (const rapidjson::Value& e : it->value.GetArray()) {
      if (talkList.size() >= kMaxReplyListEntries) break;
      if (!e.IsObject()) continue;
      _TALKDATA t;
      t.talkNo = GetJsonInt(e, "talk_no");
      t.parentNo = GetJsonInt(e, "parent_no");
      t.talkType = GetJsonInt(e, "talk_type");
      t.groupNo = GetJsonInt(e, "group_no");
      t.country = Text(e, "country");
      t.userID = Text(e, "user_id");
      t.userName = Text(e, "user_name");
      t.userPhoto = Text(e, "user_photo");
      t.title = Text(e, "title");
      t.content = Text(e, "content");
      t.writeDate = Text(e, "write_date");
      t.subCount = GetJsonInt(e, "sub_count");
      t.viewCount = GetJsonInt(e, "view_count");
      talkList.push_back(std::move(t));
    }
    return true;
  }
  if (cmd == "talk/post") {
    // Even a refused post refreshes the board; the screen reads the refusal from the state.
    talkPosted = true;
    if (result < 0) setState(cmd, 3);
    return true;
  }
  if (cmd == "user/verifyFriends") {
    if (result < 0) {
      setState(cmd, 3);
      return true;
    }
    auto it = doc.FindMember("friend_list");
    if (it == doc.MemberEnd() || !it->value.IsArray()) return true;
    size_t seen = 0;
    for (const rapidjson::Value& e : it->value.GetArray()) {
      // Each entry is compared with the whole friend list, so this limit bounds the work to 1000 x
      // 1000 comparisons for the largest reply and list.
      if (++seen > kMaxFriends) break;
      if (!e.IsObject() || GetJsonInt(e, "social_type") != kSocialTypeFacebook) continue;
      const std::string socialID = GetJsonString(e, "social_id");
      const std::string id = CutUtf8(GetJsonString(e, "uniqid"), kUniqIDSize - 1);
      for (_FRIENDDATA& f : friendList) {
        // Entries that already carry the player's own unique id are skipped, so the reply can't
        // change what onMe set. For others, an empty id marks the friend as unmatched, and
        // getFriendData never finds it.
        if (f.socialID == socialID && f.uniqid != uniqID) {
          f.uniqid = id;
          f.level = GetJsonInt(e, "level");
        }
      }
    }
    return true;
  }
  return false;
}
