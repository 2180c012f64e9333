/*
 * Keeps ranking boards in memory, each as a sorted list for places plus a map from account to its
 * current entry. Positions are found by binary search, so the list has to stay in RankAhead order.
 * RankCache looks boards up by season, keyword and country and passes a changed entry on to those
 * it concerns.
 */
#include "server/rank_cache.h"

#include <algorithm>

namespace hvserver {
namespace {

// More boards than the game has (World, about 200 ports, the grades, a few countries).
constexpr size_t kMaxBoards = 2000;

}  // namespace

// The entries must arrive in RankAhead order; nothing sorts them here.
RankBoard::RankBoard(std::vector<RankEntry> entries) : order_(std::move(entries)) {
  byAccount_.reserve(order_.size());
  for (const RankEntry& e : order_) byAccount_[e.account] = e;
}

// Places count from 1, and 0 means the account is not on the board.
int64_t RankBoard::place(int64_t account) const {
  auto it = byAccount_.find(account);
  if (it == byAccount_.end()) return 0;
  auto at = std::lower_bound(order_.begin(), order_.end(), it->second, RankAhead);
  return int64_t(at - order_.begin()) + 1;
}

std::vector<int64_t> RankBoard::slice(int64_t first, int64_t last) const {
  std::vector<int64_t> out;
  first = std::max<int64_t>(first, 1);
  for (int64_t i = first; i <= last && i <= int64_t(order_.size()); ++i) out.push_back(order_[size_t(i - 1)].account);
  return out;
}

void RankBoard::remove(int64_t account) {
  auto it = byAccount_.find(account);
  if (it == byAccount_.end()) return;
  // Searches with the stored entry, since a new score would lead to a different position.
  auto at = std::lower_bound(order_.begin(), order_.end(), it->second, RankAhead);
  if (at != order_.end() && at->account == account) order_.erase(at);
  byAccount_.erase(it);
}

void RankBoard::put(const RankEntry& e) {
  remove(e.account);
  order_.insert(std::lower_bound(order_.begin(), order_.end(), e, RankAhead), e);
  byAccount_[e.account] = e;
}

RankBoard* RankCache::find(const std::string& keyword, int64_t season, const std::string& country) {
  auto it = boards_.find(Key{keyword, season, country});
  return it == boards_.end() ? nullptr : &it->second;
}

// Relies on Key sorting by season first: with boards for seasons 6 and 7, adding one for 8 drops
// both. Pointers to dropped boards become invalid.
RankBoard* RankCache::add(const std::string& keyword, int64_t season, const std::string& country, RankBoard board) {
  // A new season starts with empty boards; the old ones are never asked for again.
  while (!boards_.empty() && boards_.begin()->first.season < season) boards_.erase(boards_.begin());
  if (boards_.size() >= kMaxBoards) boards_.clear();
  return &boards_.insert_or_assign(Key{keyword, season, country}, std::move(board)).first->second;
}

void RankCache::update(const std::string& keyword, int64_t season, const std::string& country, const RankEntry& e) {
  // Starts at the empty country, which sorts first, and covers the boards of one season and
  // keyword. If an account moves from country A to B, B's board gains it and A's loses it.
  for (auto it = boards_.lower_bound(Key{keyword, season, ""}); it != boards_.end(); ++it) {
    if (it->first.season != season || it->first.keyword != keyword) break;
    if (it->first.country.empty() || it->first.country == country) {
      it->second.put(e);
    } else {
      it->second.remove(e.account);
    }
  }
}

}  // namespace hvserver
