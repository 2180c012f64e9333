#include "screens/all_screens.h"
#include "screens/common/game_hooks.h"
#include "screens/common/screen_registry.h"
#include "screens/staff/employee_costume_scene.h"
#include "screens/staff/employee_info_scene.h"
#include "screens/staff/employee_scene.h"
#include "screens/staff/new_costume_scene.h"

#include "fleet/fleet_view.h"
#include "staff/employee.h"

#include <utility>

#include "engine/director.h"

// Arguments by name: "GameEmployeeScene" takes the tab (0..6); "GameEmployeeChooseScene"
// takes work type * 1,000,000 + work target (ship uid, port id or secretary slot) and opens
// the list in choose mode; "GameEmployeeInfoScene" takes an employee's id (view mode) and
// "GameEmployeeCostumeScene" one too (0: browse only).
void RegisterStaffScreens() {
  RegisterScreen("GameEmployeeScene", [](int tab) { return GameEmployeeScene::scene(tab, 0, 0); });
  RegisterScreen("GameEmployeeChooseScene", [](int arg) {
    return GameEmployeeScene::scene(GameEmployeeScene::kTabIdle, arg / 1000000, arg % 1000000);
  });
  RegisterScreen("GameEmployeeInfoScene", [](int uniqID) {
    return GameEmployeeInfoScene::scene(GameEmployeeInfoScene::kTypeView, uniqID, 0, 0);
  });
  RegisterScreen("GameEmployeeCostumeScene",
                 [](int uniqID) { return GameEmployeeCostumeScene::scene(uniqID); });
  RegisterScreen("GameNewCostumeScene",
                 [](int costumeID) { return GameNewCostumeScene::scene(costumeID); });
  // The level-up notices end in these two.
  FleetView fleet = GetFleetView();
  fleet.openNewCostume = [](const _COSTUME& costume) {
    engine::Director::instance().pushScene(GameNewCostumeScene::scene(costume.id));
  };
  fleet.openHireOffer = [] {
    engine::Director::instance().pushScene(
        GameEmployeeInfoScene::scene(GameEmployeeInfoScene::kTypeHireOffer, 0, 0, 0));
  };
  SetFleetView(std::move(fleet));
  // The first secretary of a new game is confirmed on the info screen.
  GetGameHooks().openFirstSecretaryInfo = [](int uniqID) {
    engine::Director::instance().pushScene(
        GameEmployeeInfoScene::scene(GameEmployeeInfoScene::kTypeFirstSecretary, uniqID, 0, 0));
    return true;
  };
}
