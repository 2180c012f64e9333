/*
 * Checks experience, levels, grades and the resource bar against a generated table of 100 levels.
 * Adding experience changes the record, pays the rewards, saves and sets a pending flag; a later
 * update call turns that flag into one celebration, provided a scene exists and the popup slot is
 * free. Grades work in the same two steps: GetGrade stores the grade, and OpenGradeUp celebrates a
 * rise. The fixture records saves and cards, so the tests can count them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/celebration_view.h"
#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "economy/resource_bar_view.h"
#include "engine/file_utils.h"
#include "tests/economy/model_fixture.h"
#include "world/skill_hooks.h"

namespace {

// Serves only as a non-null marker; the views bound in these tests ignore the node they receive.
engine::Node* FakeScene() { return reinterpret_cast<engine::Node*>(0x1000); }

class ProgressionTest : public ModelTest {
 protected:
  // The base set-up has to run first, since it creates the asset folder and clears the hooks and
  // views that are bound here.
  void SetUp() override {
    ModelTest::SetUp();
    // Levels 1..100; level 100's line names other rewards than the fixed 1000 / 2.
    std::vector<std::vector<std::string>> rows = {{"level", "exp", "gold", "stars", "item", "c5", "c6", "cost", "min"}};
    for (int level = 1; level <= 100; ++level) {
      // The columns follow the level by simple rules, so expected values can be worked out: level
      // 7 needs 700 experience, gives 70 gold and 1 star, and has cost 21 and minutes 14.
      rows.push_back({std::to_string(level), std::to_string(level == 100 ? 0 : 100 * level),
                      std::to_string(level == 100 ? 5555 : 10 * level), level == 100 ? "9" : "1", "5", "x", "y",
                      std::to_string(level * 3), std::to_string(level * 2)});
    }
    WriteAsset("data/db_upgrade.tsv", Table(rows));
    ASSERT_TRUE(LoadLevelData());
    GetModelHooks().save = [this](bool upload) { saves.push_back(upload); };
    CelebrationView view;
    // Reads the member at call time, so a test can block and free the popup slot between two
    // updates.
    view.isPopupIdle = [this] { return popupIdle; };
    view.showLevelUp = [this](engine::Node*, const LevelUpCard& c) { levelCards.push_back(c); };
    view.showGradeUp = [this](engine::Node*, const GradeUpCard& c) { gradeCards.push_back(c); };
    SetCelebrationView(view);
  }
  std::vector<bool> saves;
  bool popupIdle = true;
  std::vector<LevelUpCard> levelCards;
  std::vector<GradeUpCard> gradeCards;
};

TEST_F(ProgressionTest, LevelTableColumns) {
  EXPECT_EQ(__nextEXP.size(), 100u);
  const _LEVELRECORD* r = GetLevelManager(7);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nextExp, 700);
  EXPECT_EQ(r->levelUpGold, 70);
  EXPECT_EQ(r->levelUpStars, 1);
  EXPECT_EQ(r->worldItemAmount, 5);
  EXPECT_EQ(r->shipUpgradeCost, 21);
  EXPECT_EQ(r->shipUpgradeMinutes, 14);
  EXPECT_EQ(GetNextExp(7), 700);
  // Levels outside the table need 0 experience and have no record, while level 0 stands for the
  // player's current level.
  EXPECT_EQ(GetNextExp(-1), 0);
  EXPECT_EQ(GetNextExp(200), 0);
  EXPECT_EQ(GetLevelManager(101), nullptr);
  rm.level = 3;
  EXPECT_EQ(GetLevelManager(0)->level, 3);
}

TEST_F(ProgressionTest, ExperienceBelowTheRequirementSavesLocally) {
  // One point short of the 100 needed at level 1: no level-up, and the save stays local, with the
  // upload flag false.
  AddExp(99);
  EXPECT_EQ(rm.level, 1);
  EXPECT_EQ(rm.exp, 99);
  EXPECT_EQ(saves, std::vector<bool>{false});
  EXPECT_FALSE(sys.levelUpPending);
}

TEST_F(ProgressionTest, LevelUpDropsTheExcessGrantsTheNewLevelsRewardsAndUploads) {
  SetGold(0);
  SetCristal(0);
  // The 50 points above the requirement are lost, not carried over. The reward is that of the
  // level reached: 10 x 2 = 20 gold and 1 star.
  AddExp(150);  // 100 needed at level 1
  EXPECT_EQ(rm.level, 2);
  EXPECT_EQ(rm.exp, 0);
  EXPECT_EQ(GetGold(), 20);
  EXPECT_EQ(GetCristal(), 1);
  EXPECT_TRUE(sys.levelUpPending);
  EXPECT_EQ(saves, std::vector<bool>{true});
}

TEST_F(ProgressionTest, RewardsAtLevels99And100) {
  struct Case {
    int level, gold, stars, levelAfter;
  } cases[] = {
      {98, 990, 1, 99},     // the table's line of level 99
      {99, 1000, 2, 100},   // fixed, whatever the table's line 100 says
      {100, 0, 0, 100},     // the cap: nothing at all
  };
  for (const auto& c : cases) {
    rm.level = c.level;
    rm.exp = 0;
    SetGold(0);
    SetCristal(0);
    saves.clear();
    // Far more than any requirement in the table, yet one call raises the level by one at most. At
    // level 100 nothing is paid and nothing is saved.
    AddExp(1000000);
    EXPECT_EQ(rm.level, c.levelAfter) << c.level;
    EXPECT_EQ(GetGold(), c.gold) << c.level;
    EXPECT_EQ(GetCristal(), c.stars) << c.level;
    EXPECT_EQ(saves.size(), c.level == 100 ? 0u : 1u) << c.level;
  }
}

TEST_F(ProgressionTest, ExperienceSkillAddsItsPercent) {
  StaffHooks staff;
  // The hook answers only to this one skill key, so the bonus shows that the key is the one asked
  // for.
  staff.skillTotal = [](const char* key) { return std::string(key) == "경험치" ? 25.0f : 0.0f; };
  SetStaffHooks(staff);
  AddExp(30);
  EXPECT_EQ(rm.exp, 37);  // 30 + trunc(7.5)
}

TEST_F(ProgressionTest, TwoLevelUpsShowOneCelebration) {
  AddExp(100);
  // Level 2 needs 200, so this is the second rise before any update. The pending state is one
  // flag, not a queue: the single card shows level 3 and the 30 gold of that level alone, not the
  // sum of both rewards.
  AddExp(200);
  EXPECT_EQ(rm.level, 3);
  EXPECT_TRUE(UpdateLevelUp(FakeScene()));
  EXPECT_FALSE(UpdateLevelUp(FakeScene()));
  ASSERT_EQ(levelCards.size(), 1u);
  EXPECT_EQ(levelCards[0].level, 3);
  EXPECT_EQ(levelCards[0].gold, 30);
  EXPECT_EQ(levelCards[0].stars, 1);
}

// A refused update keeps the flag set, so the celebration is delayed and not lost.
TEST_F(ProgressionTest, LevelUpWaitsForAFreePopupSlotAndAScene) {
  AddExp(100);
  popupIdle = false;
  EXPECT_FALSE(UpdateLevelUp(FakeScene()));
  popupIdle = true;
  EXPECT_FALSE(UpdateLevelUp(nullptr));
  EXPECT_TRUE(sys.levelUpPending);
  EXPECT_TRUE(UpdateLevelUp(FakeScene()));
  EXPECT_FALSE(sys.levelUpPending);
}

TEST_F(ProgressionTest, LevelUpCardCarriesPicturesAndShare) {
  StaffHooks staff;
  // Both hooks return model 4, so the card must drop the second picture and report 0 for it.
  staff.secretaryModel = [] { return 4; };
  staff.randomEmployeeModel = [] { return 4; };  // the same look is not shown twice
  SetStaffHooks(staff);
  SetCelebrationShareLinks("pic", "link");
  rm.level = 99;
  AddExp(100000);
  ASSERT_TRUE(UpdateLevelUp(FakeScene()));
  const LevelUpCard& c = levelCards.back();
  EXPECT_EQ(c.level, 100);
  EXPECT_EQ(c.gold, 1000);
  EXPECT_EQ(c.stars, 2);
  EXPECT_EQ(c.secretaryModel, 4);
  EXPECT_EQ(c.otherModel, 0);
  EXPECT_EQ(c.share.title, "Harbovale Tycoon");
  EXPECT_EQ(c.share.message, "레벨 100 달성!!");
  EXPECT_EQ(c.share.picture, "pic");
  EXPECT_EQ(c.share.link, "link");
  // The share reward is checked by its bounds only, 2 to 9 stars.
  EXPECT_GE(c.share.rewardStars, 2);
  EXPECT_LE(c.share.rewardStars, 9);
}

// A threshold belongs to the higher grade: 9999 is grade 0 and 10000 is grade 1. The last total
// does not fit into 32 bits, so the parameter must stay wider. The call also stores its result in
// rm.grade.
TEST_F(ProgressionTest, GradesAtTheThresholds) {
  struct Case {
    long long total;
    int grade;
  } cases[] = {{-5, 0},      {0, 0},        {9999, 0},     {10000, 1},     {74999, 1},
               {75000, 2},   {499999, 2},   {500000, 3},   {999999, 3},    {1000000, 4},
               {10000000, 4}, {99999999, 4}, {100000000, 4}, {5000000000LL, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(GetGrade(c.total), c.grade) << c.total;
    EXPECT_EQ(rm.grade, c.grade) << c.total;
  }
  EXPECT_EQ(GetGradeMinCoin(3), 500000);
  EXPECT_EQ(GetGradeMaxCoin(3), 1000000);
  EXPECT_STREQ(GetGradeStr(4), "GRADE A");
  EXPECT_STREQ(GetGradeKeyword(2), "World C");
  // Grades outside the range still give a usable text: the plain keyword for -1, an empty string
  // for 9.
  EXPECT_STREQ(GetGradeKeyword(-1), "World");
  EXPECT_STREQ(GetGradeStr(9), "");
}

TEST_F(ProgressionTest, GradeUpCelebratesOnceAndOnlyARise) {
  std::vector<std::string> logs;
  GetModelHooks().postCurrencyLog = [&](const char*, const char* r, int, int, int) { logs.push_back(r); };
  int rankingStored = 0;
  GetModelHooks().gradeCelebrated = [&] { ++rankingStored; };
  SetGold(0);
  SetCristal(0);
  EXPECT_FALSE(OpenGradeUp(FakeScene()));  // grade 0
  // Called for its side effect: it stores grade 3, which OpenGradeUp then finds above the last one
  // celebrated.
  GetGrade(600000);
  EXPECT_TRUE(OpenGradeUp(FakeScene()));
  EXPECT_FALSE(OpenGradeUp(FakeScene()));
  EXPECT_EQ(GetGold(), 1000);
  EXPECT_EQ(GetCristal(), 2);
  EXPECT_EQ(rm.lastGrade, 3);
  EXPECT_EQ(rankingStored, 1);
  // The gold and the stars are logged separately, so one celebration makes two entries.
  EXPECT_EQ(logs, (std::vector<std::string>{"Rank Up", "Rank Up"}));
  ASSERT_EQ(gradeCards.size(), 1u);
  EXPECT_EQ(gradeCards[0].grade, 3);
  EXPECT_EQ(gradeCards[0].gradeText, "GRADE B");
  EXPECT_EQ(gradeCards[0].share.message, "GRADE B 달성!!");
  EXPECT_EQ(gradeCards[0].share.rewardGold, 1000);
  // Falling back and rising to the same grade is no new celebration.
  GetGrade(100);
  GetGrade(600000);
  EXPECT_FALSE(OpenGradeUp(FakeScene()));
}

TEST_F(ProgressionTest, MissingTableLeavesRequirementsAtZero) {
  InitLevelData();
  // The folder does not exist, so no table can be found after the loaded one was dropped.
  engine::FileUtils::instance().setSearchPaths({dir() + "/nothing"});
  EXPECT_FALSE(LoadLevelData());
  EXPECT_EQ(GetNextExp(1), 0);
  // A requirement of 0 gives an empty bar; it must not be used as a divisor.
  EXPECT_EQ(ExperienceBarScale(1, 0, GetNextExp(1)), 0.0f);
}

TEST_F(ProgressionTest, ResourceBarEasesTowardsTheRealValues) {
  std::vector<ResourceBarState> shown;
  SetResourceBarView([&](engine::Node*, const ResourceBarState& s) { shown.push_back(s); });
  SetGold(1000);
  SetCristal(10);
  // The second argument skips the easing and shows the real values at once.
  UpdateResourceUI(FakeScene(), true);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].shownGold, 1000);  // at once
  SetGold(1800);
  SetCristal(2);
  std::vector<int> golds;
  for (int i = 0; i < 5; ++i) {
    // Without arguments the call draws on the node given before. Each step covers an eighth of the
    // remaining distance, rounded down: 800 / 8 = 100 gives 1100, then 700 / 8 = 87 gives 1187,
    // then 613 / 8 = 76 gives 1263.
    UpdateResourceUI();
    golds.push_back(shown.back().shownGold);
  }
  EXPECT_EQ(golds, (std::vector<int>{1100, 1187, 1263, 1330, 1388}));
  // Stars go from 10 to 9 with a step of -1; the next step, -7 / 8, is 0, so the bar jumps to 2.
  // Without that jump it would never arrive.
  EXPECT_EQ(shown.back().shownStars, 2);  // steps of 0 land at once
  SetGold(-50);
  UpdateResourceUI(FakeScene(), true);
  EXPECT_TRUE(shown.back().goldNegative);
  ForgetResourceUI(FakeScene());
  const size_t n = shown.size();
  // Once the node is forgotten, an update must draw nothing, or it would use a scene that is gone.
  UpdateResourceUI();
  EXPECT_EQ(shown.size(), n);
}

TEST_F(ProgressionTest, ExperienceBarScale) {
  EXPECT_FLOAT_EQ(ExperienceBarScale(5, 250, 500), 0.5f);
  // At level 100 the bar is full although the requirement is 0; at a lower level a requirement of
  // 0 or less leaves it empty.
  EXPECT_FLOAT_EQ(ExperienceBarScale(100, 0, 0), 1.0f);
  EXPECT_FLOAT_EQ(ExperienceBarScale(5, 250, 0), 0.0f);
  EXPECT_FLOAT_EQ(ExperienceBarScale(5, 250, -3), 0.0f);
}

TEST_F(ProgressionTest, RealLevelTableLoads) {
  if (!UseRealAssets("data/db_upgrade.tsv")) GTEST_SKIP() << "no level table in the assets";
  // Drops the generated rows loaded in SetUp, so the checks see only the real table.
  InitLevelData();
  ASSERT_TRUE(LoadLevelData());
  EXPECT_GE(__nextEXP.size(), 100u);
  // Level 100 is left out, since it is the cap and may have a requirement of 0.
  for (int level = 1; level < 100; ++level) EXPECT_GT(GetNextExp(level), 0) << level;
}

}  // namespace
