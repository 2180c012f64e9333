#pragma once
// The order of the ranking boards in memory. SQLite's indexes find a board's rows quickly but
// cannot say which row is the 50,000th or how many rows are ahead of a score without walking
// them; with 100,000 players that walk cost tens of milliseconds per page. Each board the
// server is asked about is loaded once into a sorted array, and every score write keeps it up
// to date, so places and pages are a binary search or an index away.
//
// The store that owns the cache is the only writer of the scores table (one process per
// database file), which is what keeps the copy true.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace hvserver {

// One row of a board in board order: higher score first, then whoever reached it first,
// then the lower account id.
struct RankEntry {
  int64_t score = 0, updated = 0, account = 0;
};

inline bool RankAhead(const RankEntry& a, const RankEntry& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.updated != b.updated) return a.updated < b.updated;
  return a.account < b.account;
}

class RankBoard {
 public:
  // entries must already be in board order.
  explicit RankBoard(std::vector<RankEntry> entries);

  // 1-based place of the account, 0 when it is not on the board.
  int64_t place(int64_t account) const;
  // Accounts of places first..last (1-based, inclusive), as many as there are.
  std::vector<int64_t> slice(int64_t first, int64_t last) const;
  void put(const RankEntry& e);
  void remove(int64_t account);
  size_t size() const { return order_.size(); }

 private:
  std::vector<RankEntry> order_;
  std::unordered_map<int64_t, RankEntry> byAccount_;
};

// Boards by keyword, season and country ("" for the whole world).
class RankCache {
 public:
  RankBoard* find(const std::string& keyword, int64_t season, const std::string& country);
  // Adds a loaded board; boards of older seasons are dropped first.
  RankBoard* add(const std::string& keyword, int64_t season, const std::string& country, RankBoard board);
  // A score row changed: the world board of its keyword and season takes it, the board of its
  // country takes it, every other country board of that keyword and season drops it.
  void update(const std::string& keyword, int64_t season, const std::string& country, const RankEntry& e);
  size_t boardCount() const { return boards_.size(); }

 private:
  struct Key {
    std::string keyword;
    int64_t season;
    std::string country;
    bool operator<(const Key& o) const {
      if (season != o.season) return season < o.season;
      if (keyword != o.keyword) return keyword < o.keyword;
      return country < o.country;
    }
  };
  std::map<Key, RankBoard> boards_;
};

}  // namespace hvserver
