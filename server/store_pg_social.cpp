// Rankings, talk and the post box of the PostgreSQL store.
#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "server/store_pg_internal.h"

namespace hvserver {
namespace {

// Answers ranking questions from boards held in memory, with plain SQL to fall back on; talk and
// mail go straight to the database. writeScore stores a score and its change record in one
// statement. GetRank and ListRank go through withBoard, which has syncFeed apply new change
// records and loads a board not yet held. Boards give only places and account ids; the rows shown
// are read from scores. feedMutex_ is taken before boardsMutex_, and boardsMutex_ is not held
// during a query. AddTalk and SendMail lock an account row first, so their interval checks hold
// across processes.
constexpr int64_t kMaxRows = 100;
constexpr int64_t kScoreCeiling = 1LL << 62;
constexpr size_t kMaxBoards = 2000;
constexpr int64_t kChangeKeepSec = 3600;       // score changes are kept this long
// Must stay below kChangeKeepSec: a process idle for longer than changes are kept could miss some
// that were pruned. 1800 against 3600 leaves half an hour to spare.
constexpr double kIdleReloadSec = 1800;        // a process idle this long loads its boards anew
constexpr int64_t kMaxChangesApplied = 50000;  // beyond this many, loading anew is cheaper
constexpr int64_t kRecentChanges = 10000;      // how far back a skipped number is waited for
constexpr double kMissingWaitSec = 30;         // and for how long

// Ranges are 1-based and inclusive. 0 to 500 becomes 1 to 100, and 20 to 5 becomes 20 to 20.
void ClampRange(int64_t& first, int64_t& last) {
  first = std::max<int64_t>(first, 1);
  last = std::min(std::max(last, first), first + kMaxRows - 1);
}

// The steady clock does not jump when the system time is set, so waits and idle times hold. Its
// values cannot be compared with the now arguments stored in the database.
double SteadyNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Expects these seven columns first and in this order; callers put their extra ones from column 7
// on. The caller fills in rank.
RankRow ReadRankRow(const PgQuery& s) {
  RankRow r;
  r.uniqid = s.text(0);
  r.score = s.i64(1);
  r.name = s.text(2);
  r.country = s.text(3);
  r.level = s.i64(4);
  r.photoUrl = s.text(5);
  r.info = s.text(6);
  return r;
}

// Takes two or three ASCII letters in either case. withBoard opens no board for anything else,
// which keeps odd country values from filling the map.
bool IsCountryCode(const std::string& c) {
  if (c.size() < 2 || c.size() > 3) return false;
  return std::all_of(c.begin(), c.end(), [](char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); });
}

// Writes ids as PostgreSQL array text, {3,7} or {} when empty, so a list of any length is one
// bound value and the statement stays the same. = ANY over {} matches no row.
std::string ArrayText(const std::vector<int64_t>& ids) {
  std::string out = "{";
  for (size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + std::to_string(ids[i]);
  return out + "}";
}

}  // namespace

// Fills the board with the scores of its keyword and season, and of its country if one is set. The
// order is higher score, then earlier updated_at, then lower account id; the SQL fallbacks sort
// the same way, so both ways give the same places.
bool PgStore::loadBoard(Connection& c, const BoardKey& b, Board& board) {
  std::vector<RankEntry> entries;
  if (b.country.empty()) {
    PgQuery s(c,
              "SELECT score, updated_at, account_id FROM scores WHERE keyword = $1 AND season = $2 "
              "ORDER BY score DESC, updated_at, account_id");
    s.bind(b.keyword).bind(b.season);
    while (s.row()) entries.push_back({s.i64(0), s.i64(1), s.i64(2)});
    // A failed read leaves loaded false, so the next request tries this board again.
    if (!s.ok()) return false;
  } else {
    PgQuery s(c,
              "SELECT score, updated_at, account_id FROM scores WHERE keyword = $1 AND season = $2 "
              "AND country = $3 ORDER BY score DESC, updated_at, account_id");
    s.bind(b.keyword).bind(b.season).bind(b.country);
    while (s.row()) entries.push_back({s.i64(0), s.i64(1), s.i64(2)});
    if (!s.ok()) return false;
  }
  // Locked only for the swap, so readers of other boards go on while the rows are being fetched.
  std::unique_lock write(boardsMutex_);
  board.order = RankBoard(std::move(entries));
  board.loaded = true;
  return true;
}

// Sets the point from which syncFeed follows the change log, without applying anything. The boards
// must be empty when it runs, since changes already in the log are not sent to them; boards loaded
// afterwards have those in their rows.
bool PgStore::startFeed(Connection& c) {
  // Numbers below the newest that are not there yet belong to writes still committing (or
  // rolled back): they are read again until they appear or their time is up.
  PgQuery top(c, "SELECT COALESCE(MAX(seq), 0) FROM score_changes");
  if (!top.row()) return false;
  const int64_t newest = top.i64(0);
  // Changes committed since the first query can show up here above newest. The loop below stops at
  // newest, and syncFeed reads them later as new ones.
  PgQuery seen(c, "SELECT seq FROM score_changes WHERE seq > $1 ORDER BY seq");
  seen.bind(newest - kRecentChanges);
  std::vector<int64_t> present;
  while (seen.row()) present.push_back(seen.i64(0));
  if (!seen.ok()) return false;
  const double deadline = SteadyNow() + kMissingWaitSec;
  missing_.clear();
  size_t at = 0;
  // Walks two ascending sequences side by side. With newest 6 and rows 4 and 6, the numbers 1, 2,
  // 3 and 5 become missing; with newest 25000 the walk begins at 15001.
  for (int64_t n = std::max<int64_t>(1, newest - kRecentChanges + 1); n <= newest; ++n) {
    while (at < present.size() && present[at] < n) ++at;
    if (at >= present.size() || present[at] != n) missing_[n] = deadline;
  }
  feedSeq_ = newest;
  return true;
}

// Brings the loaded boards up to the log; false means the database failed. Requests queued on
// feedMutex_ share a reading: if it began at 10.0, one that arrived at 9.9 is served by it, while
// one from 10.1 reads again.
bool PgStore::syncFeed(Connection& c, double asked) {
  // A reading that began after this request arrived saw every write answered before it.
  if (feedSeq_ >= 0 && feedFrom_ >= asked) return true;
  // Taken before the query, so feedFrom_ never claims more than the reading saw.
  const double started = SteadyNow();
  if (feedSeq_ >= 0 && started - feedFrom_ > kIdleReloadSec) {
    // Idle longer than the log is kept: begin again from fresh copies.
    std::unique_lock write(boardsMutex_);
    boards_.clear();
    feedSeq_ = -1;
  }
  if (feedSeq_ < 0) {
    if (!startFeed(c)) return false;
    feedFrom_ = started;
    return true;
  }
  std::vector<int64_t> waiting;
  for (auto it = missing_.begin(); it != missing_.end();) {
    // A number still absent after its wait is taken as rolled back and no longer asked for.
    if (it->second < started) {
      it = missing_.erase(it);
    } else {
      waiting.push_back(it->first);
      ++it;
    }
  }
  PgQuery s(c,
            "SELECT seq, keyword, season, account_id, score, updated_at, country FROM score_changes "
            "WHERE seq > $1 OR seq = ANY($2::bigint[]) ORDER BY seq LIMIT $3");
  s.bind(feedSeq_).bind(ArrayText(waiting)).bind(kMaxChangesApplied);
  struct Change {
    int64_t seq;
    std::string keyword, country;
    int64_t season;
    RankEntry e;
  };
  std::vector<Change> changes;
  while (s.row()) changes.push_back({s.i64(0), s.text(1), s.text(6), s.i64(2), {s.i64(4), s.i64(5), s.i64(3)}});
  if (!s.ok()) return false;
  // Held until all changes are in, so a reader sees a board before the whole batch or after it,
  // not in between.
  std::unique_lock write(boardsMutex_);
  if (int64_t(changes.size()) >= kMaxChangesApplied) {
    // Far behind: fresh copies are cheaper than the catching up.
    boards_.clear();
    feedSeq_ = -1;
    // startFeed queries the database, and readers of a board need not wait for that.
    write.unlock();
    if (!startFeed(c)) return false;
    feedFrom_ = started;
    return true;
  }
  const double deadline = started + kMissingWaitSec;
  // In number order: one account's writes commit in that order (its row lock), so the last
  // applied is its newest; different accounts' changes do not depend on each other.
  for (const Change& ch : changes) {
    missing_.erase(ch.seq);
    // Late arrivals lie below feedSeq_ and do not move it. A jump from 10 to 13 marks 11 and 12 as
    // missing, so writes that commit late are still picked up.
    if (ch.seq > feedSeq_) {
      for (int64_t n = std::max(feedSeq_ + 1, ch.seq - kRecentChanges); n < ch.seq; ++n) missing_[n] = deadline;
      feedSeq_ = ch.seq;
    }
    // An empty country sorts first, so the walk starts at the board of all countries and goes on
    // through the country boards of this keyword and season.
    for (auto it = boards_.lower_bound(BoardId{ch.keyword, ch.season, ""}); it != boards_.end(); ++it) {
      if (std::get<0>(it->first) != ch.keyword || std::get<1>(it->first) != ch.season) break;
      Board& board = *it->second;
      // Nothing is lost by skipping: a later load reads rows that already hold this change.
      if (!board.loaded) continue;
      const std::string& country = std::get<2>(it->first);
      // When an account's country changes from kr to jp, the kr board drops it and the jp board
      // takes it.
      if (country.empty() || country == ch.country) board.order.put(ch.e);
      else board.order.remove(ch.e.account);
    }
  }
  // Set only on success, so after a failure the next request reads the feed again.
  feedFrom_ = started;
  return true;
}

// A null board, for a country that is no code or after a failed read, sends the caller to SQL.
// With a real board f runs under the shared lock and must copy what it needs, as the board may
// change once it returns.
template <class F>
auto PgStore::withBoard(Connection& c, const BoardKey& b, F f) {
  // Taken before waiting for feedMutex_, so a reading started during the wait can serve this
  // request.
  const double asked = SteadyNow();
  if (!b.country.empty() && !IsCountryCode(b.country)) return f(static_cast<RankBoard*>(nullptr));
  const BoardId id{b.keyword, b.season, b.country};
  std::shared_ptr<Board> board;
  {
    // Held through the load as well: two requests for one new board load it once, and the feed
    // cannot move on in between.
    std::lock_guard feed(feedMutex_);
    if (!syncFeed(c, asked)) return f(static_cast<RankBoard*>(nullptr));
    {
      std::unique_lock write(boardsMutex_);
      auto it = boards_.find(id);
      if (it == boards_.end()) {
        // A new season starts with empty boards; older ones are never asked for again.
        for (auto old = boards_.begin(); old != boards_.end();)
          old = std::get<1>(old->first) < b.season ? boards_.erase(old) : std::next(old);
        // Cleared boards are loaded again when asked for, and a request already holding one keeps
        // it alive through its shared_ptr.
        if (boards_.size() >= kMaxBoards) boards_.clear();
        it = boards_.emplace(id, std::make_shared<Board>()).first;
      }
      board = it->second;
    }
    // Loaded after the feed was read: what committed before is in the rows, what commits
    // after comes with the feed (a change applied twice, in number order, ends the same).
    if (!board->loaded && !loadBoard(c, b, *board)) return f(static_cast<RankBoard*>(nullptr));
  }
  std::shared_lock read(boardsMutex_);
  return f(&board->order);
}

StoreStatus PgStore::writeScore(const BoardKey& b, int64_t account, int64_t points, const ScoreEntry& e,
                                int64_t now, bool add) {
  Lease c(*this);
  // One statement: the score row and the change every process's copy follows.
  const char* addSql =
      "WITH s AS (INSERT INTO scores(keyword, season, account_id, score, name, country, level, photo_url, "
      "  info, updated_at) VALUES ($1, $2, $3, LEAST($4::bigint, $5::bigint), $6, $7, $8, $9, $10, $11) "
      "  ON CONFLICT (keyword, season, account_id) DO UPDATE SET "
      "  updated_at = CASE WHEN excluded.score = 0 THEN scores.updated_at ELSE excluded.updated_at END, "
      "  score = LEAST(scores.score + excluded.score, $5::bigint), name = excluded.name, "
      "  country = excluded.country, level = excluded.level, photo_url = excluded.photo_url, "
      "  info = excluded.info RETURNING score, updated_at, country) "
      "INSERT INTO score_changes(keyword, season, account_id, score, updated_at, country, at) "
      "SELECT $1, $2, $3, s.score, s.updated_at, s.country, $11 FROM s RETURNING seq";
  // Sending the same score again keeps updated_at: 500 reached at 10 and sent again at 20 stays
  // ahead of a 500 reached at 15. The change record takes the stored result through RETURNING, a
  // total and not a difference, so applying it twice ends the same.
  const char* setSql =
      "WITH s AS (INSERT INTO scores(keyword, season, account_id, score, name, country, level, photo_url, "
      "  info, updated_at) VALUES ($1, $2, $3, LEAST($4::bigint, $5::bigint), $6, $7, $8, $9, $10, $11) "
      "  ON CONFLICT (keyword, season, account_id) DO UPDATE SET "
      "  updated_at = CASE WHEN scores.score = excluded.score THEN scores.updated_at ELSE excluded.updated_at END, "
      "  score = excluded.score, name = excluded.name, country = excluded.country, "
      "  level = excluded.level, photo_url = excluded.photo_url, info = excluded.info "
      "  RETURNING score, updated_at, country) "
      "INSERT INTO score_changes(keyword, season, account_id, score, updated_at, country, at) "
      "SELECT $1, $2, $3, s.score, s.updated_at, s.country, $11 FROM s RETURNING seq";
  // Statements are cached by the address of their text, so both variants have to be string
  // literals.
  PgQuery s(*c, add ? addSql : setSql);
  s.bind(b.keyword).bind(b.season).bind(account).bind(points).bind(kScoreCeiling);
  s.bind(e.name).bind(e.country).bind(e.level).bind(e.photoUrl).bind(e.info).bind(now);
  if (!s.row()) return StoreStatus::Error;
  // Each process prunes on every 1024th write of its own. The atomic increment gives each writer a
  // different count, so a single thread hits the multiple.
  if (++scoreWrites_ % 1024 == 0) {
    PgQuery prune(*c, "DELETE FROM score_changes WHERE at < $1");
    prune.bind(now - kChangeKeepSec);
    prune.done();  // a failed prune only leaves rows for the next one
  }
  return StoreStatus::Ok;
}

// The new score replaces the old one even when it is lower.
StoreStatus PgStore::SetScore(const BoardKey& b, int64_t account, int64_t score, const ScoreEntry& e, int64_t now) {
  return writeScore(b, account, score, e, now, false);
}

StoreStatus PgStore::AddScore(const BoardKey& b, int64_t account, int64_t points, const ScoreEntry& e,
                              int64_t now) {
  // Adding 0 points leaves score and updated_at alone but still refreshes name, country, level,
  // photo and info.
  return writeScore(b, account, points, e, now, true);
}

RankRow PgStore::GetRank(const BoardKey& b, int64_t account) {
  Lease c(*this);
  PgQuery s(*c,
            "SELECT a.uniqid, s.score, s.name, s.country, s.level, s.photo_url, s.info, s.updated_at "
            "FROM scores s JOIN accounts a ON a.id = s.account_id "
            "WHERE s.keyword = $1 AND s.season = $2 AND s.account_id = $3 AND ($4 = '' OR s.country = $4)");
  s.bind(b.keyword).bind(b.season).bind(account).bind(b.country);
  if (!s.row()) return {};
  RankRow row = ReadRankRow(s);
  const int64_t updated = s.i64(7);
  const int64_t place = withBoard(*c, b, [account](RankBoard* board) { return board ? board->place(account) : 0; });
  // Without a place from the board the rank is counted in SQL below.
  if (place > 0) {
    row.rank = place;
    return row;
  }
  // Counts the rows that stand before this one in the boards' order. With 3 higher scores and one
  // equal score reached earlier it finds 4, which makes rank 5.
  PgQuery ahead(*c,
                "SELECT COUNT(*) FROM scores WHERE keyword = $1 AND season = $2 AND ($3 = '' OR country = $3) "
                "AND (score > $4 OR (score = $4 AND (updated_at < $5 OR (updated_at = $5 AND account_id < $6))))");
  ahead.bind(b.keyword).bind(b.season).bind(b.country).bind(row.score).bind(updated).bind(account);
  if (!ahead.row()) return {};
  row.rank = ahead.i64(0) + 1;
  return row;
}

std::vector<RankRow> PgStore::ListRank(const BoardKey& b, int64_t first, int64_t last) {
  ClampRange(first, last);
  std::vector<RankRow> rows;
  Lease c(*this);
  std::vector<int64_t> accounts;
  // The ids are copied out in place order, because the board may change once withBoard lets go of
  // the lock.
  const bool cached = withBoard(*c, b, [&](RankBoard* board) {
    if (board) accounts = board->slice(first, last);
    return board != nullptr;
  });
  if (cached) {
    if (accounts.empty()) return rows;
    PgQuery s(*c,
              "SELECT a.uniqid, s.score, s.name, s.country, s.level, s.photo_url, s.info, s.account_id "
              "FROM scores s JOIN accounts a ON a.id = s.account_id "
              "WHERE s.keyword = $1 AND s.season = $2 AND s.account_id = ANY($3::bigint[])");
    s.bind(b.keyword).bind(b.season).bind(ArrayText(accounts));
    // = ANY returns rows in no set order, so they are collected by account and then put in the
    // board's order.
    std::unordered_map<int64_t, RankRow> byAccount;
    while (s.row()) byAccount.emplace(s.i64(7), ReadRankRow(s));
    for (int64_t account : accounts) {
      auto it = byAccount.find(account);
      // An account whose row was not found is skipped without a gap, as ranks count the rows
      // pushed: from first 11 the third row gets 11 + 3 - 1 = 13.
      if (it == byAccount.end()) continue;
      rows.push_back(std::move(it->second));
      rows.back().rank = first + int64_t(rows.size()) - 1;
    }
    return rows;
  }
  // The range 11 to 20 becomes LIMIT 10 OFFSET 10.
  PgQuery s(*c,
            "SELECT a.uniqid, s.score, s.name, s.country, s.level, s.photo_url, s.info "
            "FROM scores s JOIN accounts a ON a.id = s.account_id "
            "WHERE s.keyword = $1 AND s.season = $2 AND ($3 = '' OR s.country = $3) "
            "ORDER BY s.score DESC, s.updated_at, s.account_id LIMIT $4 OFFSET $5");
  s.bind(b.keyword).bind(b.season).bind(b.country).bind(last - first + 1).bind(first - 1);
  while (s.row()) {
    rows.push_back(ReadRankRow(s));
    rows.back().rank = first + int64_t(rows.size()) - 1;
  }
  return rows;
}

// Ranks the given accounts against each other from 1, not by their place on the whole board, and
// uses no board in memory. Accounts without a score here are left out, and an id given twice still
// yields one row.
std::vector<RankRow> PgStore::ListRankAmong(const BoardKey& b, const std::vector<int64_t>& accounts) {
  struct Ranked {
    RankRow row;
    int64_t updated, account;
  };
  std::vector<Ranked> found;
  if (accounts.empty()) return {};
  Lease c(*this);
  PgQuery s(*c,
            "SELECT a.uniqid, s.score, s.name, s.country, s.level, s.photo_url, s.info, s.updated_at, s.account_id "
            "FROM scores s JOIN accounts a ON a.id = s.account_id "
            "WHERE s.keyword = $1 AND s.season = $2 AND s.account_id = ANY($3::bigint[]) AND ($4 = '' OR s.country = $4)");
  s.bind(b.keyword).bind(b.season).bind(ArrayText(accounts)).bind(b.country);
  while (s.row()) found.push_back({ReadRankRow(s), s.i64(7), s.i64(8)});
  // Has to match the ORDER BY in loadBoard, so that two accounts stand here in the same order as
  // on the board.
  std::sort(found.begin(), found.end(), [](const Ranked& x, const Ranked& y) {
    if (x.row.score != y.row.score) return x.row.score > y.row.score;
    if (x.updated != y.updated) return x.updated < y.updated;
    return x.account < y.account;
  });
  std::vector<RankRow> rows;
  for (auto& r : found) {
    rows.push_back(r.row);
    rows.back().rank = int64_t(rows.size());
  }
  return rows;
}

std::vector<RankEvent> PgStore::ListRankEvents(int64_t first, int64_t last) {
  ClampRange(first, last);
  std::vector<RankEvent> events;
  std::vector<int64_t> ids;
  Lease c(*this);
  {
    // ids and events grow together, so events[i] belongs to ids[i] when the rewards are read.
    PgQuery s(*c,
              "SELECT id, keyword, date_start, date_end FROM rank_events WHERE active != 0 "
              "ORDER BY id LIMIT $1 OFFSET $2");
    s.bind(last - first + 1).bind(first - 1);
    while (s.row()) {
      ids.push_back(s.i64(0));
      events.push_back({s.text(1), s.text(2), s.text(3), {}});
    }
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    PgQuery r(*c,
              "SELECT item_name, reward_item, item_count, rank_from, rank_to, message "
              "FROM rank_event_rewards WHERE event_id = $1 ORDER BY rank_from, id");
    r.bind(ids[i]);
    while (r.row()) events[i].rewards.push_back({r.text(0), r.text(5), r.i64(1), r.i64(2), r.i64(3), r.i64(4)});
  }
  return events;
}

// ---- talk -------------------------------------------------------------------------------

StoreStatus PgStore::AddTalk(int64_t account, const TalkPost& p, int64_t interval, int64_t& talkNo) {
  Lease c(*this);
  PgTx tx(*c);
  if (!tx.ok()) return StoreStatus::Error;
  {
    // The account's row lock makes two posts of one account, through any process, take turns
    // at the interval check.
    PgQuery lock(*c, "SELECT 1 FROM accounts WHERE id = $1 FOR UPDATE");
    lock.bind(account);
    if (!lock.row()) return StoreStatus::Error;
    // COUNT tells an account that never posted from one whose last post is stamped 0. With
    // interval 60 and a last post at 1000, 1059 gives Conflict and 1060 passes.
    PgQuery last(*c, "SELECT COALESCE(MAX(written_at), 0), COUNT(*) FROM talk WHERE account_id = $1");
    last.bind(account);
    if (!last.row()) return StoreStatus::Error;
    if (last.i64(1) > 0 && p.writtenAt - last.i64(0) < interval) return StoreStatus::Conflict;
  }
  // 0 marks a top-level post. Another number must name an existing post, or nothing is written.
  if (p.parentNo != 0) {
    PgQuery parent(*c, "SELECT 1 FROM talk WHERE talk_no = $1");
    parent.bind(p.parentNo);
    if (!parent.row()) return parent.ok() ? StoreStatus::NotFound : StoreStatus::Error;
  }
  PgQuery s(*c,
            "INSERT INTO talk(parent_no, talk_type, group_no, account_id, country, user_name, user_photo, "
            "title, content, written_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING talk_no");
  s.bind(p.parentNo).bind(p.talkType).bind(p.groupNo).bind(account).bind(p.country);
  s.bind(p.userName).bind(p.userPhoto).bind(p.title).bind(p.content).bind(p.writtenAt);
  if (!s.row()) return StoreStatus::Error;
  // Kept aside until the commit, so talkNo never names a post that was rolled back.
  const int64_t no = s.i64(0);
  if (!tx.commit()) return StoreStatus::Error;
  talkNo = no;
  return StoreStatus::Ok;
}

std::vector<TalkPost> PgStore::ListTalk(int64_t first, int64_t last) {
  ClampRange(first, last);
  std::vector<TalkPost> posts;
  Lease c(*this);
  // Pages through top-level posts, highest number first. Replies are not listed; they show only in
  // the count of those directly under each post.
  PgQuery s(*c,
            "SELECT t.talk_no, t.parent_no, t.talk_type, t.group_no, t.country, a.uniqid, t.user_name, "
            "t.user_photo, t.title, t.content, t.written_at, "
            "(SELECT COUNT(*) FROM talk r WHERE r.parent_no = t.talk_no) "
            "FROM talk t JOIN accounts a ON a.id = t.account_id WHERE t.parent_no = 0 "
            "ORDER BY t.talk_no DESC LIMIT $1 OFFSET $2");
  s.bind(last - first + 1).bind(first - 1);
  while (s.row()) {
    TalkPost p;
    p.talkNo = s.i64(0);
    p.parentNo = s.i64(1);
    p.talkType = s.i64(2);
    p.groupNo = s.i64(3);
    p.country = s.text(4);
    p.uniqid = s.text(5);
    p.userName = s.text(6);
    p.userPhoto = s.text(7);
    p.title = s.text(8);
    p.content = s.text(9);
    p.writtenAt = s.i64(10);
    p.subCount = s.i64(11);
    posts.push_back(std::move(p));
  }
  return posts;
}

// ---- post box ---------------------------------------------------------------------------

StoreStatus PgStore::SendMail(int64_t sender, int64_t receiver, const Mail& m, int64_t interval) {
  Lease c(*this);
  PgTx tx(*c);
  if (!tx.ok()) return StoreStatus::Error;
  {
    // Makes the mails of one sender take turns, so two sent at once cannot both pass the interval
    // check.
    PgQuery lock(*c, "SELECT 1 FROM accounts WHERE id = $1 FOR UPDATE");
    lock.bind(sender);
    if (!lock.row()) return StoreStatus::Error;
    // The interval holds for each receiver separately. With sentAt 1060 and interval 60, an
    // earlier mail at 1001 gives Conflict and one at 1000 does not.
    PgQuery last(*c, "SELECT 1 FROM mail WHERE sender_id = $1 AND receiver_id = $2 AND sent_at > $3 LIMIT 1");
    last.bind(sender).bind(receiver).bind(m.sentAt - interval);
    // Finding no row is the good case here, so ok() has to tell it from a failed check.
    if (last.row()) return StoreStatus::Conflict;
    if (!last.ok()) return StoreStatus::Error;
  }
  PgQuery s(*c,
            "INSERT INTO mail(receiver_id, sender_id, sender_name, mail_type, title, message, item_id, "
            "item_count, sent_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)");
  s.bind(receiver).bind(sender).bind(m.senderName).bind(m.mailType).bind(m.title);
  s.bind(m.message).bind(m.itemId).bind(m.itemCount).bind(m.sentAt);
  if (!s.done()) return StoreStatus::Error;
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

std::vector<Mail> PgStore::ListMail(int64_t receiver, int limit) {
  std::vector<Mail> mails;
  Lease c(*this);
  // Lists unchecked mail only, so an entry goes away after CheckMail. The left join keeps mail
  // whose sender has no account row, with an empty uniqid.
  PgQuery s(*c,
            "SELECT m.mail_no, m.mail_type, COALESCE(a.uniqid, ''), m.sender_name, m.title, m.message, "
            "m.item_id, m.item_count, m.sent_at FROM mail m LEFT JOIN accounts a ON a.id = m.sender_id "
            "WHERE m.receiver_id = $1 AND m.checked_at IS NULL ORDER BY m.mail_no DESC LIMIT $2");
  s.bind(receiver).bind(int64_t(limit));
  while (s.row()) {
    Mail m;
    m.mailNo = s.i64(0);
    m.mailType = s.i64(1);
    m.senderUniqid = s.text(2);
    m.senderName = s.text(3);
    m.title = s.text(4);
    m.message = s.text(5);
    m.itemId = s.i64(6);
    m.itemCount = s.i64(7);
    m.sentAt = s.i64(8);
    mails.push_back(std::move(m));
  }
  return mails;
}

StoreStatus PgStore::CheckMail(int64_t receiver, int64_t mailNo, int64_t now) {
  Lease c(*this);
  // The checked_at condition lets one call succeed for a mail. A repeat, another receiver's mail
  // and an unknown number change no row and give NotFound.
  PgQuery s(*c, "UPDATE mail SET checked_at = $1 WHERE mail_no = $2 AND receiver_id = $3 AND checked_at IS NULL");
  s.bind(now).bind(mailNo).bind(receiver);
  if (!s.done()) return StoreStatus::Error;
  return s.affected() == 1 ? StoreStatus::Ok : StoreStatus::NotFound;
}

}  // namespace hvserver
