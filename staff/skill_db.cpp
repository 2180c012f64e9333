/*
 * Loads the skill table into one shared vector and answers lookups by scanning it. LoadSkillDB has
 * to run first; until then the count is 0 and no id is found.
 */
#include "staff/skill_db.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/data_file.h"

// Pointers from GetSkillData point into this vector, so a reload leaves them dangling.
std::vector<_SKILLDB> __skillList;

namespace {

constexpr int kFirstDataLine = 2;  // a header line and a line of level numbers come first
constexpr int kFirstValueColumn = 4;

const char* const kWorkNames[] = {"비서", "선장", "항해사", "기관사", "항구"};

template <size_t N>
void CopyCell(char (&dest)[N], int line, int col) {
  std::snprintf(dest, N, "%s", M_GetTableStr(line, col));
}

}  // namespace

bool LoadSkillDB() {
  __skillList.clear();
  if (!M_LoadTableFile("db_skill")) return false;
  for (int line = kFirstDataLine; line < M_GetTableCol(); ++line) {
    if (!*M_GetTableStr(line, 0)) continue;  // the empty line after the last line feed
    _SKILLDB row;
    row.id = M_GetTableInt(line, 0);
    CopyCell(row.work, line, 1);
    CopyCell(row.category, line, 2);
    CopyCell(row.arg, line, 3);
    // Level 0 sits in column 4 and level 20 in column 24.
    for (int level = 0; level <= kSkillLevelMax; ++level) {
      const float v = M_GetTableFloat(line, kFirstValueColumn + level);
      // One NaN or infinite cell would spoil each sum it enters, so it counts as 0.
      row.value[level] = std::isfinite(v) ? v : 0.0f;
    }
    __skillList.push_back(row);
  }
  return true;
}

// If an id occurs twice, the earlier row wins.
const _SKILLDB* GetSkillData(int id) {
  for (const auto& row : __skillList) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

int GetSkillCount() { return static_cast<int>(__skillList.size()); }

int GetSkillWorkType(const char* work) {
  if (!work) return 0;
  // The code is the array position plus one ("선장" at index 1 gives 2), so reordering the names
  // changes the codes.
  for (int i = 0; i < 5; ++i) {
    if (!std::strcmp(work, kWorkNames[i])) return i + 1;
  }
  return 0;
}

float GetSkillValue(const _SKILLDB& row, int level) { return row.value[std::clamp(level, 0, kSkillLevelMax)]; }
