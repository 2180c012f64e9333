#include <algorithm>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/progression.h"
#include "foundation/helpers.h"
#include "foundation/sound.h"
#include "staff/employee.h"
#include "staff/staff_view.h"

namespace {

constexpr int kPayInterval = 86400;

void GainExp(_EMPLOYEE& e, int amount) {
  if (e.level > kEmployeeLevelMax - 1) return;
  e.exp = AddClamped(e.exp, amount);
  const int next = GetNextExp(e.level);
  // A level table without a requirement for this level (missing or damaged) must not turn
  // every voyage stop into a level.
  if (next > 0 && e.exp >= next) {
    e.exp = 0;
    e.level = std::max(e.level, 0) + 1;
  }
}

}  // namespace

int SalaryFor(int level) { return AddClamped(200, 60LL * (std::clamp(level, 1, kEmployeeLevelMax) - 1)); }

int clEmployeeManager::getSalary(int workType) const {
  int64_t sum = 0;
  for (const auto& e : employees) {
    if (e.workType == workType) sum += e.salary;
  }
  return AddClamped(sum, 0);
}

int clEmployeeManager::getSalaryAll() {
  int64_t sum = 0;
  for (auto& e : employees) {
    e.salary = SalaryFor(e.level);
    sum += e.salary;
  }
  return AddClamped(sum, 0);
}

void clEmployeeManager::updateSec() {
  const int32_t now = M_GetCurrentTimeSec();
  // A payday further away than one interval means the clock went back; count the day from now.
  if (nextSalaryTime == 0 || static_cast<int64_t>(nextSalaryTime) - now > kPayInterval) {
    nextSalaryTime = AddClamped(now, kPayInterval);
    return;
  }
  if (now < nextSalaryTime) return;
  // One payment however many days passed.
  nextSalaryTime = AddClamped(now, kPayInterval);
  AddGold(-getSalaryAll(), "Salary");
  ShowStaffPopup("급여 지급 완료", GetGold() < 0 ? "급여가 모두 지급되었습니다. 하지만, 자금이 바닥을 드러냈습니다."
                                                : "급여가 모두 지급되었습니다. 직원들이 모두 의욕이 넘치고 있습니다.");
  M_PlayEffect("sound/effect/buy");
  CallSave(false);
}

void clEmployeeManager::addExp(int amount, int workType, int workID) {
  for (auto& e : employees) {
    if (e.workType == workType && (workID == 0 || e.workID == workID)) GainExp(e, amount);
  }
}

void clEmployeeManager::addExpAll(int amount) {
  for (auto& e : employees) {
    if (e.workType != kWorkIdle) GainExp(e, amount);
  }
}
