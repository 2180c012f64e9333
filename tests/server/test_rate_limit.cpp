/*
 * Drives RateLimiter with times in seconds passed in by hand, so burst, refill and the dropping of
 * idle keys are checked without waiting. Each test has its own limiter, and the calls on it build
 * on the tokens left by earlier ones.
 */
#include <gtest/gtest.h>

#include "server/rate_limit.h"

TEST(RateLimit, BurstThenRefill) {
  hvserver::RateLimiter limit(2, 3);  // 2 per second, 3 at once
  double t = 100;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.allow("a", t)) << i;
  EXPECT_FALSE(limit.allow("a", t));
  EXPECT_TRUE(limit.allow("b", t)) << "another address has its own bucket";
  // A quarter second at 2 per second returns half a token, which is too little; at 0.5 a whole one
  // is there.
  EXPECT_FALSE(limit.allow("a", t + 0.25));
  EXPECT_TRUE(limit.allow("a", t + 0.5));
  EXPECT_FALSE(limit.allow("a", t + 0.5));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.allow("a", t + 100)) << "refill stops at the burst";
  EXPECT_FALSE(limit.allow("a", t + 100));
  EXPECT_FALSE(limit.allow("a", t + 50)) << "a clock going back gives nothing";
}

TEST(RateLimit, OffWhenRateIsZero) {
  hvserver::RateLimiter limit(0, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(limit.allow("a", 1));
}

TEST(RateLimit, ForgetsIdleAddressesOnly) {
  hvserver::RateLimiter limit(1, 2);
  limit.allow("busy", 0);
  limit.allow("busy", 0);
  for (int i = 0; i < 5000; ++i) limit.allow("idle" + std::to_string(i), 0);
  limit.allow("trigger", 10);  // the idle buckets refilled by now
  EXPECT_LT(limit.trackedKeys(), 100u);
  hvserver::RateLimiter kept(1, 2);
  kept.allow("busy", 0);
  kept.allow("busy", 0);
  for (int i = 0; i < 5000; ++i) kept.allow("idle" + std::to_string(i), 0);
  // At 0.5 seconds the bucket holds half a token. A dropped one would start full again, with 2,
  // and let this call through.
  EXPECT_FALSE(kept.allow("busy", 0.5)) << "an emptied bucket survives the pruning";
}
