#include "screens/all_screens.h"
#include "screens/common/screen_registry.h"
#include "screens/voyage/port_load_scene.h"
#include "screens/voyage/select_sail_scene.h"
#include "screens/voyage/ship_sail_scene.h"

void RegisterVoyageScreens() {
  auto load = [](int) { return GamePortLoadScene::scene(); };
  RegisterScreen("GamePortLoadScene", load);
  // The port screen asks for the cargo screen by its role as well.
  RegisterScreen("GameCargoScene", load);
  RegisterScreen("GameShipSelectSailScene", [](int) { return GameShipSelectSailScene::scene(); });
  RegisterScreen("GameShipSailScene", [](int) { return GameShipSailScene::scene(); });
}
