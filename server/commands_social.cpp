// talk/*, rank/* and user/verifyFriends.
#include <ctime>

#include "server/commands.h"

namespace hvserver {
namespace {

// Two bounds on one friend list: 1000 entries, and 64 << 10 = 65536 bytes of text, which applies
// before the text is parsed. Ids may have 127 bytes, so a list of long ids meets the byte limit
// well before it has 1000 entries.
constexpr size_t kMaxFriends = 1000;
constexpr size_t kMaxFriendListBytes = 64 << 10;

// "friend_list": the text of an object mapping "0", "1", ... to ids. False when it is not.
bool ReadFriendList(const CommandRequest& r, CommandReply& out, std::vector<std::string>& ids) {
  // The member is a JSON string that itself holds JSON, so it is read as text and then parsed into
  // a document of its own. The text {"0":"abc","1":"def"} gives the ids abc and def. On false the
  // reply already holds the failure, and the caller just returns.
  std::string text;
  if (out.badFields(Fields(r.body).str("friend_list", text, kMaxFriendListBytes, true))) return false;
  rapidjson::Document list;
  if (!ParseJsonObject(text, list, 2) || list.MemberCount() > kMaxFriends) {
    out.fail(kBadRequest, "bad member \"friend_list\"");
    return false;
  }
  // The keys are not looked at; ids follow the order of the members. Empty strings and duplicates
  // pass, so a caller that minds them must deal with them, as GetFriendList does with empty ones.
  for (auto& m : list.GetObject()) {
    if (!m.value.IsString() || m.value.GetStringLength() > kMaxIdBytes) {
      out.fail(kBadRequest, "bad member \"friend_list\"");
      return false;
    }
    // Copied with its explicit length, because the parsed document ends with this function while
    // ids lives on in the caller.
    ids.emplace_back(m.value.GetString(), m.value.GetStringLength());
  }
  return true;
}

// Looks up which of the given ids belong to players under one social type. Ids without a match are
// simply absent from the reply, so an empty list is still a success.
void VerifyFriends(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  int64_t socialType = 0;
  std::vector<std::string> ids;
  if (out.badFields(Fields(r.body).integer("social_type", socialType, 0, 1000000, true))) return;
  if (!ReadFriendList(r, out, ids)) return;
  rapidjson::Value list(rapidjson::kArrayType);
  // What is built here ends up inside out.doc, so its memory has to come from that document's
  // allocator.
  auto& a = out.alloc();
  for (const SocialMatch& m : env.store.FindSocialIds(socialType, ids)) {
    rapidjson::Value o(rapidjson::kObjectType);
    Put(o, "uniqid", m.uniqid, a);
    Put(o, "social_type", m.socialType, a);
    Put(o, "social_id", m.socialId, a);
    Put(o, "level", m.level, a);
    // PushBack moves o into the array and leaves it null, which is why each turn starts with a new
    // object.
    list.PushBack(o, a);
  }
  out.doc.AddMember("friend_list", list, a);
}

// ---- talk -------------------------------------------------------------------------------

std::string FormatUtc(int64_t t) {
  // gmtime_r fills the local tm instead of a static buffer, so handlers running at the same time
  // cannot mix up their dates. A t of 86400 gives "1970-01-02 00:00:00".
  std::time_t tt = std::time_t(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// Checks the post, completes it with values the server decides, and hands it to the store. Nothing
// is written until the checks have passed. The caller is dereferenced without a test, which relies
// on the command being registered as Auth::Account.
void PostTalk(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  TalkPost p;
  std::string userId;
  int64_t security = 0;
  if (out.badFields(Fields(r.body)
                        .integer("talk_type", p.talkType, 0, 1000, true)
                        .integer("parent_no", p.parentNo, 0, INT64_MAX)
                        .integer("group_no", p.groupNo, 0, INT32_MAX)
                        .str("user_id", userId, kMaxIdBytes)
                        .str("user_name", p.userName, kMaxNameBytes)
                        .str("user_photo", p.userPhoto, kMaxUrlBytes)
                        .str("title", p.title, kMaxNameBytes)
                        .text("content", p.content, kTalkPostChars, true)
                        .integer("security", security, INT64_MIN, INT64_MAX)))
    return;
  // The reader's range of 0 to 1000 is wider than what is accepted: a talk_type of 25 gets through
  // it and is refused here.
  if (p.talkType != 20 && p.talkType != 30) return out.fail(kBadRequest, "bad member \"talk_type\"");
  if (p.content.empty()) return out.fail(kBadRequest, "empty post");
  // Posts go out under the caller's own id only.
  if (!userId.empty() && userId != r.caller->uniqid) return out.fail(kForbidden, "not your id");
  // A photo address that is not http(s) becomes empty and the post still goes out. The time is the
  // server's, so a client cannot date its own post.
  p.userPhoto = WebAddressOrEmpty(p.userPhoto);
  p.country = r.common.country;
  p.writtenAt = env.now;
  int64_t talkNo = 0;
  // The interval goes along to AddTalk, so the store decides whether the caller posts too soon and
  // reports that as Conflict. There is no separate check here to keep in step with it.
  switch (env.store.AddTalk(r.caller->id, p, env.settings.talkIntervalSec, talkNo)) {
    case StoreStatus::Ok: return out.put("talk_no", talkNo);
    case StoreStatus::Conflict: return out.fail(kTooSoon, "wait a little before the next post");
    case StoreStatus::NotFound: return out.fail(kFailed, "no such post to answer");
    default: return out.storeFailed();
  }
}

// List ranges are places counted from 1, both ends included; a start of 0 means 1.
bool ReadRange(const CommandRequest& r, CommandReply& out, int64_t& first, int64_t& last) {
  first = 0;
  last = 0;
  if (out.badFields(Fields(r.body)
                        .integer("range_min", first, 0, INT32_MAX)
                        .integer("range_max", last, 0, INT32_MAX)))
    return false;
  // Just the start is raised. An end of 0 stays 0, so a request with 0 and 0 yields first 1 and
  // last 0, an end below the start; GetFriendList takes that as "no upper end".
  if (first == 0) first = 1;
  return true;
}

void TalkGetList(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  int64_t type = 0, first = 0, last = 0;
  if (out.badFields(Fields(r.body).integer("type", type, INT32_MIN, INT32_MAX))) return;
  if (!ReadRange(r, out, first, last)) return;
  rapidjson::Value list(rapidjson::kArrayType);
  auto& a = out.alloc();
  for (const TalkPost& p : env.store.ListTalk(first, last)) {
    rapidjson::Value o(rapidjson::kObjectType);
    Put(o, "talk_no", p.talkNo, a);
    Put(o, "parent_no", p.parentNo, a);
    Put(o, "talk_type", p.talkType, a);
    Put(o, "group_no", p.groupNo, a);
    Put(o, "country", p.country, a);
    Put(o, "user_id", p.uniqid, a);
    Put(o, "user_name", p.userName, a);
    Put(o, "user_photo", p.userPhoto, a);
    Put(o, "title", p.title, a);
    Put(o, "content", p.content, a);
    Put(o, "write_date", FormatUtc(p.writtenAt), a);
    Put(o, "sub_count", p.subCount, a);
    Put(o, "view_count", p.viewCount, a);
    list.PushBack(o, a);
  }
  out.doc.AddMember("talk_list", list, a);
}

// ---- rankings ---------------------------------------------------------------------------

constexpr int64_t kPeriod = 20;  // the one board period the game asks for: the season

// key is what the store is asked for; local keeps the client's own spelling for the reply. For "0"
// the key's country is empty while the reply still says "0".
struct Board {
  BoardKey key;
  std::string local;
};

// Fills b from the request and the clock. The key is complete only when this returns true, so
// callers must not touch the store before that.
bool ReadBoard(CommandEnv& env, const CommandRequest& r, CommandReply& out, Board& b) {
  int64_t period = kPeriod;
  if (out.badFields(Fields(r.body)
                        .integer("period", period, INT32_MIN, INT32_MAX)
                        .str("keyword", b.key.keyword, kMaxKeywordBytes, true)
                        .str("local", b.local, 16)))
    return false;
  if (period != kPeriod) {
    out.fail(kBadRequest, "bad member \"period\"");
    return false;
  }
  if (b.key.keyword.empty()) {
    out.fail(kBadRequest, "bad member \"keyword\"");
    return false;
  }
  // "local" names a country board; "0" or nothing is the whole world.
  b.key.country = b.local == "0" ? std::string() : b.local;
  // Seasons are numbered by whole lengths since 1970, so no start date is stored. With 7 days a
  // season is 604800 seconds, and a now of 1000000 falls in season 1. Changing rankSeasonDays
  // renumbers the seasons and so points requests at other boards.
  b.key.season = env.now / (env.settings.rankSeasonDays * 86400);
  return true;
}

// The members every ranking reply carries about the caller.
void PutStanding(CommandEnv& env, const CommandRequest& r, const Board& b, CommandReply& out,
                 int64_t myRank = -1) {
  // Open commands can arrive without a caller; they get a default row instead of a lookup.
  RankRow mine = r.caller ? env.store.GetRank(b.key, r.caller->id) : RankRow{};
  int64_t seasonLength = env.settings.rankSeasonDays * 86400;
  out.put("keyword", b.key.keyword);
  out.put("local", b.local);
  out.put("my_worldrank", mine.rank);
  // -1 means that no place was passed and the board's own rank is used. 0 is a real value:
  // GetFriendList passes it when the caller has no row among the friends.
  out.put("my_rank", myRank >= 0 ? myRank : mine.rank);
  out.put("my_point", mine.score);
  // Seconds until the next season number begins. With 7 days and a now of 1000000, season 1 ends
  // at 1209600, which leaves 209600.
  out.put("remaining_time", (b.key.season + 1) * seasonLength - env.now);
  out.put("server_time", env.now);
}

bool ReadScore(const CommandRequest& r, CommandReply& out, int64_t maxPoint, int64_t& point, ScoreEntry& e) {
  return !out.badFields(Fields(r.body)
                            .integer("point", point, 0, maxPoint, true)
                            .integer("level", e.level, 0, 1000000)
                            .str("name", e.name, kMaxNameBytes)
                            .str("photo_url", e.photoUrl, kMaxUrlBytes)
                            .str("info", e.info, 32));
}

// Shared body of SetScore and AddScore, which differ in the store call and in the largest point
// accepted.
void SetOrAddScore(CommandEnv& env, const CommandRequest& r, CommandReply& out, bool add) {
  Board b;
  int64_t point = 0;
  ScoreEntry e;
  if (!ReadBoard(env, r, out, b)) return;
  // A set score may go up to 2^53, the limit up to which a double holds each whole number exactly.
  // A single addition is held to INT32_MAX.
  if (!ReadScore(r, out, add ? INT32_MAX : (int64_t(1) << 53), point, e)) return;
  e.country = r.common.country;
  StoreStatus st = add ? env.store.AddScore(b.key, r.caller->id, point, e, env.now)
                       : env.store.SetScore(b.key, r.caller->id, point, e, env.now);
  if (st != StoreStatus::Ok) return out.storeFailed();
  // Called after the write, so the rank and score in the reply are looked up with the new points
  // in place.
  PutStanding(env, r, b, out);
}

void SetScore(CommandEnv& env, const CommandRequest& r, CommandReply& out) { SetOrAddScore(env, r, out, false); }
void AddScore(CommandEnv& env, const CommandRequest& r, CommandReply& out) { SetOrAddScore(env, r, out, true); }

void PutRows(CommandReply& out, const std::vector<RankRow>& rows) {
  rapidjson::Value list(rapidjson::kArrayType);
  auto& a = out.alloc();
  for (const RankRow& row : rows) {
    rapidjson::Value o(rapidjson::kObjectType);
    Put(o, "uniqid", row.uniqid, a);
    Put(o, "rank", row.rank, a);
    Put(o, "name", row.name, a);
    Put(o, "country", row.country, a);
    Put(o, "level", row.level, a);
    Put(o, "score", row.score, a);
    Put(o, "photo_url", row.photoUrl, a);
    // An empty info is sent as "_", so this member is not an empty string in the reply.
    Put(o, "info", row.info.empty() ? std::string("_") : row.info, a);
    list.PushBack(o, a);
  }
  out.doc.AddMember("rank_list", list, a);
}

void GetList(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  Board b;
  int64_t first = 0, last = 0;
  if (!ReadBoard(env, r, out, b) || !ReadRange(r, out, first, last)) return;
  PutStanding(env, r, b, out);
  PutRows(out, env.store.ListRank(b.key, first, last));
}

// Ranks the caller among friends: ids become account numbers, the store lists the rows for those
// accounts, and the requested range is cut out here rather than in the store.
void GetFriendList(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  Board b;
  int64_t first = 0, last = 0;
  std::vector<std::string> ids;
  if (!ReadBoard(env, r, out, b) || !ReadRange(r, out, first, last) || !ReadFriendList(r, out, ids)) return;
  // The caller goes in first, so their own row can appear though they are not in their friend
  // list. The test in the loop keeps them from being added again when they are.
  std::vector<int64_t> accounts = {r.caller->id};
  for (const std::string& id : ids) {
    if (id.empty()) continue;  // friends who do not play yet
    if (auto acc = env.store.FindAccount(id); acc && acc->id != r.caller->id) accounts.push_back(acc->id);
  }
  std::vector<RankRow> rows = env.store.ListRankAmong(b.key, accounts);
  int64_t myPlace = 0;
  std::vector<RankRow> page;
  // The caller's place is noted before the range is applied, so my_rank is right even when their
  // row is off the page. A range of 11 to 20 keeps ranks 11 to 20; with 1 and 0 the end lies below
  // the start and the rows from rank 1 on are kept.
  for (const RankRow& row : rows) {
    if (row.uniqid == r.caller->uniqid) myPlace = row.rank;
    if (row.rank >= first && (last < first || row.rank <= last)) page.push_back(row);
  }
  PutStanding(env, r, b, out, myPlace);
  PutRows(out, page);
}

// Lists ranking events with their rewards nested inside. It reads no board, so the reply carries
// no standing of the caller.
void GetEventList(CommandEnv& env, const CommandRequest& r, CommandReply& out) {
  int64_t first = 0, last = 0;
  if (!ReadRange(r, out, first, last)) return;
  rapidjson::Value list(rapidjson::kArrayType);
  auto& a = out.alloc();
  for (const RankEvent& e : env.store.ListRankEvents(first, last)) {
    rapidjson::Value o(rapidjson::kObjectType);
    Put(o, "keyword", e.keyword, a);
    Put(o, "date_start", e.dateStart, a);
    Put(o, "date_end", e.dateEnd, a);
    rapidjson::Value rewards(rapidjson::kArrayType);
    for (const RankReward& w : e.rewards) {
      rapidjson::Value x(rapidjson::kObjectType);
      Put(x, "item_name", w.itemName, a);
      Put(x, "reward_item", w.item, a);
      Put(x, "item_count", w.count, a);
      Put(x, "rank_from", w.rankFrom, a);
      Put(x, "rank_to", w.rankTo, a);
      Put(x, "message", w.message, a);
      rewards.PushBack(x, a);
    }
    // The rewards must be complete before this point, since AddMember moves the array into o and
    // leaves rewards null.
    o.AddMember("reward", rewards, a);
    list.PushBack(o, a);
  }
  out.doc.AddMember("event_list", list, a);
}

}  // namespace

// Auth decides what a handler may assume: those under Account use r.caller directly, those under
// Open must cope without one. Moving an entry from Account to Open therefore needs a change in its
// handler too. The two list names share GetList.
std::vector<Command> SocialCommands() {
  return {
      {"user/verifyFriends", Auth::Account, VerifyFriends},
      {"talk/post", Auth::Account, PostTalk},
      {"talk/getList", Auth::Open, TalkGetList},
      {"rank/setScore", Auth::Account, SetScore},
      {"rank/addScore", Auth::Account, AddScore},
      {"rank/getList", Auth::Open, GetList},
      {"rank/getRangeList", Auth::Open, GetList},
      {"rank/getFriendList", Auth::Account, GetFriendList},
      {"rank/getEventList", Auth::Open, GetEventList},
  };
}

}  // namespace hvserver
