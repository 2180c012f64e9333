/*
 * Lets the world map be opened by name, with a port id.
 */
#include "screens/all_screens.h"
#include "screens/common/screen_registry.h"
#include "screens/world/world_scene.h"

void RegisterWorldScreens() {
  RegisterScreen("GameWorldScene", [](int port) { return GameWorldScene::scene(port); });
}
