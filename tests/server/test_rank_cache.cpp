// The boards kept in memory against the database's own order, through random score writes
// on the world and country boards.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <thread>

#include "server/rank_cache.h"
#include "server/store_pg.h"
#include "server/store_sqlite.h"
#include "server_test_util.h"

using hvserver::BoardKey;
using hvserver::RankRow;

namespace {

// The board as SQL orders it, read through a connection of its own.
std::vector<std::string> SqlOrder(const std::string& db, const BoardKey& b) {
  sqlite3* c = nullptr;
  sqlite3_open(db.c_str(), &c);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(c,
                     "SELECT a.uniqid FROM scores s JOIN accounts a ON a.id = s.account_id WHERE s.keyword = ?1 "
                     "AND s.season = ?2 AND (?3 = '' OR s.country = ?3) ORDER BY s.score DESC, s.updated_at, "
                     "s.account_id",
                     -1, &s, nullptr);
  sqlite3_bind_text(s, 1, b.keyword.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(s, 2, b.season);
  sqlite3_bind_text(s, 3, b.country.c_str(), -1, SQLITE_TRANSIENT);
  std::vector<std::string> out;
  while (sqlite3_step(s) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  sqlite3_close(c);
  return out;
}

}  // namespace

TEST(RankCache, BoardsFollowEveryWrite) {
  hvtest::TempDir dir;
  std::string error;
  auto store = hvserver::SqliteStore::Open(dir.file("harbovale.db"), 4, error);
  ASSERT_TRUE(store) << error;
  constexpr int kAccounts = 60;
  std::vector<int64_t> ids;
  for (int i = 0; i < kAccounts; ++i) {
    const std::string id = "hv" + std::to_string(i);
    ASSERT_EQ(store->CreateAccount(id, "h" + id, "guest", {}, 1), hvserver::StoreStatus::Ok);
    ids.push_back(store->FindAccount(id)->id);
  }
  const char* countries[] = {"kr", "us", "jp", "k1"};
  // "k1" is no country code: that board is answered by the database alone.
  const BoardKey boards[] = {{"World", 5, ""}, {"World", 5, "kr"}, {"World", 5, "us"}, {"7", 5, ""}, {"World", 5, "k1"}};
  std::mt19937 rng(11);
  int64_t now = 1000;
  for (int step = 0; step < 600; ++step) {
    const int64_t account = ids[rng() % kAccounts];
    hvserver::ScoreEntry e;
    e.name = "n";
    e.country = countries[rng() % 4];
    const BoardKey& b = rng() % 4 == 0 ? boards[3] : boards[0];
    // Few distinct scores, so ties (and their order by time) are common.
    const int64_t points = int64_t(rng() % 8);
    now += rng() % 2;
    if (rng() % 2) {
      ASSERT_EQ(store->SetScore(b, account, points, e, now), hvserver::StoreStatus::Ok);
    } else {
      ASSERT_EQ(store->AddScore(b, account, points, e, now), hvserver::StoreStatus::Ok);
    }
    if (step % 50 != 49) continue;
    for (const BoardKey& board : boards) {
      SCOPED_TRACE(board.keyword + "/" + board.country + " at step " + std::to_string(step));
      const std::vector<std::string> want = SqlOrder(dir.file("harbovale.db"), board);
      std::vector<std::string> got;
      for (const RankRow& r : store->ListRank(board, 1, 100)) got.push_back(r.uniqid);
      ASSERT_EQ(got, want);
      // Pages start where they are asked to, and each player's own place agrees.
      std::vector<RankRow> page = store->ListRank(board, 5, 9);
      for (size_t i = 0; i < page.size(); ++i) EXPECT_EQ(page[i].uniqid, want[4 + i]);
      for (size_t i = 0; i < want.size(); i += 7) {
        const int64_t account = store->FindAccount(want[i])->id;
        EXPECT_EQ(store->GetRank(board, account).rank, int64_t(i) + 1);
      }
    }
  }
  // A new season starts empty, and the old one is still read right from the database.
  EXPECT_TRUE(store->ListRank({"World", 6, ""}, 1, 100).empty());
  EXPECT_EQ(store->ListRank({"World", 5, ""}, 1, 100).size(), SqlOrder(dir.file("harbovale.db"), boards[0]).size());
}

TEST(RankCache, BoardOperations) {
  hvserver::RankBoard board({{50, 1, 3}, {50, 2, 1}, {10, 0, 2}});
  EXPECT_EQ(board.place(3), 1);
  EXPECT_EQ(board.place(1), 2);
  EXPECT_EQ(board.place(9), 0);
  board.put({60, 5, 2});
  EXPECT_EQ(board.slice(1, 10), (std::vector<int64_t>{2, 3, 1}));
  board.remove(3);
  board.remove(42);
  EXPECT_EQ(board.slice(0, 1), (std::vector<int64_t>{2}));
  EXPECT_EQ(board.slice(3, 5), std::vector<int64_t>{});
  EXPECT_EQ(board.size(), 2u);
}

// With PostgreSQL each server process keeps its own copies; two stores on one database stand
// for two processes. Writes through either, at once from several threads, and every copy in
// both agrees with the database right after.
TEST(RankCache, CopiesInEveryProcessFollowEveryProcesssWrites) {
  hvtest::TestDatabase db;
  if (!db.active()) GTEST_SKIP() << "runs against the PostgreSQL cluster only";
  std::string error;
  std::unique_ptr<hvserver::Store> stores[2] = {hvserver::PgStore::Open(db.url(), 4, error),
                                                hvserver::PgStore::Open(db.url(), 4, error)};
  ASSERT_TRUE(stores[0] && stores[1]) << error;
  constexpr int kAccounts = 40;
  std::vector<int64_t> ids;
  for (int i = 0; i < kAccounts; ++i) {
    const std::string id = "hv" + std::to_string(i);
    ASSERT_EQ(stores[0]->CreateAccount(id, "h" + id, "guest", {}, 1), hvserver::StoreStatus::Ok);
    ids.push_back(stores[1]->FindAccount(id)->id);
  }
  const BoardKey boards[] = {{"World", 5, ""}, {"World", 5, "kr"}, {"7", 5, ""}};
  auto sqlOrder = [&](const BoardKey& b) {
    std::string list;
    hvtest::TestDatabase::exec(db.url(),
                               "SELECT string_agg(a.uniqid, ',' ORDER BY s.score DESC, s.updated_at, s.account_id) "
                               "FROM scores s JOIN accounts a ON a.id = s.account_id WHERE s.keyword = '" + b.keyword +
                                   "' AND s.season = 5" + (b.country.empty() ? "" : " AND s.country = '" + b.country + "'"),
                               &list);
    return list;
  };
  auto cached = [&](hvserver::Store& s, const BoardKey& b) {
    std::string list;
    for (const RankRow& r : s.ListRank(b, 1, 100)) list += (list.empty() ? "" : ",") + r.uniqid;
    return list;
  };
  // Both stores hold every board before the writes begin.
  for (auto& s : stores)
    for (const BoardKey& b : boards) s->ListRank(b, 1, 10);
  for (int round = 0; round < 5; ++round) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
      writers.emplace_back([&, t, round] {
        std::mt19937 rng(unsigned(round * 10 + t));
        const char* countries[] = {"kr", "us"};
        for (int i = 0; i < 40; ++i) {
          hvserver::ScoreEntry e;
          e.name = "n";
          e.country = countries[rng() % 2];
          hvserver::Store& s = *stores[rng() % 2];
          const BoardKey& b = rng() % 3 == 0 ? boards[2] : boards[0];
          const int64_t account = ids[rng() % kAccounts];
          const auto st = rng() % 2 ? s.SetScore(b, account, int64_t(rng() % 8), e, 1000 + round * 100 + i)
                                    : s.AddScore(b, account, int64_t(rng() % 8), e, 1000 + round * 100 + i);
          EXPECT_EQ(st, hvserver::StoreStatus::Ok);
          s.ListRank(boards[rng() % 3], 1, 20);  // readers meanwhile
        }
      });
    }
    for (auto& w : writers) w.join();
    for (const BoardKey& b : boards) {
      const std::string want = sqlOrder(b);
      for (int i = 0; i < 2; ++i) EXPECT_EQ(cached(*stores[i], b), want) << "store " << i << ", board " << b.keyword << "/" << b.country;
    }
  }
}
