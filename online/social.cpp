#include "online/social.h"

#include "economy/currency.h"
#include "save/save_document.h"
#include "economy/text_format.h"
#include "foundation/data_file.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "online/json_helpers.h"
#include "online/online_view.h"
#include "online/server_content.h"

namespace {

// Bounds a length read from the sign-in record before memory is sized by it. Names and ids taken
// from replies are cut to 64 and 127, well inside this limit.
constexpr int32_t kMaxSignInText = 256;
constexpr size_t kMaxDisplayName = 64;

// FBManager is itself a QuorNetwork, but requests and friend records belong to the shared client.
// An inherited method called without Net() would act on this object instead.
QuorNetwork* Net() { return QuorNetwork::share(); }

rapidjson::Document NewDoc() {
  rapidjson::Document d;
  d.SetObject();
  return d;
}

std::string Text(const rapidjson::Value& v, const char* key, size_t max = 127) {
  return CutUtf8(GetJsonString(v, key), max);
}

// "picture"."data"."url" of a social record, or empty.
std::string PictureOf(const rapidjson::Value& v) {
  if (!v.IsObject()) return std::string();
  auto p = v.FindMember("picture");
  if (p == v.MemberEnd() || !p->value.IsObject()) return std::string();
  auto d = p->value.FindMember("data");
  if (d == p->value.MemberEnd() || !d->value.IsObject()) return std::string();
  return CutUtf8(GetJsonString(d->value, "url"), 1024);
}

// Trims before cutting, so leading blanks do not use up the length limit. For "  Ann " b is 2 and
// e is 4, which gives "Ann"; a text of blanks only gives an empty string, which loginWithName
// ignores.
std::string TrimName(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  const size_t e = s.find_last_not_of(" \t\r\n");
  return CutUtf8(s.substr(b, e - b + 1), kMaxDisplayName);
}

}  // namespace

// The parts are joined without a separator, so the server URL has to end in a slash.
std::string SocialPictureURL(const std::string& socialID) {
  const std::string base = QuorNetwork::getServerURL();
  if (base.empty() || socialID.empty()) return std::string();
  return base + "social/" + socialID + "/picture?width=55";
}

// rfind from position 0 can match only at the start, so this is a prefix test. Without the check
// for an empty base, a bare "social/..." text would pass as one of our addresses.
bool IsSocialPictureURL(const std::string& url) {
  const std::string base = QuorNetwork::getServerURL();
  return !base.empty() && url.rfind(base + "social/", 0) == 0 && url.find("/picture") != std::string::npos;
}

// init runs while the static is still being initialised, so neither it nor anything it calls may
// call FBManager::share().
FBManager* FBManager::share() {
  static FBManager* instance = [] {
    auto* f = new FBManager();
    f->retain();  // lives for the process, never in a scene
    f->init();
    return f;
  }();
  return instance;
}

// resetMe has to come before loadSignIn, which fills in only the name and social id; the other way
// round the remembered account would be wiped.
bool FBManager::init() {
  shareState = 0;
  shareGold = shareStar = 0;
  loginRequested = false;
  loggedIn = false;
  inviteCode.clear();
  addFriendResult = 0;
  resetMe();
  loadSignIn();
  return true;
}

void FBManager::resetMe() {
  me = _FRIENDDATA();
  me.uniqid = Net()->getUniqID();
  me.name = "guest";
}

// The sign-in is remembered between runs, as a social service remembers it.
void FBManager::saveSignIn() const {
  if (!loggedIn) {
    M_DeleteFile(kSocialRecordFile);
    return;
  }
  QuorFile* file = M_OpenFile(kSocialRecordFile, "w+", true);
  if (!file) return;
  // Each text is a 4-byte length followed by its bytes with no terminator, name first, as
  // loadSignIn expects. "Ann" with id "77" takes 4 + 3 + 4 + 2 = 13 bytes.
  for (const std::string* s : {&me.name, &me.socialID}) {
    M_WriteFileInt(file, static_cast<int32_t>(s->size()));
    M_WriteFile(file, s->data(), static_cast<int32_t>(s->size()));
  }
  M_CloseFile(file);
}

void FBManager::loadSignIn() {
  QuorFile* file = M_OpenFile(kSocialRecordFile, "rb", true);
  if (!file) return;
  // left counts the unread bytes, so a damaged length cannot ask for more than the file holds.
  // With a 13-byte record it goes 13, 9, 6, 2, 0.
  int32_t left = __fileSize;
  std::string texts[2];
  bool ok = true;
  for (std::string& s : texts) {
    const int32_t len = left >= 4 ? M_ReadFileInt(file) : -1;
    left -= 4;
    if (len < 0 || len > kMaxSignInText || len > left) {
      ok = false;
      break;
    }
    s.resize(static_cast<size_t>(len));
    if (len > 0 && M_ReadFile(file, s.data(), len) != len) {
      ok = false;
      break;
    }
    left -= len;
  }
  M_CloseFile(file);
  // me changes only after both texts were read whole, so a damaged record leaves the guest in
  // place. An empty name counts as no sign-in, while an empty social id is accepted.
  if (!ok || texts[0].empty()) return;
  loggedIn = true;
  me.name = texts[0];
  me.socialID = texts[1];
}

// ---- login ----

void FBManager::login() {
  loginRequested = true;
  // A user name equal to the unique id is not one the player chose, so the dialog then starts
  // empty. Nothing is sent until loginWithName.
  const std::string suggested = Net()->getUserName() != Net()->getUniqID() ? Net()->getUserName() : std::string();
  if (auto& ask = GetOnlineView().askDisplayName) ask(suggested);
}

void FBManager::loginWithName(const std::string& name) {
  const std::string clean = TrimName(name);
  if (clean.empty()) return;
  loginRequested = true;
  rapidjson::Document d = NewDoc();
  d.AddMember("name", ConvertToJsonString(clean, d.GetAllocator()), d.GetAllocator());
  Net()->requestPost("social/login", d);
}

void FBManager::logout() {
  // Must be cleared before saveSignIn, which deletes the record only when signed out; otherwise
  // the next start would sign in again.
  loggedIn = false;
  loginRequested = false;
  resetMe();
  Net()->removeFriendDataAll();
  saveSignIn();
}

std::string FBManager::getImageURL() const {
  if (!loggedIn || me.socialID.empty()) return std::string();
  const std::string base = QuorNetwork::getServerURL();
  return base.empty() ? std::string() : base + "social/" + me.socialID + "/picture";
}

void FBManager::getMe() {
  if (!loggedIn) return;
  Net()->requestPost("social/me");
}

void FBManager::getFriends() {
  if (!loggedIn) return;
  Net()->requestPost("social/friends");
}

void FBManager::doShare(const std::string& title, const std::string& text, const std::string& link,
                        const std::string& image, int gold, int stars) {
  // The reward amounts are not part of the request. onShareSuccess pays whatever is stored here
  // when the reply comes.
  shareGold = gold;
  shareStar = stars;
  shareState = 1;
  rapidjson::Document d = NewDoc();
  auto& a = d.GetAllocator();
  d.AddMember("title", ConvertToJsonString(title, a), a);
  d.AddMember("text", ConvertToJsonString(text, a), a);
  d.AddMember("link", ConvertToJsonString(link, a), a);
  d.AddMember("image", ConvertToJsonString(image, a), a);
  Net()->requestPost("social/share", d);
}

void FBManager::doInvite() {
  inviteCode.clear();
  Net()->requestPost("social/invite");
}

void FBManager::addFriendByCode(const std::string& code) {
  addFriendResult = 1;
  rapidjson::Document d = NewDoc();
  d.AddMember("code", ConvertToJsonString(TrimName(code), d.GetAllocator()), d.GetAllocator());
  Net()->requestPost("social/addFriend", d);
}

void FBManager::loadUserImage(const std::string& url, const std::string& socialID) {
  // The callback runs later, and this stays valid because the one instance is never released. The
  // id is compared with me on arrival, so a late picture does not land on an account signed in
  // since.
  DownloadOnlinePicture(url, [this, socialID](const std::string&, engine::RefPtr<engine::Texture2D> image) {
    Net()->setFriendData(socialID, image);
    if (socialID == me.socialID && !me.picture) me.picture = image;
  });
}

// ---- results ----

void FBManager::onMe(const rapidjson::Value& v) {
  me.uniqid = Net()->getUniqID();
  // loadUserImage fills me.picture only when it is empty, so the old picture has to go before the
  // new one is requested.
  me.picture = nullptr;
  me.pictureURL.clear();
  const std::string id = Text(v, "id");
  if (!id.empty()) {
    me.socialID = id;
    Net()->setPictureURL(SocialPictureURL(id));
  }
  const std::string name = Text(v, "name", kMaxDisplayName);
  if (!name.empty()) me.name = name;
  const std::string picture = PictureOf(v);
  if (!picture.empty()) {
    me.pictureURL = picture;
    loadUserImage(picture, me.socialID);
  }
  Net()->addFriendData(me);
  if (!me.socialID.empty()) Net()->bindSNS(kSocialTypeFacebook, me.socialID);
  saveSignIn();
}

void FBManager::onFriends(const rapidjson::Value& v) {
  if (!v.IsObject()) return;
  auto it = v.FindMember("data");
  if (it == v.MemberEnd() || !it->value.IsArray()) return;
  size_t n = 0;
  for (const rapidjson::Value& e : it->value.GetArray()) {
    // Skipped entries count too, so an overlong list stops the loop even when its entries are
    // useless.
    if (++n > kMaxReplyListEntries * 5) break;
    if (!e.IsObject()) continue;
    _FRIENDDATA f;
    f.socialID = Text(e, "id");
    if (f.socialID.empty()) continue;
    f.name = Text(e, "name", kMaxDisplayName);
    f.pictureURL = PictureOf(e);
    if (!f.pictureURL.empty()) loadUserImage(f.pictureURL, f.socialID);
    Net()->addFriendData(f);
  }
  // Called once, after the whole list is in, rather than per friend.
  Net()->verifyFriends();
}

// Each amount is paid only when above zero, so a share without a reward opens no popup, and one
// with both opens two and saves after each.
void FBManager::onShareSuccess() {
  if (shareStar > 0) {
    AddCristal(shareStar, "Reward Share");
    M_PlayEffect("sound/effect/buy");
    OnlineOpenPopup(GetLocalString("축하드립니다!"),
                    FormatText(GetLocalString("축하드립니다!! 세계 각지에서 당신의 업적을 축하하며 축하금을 보내왔습니다. "
                                              "%d스타를 축하금으로 지급받았습니다."),
                               {shareStar}));
    Save(false);
  }
  if (shareGold > 0) {
    AddGold(shareGold, "Reward Share");
    M_PlayEffect("sound/effect/buy");
    OnlineOpenPopup(GetLocalString("축하드립니다!"),
                    FormatText(GetLocalString("축하드립니다!! 세계 각지에서 당신의 업적을 축하하며 축하금을 보내왔습니다. "
                                              "%d골드를 축하금으로 지급받았습니다."),
                               {shareGold}));
    Save(false);
  }
  // A reward is paid once, whatever the service reports later.
  shareGold = shareStar = 0;
  shareState = 2;
}

void FBManager::onShareFailed() {
  OnlineOpenPopup(GetLocalString("공유 실패!"), GetLocalString("공유하기에 실패하였습니다."));
  shareGold = shareStar = 0;
  shareState = 3;
}

// Returns true for each command it knows, whether it succeeded or failed, and false for others. A
// negative result means failure.
bool FBManager::handleReply(const std::string& cmd, int result, const rapidjson::Document& doc) {
  if (cmd == "social/login") {
    if (result < 0) {
      Net()->setState(cmd, 3);
      return true;
    }
    // Has to be set before the calls below: saveSignIn would delete the record, and getMe and
    // getFriends would return without sending.
    loggedIn = true;
    me.socialID = Text(doc, "id");
    const std::string name = Text(doc, "name", kMaxDisplayName);
    if (!name.empty()) me.name = name;
    // The name chosen at sign-in is the public name on the boards and the talk board.
    Net()->setUserName(me.name);
    saveSignIn();
    getMe();
    getFriends();
    return true;
  }
  if (cmd == "social/me") {
    if (result < 0) {
      Net()->setState(cmd, 3);
      return true;
    }
    onMe(doc);
    return true;
  }
  if (cmd == "social/friends") {
    if (result < 0) {
      Net()->setState(cmd, 3);
      return true;
    }
    onFriends(doc);
    return true;
  }
  if (cmd == "social/share") {
    if (result < 0) {
      Net()->setState(cmd, 3);
      onShareFailed();
    } else {
      onShareSuccess();
    }
    return true;
  }
  if (cmd == "social/invite") {
    if (result < 0) {
      Net()->setState(cmd, 3);
      return true;
    }
    inviteCode = Text(doc, "code", 32);
    if (auto& show = GetOnlineView().showInviteCode) show(inviteCode);
    return true;
  }
  if (cmd == "social/addFriend") {
    if (result < 0) {
      Net()->setState(cmd, 3);
      addFriendResult = 3;
      const std::string message = Text(doc, "result_message", 256);
      if (!message.empty()) OnlineOpenPopup("", message);
      return true;
    }
    addFriendResult = 2;
    getFriends();
    return true;
  }
  return false;
}
