/*
 * Checks how gift items are looked up, granted and drawn at random. The fixture writes a four-row
 * item table, loads it, then binds the card view and the save hook to two recording vectors, so a
 * test opens a gift and reads the result from the counters, the cards and the saves. The random
 * tests instead call the draw directly, with the generator seeded just before. The last test swaps
 * the small table for the real one when the assets are available.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "economy/currency.h"
#include "economy/gift_view.h"
#include "economy/item.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "foundation/helpers.h"
#include "tests/economy/model_fixture.h"

namespace {

// A non-null marker only: the card view bound below ignores its node, so nothing in these tests
// may dereference the address.
engine::Node* FakeScene() { return reinterpret_cast<engine::Node*>(0x1000); }

class ItemTest : public ModelTest {
 protected:
  // The base set-up must come first, because it creates the folder WriteAsset writes to and drops
  // every binding; hooks bound before it would be lost.
  void SetUp() override {
    ModelTest::SetUp();
    // The amount column is what one piece of a gift is worth. Row 300 has a type that no gift
    // grants, which gives the refusal test an item that exists but cannot be opened.
    WriteAsset("data/db_items.tsv",
               Table({{"id", "name", "text", "type", "v4", "v5", "amount", "v7", "star", "v9", "t10", "t11"},
                      {"20", "tokens", "", "express", "9", "0", "5", "1", "1", "0", "icon", ""},
                      {"200", "star gift", "", "crystal", "0", "0", "3", "0", "0", "0", "", ""},
                      {"201", "gold gift", "", "gold", "0", "0", "500", "0", "0", "0", "", ""},
                      {"300", "odd", "", "hat", "0", "0", "1", "0", "0", "0", "", ""}}));
    ASSERT_TRUE(LoadItemData());
    SetGiftCardView([this](engine::Node*, const GiftCard& c) { cards.push_back(c); });
    GetModelHooks().save = [this](bool upload) { saves.push_back(upload); };
  }
  std::vector<GiftCard> cards;
  std::vector<bool> saves;
};

// The header row is not counted, and a second load returns true without appending the four rows
// again.
TEST_F(ItemTest, TableIsReadOncePerProcess) {
  ASSERT_EQ(__itemsList.size(), 4u);
  EXPECT_TRUE(LoadItemData());
  EXPECT_EQ(__itemsList.size(), 4u);
  const _ITEMDATA* item = GetItemData(20);
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->type, "express");
  // The index into values is the column position in the table: column 4 holds 9, the amount in
  // column 6 holds 5 and the star column 8 holds 1.
  EXPECT_EQ(item->values[4], 9);
  EXPECT_EQ(item->values[6], 5);
  EXPECT_EQ(item->values[8], 1);
  EXPECT_EQ(item->text10, "icon");
  EXPECT_EQ(GetItemData(999), nullptr);
}

// Each case pays count times amount into one counter: 3 x 500 = 1500 gold, 4 x 3 = 12 stars, 2 x 5
// = 10 tokens. The other two counters must stay at 0.
TEST_F(ItemTest, GiftGrantsCountTimesValueSavesAndShowsTheCard) {
  struct Case {
    int item, count, gold, stars, tokens, icon;
  } cases[] = {{201, 3, 1500, 0, 0, 10}, {200, 4, 0, 12, 0, 1}, {20, 2, 0, 0, 10, 20}};
  for (const auto& c : cases) {
    SetGold(0);
    SetCristal(0);
    SetPassToken(0);
    cards.clear();
    saves.clear();
    EXPECT_TRUE(OpenGiftBox(FakeScene(), c.item, c.count, "From a friend", "Gift"));
    EXPECT_EQ(GetGold(), c.gold);
    EXPECT_EQ(GetCristal(), c.stars);
    EXPECT_EQ(GetPassToken(), c.tokens);
    EXPECT_EQ(saves, std::vector<bool>{true});
    ASSERT_EQ(cards.size(), 1u);
    // Only one of the three expected values is non-zero per case, so their sum is the amount the
    // card must show.
    EXPECT_EQ(cards[0].amount, c.gold + c.stars + c.tokens);
    EXPECT_EQ(cards[0].icon, c.icon);
    EXPECT_EQ(cards[0].itemId, c.item);
    EXPECT_EQ(cards[0].caption, "From a friend");
  }
}

// Three separate refusals: no scene, an id missing from the table, and a known item of an
// unhandled type. A refused gift must leave gold, cards and saves untouched.
TEST_F(ItemTest, NothingWithoutASceneOrForAnUnknownItem) {
  SetGold(0);
  EXPECT_FALSE(OpenGiftBox(nullptr, 201, 3, nullptr, "Gift"));
  EXPECT_FALSE(OpenGiftBox(FakeScene(), 999, 3, nullptr, "Gift"));
  EXPECT_FALSE(OpenGiftBox(FakeScene(), 300, 3, nullptr, "Gift"));
  EXPECT_EQ(GetGold(), 0);
  EXPECT_TRUE(cards.empty());
  EXPECT_TRUE(saves.empty());
}

TEST_F(ItemTest, RandomGiftFollowsTheLevelBands) {
  struct Band {
    int level, tradeLevel, tokens, low, high;
    bool tokenGift;
  } bands[] = {
      {5, 2, 3, 10, 140, true},     {5, 2, 50, 10, 140, false}, {12, 0, 0, 50, 100, false},
      {23, 5, 0, 50, 200, false},   {24, 5, 0, 100, 200, false}, {34, 1, 0, 100, 120, false},
      {35, 20, 0, 300, 400, false},
  };
  for (const auto& b : bands) {
    std::map<int, int> items;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
      // The same seed is used twice: the first pass reveals the number the draw will roll first,
      // the second lets DrawRandGift roll it again, so the expected branch is known for each seed.
      M_SeedRand(seed);
      const int r = M_Rand(0, 100);
      M_SeedRand(seed);
      const GiftDraw g = DrawRandGift(b.level, b.tradeLevel, b.tokens);
      ++items[g.itemId];
      // A roll of 0 to 24 gives the token item only in a band that allows it; in the others the
      // same roll falls through to gold. The upper bound of the gold count is exclusive.
      if (b.tokenGift && r <= 24) {
        EXPECT_EQ(g.itemId, 20);
        EXPECT_EQ(g.count, 1);
      } else if (r >= 95) {
        EXPECT_EQ(g.itemId, 200);
        EXPECT_EQ(g.count, 1);
      } else {
        EXPECT_EQ(g.itemId, 201) << b.level << " r " << r;
        EXPECT_GE(g.count, b.low);
        EXPECT_LT(g.count, b.high);
      }
    }
    EXPECT_EQ(items.count(20) != 0, b.tokenGift) << b.level;
    EXPECT_GT(items[201], 0);
  }
}

TEST_F(ItemTest, EmptyRangeAndTheCap) {
  // Level 40 with trade level 10 draws M_Rand(300, 200): the range is empty, so 300.
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    M_SeedRand(seed);
    const GiftDraw g = DrawRandGift(40, 10, 0);
    // Star gifts carry a count of 1, so only gold draws can show the value of the empty range.
    if (g.itemId == 201) {
      EXPECT_EQ(g.count, 300);
    }
  }
  int capped = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    M_SeedRand(seed);
    const GiftDraw g = DrawRandGift(30, 500, 0);
    EXPECT_LE(g.count, 2000);
    // Counts how often the limit is hit; without one hit, the upper bound check alone would prove
    // nothing about the cap.
    capped += g.count == 2000;
  }
  EXPECT_GT(capped, 0);
}

TEST_F(ItemTest, PortGiftOpensWithTheGiftReason) {
  std::vector<std::string> reasons;
  GetModelHooks().postCurrencyLog = [&](const char*, const char* r, int, int, int) { reasons.push_back(r); };
  rm.level = 20;
  EXPECT_TRUE(OpenRandGiftBox(FakeScene(), 3));
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(reasons, std::vector<std::string>{"선물 상자"});
  EXPECT_TRUE(cards[0].caption.empty());
}

TEST_F(ItemTest, RealItemTableHoldsTheGiftItems) {
  if (!UseRealAssets("data/db_items.tsv")) GTEST_SKIP() << "no item table in the assets";
  // The table is read once, so the fixture rows must be dropped before the real ones can load.
  InitItemData();
  ASSERT_TRUE(LoadItemData());
  for (int id : {20, 200, 201}) {
    const _ITEMDATA* item = GetItemData(id);
    ASSERT_NE(item, nullptr) << id;
    // The amount is a factor of the grant, so a zero here would make the gift worth nothing.
    EXPECT_GT(item->values[6], 0) << id;
  }
}

}  // namespace
