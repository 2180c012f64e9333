#include "screens/all_screens.h"
#include "screens/common/game_hooks.h"
#include "screens/common/screen_registry.h"
#include "screens/staff/employee_info_scene.h"
#include "screens/staff/employee_scene.h"

#include "engine/director.h"

// Arguments by name: "GameEmployeeScene" takes the tab (0..6); "GameEmployeeChooseScene"
// takes work type * 1,000,000 + work target (ship uid, port id or secretary slot) and opens
// the list in choose mode; "GameEmployeeInfoScene" takes an employee's id (view mode).
void RegisterStaffScreens() {
  RegisterScreen("GameEmployeeScene", [](int tab) { return GameEmployeeScene::scene(tab, 0, 0); });
  RegisterScreen("GameEmployeeChooseScene", [](int arg) {
    return GameEmployeeScene::scene(GameEmployeeScene::kTabIdle, arg / 1000000, arg % 1000000);
  });
  RegisterScreen("GameEmployeeInfoScene", [](int uniqID) {
    return GameEmployeeInfoScene::scene(GameEmployeeInfoScene::kTypeView, uniqID, 0, 0);
  });
  // The first secretary of a new game is confirmed on the info screen.
  GetGameHooks().openFirstSecretaryInfo = [](int uniqID) {
    engine::Director::instance().pushScene(
        GameEmployeeInfoScene::scene(GameEmployeeInfoScene::kTypeFirstSecretary, uniqID, 0, 0));
    return true;
  };
}
