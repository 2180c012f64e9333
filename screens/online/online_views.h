#pragma once
// Binds what the online services show (online/online_view.h) to this folder's dialogs: the
// social sign-in, the invite code, the sponsor panel of a rewarded video and the ad banner.
void BindOnlineViews();
// The same without the ad banner: the game's screens other than the port screen leave no room
// at the top for it (it would cover their bars and Back buttons).
void BindOnlineDialogs();
