/*
 * Registers a factory under the name GamePortScene that builds that port's screen.
 */
#include "screens/all_screens.h"
#include "screens/common/screen_registry.h"
#include "screens/port/port_scene.h"

void RegisterPortScreens() {
  RegisterScreen("GamePortScene", [](int port) { return GamePortScene::scene(port); });
}
