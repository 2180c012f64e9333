/*
 * Wraps the shared employee manager in small callbacks that look it up again on each call, so no
 * employee pointer is kept between calls.
 */
#include "staff/staff_bind.h"

#include <algorithm>

#include "economy/currency.h"
#include "foundation/helpers.h"
#include "staff/employee.h"
#include "world/skill_hooks.h"

void BindStaffHooks() {
  StaffHooks hooks;
  hooks.skillTotal = [](const char* key) { return clEmployeeManager::share()->getSkillTotalArg(key); };
  hooks.portManagerSkillTotal = [](int portId, const char* key) {
    clEmployeeManager* m = clEmployeeManager::share();
    // A port without a manager passes null here, which totals 0.
    return m->getSkillTotalArg(m->getByWork(kWorkPort, portId), key);
  };
  hooks.secretaryModel = [] {
    const _EMPLOYEE* e = clEmployeeManager::share()->getByWork(kWorkSecretary, 1);
    return e ? e->modelType : 0;
  };
  hooks.randomEmployeeModel = [] {
    clEmployeeManager* m = clEmployeeManager::share();
    const _EMPLOYEE* e = m->getByIndex(M_Rand(0, m->getCountAll()));
    return e ? e->modelType : 0;
  };
  hooks.levelChanged = [] {
    clEmployeeManager* m = clEmployeeManager::share();
    m->newBadge = true;
    // The slot limit only grows: a stored 6 stays 6 when the level allows 4.
    m->maxSlot = std::max(m->maxSlot, GetEmployeeMaxCont());
  };
  SetStaffHooks(std::move(hooks));
}
