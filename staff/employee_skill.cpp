#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/helpers.h"
#include "staff/employee.h"
#include "staff/skill_db.h"
#include "staff/staff_view.h"

namespace {

// Random draws tried for a skill of one work before the table is searched in order.
constexpr int kSkillDraws = 200;
constexpr const char* kAbilityUp = "능력 향상";

int FirstEmptySlot(const _EMPLOYEE& e) {
  for (int i = 0; i < kEmployeeSkillSlots; ++i) {
    if (e.skill[i].workType == 0) return i;
  }
  return -1;
}

void Fill(_EMPLOYEESKILL& slot, const _SKILLDB& row, int workType) {
  slot.skillID = row.id;
  slot.level = 1;
  slot.workType = workType;
  std::snprintf(slot.arg, sizeof slot.arg, "%s", row.arg);
  std::snprintf(slot.category, sizeof slot.category, "%s", row.category);
  slot.value = GetSkillValue(row, 1);
}

const _SKILLDB* DrawSkill() { return GetSkillData(M_Rand(1, GetSkillCount() + 1)); }

// A slot pays off only while its work is the employee's.
float Total(const _EMPLOYEE* e, const char* key, bool byCategory) {
  if (!e || !key || e->workType == kWorkIdle) return 0.0f;
  float sum = 0.0f;
  for (const auto& s : e->skill) {
    if (s.workType == 0 || s.workType != e->workType) continue;
    if (!std::strcmp(byCategory ? s.category : s.arg, key)) sum += s.value;
  }
  return sum;
}

}  // namespace

int clEmployeeManager::addSkillData(_EMPLOYEE* e, int workType) {
  if (!e) return 0;
  const int at = FirstEmptySlot(*e);
  if (at < 0) return 0;
  for (int draw = 0; draw < kSkillDraws; ++draw) {
    const _SKILLDB* row = DrawSkill();
    if (!row) return 1;  // a missing row leaves the slot as it was
    if (GetSkillWorkType(row->work) == workType) {
      Fill(e->skill[at], *row, workType);
      return 1;
    }
  }
  // The draws keep missing: take the first row of the work, if the table has one at all.
  for (const auto& row : __skillList) {
    if (GetSkillWorkType(row.work) == workType) {
      Fill(e->skill[at], row, workType);
      return 1;
    }
  }
  return 0;
}

int clEmployeeManager::addRandSkillData(_EMPLOYEE* e) {
  if (!e) return 0;
  const int at = FirstEmptySlot(*e);
  if (at < 0) return 0;
  const _SKILLDB* row = DrawSkill();
  if (!row) return 0;
  Fill(e->skill[at], *row, GetSkillWorkType(row->work));
  return 1;
}

int FirstEmptySkillSlot(const _EMPLOYEE& e) { return FirstEmptySlot(e); }

int SkillUpgradeCostFor(int level) {
  const int l = std::clamp(level, 1, kSkillLevelMax);
  return 250 * (l + l / 5);
}

int clEmployeeManager::upgradeSkillCost(const _EMPLOYEE* e, int slot) const {
  if (!e || slot < 0 || slot >= kEmployeeSkillSlots) return 0;
  return SkillUpgradeCostFor(e->skill[slot].level);
}

int clEmployeeManager::upgradeSkill(_EMPLOYEE* e, int slot) {
  if (!e || slot < 0 || slot >= kEmployeeSkillSlots) return -3;
  _EMPLOYEESKILL& s = e->skill[slot];
  if (s.level >= kSkillLevelMax) {
    ShowStaffPopup("최고 레벨", "더 이상 능력을 향상할 수 없습니다.");
    return -1;
  }
  if (s.level >= e->level) return -2;
  const _SKILLDB* row = GetSkillData(s.skillID);
  if (!row) return -3;
  s.level += 1;
  s.value = GetSkillValue(*row, s.level);
  return 0;
}

float clEmployeeManager::getSkillTotalArg(const _EMPLOYEE* e, const char* key) const { return Total(e, key, false); }

float clEmployeeManager::getSkillCategoryTotalArg(const _EMPLOYEE* e, const char* key) const {
  return Total(e, key, true);
}

float clEmployeeManager::getSkillTotalArg(const char* key) const {
  float sum = 0.0f;
  for (const auto& e : employees) sum += Total(&e, key, false);
  return sum;
}

float clEmployeeManager::getSkillCategoryTotalArg(const char* key) const {
  float sum = 0.0f;
  for (const auto& e : employees) sum += Total(&e, key, true);
  return sum;
}

float clEmployeeManager::getSkillTotalArg(int workType, const char* key) const {
  float sum = 0.0f;
  for (const auto& e : employees) {
    if (e.workType == workType) sum += Total(&e, key, false);
  }
  return sum;
}

float clEmployeeManager::getSkillCategoryTotalArg(int workType, const char* key) const {
  float sum = 0.0f;
  for (const auto& e : employees) {
    if (e.workType == workType) sum += Total(&e, key, true);
  }
  return sum;
}

// The worker's own total, raised by the coaching ("능력 향상") of the ship's captain for an
// officer or engineer, and of the main secretary (slot 1) for everyone but secretaries and
// captains. Secretaries hold slot numbers, not ship or port ids, so the coaching secretary
// is the one in slot 1 rather than one matched by the worker's target.
float clEmployeeManager::lookupTotal(int workType, int workID, const char* key, bool byCategory) {
  const _EMPLOYEE* e = getByWork(workType, workID);
  if (!e) return 0.0f;
  float total = Total(e, key, byCategory);
  if (!(total > 0.0f)) {
    // Cost cuts ("수리비") are negative totals: they count as they are, without the coaching,
    // which only raises bonuses. Without the skill there is nothing to raise.
    return total < 0.0f ? total : 0.0f;
  }
  if (workType == kWorkOfficer || workType == kWorkEngineer) {
    const _EMPLOYEE* captain = getByWork(kWorkCaptain, workID);
    if (captain && captain != e) total += Total(captain, kAbilityUp, true);
  }
  if (workType != kWorkSecretary && workType != kWorkCaptain) {
    const _EMPLOYEE* secretary = getByWork(kWorkSecretary, 1);
    if (secretary && secretary != e) total += Total(secretary, kAbilityUp, true);
  }
  return total;
}

float clEmployeeManager::getSkillTotalArg(int workType, int workID, const char* key) {
  return lookupTotal(workType, workID, key, false);
}

float clEmployeeManager::getSkillCategoryTotalArg(int workType, int workID, const char* key) {
  return lookupTotal(workType, workID, key, true);
}
