// Rankings, talk and the post box of the SQLite store.
#include <algorithm>

#include "server/store_sqlite_internal.h"

namespace hvserver {
namespace {

constexpr int64_t kMaxRows = 100;          // no list answers with more rows than this
constexpr int64_t kScoreCeiling = 1LL << 62;  // sums stay integers far below int64's end

void ClampRange(int64_t& first, int64_t& last) {
  first = std::max<int64_t>(first, 1);
  last = std::min(std::max(last, first), first + kMaxRows - 1);
}

// The SELECT behind s must begin with these seven columns in this order; a query that needs more,
// such as updated_at, appends it as column 7. The rank is left for the caller to fill.
RankRow ReadRankRow(const Stmt& s) {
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

}  // namespace

namespace {

// Country boards are kept for country codes only; anything else a client sends as "local"
// is answered from the database without filling the cache.
bool IsCountryCode(const std::string& c) {
  if (c.size() < 2 || c.size() > 3) return false;
  return std::all_of(c.begin(), c.end(), [](char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); });
}

}  // namespace

// Needs rankMutex_ held exclusively, since it may add to ranks_. Null means no copy could be made,
// because the country is not a code or the query failed; callers then answer from the scores
// table.
RankBoard* SqliteStore::loadBoard(Connection& c, const BoardKey& b) {
  // Looked up again because another thread may have loaded this board after withBoard gave up its
  // shared lock and before it got the exclusive one.
  if (RankBoard* found = ranks_.find(b.keyword, b.season, b.country)) return found;
  if (!b.country.empty() && !IsCountryCode(b.country)) return nullptr;
  std::vector<RankEntry> entries;
  if (b.country.empty()) {
    Stmt s(c,
           "SELECT score, updated_at, account_id FROM scores WHERE keyword = ?1 AND season = ?2 "
           "ORDER BY score DESC, updated_at, account_id");
    s.bind(1, b.keyword).bind(2, b.season);
    while (s.row()) entries.push_back({s.i64(0), s.i64(1), s.i64(2)});
    // row() is also false on an error, so only SQLITE_DONE proves the list complete; otherwise a
    // board cut short would stay in the cache and give wrong places.
    if (s.rc() != SQLITE_DONE) return nullptr;
  } else {
    Stmt s(c,
           "SELECT score, updated_at, account_id FROM scores WHERE keyword = ?1 AND season = ?2 AND country = ?3 "
           "ORDER BY score DESC, updated_at, account_id");
    s.bind(1, b.keyword).bind(2, b.season).bind(3, b.country);
    while (s.row()) entries.push_back({s.i64(0), s.i64(1), s.i64(2)});
    if (s.rc() != SQLITE_DONE) return nullptr;
  }
  return ranks_.add(b.keyword, b.season, b.country, RankBoard(std::move(entries)));
}

// Runs f on the cached board under the shared lock, or loads a missing board under the exclusive
// one. f has to accept a null board and must neither keep the pointer nor lock rankMutex_ again,
// since the board is protected only while f runs.
template <class F>
auto SqliteStore::withBoard(Connection& c, const BoardKey& b, F f) {
  {
    std::shared_lock read(rankMutex_);
    if (RankBoard* found = ranks_.find(b.keyword, b.season, b.country)) return f(found);
  }
  std::unique_lock write(rankMutex_);
  return f(loadBoard(c, b));
}

// Writes the score, reads the row back and passes it to the cache, all under one exclusive lock.
// So loadBoard cannot read the table between the write and the cache update, and two writers
// cannot update the cache in the wrong order. The connection is leased before the lock, as in
// GetRank and ListRank.
StoreStatus SqliteStore::writeScore(const BoardKey& b, int64_t account, int64_t points, const ScoreEntry& e,
                                    int64_t now, bool add) {
  Lease c(*this);
  // The write and the cache's copy of it change together, so readers never see them disagree
  // for longer than one write.
  std::unique_lock write(rankMutex_);
  if (add) {
    // The plain marks number themselves 1 to 11, so ?5 further down is the ceiling again. Even two
    // scores at 2^62 add up correctly: SQLite turns the overflowing sum into a real, and MIN still
    // picks the integer ceiling. Adding 0 points keeps the old time and with it the place among
    // equal scores.
    Stmt s(*c,
           "INSERT INTO scores(keyword, season, account_id, score, name, country, level, photo_url, "
           "info, updated_at) VALUES (?, ?, ?, MIN(?, ?), ?, ?, ?, ?, ?, ?) "
           "ON CONFLICT(keyword, season, account_id) DO UPDATE SET "
           "updated_at = CASE WHEN excluded.score = 0 THEN updated_at ELSE excluded.updated_at END, "
           "score = MIN(score + excluded.score, ?5), name = excluded.name, country = excluded.country, "
           "level = excluded.level, photo_url = excluded.photo_url, info = excluded.info");
    s.bind(1, b.keyword).bind(2, b.season).bind(3, account).bind(4, points).bind(5, kScoreCeiling);
    s.bind(6, e.name).bind(7, e.country).bind(8, e.level).bind(9, e.photoUrl).bind(10, e.info).bind(11, now);
    if (!s.done()) return StoreStatus::Error;
  } else {
    // The time moves only when the score does, so ties go to whoever got there first.
    Stmt s(*c,
           "INSERT INTO scores(keyword, season, account_id, score, name, country, level, photo_url, "
           "info, updated_at) VALUES (?, ?, ?, MIN(?, ?), ?, ?, ?, ?, ?, ?) "
           "ON CONFLICT(keyword, season, account_id) DO UPDATE SET "
           "updated_at = CASE WHEN score = excluded.score THEN updated_at ELSE excluded.updated_at END, "
           "score = excluded.score, name = excluded.name, country = excluded.country, "
           "level = excluded.level, photo_url = excluded.photo_url, info = excluded.info");
    // The new score replaces the old one even when it is lower. A player who reached 500 at time
    // 10 and sends 500 again at time 20 keeps time 10, and so stays ahead of one who got there at
    // 15.
    s.bind(1, b.keyword).bind(2, b.season).bind(3, account).bind(4, points).bind(5, kScoreCeiling);
    s.bind(6, e.name).bind(7, e.country).bind(8, e.level).bind(9, e.photoUrl).bind(10, e.info).bind(11, now);
    if (!s.done()) return StoreStatus::Error;
  }
  // Score and time are worked out inside the statement, so the cache needs them from the row. The
  // country is the one stored from the entry; b.country plays no part in a write.
  Stmt back(*c, "SELECT score, updated_at, country FROM scores WHERE keyword = ? AND season = ? AND account_id = ?");
  back.bind(1, b.keyword).bind(2, b.season).bind(3, account);
  if (!back.row()) {
    // Without the row the copy cannot follow; drop it and load it again when asked.
    ranks_ = RankCache();
    return StoreStatus::Error;
  }
  ranks_.update(b.keyword, b.season, back.text(2), RankEntry{back.i64(0), back.i64(1), account});
  return StoreStatus::Ok;
}

StoreStatus SqliteStore::SetScore(const BoardKey& b, int64_t account, int64_t score,
                                  const ScoreEntry& e, int64_t now) {
  return writeScore(b, account, score, e, now, false);
}

StoreStatus SqliteStore::AddScore(const BoardKey& b, int64_t account, int64_t points,
                                  const ScoreEntry& e, int64_t now) {
  return writeScore(b, account, points, e, now, true);
}

// Returns an empty row when the account has no score here, which on a country board includes a
// score stored under another country.
RankRow SqliteStore::GetRank(const BoardKey& b, int64_t account) {
  Lease c(*this);
  Stmt s(*c,
         "SELECT a.uniqid, s.score, s.name, s.country, s.level, s.photo_url, s.info, s.updated_at "
         "FROM scores s JOIN accounts a ON a.id = s.account_id "
         "WHERE s.keyword = ? AND s.season = ? AND s.account_id = ? AND (?4 = '' OR s.country = ?4)");
  s.bind(1, b.keyword).bind(2, b.season).bind(3, account).bind(4, b.country);
  if (!s.row()) return {};
  RankRow row = ReadRankRow(s);
  int64_t updated = s.i64(7);
  const int64_t place = withBoard(*c, b, [account](RankBoard* board) { return board ? board->place(account) : 0; });
  // Places start at 1; 0 stands both for a missing board and for an account the board does not
  // hold, and either way the place is counted in SQL.
  if (place > 0) {
    row.rank = place;
    return row;
  }
  // No copy of the board: count the rows ahead.
  Stmt ahead(*c,
             "SELECT COUNT(*) FROM scores WHERE keyword = ?1 AND season = ?2 AND (?3 = '' OR country = ?3) "
             "AND (score > ?4 OR (score = ?4 AND (updated_at < ?5 OR (updated_at = ?5 AND account_id < ?6))))");
  // Counts the rows before this one in the order loadBoard uses: higher score, earlier time,
  // smaller account id. With three higher scores, one equal score reached earlier and one reached
  // later, the count is 4 and the rank 5. The two orders have to change together.
  ahead.bind(1, b.keyword).bind(2, b.season).bind(3, b.country).bind(4, row.score).bind(5, updated);
  ahead.bind(6, account);
  if (!ahead.row()) return {};
  row.rank = ahead.i64(0) + 1;
  return row;
}

// Takes only the account ids from the board under rankMutex_ and reads their rows afterwards, so
// these queries do not hold up score writers.
std::vector<RankRow> SqliteStore::ListRank(const BoardKey& b, int64_t first, int64_t last) {
  ClampRange(first, last);
  std::vector<RankRow> rows;
  Lease c(*this);
  std::vector<int64_t> accounts;
  const bool cached = withBoard(*c, b, [&](RankBoard* board) {
    if (board) accounts = board->slice(first, last);
    return board != nullptr;
  });
  if (cached) {
    for (int64_t account : accounts) {
      Stmt s(*c,
             "SELECT a.uniqid, s.score, s.name, s.country, s.level, s.photo_url, s.info "
             "FROM scores s JOIN accounts a ON a.id = s.account_id "
             "WHERE s.keyword = ? AND s.season = ? AND s.account_id = ?");
      s.bind(1, b.keyword).bind(2, b.season).bind(3, account);
      // An account whose row is gone by now is left out and the next one takes its number, because
      // ranks are counted from the rows kept. With first = 11, the first row kept gets 11 + 1 - 1
      // = 11.
      if (!s.row()) continue;
      rows.push_back(ReadRankRow(s));
      rows.back().rank = first + int64_t(rows.size()) - 1;
    }
    return rows;
  }
  Stmt s(*c,
         "SELECT a.uniqid, s.score, s.name, s.country, s.level, s.photo_url, s.info "
         "FROM scores s JOIN accounts a ON a.id = s.account_id "
         "WHERE s.keyword = ?1 AND s.season = ?2 AND (?3 = '' OR s.country = ?3) "
         "ORDER BY s.score DESC, s.updated_at, s.account_id LIMIT ?4 OFFSET ?5");
  // Without a board SQL cuts the same range: 11..20 becomes LIMIT 10 OFFSET 10.
  s.bind(1, b.keyword).bind(2, b.season).bind(3, b.country).bind(4, last - first + 1).bind(5, first - 1);
  while (s.row()) {
    rows.push_back(ReadRankRow(s));
    rows.back().rank = first + int64_t(rows.size()) - 1;
  }
  return rows;
}

// Ranks the given accounts among themselves from 1 up, not by their place on the whole board.
// Accounts without a matching score are left out, and one given twice is listed twice.
std::vector<RankRow> SqliteStore::ListRankAmong(const BoardKey& b, const std::vector<int64_t>& accounts) {
  struct Ranked {
    RankRow row;
    int64_t updated, account;
  };
  std::vector<Ranked> found;
  Lease c(*this);
  for (int64_t account : accounts) {
    Stmt s(*c,
           "SELECT a.uniqid, s.score, s.name, s.country, s.level, s.photo_url, s.info, s.updated_at "
           "FROM scores s JOIN accounts a ON a.id = s.account_id "
           "WHERE s.keyword = ? AND s.season = ? AND s.account_id = ? AND (?4 = '' OR s.country = ?4)");
    s.bind(1, b.keyword).bind(2, b.season).bind(3, account).bind(4, b.country);
    if (s.row()) found.push_back({ReadRankRow(s), s.i64(7), account});
  }
  // The account id as last key leaves no ties between different accounts, so the result does not
  // depend on the order of the input.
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

// The range applies to active events; each event then gets its rewards without a limit. ids runs
// parallel to events and carries the key for the second query.
std::vector<RankEvent> SqliteStore::ListRankEvents(int64_t first, int64_t last) {
  ClampRange(first, last);
  std::vector<RankEvent> events;
  std::vector<int64_t> ids;
  Lease c(*this);
  {
    Stmt s(*c,
           "SELECT id, keyword, date_start, date_end FROM rank_events WHERE active != 0 "
           "ORDER BY id LIMIT ? OFFSET ?");
    s.bind(1, last - first + 1).bind(2, first - 1);
    while (s.row()) {
      ids.push_back(s.i64(0));
      events.push_back({s.text(1), s.text(2), s.text(3), {}});
    }
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    Stmt r(*c,
           "SELECT item_name, reward_item, item_count, rank_from, rank_to, message "
           "FROM rank_event_rewards WHERE event_id = ? ORDER BY rank_from, rowid");
    // The message is column 5 but second in the initializer, so a change to the SELECT has to be
    // matched in the push_back.
    r.bind(1, ids[i]);
    while (r.row()) events[i].rewards.push_back({r.text(0), r.text(5), r.i64(1), r.i64(2), r.i64(3), r.i64(4)});
  }
  return events;
}

// ---- talk -------------------------------------------------------------------------------

StoreStatus SqliteStore::AddTalk(int64_t account, const TalkPost& p, int64_t interval, int64_t& talkNo) {
  Lease c(*this);
  Tx tx(c.db());
  if (!tx.ok()) return StoreStatus::Error;
  {
    Stmt last(*c, "SELECT COALESCE(MAX(written_at), 0), COUNT(*) FROM talk WHERE account_id = ?");
    last.bind(1, account);
    if (!last.row()) return StoreStatus::Error;
    // The count tells an account without posts from one with a post at time 0, so a first post
    // passes at any interval. With an interval of 30 and a last post at 100, 129 is refused and
    // 130 accepted.
    if (last.i64(1) > 0 && p.writtenAt - last.i64(0) < interval) return StoreStatus::Conflict;
  }
  if (p.parentNo != 0) {
    Stmt parent(*c, "SELECT 1 FROM talk WHERE talk_no = ?");
    parent.bind(1, p.parentNo);
    // No row can mean a missing parent or a failed query; rc() tells them apart.
    if (!parent.row()) return parent.rc() == SQLITE_DONE ? StoreStatus::NotFound : StoreStatus::Error;
  }
  Stmt s(*c,
         "INSERT INTO talk(parent_no, talk_type, group_no, account_id, country, user_name, user_photo, "
         "title, content, written_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  s.bind(1, p.parentNo).bind(2, p.talkType).bind(3, p.groupNo).bind(4, account).bind(5, p.country);
  s.bind(6, p.userName).bind(7, p.userPhoto).bind(8, p.title).bind(9, p.content).bind(10, p.writtenAt);
  if (!s.done()) return StoreStatus::Error;
  // SQLite keeps this id per connection, so it is read from the leased one before anything else is
  // inserted there. It counts only if the commit below succeeds.
  talkNo = sqlite3_last_insert_rowid(c.db());
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

// Lists posts without a parent, highest number first. Replies appear only in subCount, which
// covers direct replies and not replies to those. The uniqid comes from the account, the name and
// photo from the post itself.
std::vector<TalkPost> SqliteStore::ListTalk(int64_t first, int64_t last) {
  ClampRange(first, last);
  std::vector<TalkPost> posts;
  Lease c(*this);
  Stmt s(*c,
         "SELECT t.talk_no, t.parent_no, t.talk_type, t.group_no, t.country, a.uniqid, t.user_name, "
         "t.user_photo, t.title, t.content, t.written_at, "
         "(SELECT COUNT(*) FROM talk r WHERE r.parent_no = t.talk_no) "
         "FROM talk t JOIN accounts a ON a.id = t.account_id WHERE t.parent_no = 0 "
         "ORDER BY t.talk_no DESC LIMIT ? OFFSET ?");
  s.bind(1, last - first + 1).bind(2, first - 1);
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

StoreStatus SqliteStore::SendMail(int64_t sender, int64_t receiver, const Mail& m, int64_t interval) {
  Lease c(*this);
  Tx tx(c.db());
  if (!tx.ok()) return StoreStatus::Error;
  {
    // The interval holds for each pair of sender and receiver, so writing to someone else needs no
    // wait. With sentAt 1000 and an interval of 60, a mail sent at 941 blocks this one and a mail
    // sent at 940 does not.
    Stmt last(*c, "SELECT 1 FROM mail WHERE sender_id = ? AND receiver_id = ? AND sent_at > ? LIMIT 1");
    last.bind(1, sender).bind(2, receiver).bind(3, m.sentAt - interval);
    if (last.row()) return StoreStatus::Conflict;
    if (last.rc() != SQLITE_DONE) return StoreStatus::Error;
  }
  Stmt s(*c,
         "INSERT INTO mail(receiver_id, sender_id, sender_name, mail_type, title, message, item_id, "
         "item_count, sent_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  s.bind(1, receiver).bind(2, sender).bind(3, m.senderName).bind(4, m.mailType).bind(5, m.title);
  s.bind(6, m.message).bind(7, m.itemId).bind(8, m.itemCount).bind(9, m.sentAt);
  if (!s.done()) return StoreStatus::Error;
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

// Returns unchecked mail only, highest number first. The LEFT JOIN keeps mail whose sender has no
// account row, with an empty senderUniqid; an inner join would hide it.
std::vector<Mail> SqliteStore::ListMail(int64_t receiver, int limit) {
  std::vector<Mail> mails;
  Lease c(*this);
  Stmt s(*c,
         "SELECT m.mail_no, m.mail_type, COALESCE(a.uniqid, ''), m.sender_name, m.title, m.message, "
         "m.item_id, m.item_count, m.sent_at FROM mail m LEFT JOIN accounts a ON a.id = m.sender_id "
         "WHERE m.receiver_id = ? AND m.checked_at IS NULL ORDER BY m.mail_no DESC LIMIT ?");
  s.bind(1, receiver).bind(2, int64_t(limit));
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

// The UPDATE does the checking itself: the mail must exist, belong to this receiver and be
// unchecked. Of two calls for the same mail only one can get Ok, because no separate read leaves a
// gap between test and change.
StoreStatus SqliteStore::CheckMail(int64_t receiver, int64_t mailNo, int64_t now) {
  Lease c(*this);
  Stmt s(*c, "UPDATE mail SET checked_at = ? WHERE mail_no = ? AND receiver_id = ? AND checked_at IS NULL");
  s.bind(1, now).bind(2, mailNo).bind(3, receiver);
  if (!s.done()) return StoreStatus::Error;
  return sqlite3_changes(c.db()) == 1 ? StoreStatus::Ok : StoreStatus::NotFound;
}

}  // namespace hvserver
