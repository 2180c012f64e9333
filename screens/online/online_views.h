#pragma once
// Binds what the online services show (online/online_view.h) to this folder's dialogs: the
// social sign-in, the invite code, the sponsor panel of a rewarded video and the ad banner.
void BindOnlineViews();
