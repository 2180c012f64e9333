/*
 * Forwards staff queries and the level notice to the bound callbacks, answering 0 or doing nothing
 * where a callback is unbound.
 */
#include "world/skill_hooks.h"

namespace {

StaffHooks g_staff;

}  // namespace

// Replaces the whole set at once, so a member left empty in the argument becomes unbound.
void SetStaffHooks(StaffHooks hooks) { g_staff = std::move(hooks); }

void ResetStaffHooks() { g_staff = StaffHooks{}; }

float GetStaffSkillTotal(const char* key) { return g_staff.skillTotal ? g_staff.skillTotal(key) : 0.0f; }

float GetPortManagerSkillTotal(int portId, const char* key) {
  return g_staff.portManagerSkillTotal ? g_staff.portManagerSkillTotal(portId, key) : 0.0f;
}

int GetSecretaryModel() { return g_staff.secretaryModel ? g_staff.secretaryModel() : 0; }

int GetOtherEmployeeModel(int secretaryModel) {
  const int model = g_staff.randomEmployeeModel ? g_staff.randomEmployeeModel() : 0;
  return model > 0 && model != secretaryModel ? model : 0;
}

void NotifyStaffLevelChanged() {
  if (g_staff.levelChanged) g_staff.levelChanged();
}
