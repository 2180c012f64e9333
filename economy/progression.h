#pragma once
// Experience, levels and grades: the level table "db_upgrade", AddExp with its level-up
// rewards, the grade of the total income, and the two celebrations.
#include <cstdint>
#include <vector>

namespace engine {
class Node;
}

constexpr int kLevelCap = 100;
constexpr int kLevelSlots = 200;
constexpr int kGradeThresholdCount = 8;
constexpr int kGradeLetterCount = 7;

struct _LEVELRECORD {
  int32_t level = 0;
  int32_t nextExp = 0;           // experience from this level to the next
  int32_t levelUpGold = 0;       // granted on reaching this level
  int32_t levelUpStars = 0;
  int32_t worldItemAmount = 0;   // the world map's floating item at this level
  int32_t shipUpgradeCost = 0;   // base ship upgrade cost
  int32_t shipUpgradeMinutes = 0;
};

extern std::vector<_LEVELRECORD> __nextEXP;
extern int32_t __nextExp[kLevelSlots];
extern const int32_t __gradeMinCoin[kGradeThresholdCount];
extern const char* const __gradeText[kGradeLetterCount];

bool LoadLevelData();
// Empties the level table (tests; a missing table at start-up leaves it empty).
void InitLevelData();
int GetNextExp(int level);
// The record of that level, 0 meaning the current level; nullptr when the table lacks it.
const _LEVELRECORD* GetLevelManager(int level = 0);
void AddExp(int amount);
// Shows the level-up celebration when one is pending; true when it was shown.
bool UpdateLevelUp(engine::Node* scene);

// Grade of a total income; the stored grade follows it.
int GetGrade(int64_t total);
// The grade rule alone (no store).
int GradeOfTotal(int64_t total);
int GetGradeMinCoin(int i);
int GetGradeMaxCoin(int i);
const char* GetGradeStr(int i);
const char* GetGradeKeyword(int i);
// Shows the grade-up celebration (and grants its reward) when the grade rose; true when shown.
bool OpenGradeUp(engine::Node* scene);
