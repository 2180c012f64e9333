#include "economy/play_record.h"
#include "fleet/ship.h"
#include "screens/all_screens.h"
#include "screens/common/screen_registry.h"
#include "screens/voyage/port_load_scene.h"
#include "screens/voyage/select_sail_scene.h"
#include "screens/voyage/ship_sail_scene.h"

// Registry arguments:
//   "GamePortLoadScene" (also "GameCargoScene"), "GameShipSelectSailScene": none; both work on
//     the current port and the current ship.
//   "GameShipSailScene": a ship uid makes that ship the current one first; 0 keeps the current.
void RegisterVoyageScreens() {
  auto load = [](int) { return GamePortLoadScene::scene(); };
  RegisterScreen("GamePortLoadScene", load);
  // The port screen asks for the cargo screen by its role.
  RegisterScreen("GameCargoScene", load);
  RegisterScreen("GameShipSelectSailScene", [](int) { return GameShipSelectSailScene::scene(); });
  RegisterScreen("GameShipSailScene", [](int uid) {
    if (uid > 0 && GetMyShip(uid)) rm.myShipID = uid;
    return GameShipSailScene::scene();
  });
}
