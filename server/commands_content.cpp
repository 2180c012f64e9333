// notice/*, ad/*, gift/*, coupon/*, pobox/* and log/*.
#include <algorithm>

#include "server/commands.h"

namespace hvserver {
namespace {

// MailList hands this to the store as its row limit; the request carries no range, so a client has
// no way to ask for more.
constexpr int kMaxMails = 100;

// Open commands can run without an account, so the caller may be null here; such events are logged
// under account 0. Handlers that use r.caller->id directly rely on being registered with
// Auth::Account.
int64_t CallerId(const CommandRequest& r) { return r.caller ? r.caller->id : 0; }

// A log entry of a number the client reports ("notice_no", "gift_no", ...).
void LogNumber(CommandEnv& env, const CommandRequest& r, CommandReply& out, const char* kind, const char* key) {
  // The number takes the whole int64 range, so zero and negative values are logged as they come.
  // When badFields returns true the handler just returns, because the error reply has been written
  // by then.
  int64_t number = 0, holdType = 0;
  if (out.badFields(Fields(r.body)
                        .integer(key, number, INT64_MIN, INT64_MAX, true)
                        .integer("hold_type", holdType, INT64_MIN, INT64_MAX)))
    return;
  // Success adds nothing to the reply; only a failed write changes it.
  if (env.store.AddEventLog(kind, number, CallerId(r), env.now) != StoreStatus::Ok) out.storeFailed();
}

void NoticeList(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  rapidjson::Value list(rapidjson::kArrayType);
  // The array ends up inside out.doc, and rapidjson moves values instead of copying them, so
  // everything in it has to be built with the reply's own allocator. The other list handlers
  // follow the same pattern.
  auto& a = out.alloc();
  for (const Notice& n : env.store.ListNotices(r.common.language, env.now)) {
    rapidjson::Value o(rapidjson::kObjectType);
    Put(o, "notice_no", n.no, a);
    Put(o, "notice_type", n.type, a);
    Put(o, "contents", n.contents, a);
    Put(o, "image_url", n.imageUrl, a);
    Put(o, "link_url", n.linkUrl, a);
    // PushBack moves the object and leaves it null, which is why each turn starts a new one.
    list.PushBack(o, a);
  }
  // Added even when the store returns no rows, so the client gets an empty array and not a missing
  // member.
  out.doc.AddMember("notice_list", list, a);
}

void NoticeLog(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  LogNumber(env, r, out, "notice", "notice_no");
}

void AdList(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  int64_t width = 0, type = 0;
  if (out.badFields(Fields(r.body)
                        .integer("screen_width", width, INT32_MIN, INT32_MAX)
                        .integer("ad_type", type, INT32_MIN, INT32_MAX)))
    return;
  rapidjson::Value list(rapidjson::kArrayType);
  auto& a = out.alloc();
  for (const Ad& ad : env.store.ListAds()) {
    rapidjson::Value o(rapidjson::kObjectType);
    Put(o, "ad_no", ad.no, a);
    Put(o, "ad_type", ad.type, a);
    Put(o, "ad_banner_url", ad.bannerUrl, a);
    Put(o, "ad_link_url", ad.linkUrl, a);
    Put(o, "admob_key", ad.admobKey, a);
    list.PushBack(o, a);
  }
  out.doc.AddMember("ad_list", list, a);
}

// Both ad reports read their number from "notice_no", the same key NoticeLog uses; only the kind
// string keeps the three apart in the log.
void AdShow(CommandEnv& env, const CommandRequest& r, CommandReply& out) { LogNumber(env, r, out, "ad_show", "notice_no"); }
void AdClick(CommandEnv& env, const CommandRequest& r, CommandReply& out) { LogNumber(env, r, out, "ad_click", "notice_no"); }

void GiftList(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  std::string snsId;
  if (out.badFields(Fields(r.body).str("sns_id", snsId, kMaxIdBytes))) return;
  rapidjson::Value list(rapidjson::kArrayType);
  auto& a = out.alloc();
  // The caller is used without a null check, which holds only while the table below lists this
  // command under Auth::Account.
  for (const Gift& g : env.store.ListGifts(r.caller->id, env.now)) {
    rapidjson::Value o(rapidjson::kObjectType);
    Put(o, "gift_no", g.no, a);
    Put(o, "sender", g.sender, a);
    Put(o, "item_id", g.itemId, a);
    Put(o, "item_count", g.itemCount, a);
    Put(o, "message", g.message, a);
    list.PushBack(o, a);
  }
  out.doc.AddMember("gift_list", list, a);
}

void GiftLog(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  int64_t giftNo = 0;
  if (out.badFields(Fields(r.body).integer("gift_no", giftNo, 1, INT64_MAX, true))) return;
  // Despite the command name, this is where a gift is taken. The claim comes before the log entry,
  // so a second request for the same gift gets Used and returns without logging the event again.
  switch (env.store.ClaimGift(r.caller->id, giftNo, env.now)) {
    case StoreStatus::Ok: break;
    case StoreStatus::Used: return out.fail(kFailed, "this gift was taken already");
    case StoreStatus::NotFound: return out.fail(kFailed, "no such gift");
    default: return out.storeFailed();
  }
  if (env.store.AddEventLog("gift", giftNo, r.caller->id, env.now) != StoreStatus::Ok) out.storeFailed();
}

// The request is unnamed because the answer depends only on the time: everyone asking at the same
// moment sees the same coupons. The reply gives coupon numbers, not the codes that CouponVerify
// expects.
void CouponList(CommandEnv& env, const CommandRequest&, CommandReply& out) {
  rapidjson::Value list(rapidjson::kArrayType);
  auto& a = out.alloc();
  for (const Coupon& c : env.store.ListCoupons(env.now)) {
    rapidjson::Value o(rapidjson::kObjectType);
    Put(o, "coupon_no", c.no, a);
    Put(o, "item_id", c.itemId, a);
    Put(o, "item_count", c.itemCount, a);
    Put(o, "message", c.message, a);
    Put(o, "link_url", c.linkUrl, a);
    Put(o, "image_url", c.imageUrl, a);
    list.PushBack(o, a);
  }
  out.doc.AddMember("coupon_list", list, a);
}

// Codes are typed by hand: spaces around them and the letter case do not matter.
std::string NormalizeCode(const std::string& code) {
  // For "  ab-12 " b is 2 and e is 6, so five characters are kept and the result is "AB-12".
  // Blanks inside the code stay.
  size_t b = code.find_first_not_of(" \t"), e = code.find_last_not_of(" \t");
  // Input of nothing but blanks gives npos, and substr would throw on that start, so it becomes an
  // empty string that CouponVerify turns away.
  std::string s = b == std::string::npos ? std::string() : code.substr(b, e - b + 1);
  // Only the ASCII letters a to z are shifted, whatever the locale, so the bytes of multibyte
  // UTF-8 characters pass unchanged.
  std::transform(s.begin(), s.end(), s.begin(), [](char ch) { return ch >= 'a' && ch <= 'z' ? char(ch - 32) : ch; });
  return s;
}

void CouponVerify(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  std::string code;
  if (out.badFields(Fields(r.body).str("coupon_num", code, 64, true))) return;
  code = NormalizeCode(code);
  // Checked after normalizing, because a field of spaces counts as present and becomes empty only
  // once trimmed.
  if (code.empty()) return out.fail(kFailed, "Please enter a coupon number.");
  // Filled in by RedeemCoupon and read only after Ok; every other status returns before the reward
  // is put in the reply.
  Coupon reward;
  // Taken here, in one transaction, so that asking twice never pays twice.
  switch (env.store.RedeemCoupon(r.caller->id, code, env.now, reward)) {
    case StoreStatus::Ok: break;
    case StoreStatus::NotFound: return out.fail(kFailed, "This coupon number is not valid.");
    case StoreStatus::Used: return out.fail(kFailed, "This coupon has already been used.");
    default: return out.storeFailed();
  }
  auto& a = out.alloc();
  rapidjson::Value o(rapidjson::kObjectType);
  Put(o, "coupon_no", reward.no, a);
  Put(o, "item_id", reward.itemId, a);
  Put(o, "item_count", reward.itemCount, a);
  Put(o, "message", reward.message, a);
  out.doc.AddMember("reward", o, a);
}

void CouponLog(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  LogNumber(env, r, out, "coupon", "coupon_no");
}

void MailList(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  rapidjson::Value list(rapidjson::kArrayType);
  auto& a = out.alloc();
  for (const Mail& m : env.store.ListMail(r.caller->id, kMaxMails)) {
    rapidjson::Value o(rapidjson::kObjectType);
    Put(o, "mail_no", m.mailNo, a);
    Put(o, "mail_type", m.mailType, a);
    Put(o, "sender_id", m.senderUniqid, a);
    Put(o, "sender_name", m.senderName, a);
    Put(o, "title", m.title, a);
    Put(o, "message", m.message, a);
    Put(o, "item_id", m.itemId, a);
    Put(o, "item_count", m.itemCount, a);
    list.PushBack(o, a);
  }
  out.doc.AddMember("mail_list", list, a);
}

void MailCheck(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  int64_t mailNo = 0;
  if (out.badFields(Fields(r.body).integer("mail_no", mailNo, 1, INT64_MAX, true))) return;
  // The caller's id goes along with the mail number, so the number alone does not decide which
  // mail is checked.
  switch (env.store.CheckMail(r.caller->id, mailNo, env.now)) {
    case StoreStatus::Ok: return;
    case StoreStatus::NotFound: return out.fail(kFailed, "no such mail");
    default: return out.storeFailed();
  }
}

void MailSend(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  // "reciver" below is the spelling the request is read by. Correcting it here alone would make
  // this required field look missing to clients that send the old key.
  std::string senderId, receiverId;
  Mail m;
  if (out.badFields(Fields(r.body)
                        .str("sender_id", senderId, kMaxIdBytes)
                        .str("sender_name", m.senderName, kMaxNameBytes)
                        .str("reciver", receiverId, kMaxIdBytes, true)
                        .str("title", m.title, kMaxNameBytes)
                        .str("message", m.message, 600)
                        .integer("item_id", m.itemId, 0, INT32_MAX)
                        .integer("item_count", m.itemCount, 0, INT32_MAX)))
    return;
  // The id in the body is optional and only compared; the mail is sent under r.caller->id in
  // either case.
  if (!senderId.empty() && senderId != r.caller->uniqid) return out.fail(kForbidden, "not your id");
  auto receiver = env.store.FindAccount(receiverId);
  // The null test has to come first, since the second half reads the receiver. An unknown player
  // and the sender's own id get the same answer.
  if (!receiver || receiver->id == r.caller->id) return out.fail(kFailed, "no such player");
  // The sender's client pays for nothing, so only the small friend gift may travel by mail.
  if (m.itemId == 0) {
    // Item 0 means a mail of text alone, so a stray count is cleared: item 0 with count 5 is
    // stored as 0 and 0.
    m.itemCount = 0;
  } else {
    const auto& allowed = env.settings.mailItems;
    // An item must be on the configured list and its count within 1 to mailItemMax. With a maximum
    // of 3, counts 0 and 4 are refused and 1 to 3 pass; with an empty list no item can be sent at
    // all.
    if (std::find(allowed.begin(), allowed.end(), m.itemId) == allowed.end() || m.itemCount < 1 ||
        m.itemCount > env.settings.mailItemMax)
      return out.fail(kForbidden, "this item cannot be sent");
  }
  // Type and time are set after the fields are read, so the client has no say in them.
  m.mailType = 1;
  m.sentAt = env.now;
  // The minimum interval is passed to the store, which answers Conflict when this sender wrote to
  // this receiver too recently.
  switch (env.store.SendMail(r.caller->id, receiver->id, m, env.settings.mailIntervalSec)) {
    case StoreStatus::Ok: return;
    case StoreStatus::Conflict: return out.fail(kTooSoon, "you mailed this player a short while ago");
    default: return out.storeFailed();
  }
}

void CurrencyLogCmd(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  CurrencyLog l;
  // "value" is signed, so decreases can be reported as well as increases. The figures are the
  // client's own report and are only recorded; no balance is changed here.
  if (out.badFields(Fields(r.body)
                        .integer("value", l.value, INT64_MIN, INT64_MAX, true)
                        .integer("total", l.total, INT64_MIN, INT64_MAX)
                        .integer("level", l.level, 0, 1000000)
                        .str("type", l.type, 16, true)
                        .str("label", l.label, 128)))
    return;
  if (env.store.AddCurrencyLog(r.caller->id, l, env.now) != StoreStatus::Ok) out.storeFailed();
}

}  // namespace

std::vector<Command> ContentCommands() {
  // Each row ties a path to the access it needs and its handler. Auth::Account is what lets
  // handlers such as GiftList, MailSend and CouponVerify dereference r.caller, so moving one of
  // those rows to Auth::Open would let a null caller reach it. The handlers built on LogNumber
  // cope with both kinds, as they go through CallerId.
  return {
      {"notice/getList", Auth::Open, NoticeList},
      {"notice/setLog", Auth::Open, NoticeLog},
      {"ad/getList", Auth::Open, AdList},
      {"ad/setShow", Auth::Open, AdShow},
      {"ad/setClick", Auth::Open, AdClick},
      {"gift/getList", Auth::Account, GiftList},
      {"gift/setLog", Auth::Account, GiftLog},
      {"coupon/getList", Auth::Open, CouponList},
      {"coupon/verify", Auth::Account, CouponVerify},
      {"coupon/setLog", Auth::Account, CouponLog},
      {"pobox/getList", Auth::Account, MailList},
      {"pobox/check", Auth::Account, MailCheck},
      {"pobox/send", Auth::Account, MailSend},
      {"log/setCurrencyLog", Auth::Account, CurrencyLogCmd},
  };
}

}  // namespace hvserver
