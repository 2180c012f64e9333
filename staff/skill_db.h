#pragma once
// The skill table "db_skill": one row per skill, the work it belongs to, its effect category
// and name keys, and its effect in percent for every level.
#include <cstdint>
#include <vector>

constexpr int kSkillLevelMax = 20;

struct _SKILLDB {
  int32_t id = 0;
  char work[128] = {};      // "비서", "선장", "항해사", "기관사" or "항구"
  char category[128] = {};  // effect category key
  char arg[128] = {};       // skill name key
  float value[kSkillLevelMax + 1] = {};  // percent at level 0..20
};

extern std::vector<_SKILLDB> __skillList;

// Empties and fills the list; false (and the list left empty) when the table is missing.
bool LoadSkillDB();
const _SKILLDB* GetSkillData(int id);
int GetSkillCount();
// The work type code of a work name (1..5); 0 for any other text.
int GetSkillWorkType(const char* work);
// The row's value at a level, the level held to 0..20.
float GetSkillValue(const _SKILLDB& row, int level);
