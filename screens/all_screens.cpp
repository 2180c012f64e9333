/*
 * Fills the screen registry folder by folder, then binds the online services' dialogs.
 */
#include "screens/all_screens.h"

void RegisterAllScreens() {
  RegisterWorldScreens();
  RegisterPortScreens();
  RegisterVoyageScreens();
  RegisterPortsScreens();
  RegisterShipsScreens();
  RegisterStaffScreens();
  RegisterCommunityScreens();
  RegisterTutorialScreens();
  BindOnlineViews();
}
