#include "screens/all_screens.h"
#include "screens/common/screen_registry.h"

void RegisterShipsScreens() {}
