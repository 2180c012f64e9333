/*
 * Sets balances through the setters, changes them through the Add functions and checks the getters
 * together with the log calls made on the way. The fixture replaces the postCurrencyLog hook with
 * one that stores its arguments in log, in call order. Gold may fall below zero, while stars,
 * tokens, passes and hearts are expected to stop there or stay above.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "tests/economy/model_fixture.h"

namespace {

struct LogEntry {
  std::string currency, reason;
  int amount, total, level;
};

class CurrencyTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The hook holds a pointer to this fixture, so it may only be called while the fixture lives.
    GetModelHooks().postCurrencyLog = [this](const char* c, const char* r, int a, int t, int l) {
      log.push_back({c, r, a, t, l});
    };
  }
  std::vector<LogEntry> log;
};

TEST_F(CurrencyTest, GoldMayGoNegativeAndEveryReasonedChangeIsLogged) {
  SetGold(100);
  rm.level = 7;
  AddGold(-250, "Salary");
  EXPECT_EQ(GetGold(), -150);
  // A zero amount is not logged, and neither is a change with an empty reason, though it still
  // counts: -150 + 50 = -100.
  AddGold(0, "Nothing");
  AddGold(50, "");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].currency, "Gold");
  EXPECT_EQ(log[0].reason, "Salary");
  EXPECT_EQ(log[0].amount, -250);
  EXPECT_EQ(log[0].total, -150);
  EXPECT_EQ(log[0].level, 7);
  EXPECT_EQ(GetGold(), -100);
}

TEST_F(CurrencyTest, StarsStopAtZeroAndSpendsAreLogged) {
  SetCristal(5);
  AddCristal(-8, "배 구입 (601)");
  EXPECT_EQ(GetCristal(), 0);
  SetCristal(-3);
  EXPECT_EQ(GetCristal(), 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].currency, "Star");
  // The logged total is the balance after the stop at zero, not 5 - 8 = -3.
  EXPECT_EQ(log[0].total, 0);
}

TEST_F(CurrencyTest, PassTokensAndExpressPassesLogOnlyGains) {
  SetPassToken(10);
  AddPassToken(-4, "Sail");
  AddPassToken(6, "Reward");
  EXPECT_EQ(GetPassToken(), 12);
  SetExpressPass(1);
  AddExpressPass(-5, "Use");
  EXPECT_EQ(GetExpressPass(), 0);
  AddExpressPass(2, "Gift");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].currency, "Token");
  EXPECT_EQ(log[0].total, 12);
  EXPECT_EQ(log[1].currency, "Express");
  EXPECT_EQ(log[1].amount, 2);
}

TEST_F(CurrencyTest, HeartsNeverGoBelowZeroAndAreNotLogged) {
  EXPECT_EQ(GetHeart(), 20);  // new game
  AddHeart(-25);
  EXPECT_EQ(GetHeart(), 0);
  AddHeart(3);
  EXPECT_EQ(GetHeart(), 3);
  EXPECT_TRUE(log.empty());
}

TEST_F(CurrencyTest, AdditionsSaturateInsteadOfWrapping) {
  SetGold(2147483000);
  AddGold(1000000, "Big");
  EXPECT_EQ(GetGold(), 2147483647);
  SetGold(-2147483000);
  AddGold(-1000000, "Big");
  EXPECT_EQ(GetGold(), -2147483647 - 1);
}

TEST_F(CurrencyTest, ShipSlotPrices) {
  // The prices fit 1500 * slots - 500, plus 500 for each full five slots: 9 slots give 13000 + 500
  // = 13500.
  struct Case {
    int slots, cost;
  } cases[] = {{3, 4000}, {4, 5500}, {5, 7500}, {9, 13500}, {10, 15500}, {29, 45500}};
  for (const auto& c : cases) {
    SetShipSlotCount(c.slots);
    EXPECT_EQ(GetShipSlotAddCost(), c.cost) << c.slots;
  }
  // The loop leaves 29 slots. Adding two gives 31, so the add function does not apply the maximum
  // of 30.
  AddShipSlotCount(2);
  EXPECT_EQ(GetShipSlotCount(), 31);
  EXPECT_EQ(GetShipSlotMaxCount(), 30);
}

TEST_F(CurrencyTest, EmployeeLimitFollowsTheLevelUpTo100) {
  for (int level : {1, 57, 100, 140}) {
    rm.level = level;
    EXPECT_EQ(GetEmployeeMaxCont(), std::min(level, 100));
  }
}

}  // namespace
