/*
 * Keeps the operators' notices, ads and gifts in process-wide lists, and holds the commands that
 * fill them along with the coupons and the post box of QuorNetwork. A request method builds a JSON
 * object and passes it to requestPost under a command name; handleContent, registered by
 * initContent, takes the reply of that name, cuts its texts to size and stores the records.
 * Pictures arrive later through DownloadOnlinePicture, whose callbacks find their records again by
 * address. initContent has to run first, because it empties the old content and registers the
 * reply handlers.
 */
#include "online/server_content.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "engine/http_client.h"
#include "foundation/helpers.h"
#include "online/json_helpers.h"
#include "online/online_view.h"
#include "online/quor_network.h"
#include "online/social.h"

std::vector<engine::RefPtr<clNoticeInfo>> __noticeList;
std::vector<engine::RefPtr<clAdInfo>> __adList;
std::vector<engine::RefPtr<clGiftInfo>> __giftList;

namespace {

// Gifts and mail share this interval but keep separate time stamps, so asking for one does not
// delay the other.
constexpr int32_t kListRequestIntervalSec = 60;
constexpr int32_t kMailSendIntervalSec = 28800;  // 8 hours
// Applies to the downloaded file before decoding: 4 << 20 is 4,194,304 bytes.
constexpr size_t kMaxPictureBytes = 4u << 20;
// The send log is written and searched with ids cut to this length; all of these places must use
// the same cut or a logged receiver is not found.
constexpr size_t kMailLogIdBytes = 63;
// The operators' lists are short; a reply that grows them past this is not believed.
constexpr size_t kMaxKeptContent = 500;

// Until the view's callbacks are set, popups and toasts are dropped silently.
OnlineView g_view;

// The limit counts bytes, not characters. Callers with a fixed field size pass that size minus
// one.
std::string Text(const rapidjson::Value& v, const char* key, size_t maxBytes = kMaxReplyTextBytes) {
  return CutUtf8(GetJsonString(v, key), maxBytes);
}

// The elements of a list member that are objects, at most kMaxReplyListEntries of them.
std::vector<const rapidjson::Value*> Objects(const rapidjson::Value& doc, const char* key) {
  // The pointers refer to values inside doc, so they may be used only while doc lives and is not
  // changed. A missing member or one that is not an array gives an empty result, which callers
  // loop over without a check of their own.
  std::vector<const rapidjson::Value*> out;
  if (!doc.IsObject()) return out;
  auto it = doc.FindMember(key);
  if (it == doc.MemberEnd() || !it->value.IsArray()) return out;
  for (const rapidjson::Value& e : it->value.GetArray()) {
    // Counts the objects taken so far; elements of other types are skipped and do not use up the
    // limit.
    if (out.size() >= kMaxReplyListEntries) break;
    if (e.IsObject()) out.push_back(&e);
  }
  return out;
}

// rfind with position 0 tests the beginning of the string and searches no further. The match is
// case-sensitive, and an empty address fails it.
bool IsWebAddress(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

rapidjson::Document NewDoc() {
  // A new Document holds null, and AddMember needs an object.
  rapidjson::Document d;
  d.SetObject();
  return d;
}

}  // namespace

// ---- shared helpers ----

std::string CutUtf8(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text is longer than maxBytes here, so text[n] is a valid index. Example: "aé" is the bytes 61
  // C3 A9; with maxBytes 2, text[2] is A9, a continuation byte, so n drops to 1, where C3 starts a
  // character, and the result is "a".
  size_t n = maxBytes;
  // Step back over continuation bytes so a character is never split.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

OnlineView& GetOnlineView() { return g_view; }
void ResetOnlineView() { g_view = OnlineView(); }

void OnlineOpenPopup(const std::string& title, const std::string& message, int type, engine::Node* target) {
  if (g_view.openPopup) g_view.openPopup(title, message, type, target);
}

void OnlineOpenToast(const std::string& text) {
  if (g_view.openToast) g_view.openToast(text);
}

void DownloadOnlinePicture(const std::string& url,
                           std::function<void(const std::string&, engine::RefPtr<engine::Texture2D>)> done) {
  if (!IsWebAddress(url) || !done) return;
  engine::HttpRequest request;
  request.url = url;
  // The response brings the tag back, which is how the callback can pass the address on to done.
  request.tag = url;
  request.onComplete = [done = std::move(done)](const engine::HttpResponse& r) {
    // The size check also keeps the cast to int below within range.
    if (!r.succeeded || r.body.empty() || r.body.size() > kMaxPictureBytes) return;
    SDL_RWops* rw = SDL_RWFromConstMem(r.body.data(), static_cast<int>(r.body.size()));
    // The 1 makes IMG_Load_RW close rw itself, even when decoding fails, so rw must not be closed
    // again here.
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!surface) return;
    engine::RefPtr<engine::Texture2D> texture = engine::Texture2D::createFromSurface(surface);
    if (texture) done(r.tag, texture);
  };
  engine::HttpClient::instance().send(std::move(request));
}

// ---- notices, ads, gifts ----

void InitServerContent() {
  __noticeList.clear();
  __adList.clear();
  __giftList.clear();
}

void M_Notice_Add(int no, int type, const std::string& contents, const std::string& imageURL,
                  const std::string& linkURL) {
  // A repeat replaces the texts and addresses, while the type and a picture already loaded stay.
  // This comes before the size check, so known notices are still refreshed when the list is full.
  if (clNoticeInfo* n = M_Notice_Get(no)) {
    n->contents = CutUtf8(contents, kNoticeTextSize - 1);
    n->linkURL = CutUtf8(linkURL, kNoticeTextSize - 1);
    n->imageURL = imageURL;
    return;
  }
  if (__noticeList.size() >= kMaxKeptContent) return;
  engine::RefPtr<clNoticeInfo> n(new clNoticeInfo());
  n->ID = no;
  n->type = type;
  n->contents = CutUtf8(contents, kNoticeTextSize - 1);
  n->imageURL = imageURL;
  n->linkURL = CutUtf8(linkURL, kNoticeTextSize - 1);
  // The notice must be in the list before its picture arrives, because M_Notice_AddImage finds it
  // there by address.
  __noticeList.push_back(n);
  if (!imageURL.empty()) DownloadOnlinePicture(imageURL, M_Notice_AddImage);
}

// The pointer is borrowed from the list. A caller that keeps it beyond InitServerContent needs its
// own RefPtr.
clNoticeInfo* M_Notice_Get(int no) {
  for (auto& n : __noticeList) {
    if (n->ID == no) return n.get();
  }
  return nullptr;
}

clNoticeInfo* M_Notice_GetByIndex(int i) {
  return i >= 0 && i < M_Notice_GetCount() ? __noticeList[static_cast<size_t>(i)].get() : nullptr;
}

int M_Notice_GetCount() { return static_cast<int>(__noticeList.size()); }

void M_Notice_AddImage(const std::string& url, engine::RefPtr<engine::Texture2D> image) {
  if (!image) return;
  for (auto& n : __noticeList) {
    // Two new notices with the same address start two downloads; the first to arrive fills both,
    // and the second finds nothing left to fill.
    if (n->imageURL == url && !n->pictureTexture) n->pictureTexture = image;
  }
}

void M_Ad_Add(int no, int type, const std::string& bannerURL, const std::string& linkURL,
              const std::string& admobKey) {
  // A known number or a full list ends the call before a download is started, so repeated list
  // replies do not fetch a banner again.
  if (M_Ad_Get(no) || __adList.size() >= kMaxKeptContent) return;
  engine::RefPtr<clAdInfo> ad(new clAdInfo());
  ad->ID = no;
  ad->type = type;
  ad->bannerURL = bannerURL;
  ad->linkURL = linkURL;
  ad->admobKey = admobKey;
  __adList.push_back(ad);
  if (!bannerURL.empty()) DownloadOnlinePicture(bannerURL, M_Ad_AddImage);
}

clAdInfo* M_Ad_Get(int no) {
  for (auto& a : __adList) {
    if (a->ID == no) return a.get();
  }
  return nullptr;
}

clAdInfo* M_Ad_GetByIndex(int i) {
  return i >= 0 && i < M_Ad_GetCount() ? __adList[static_cast<size_t>(i)].get() : nullptr;
}

int M_Ad_GetCount() { return static_cast<int>(__adList.size()); }

// The banner is what the exit screen and our banner show, so it becomes the ad's picture.
void M_Ad_AddImage(const std::string& url, engine::RefPtr<engine::Texture2D> image) {
  if (!image) return;
  for (auto& a : __adList) {
    if (a->bannerURL == url && !a->pictureTexture) a->pictureTexture = image;
  }
}

void M_Gift_Add(int no, const std::string& sender, int itemID, int itemCount, const std::string& message) {
  // Duplicates are judged against the gifts still held; a number already dropped by
  // M_Gift_RemoveLast counts as new if a later reply carries it.
  if (M_Gift_Get(no) || __giftList.size() >= kMaxKeptContent) return;
  engine::RefPtr<clGiftInfo> g(new clGiftInfo());
  g->ID = no;
  g->sender = CutUtf8(sender, kGiftSenderSize - 1);
  g->itemID = itemID;
  g->itemCount = itemCount;
  g->message = CutUtf8(message, kGiftMessageSize - 1);
  __giftList.push_back(g);
}

clGiftInfo* M_Gift_Get(int no) {
  for (auto& g : __giftList) {
    if (g->ID == no) return g.get();
  }
  return nullptr;
}

// Gifts are taken from the end: read this one first, then call M_Gift_RemoveLast, which works on
// the same entry.
clGiftInfo* M_Gift_GetLast() { return __giftList.empty() ? nullptr : __giftList.back().get(); }

int M_Gift_GetCount() { return static_cast<int>(__giftList.size()); }

void M_Gift_RemoveLast() {
  if (__giftList.empty()) return;
  // The number has to be read before pop_back releases the list's reference to the gift.
  QuorNetwork::share()->postGiftLog(__giftList.back()->ID);
  __giftList.pop_back();
}

// ---- commands ----

void QuorNetwork::initContent() {
  InitServerContent();
  couponItemID = couponItemCount = 0;
  couponMessage.clear();
  // Zero means not asked yet, which lets the first mail and gift requests through without a wait.
  mailListTime = giftListTime = 0;
  couponList.clear();
  mailList.clear();
  talkList.clear();
  removeFriendDataAll();
  talkPosted = false;
  talkPostWait = 0;
  // The handlers are appended to what the vector already holds, so a second call on the same
  // vector would register them twice.
  handlers.push_back([this](const std::string& c, int r, const rapidjson::Document& d) { return handleTalk(c, r, d); });
  handlers.push_back([this](const std::string& c, int r, const rapidjson::Document& d) { return handleContent(c, r, d); });
  handlers.push_back([](const std::string& c, int r, const rapidjson::Document& d) {
    // The prefix is tested first, so FBManager is not touched for other commands.
    return c.rfind("social/", 0) == 0 && FBManager::share()->handleReply(c, r, d);
  });
}

void QuorNetwork::requestNoticeList() { requestPost("notice/getList"); }

void QuorNetwork::postNoticeLog(int noticeNo) {
  rapidjson::Document d = NewDoc();
  d.AddMember("notice_no", noticeNo, d.GetAllocator());
  d.AddMember("hold_type", 10, d.GetAllocator());
  requestPost("notice/setLog", d);
}

void QuorNetwork::requestAdList() {
  rapidjson::Document d = NewDoc();
  d.AddMember("screen_width", 320, d.GetAllocator());
  d.AddMember("ad_type", 20, d.GetAllocator());
  requestPost("ad/getList", d);
}

void QuorNetwork::showAdList(int adID) {
  rapidjson::Document d = NewDoc();
  // The ad's number travels as notice_no here and in clickAdList, while the ad list reply carries
  // it as ad_no.
  d.AddMember("notice_no", adID, d.GetAllocator());
  d.AddMember("hold_type", 10, d.GetAllocator());
  requestPost("ad/setShow", d);
}

void QuorNetwork::clickAdList(int adID) {
  rapidjson::Document d = NewDoc();
  d.AddMember("notice_no", adID, d.GetAllocator());
  d.AddMember("hold_type", 10, d.GetAllocator());
  requestPost("ad/setClick", d);
}

void QuorNetwork::requestGiftList() {
  const int32_t now = M_GetCurrentTimeSec();
  // The stamp is set when the request is made, not when it is answered, so a failed request also
  // uses up the interval. Example: after a request at second 1000, calls up to 1059 return here
  // and one at 1060 goes out.
  if (giftListTime != 0 && now - giftListTime < kListRequestIntervalSec) return;
  giftListTime = now;
  rapidjson::Document d = NewDoc();
  // The member is left out, not sent empty, when there is no cloudID.
  if (!cloudID.empty()) d.AddMember("sns_id", ConvertToJsonString(cloudID, d.GetAllocator()), d.GetAllocator());
  requestPost("gift/getList", d);
}

void QuorNetwork::postGiftLog(int giftNo) {
  rapidjson::Document d = NewDoc();
  d.AddMember("gift_no", giftNo, d.GetAllocator());
  requestPost("gift/setLog", d);
}

void QuorNetwork::requestCouponList() {
  // Emptied at once, so after a failed reply the list stays empty instead of showing old coupons.
  // There is no waiting interval here, unlike for gifts and mail.
  couponList.clear();
  requestPost("coupon/getList");
}

void QuorNetwork::requestCheckCoupon(const std::string& code) {
  // Clears the previous result, so that a refused code cannot leave an earlier coupon's reward to
  // be read as its own.
  couponItemID = couponItemCount = 0;
  couponMessage.clear();
  rapidjson::Document d = NewDoc();
  d.AddMember("coupon_num", ConvertToJsonString(code, d.GetAllocator()), d.GetAllocator());
  requestPost("coupon/verify", d);
}

void QuorNetwork::postCouponLog(int couponNo) {
  rapidjson::Document d = NewDoc();
  d.AddMember("coupon_no", couponNo, d.GetAllocator());
  requestPost("coupon/setLog", d);
}

void QuorNetwork::requestMailList() {
  const int32_t now = M_GetCurrentTimeSec();
  // Works like the gift interval. The mails already held stay in mailList until a reply replaces
  // them.
  if (mailListTime != 0 && now - mailListTime < kListRequestIntervalSec) return;
  mailListTime = now;
  requestPost("pobox/getList");
}

void QuorNetwork::checkMail(int mailNo) {
  rapidjson::Document d = NewDoc();
  d.AddMember("mail_no", mailNo, d.GetAllocator());
  requestPost("pobox/check", d);
}

void QuorNetwork::sendMail(const std::string& receiver, const std::string& title, const std::string& message,
                           int itemID, int itemCount) {
  rapidjson::Document d = NewDoc();
  auto& a = d.GetAllocator();
  d.AddMember("sender_id", ConvertToJsonString(uniqID, a), a);
  d.AddMember("sender_name", ConvertToJsonString(userName, a), a);
  d.AddMember("reciver", ConvertToJsonString(receiver, a), a);
  d.AddMember("title", ConvertToJsonString(title, a), a);
  d.AddMember("message", ConvertToJsonString(message, a), a);
  d.AddMember("item_id", itemID, a);
  d.AddMember("item_count", itemCount, a);
  requestPost("pobox/send", d);
  // Logged on sending; a failed reply does not take it back, so the wait for this receiver starts
  // either way. This method does not test the wait itself: callers ask canMailSend first.
  setMailSendLog(receiver, M_GetCurrentTimeSec());
}

void QuorNetwork::postCurrencyLog(const std::string& type, const std::string& label, int value, int total, int level) {
  // Without an account the server has nobody to book the change on.
  if (!isServerReady || uniqID.empty()) return;
  rapidjson::Document d = NewDoc();
  auto& a = d.GetAllocator();
  d.AddMember("value", value, a);
  d.AddMember("total", total, a);
  d.AddMember("level", level, a);
  d.AddMember("type", ConvertToJsonString(type, a), a);
  d.AddMember("label", ConvertToJsonString(label, a), a);
  requestPost("log/setCurrencyLog", d);
}

// ---- coupon list and post box ----

_COUPONDATA* QuorNetwork::getCouponData(int no) {
  // The pointer leads into the vector, so it is invalid once couponList is cleared or grows. The
  // same holds for the mail getters and mailList.
  for (_COUPONDATA& c : couponList) {
    if (c.couponNo == no) return &c;
  }
  return nullptr;
}

_COUPONDATA* QuorNetwork::getCouponDataByIndex(int i) {
  return i >= 0 && i < getCouponDataCount() ? &couponList[static_cast<size_t>(i)] : nullptr;
}

_MAILDATA* QuorNetwork::getMail(int no) {
  for (_MAILDATA& m : mailList) {
    if (m.mailNo == no) return &m;
  }
  return nullptr;
}

_MAILDATA* QuorNetwork::getMailByIndex(int i) {
  return i >= 0 && i < getMailCount() ? &mailList[static_cast<size_t>(i)] : nullptr;
}

void QuorNetwork::addMail(const _MAILDATA& mail) {
  // The first mail of a number wins, which also filters duplicates within one reply.
  if (getMail(mail.mailNo)) return;
  mailList.push_back(mail);
}

void QuorNetwork::removeMail(int no) {
  auto it = std::find_if(mailList.begin(), mailList.end(), [no](const _MAILDATA& m) { return m.mailNo == no; });
  // The server is told only about a mail that was really in the list, so removing the same number
  // twice sends one pobox/check. After the erase, pointers from getMail must not be used.
  if (it == mailList.end()) return;
  mailList.erase(it);
  checkMail(no);
}

void QuorNetwork::setMailSendLog(const std::string& receiver, int32_t sec) {
  // Ids that agree in their first 63 bytes share one entry. There is one entry per cut id, holding
  // the latest time.
  const std::string id = receiver.substr(0, kMailLogIdBytes);
  for (_MAILSENDLOG& e : mailSendLog) {
    if (e.uniqid == id) {
      e.sec = sec;
      return;
    }
  }
  mailSendLog.push_back({id, sec});
}

int32_t QuorNetwork::getMailSendLog(const std::string& receiver) const {
  const std::string id = receiver.substr(0, kMailLogIdBytes);
  for (const _MAILSENDLOG& e : mailSendLog) {
    if (e.uniqid == id) return e.sec;
  }
  // Zero stands for a receiver with no entry.
  return 0;
}

bool QuorNetwork::canMailSend(const std::string& receiver) const {
  // Ids shorter than two bytes and the player's own id are refused whatever the log says.
  if (receiver.size() < 2 || receiver == uniqID) return false;
  const std::string id = receiver.substr(0, kMailLogIdBytes);
  for (const _MAILSENDLOG& e : mailSendLog) {
    // Widened to 64 bits before subtracting, so the difference cannot overflow. Example: a mail
    // logged at second 100000 blocks the receiver through 128799, and 128800 is allowed.
    if (e.uniqid == id) return static_cast<int64_t>(M_GetCurrentTimeSec()) - e.sec >= kMailSendIntervalSec;
  }
  return true;
}

bool QuorNetwork::canMailSendAnyone() const {
  // False for an empty friend list, as there is nobody to send to.
  return std::any_of(friendList.begin(), friendList.end(),
                     [this](const _FRIENDDATA& f) { return canMailSend(f.uniqid); });
}

// ---- replies ----

bool QuorNetwork::handleContent(const std::string& cmd, int result, const rapidjson::Document& doc) {
  if (cmd == "notice/getList") {
    if (result < 0) {
      setState(cmd, 3);
      return true;
    }
    // Notices are merged into the kept list: one that is absent from this reply stays. Ads and
    // gifts are handled the same way, whereas mails and coupons are replaced.
    for (const rapidjson::Value* n : Objects(doc, "notice_list")) {
      M_Notice_Add(GetJsonInt(*n, "notice_no"), GetJsonInt(*n, "notice_type"), Text(*n, "contents"),
                   Text(*n, "image_url"), Text(*n, "link_url"));
    }
    return true;
  }
  if (cmd == "pobox/getList") {
    if (result < 0) {
      setState(cmd, 3);
      return true;
    }
    // Without the member the mails held are kept; an empty mail_list does clear them. HasMember
    // requires doc to be an object.
    if (!doc.HasMember("mail_list")) return true;
    mailList.clear();
    for (const rapidjson::Value* m : Objects(doc, "mail_list")) {
      _MAILDATA mail;
      mail.mailNo = GetJsonInt(*m, "mail_no");
      mail.mailType = GetJsonInt(*m, "mail_type");
      mail.senderID = Text(*m, "sender_id", kUniqIDSize - 1);
      mail.senderName = Text(*m, "sender_name");
      mail.title = Text(*m, "title");
      mail.message = Text(*m, "message");
      mail.itemID = GetJsonInt(*m, "item_id");
      mail.itemCount = GetJsonInt(*m, "item_count");
      addMail(mail);
    }
    return true;
  }
  if (cmd == "gift/getList") {
    if (result < 0) {
      setState(cmd, 3);
      return true;
    }
    for (const rapidjson::Value* g : Objects(doc, "gift_list")) {
      M_Gift_Add(GetJsonInt(*g, "gift_no"), Text(*g, "sender"), GetJsonInt(*g, "item_id"),
                 GetJsonInt(*g, "item_count"), Text(*g, "message"));
    }
    return true;
  }
  if (cmd == "ad/getList") {
    if (result < 0) {
      setState(cmd, 3);
      return true;
    }
    for (const rapidjson::Value* ad : Objects(doc, "ad_list")) {
      M_Ad_Add(GetJsonInt(*ad, "ad_no"), GetJsonInt(*ad, "ad_type"), Text(*ad, "ad_banner_url"),
               Text(*ad, "ad_link_url"), Text(*ad, "admob_key"));
    }
    return true;
  }
  if (cmd == "coupon/getList") {
    if (result < 0) {
      setState(cmd, 3);
      return true;
    }
    // Cleared again although requestCouponList did so: coupons are added without a duplicate
    // check, so the replies to two requests in a row would otherwise add up.
    couponList.clear();
    for (const rapidjson::Value* c : Objects(doc, "coupon_list")) {
      _COUPONDATA coupon;
      coupon.couponNo = GetJsonInt(*c, "coupon_no");
      coupon.itemID = GetJsonInt(*c, "item_id");
      coupon.itemCount = GetJsonInt(*c, "item_count");
      coupon.message = Text(*c, "message");
      coupon.linkURL = Text(*c, "link_url");
      coupon.imageURL = Text(*c, "image_url");
      couponList.push_back(coupon);
      // The callback searches couponList by address and does not hold a pointer to the coupon,
      // since the vector may have grown or been refilled by then. It captures this, so the object
      // must outlive the download. An empty address starts no download.
      DownloadOnlinePicture(coupon.imageURL, [this](const std::string& url, engine::RefPtr<engine::Texture2D> image) {
        for (_COUPONDATA& k : couponList) {
          if (k.imageURL == url && !k.pictureTexture) k.pictureTexture = image;
        }
      });
    }
    return true;
  }
  if (cmd == "coupon/verify") {
    if (result < 0) {
      setState(cmd, 3);
      // A refusal may carry a text for the player; without one, the state alone shows the failure.
      const std::string message = Text(doc, "result_message");
      if (!message.empty()) OnlineOpenPopup("", message);
      return true;
    }
    auto it = doc.FindMember("reward");
    // A success without a reward object leaves the zeros set by requestCheckCoupon and logs no
    // coupon.
    if (it == doc.MemberEnd() || !it->value.IsObject()) return true;
    const rapidjson::Value& reward = it->value;
    couponItemID = GetJsonInt(reward, "item_id");
    couponItemCount = GetJsonInt(reward, "item_count");
    couponMessage = Text(reward, "message");
    // The coupon is reported as soon as its reward is read. Its number is not stored, so this is
    // the one place where it is at hand; item and message stay in the members for the caller to
    // pick up.
    postCouponLog(GetJsonInt(reward, "coupon_no"));
    return true;
  }
  // Replies to these reports bring nothing to store, so only a failure is recorded.
  if (cmd == "notice/setLog" || cmd == "ad/setShow" || cmd == "ad/setClick" || cmd == "gift/setLog" ||
      cmd == "coupon/setLog" || cmd == "pobox/check" || cmd == "pobox/send" || cmd == "log/setCurrencyLog") {
    if (result < 0) setState(cmd, 3);
    return true;
  }
  return false;
}
