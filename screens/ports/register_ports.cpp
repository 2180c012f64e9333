#include "screens/all_screens.h"
#include "screens/common/screen_registry.h"
#include "screens/finance/finance_scene.h"
#include "screens/ports/my_port_list_scene.h"
#include "screens/ports/open_port_info_scene.h"
#include "screens/ports/port_info_scene.h"

void RegisterPortsScreens() {
  RegisterScreen("GamePortInfoScene", [](int port) { return GamePortInfoScene::scene(port); });
  RegisterScreen("GameFinanceScene", [](int) { return GameFinanceScene::scene(); });
  // Pushed as screens of their own they stand alone; laid over a screen they show it below.
  RegisterScreen("GameOpenPortInfoScene", [](int port) { return GameOpenPortInfoScene::scene(port); });
  RegisterScreen("GameMyPortListScene", [](int) { return GameMyPortListScene::standaloneScene(); });
  // Overlays: the world map lays these over itself (arg: the port to buy).
  RegisterOverlay("GameOpenPortInfoScene", [](int port) -> engine::RefPtr<engine::Node> {
    return GameOpenPortInfoScene::createNode(port);
  });
  RegisterOverlay("GameMyPortListScene",
                  [](int) -> engine::RefPtr<engine::Node> { return GameMyPortListScene::scene(); });
}
