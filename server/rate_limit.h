#pragma once
// Token buckets per client address: each key may spend `burst` requests at once and gets
// `perSecond` back every second.
#include <mutex>
#include <string>
#include <unordered_map>

namespace hvserver {

class RateLimiter {
 public:
  // perSecond 0 turns the limiter off.
  RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}

  // Takes a token from key's bucket at time now (seconds on a steady clock); false when
  // the bucket is empty.
  bool allow(const std::string& key, double now);

  size_t trackedKeys();

 private:
  struct Bucket {
    double tokens;
    double last;
  };

  double perSecond_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace hvserver
