/*
 * Turns experience into levels and total income into grades, and pays out gold and stars for both.
 * AddExp changes rm.exp and rm.level and grants the level reward at once, then sets
 * sys.levelUpPending; UpdateLevelUp shows the card later, when a scene is there and no popup is in
 * the way. Grades run differently: GetGrade merely stores the grade in rm.grade, and OpenGradeUp
 * pays the reward as it shows the card. LoadLevelData has to run before AddExp, whose thresholds
 * come from the level table.
 */
#include "economy/progression.h"

#include <cstring>

#include "economy/celebration_view.h"
#include "economy/company_watch.h"
#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "economy/text_format.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "world/skill_hooks.h"

std::vector<_LEVELRECORD> __nextEXP;
int32_t __nextExp[kLevelSlots];
// Entry i is the lowest total of grade i. GradeOfTotal stops at 4, so totals from 1000000 up share
// that grade.
const int32_t __gradeMinCoin[kGradeThresholdCount] = {0,       10000,    75000,    500000,
                                                      1000000, 10000000, 50000000, 100000000};
const char* const __gradeText[kGradeLetterCount] = {"No", "D", "C", "B", "A", "S", "R"};

namespace {

// Text keys and ranking names per grade letter; built once so the returned texts live on.
const char* const kGradeKeys[kGradeLetterCount] = {"GRADE No", "GRADE D", "GRADE C", "GRADE B",
                                                   "GRADE A",  "GRADE S", "GRADE R"};
const char* const kGradeKeywords[kGradeLetterCount] = {"World No", "World D", "World C", "World B",
                                                       "World A",  "World S", "World R"};

}  // namespace

void InitLevelData() {
  __nextEXP.clear();
  std::memset(__nextExp, 0, sizeof __nextExp);
}

bool LoadLevelData() {
  if (!M_LoadTableFile("db_upgrade")) return false;
  InitLevelData();
  for (int line = 1; line < M_GetTableCol(); ++line) {
    if (!*M_GetTableStr(line, 0)) continue;  // the empty line after the last line feed
    _LEVELRECORD r;
    r.level = M_GetTableInt(line, 0);
    r.nextExp = M_GetTableInt(line, 1);
    r.levelUpGold = M_GetTableInt(line, 2);
    r.levelUpStars = M_GetTableInt(line, 3);
    r.worldItemAmount = M_GetTableInt(line, 4);
    r.shipUpgradeCost = M_GetTableInt(line, 7);
    r.shipUpgradeMinutes = M_GetTableInt(line, 8);
    // A level outside 0..199 gets no threshold but stays in the list. For a repeated level the
    // last line sets the threshold, while GetLevelManager finds the first.
    if (r.level >= 0 && r.level < kLevelSlots) __nextExp[r.level] = r.nextExp;
    __nextEXP.push_back(r);
  }
  return true;
}

int GetNextExp(int level) { return level >= 0 && level < kLevelSlots ? __nextExp[level] : 0; }

// The pointer leads into __nextEXP and is invalid once the table is loaded again.
const _LEVELRECORD* GetLevelManager(int level) {
  if (level == 0) level = rm.level;
  for (const auto& r : __nextEXP) {
    if (r.level == level) return &r;
  }
  return nullptr;
}

void AddExp(int amount) {
  if (rm.level >= kLevelCap) return;
  const float skill = GetStaffSkillTotal("경험치");
  // The skill total is a percentage and the bonus is cut to whole points: 55 experience at 10
  // percent gives 5, so 60 in total.
  const int bonus = static_cast<int>(static_cast<float>(amount) * skill / 100.0f);
  amount = AddClamped(amount, bonus);
  rm.exp = AddClamped(rm.exp, amount);
  if (auto& w = GetCompanyWatch().exp) w(amount);
  if (rm.exp < GetNextExp(rm.level)) {
    CallSave(false);
    return;
  }
  // One level per call; what is left over is not carried into the new level.
  rm.exp = 0;
  rm.level += 1;
  const _LEVELRECORD* record = GetLevelManager(rm.level);
  // The cap level pays a fixed 100 * 10 = 1000 gold and 2 stars, whatever its table line says.
  // UpdateLevelUp repeats these numbers for the card, so change both together.
  if (rm.level == kLevelCap) {
    AddGold(rm.level * 10, "Level Up");
    AddCristal(2, "Level Up");
  } else if (record) {
    AddGold(record->levelUpGold, "Level Up");
    AddCristal(record->levelUpStars, "Level Up");
  }
  sys.levelUpPending = true;
  NotifyStaffLevelChanged();
  CallSave(true);
}

// The flag is cleared only after the checks pass, so a blocked celebration stays pending for a
// later call. Two level-ups before the card opens share one flag and give one card, for the newer
// level.
bool UpdateLevelUp(engine::Node* scene) {
  const CelebrationView& view = GetCelebrationView();
  if (!scene || !sys.levelUpPending || !view.showLevelUp || !IsPopupIdle()) return false;
  sys.levelUpPending = false;
  LevelUpCard card;
  card.level = rm.level;
  // The card shows what AddExp granted; a level without a table line granted nothing.
  if (rm.level >= kLevelCap) {
    card.gold = kLevelCap * 10;
    card.stars = 2;
  } else if (const _LEVELRECORD* record = GetLevelManager(rm.level)) {
    card.gold = record->levelUpGold;
    card.stars = record->levelUpStars;
  }
  card.secretaryModel = GetSecretaryModel();
  card.otherModel = GetOtherEmployeeModel(card.secretaryModel);
  card.share = MakeCelebrationShare(FormatText(GetLocalString("레벨 %d 달성!!"), {card.level}));
  card.share.rewardStars = M_Rand(2, 10);
  view.showLevelUp(scene, card);
  M_PlayEffect("sound/effect/Victory");
  return true;
}

// A total of 80000 lies between 75000 and 500000 and gives grade 2; a negative total matches no
// range and gives 0.
int GradeOfTotal(int64_t total) {
  if (total >= __gradeMinCoin[kGradeThresholdCount - 1]) return 4;
  int grade = 0;
  for (int i = 0; i + 1 < kGradeThresholdCount; ++i) {
    if (__gradeMinCoin[i] <= total && total < __gradeMinCoin[i + 1]) {
      grade = i;
      break;
    }
  }
  return grade > 4 ? 4 : grade;
}

// The stored grade can fall as well as rise; rm.lastGrade is left alone.
int GetGrade(int64_t total) {
  const int grade = GradeOfTotal(total);
  if (grade != rm.grade) rm.grade = grade;
  return grade;
}

int GetGradeMinCoin(int i) {
  return i >= 0 && i < kGradeThresholdCount ? __gradeMinCoin[i] : 0;
}

int GetGradeMaxCoin(int i) { return GetGradeMinCoin(i + 1); }

const char* GetGradeStr(int i) {
  if (i < 0 || i >= kGradeLetterCount) return "";
  return GetLocalString(kGradeKeys[i]);
}

const char* GetGradeKeyword(int i) {
  if (i < 0 || i >= kGradeLetterCount) return "World";
  return kGradeKeywords[i];
}

// rm.lastGrade keeps the highest grade celebrated, so a grade that falls and comes back pays
// nothing again, and a jump from 1 to 3 pays once. It is raised before the gradeCelebrated hook
// runs, so the hook sees the new value.
bool OpenGradeUp(engine::Node* scene) {
  const CelebrationView& view = GetCelebrationView();
  const int grade = rm.grade;
  if (!scene || grade <= rm.lastGrade || grade <= 0 || !view.showGradeUp || !IsPopupIdle())
    return false;
  GradeUpCard card;
  card.grade = grade;
  card.gradeText = GetGradeStr(grade);
  AddGold(1000, "Rank Up");
  AddCristal(2, "Rank Up");
  rm.lastGrade = grade;
  if (auto& f = GetModelHooks().gradeCelebrated) f();
  card.share = MakeCelebrationShare(FormatText(GetLocalString("%s 달성!!"), {card.gradeText}));
  card.share.rewardGold = 1000;
  view.showGradeUp(scene, card);
  M_PlayEffect("sound/effect/Win");
  return true;
}
