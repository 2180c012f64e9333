#pragma once
// What the model asks of the staff (the employee manager): skill totals by key, the port
// manager's own total, the secretary's look and a random employee's look, and the level-up
// notice. The employee manager binds these when the game starts; unbound, every total is 0
// and there is no secretary.
#include <functional>

struct StaffHooks {
  // getSkillTotalArg(key) over all employees.
  std::function<float(const char* key)> skillTotal;
  // getSkillTotalArg(e, key) for e = getByWork(5, portId), the port's manager; 0 without one.
  std::function<float(int portId, const char* key)> portManagerSkillTotal;
  // modelType of getByWork(1, 1), the first secretary; 0 without one.
  std::function<int()> secretaryModel;
  // modelType of one randomly drawn employee; 0 without staff.
  std::function<int()> randomEmployeeModel;
  // The player's level changed (the manager raises its staff capacity).
  std::function<void()> levelChanged;
};

void SetStaffHooks(StaffHooks hooks);
void ResetStaffHooks();

float GetStaffSkillTotal(const char* key);
float GetPortManagerSkillTotal(int portId, const char* key);
int GetSecretaryModel();
// A random employee's model when it is above 0 and differs from the secretary's, else 0.
int GetOtherEmployeeModel(int secretaryModel);
void NotifyStaffLevelChanged();
