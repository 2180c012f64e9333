/*
 * Fills the callbacks of the shared OnlineView, so a service's request for a name, an invite or a
 * sponsor video opens the matching dialog. The dialogs receive closures that call FBManager and
 * read request states from QuorNetwork, and so need no knowledge of either.
 */
#include "screens/online/online_views.h"

#include "online/ads.h"
#include "online/online_view.h"
#include "online/quor_network.h"
#include "online/social.h"
#include "screens/online/ad_banner_node.h"
#include "screens/online/invite_dialog.h"
#include "screens/online/name_dialog.h"
#include "screens/online/sponsor_panel_view.h"

void BindOnlineDialogs() {
  OnlineView& view = GetOnlineView();
  view.askDisplayName = [](const std::string& suggested) {
    // Passing a state callback makes the dialog stay open until the login is settled.
    OpenNameDialog(
        suggested, [](const std::string& name) { FBManager::share()->loginWithName(name); },
        [] { return QuorNetwork::share()->getState("social/login"); });
  };
  view.showInviteCode = [](const std::string& code) {
    InviteActions actions;
    actions.addFriend = [](const std::string& friendCode) { FBManager::share()->addFriendByCode(friendCode); };
    // Read afresh at each call, so the dialog sees the result change.
    actions.addResult = [] { return FBManager::share()->addFriendResult; };
    actions.requestState = [] { return QuorNetwork::share()->getState("social/addFriend"); };
    OpenInviteDialog(code, std::move(actions));
  };
  view.showSponsorPanel = [] {
    // Without a panel on screen nobody could close the video: end it at once, unrewarded.
    if (!OpenSponsorPanel()) SponsorPanel::instance().close();
  };
}

void BindOnlineViews() {
  BindOnlineDialogs();
  InstallAdBanner();
}
