#include "engine/director.h"
#include "fleet/fleet_view.h"
#include "fleet/ship.h"
#include "screens/all_screens.h"
#include "screens/common/screen_registry.h"
#include "screens/ships/ship_info_scene.h"
#include "screens/ships/ship_list_scene.h"
#include "screens/ships/ship_load_list_scene.h"
#include "screens/ships/ship_shop_scene.h"
#include "screens/ships/ui_list_node.h"

// Registry arguments:
//   "GameShipInfoScene": a ship uid (> 0) opens that ship of the fleet (in port when it lies in
//     one); minus a catalogue id (< 0) opens that model in shop mode.
//   "GameShipListScene", "GameShipLoadListScene": none.
//   "GameShipShopScene": the category tab 0..4 (negative: tab 0).
void RegisterShipsScreens() {
  RegisterScreen("GameShipInfoScene", [](int arg) -> engine::RefPtr<engine::Scene> {
    if (arg < 0) {
      const _SHIPDATA* model = GetShipData(-arg);
      return model ? GameShipInfoScene::sceneShop(model) : nullptr;
    }
    _SHIPDATA* ship = GetMyShip(arg);
    return ship ? GameShipInfoScene::scene(ship, ship->portId != 0) : nullptr;
  });
  RegisterScreen("GameShipListScene", [](int) { return GameShipListScene::scene(); });
  RegisterScreen("GameShipShopScene", [](int arg) { return GameShipShopScene::scene(arg); });
  RegisterScreen("GameShipLoadListScene", [](int) { return GameShipLoadListScene::scene(); });
  engine::LayoutLoaderRegistry::global().add("UIListNode", UIListNodeLoader::loader());

  // The new-ship notice chain opens the models of a new level in shop mode.
  FleetView view = GetFleetView();
  view.openShipShop = [](const _SHIPDATA& model) {
    engine::Director::instance().pushScene(GameShipInfoScene::sceneShop(&model));
  };
  SetFleetView(std::move(view));
}
