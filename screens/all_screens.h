#pragma once
// Registers every screen of the game with the screen registry; each folder owns its part.
void RegisterAllScreens();

void RegisterWorldScreens();
void RegisterPortScreens();
void RegisterVoyageScreens();
void RegisterPortsScreens();
void RegisterShipsScreens();
void RegisterStaffScreens();
void RegisterCommunityScreens();
void RegisterTutorialScreens();
// The online services' dialogs, the sponsor panel and the ad banner.
void BindOnlineViews();
