#include "server/rate_limit.h"

#include <algorithm>

namespace hvserver {
namespace {
constexpr size_t kPruneAbove = 4096;  // past this many addresses, forget the full buckets
}

bool RateLimiter::allow(const std::string& key, double now) {
  if (perSecond_ <= 0) return true;
  std::lock_guard lock(mutex_);
  if (buckets_.size() > kPruneAbove) {
    // A full bucket is no different from a new one, so dropping it changes nothing.
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      double refilled = it->second.tokens + (now - it->second.last) * perSecond_;
      it = refilled >= burst_ ? buckets_.erase(it) : std::next(it);
    }
  }
  auto [it, added] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!added) {
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, now - b.last) * perSecond_);
    b.last = std::max(b.last, now);
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

size_t RateLimiter::trackedKeys() {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

}  // namespace hvserver
