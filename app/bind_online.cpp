/*
 * Connects the hook tables that screens and game units call to the save functions and the online
 * singletons behind them. A call goes from a screen to a hook, from there to a short lambda, and
 * on to the service, whose answer comes back unchanged or as a plain value. BindOnlineUnits does
 * the wiring in one pass: save hooks first, then the host token, the online hooks and the popup
 * view, with BindOnlinePlay last. The lambdas look their service up when they run, so storing one
 * does not yet touch the service.
 */
#include "app/bind_online.h"

#include "fleet/fleet_view.h"
#include "save/save_document.h"
#include "foundation/host_bridge.h"
#include "online/ads.h"
#include "online/online_view.h"
#include "online/cloud_decision.h"
#include "online/quor_network.h"
#include "online/rank.h"
#include "online/social.h"
#include "screens/common/game_hooks.h"
#include "screens/common/online_hooks.h"
#include "screens/common/popup.h"
#include "screens/common/toast.h"
#include "screens/online/online_play.h"
#include "screens/online/online_views.h"
#include "screens/ships/ship_announce.h"

void BindOnlineUnits() {
  BindSaveDocument();
  BindSaveServerLink();

  GameHooks& game = GetGameHooks();
  // BindGameUnits sets these three hooks to the same functions before it calls here, so assigning
  // them again changes nothing for the title.
  game.load = [] { Load(); };
  game.isSaveFile = [] { return IsSaveFile(); };
  game.getSaveDataVersion = [] { return GetSaveDataVersion(); };

  M_GetHostBridgeHooks().setToken = [](const char* token) {
    // A null token is passed on as an empty string, so this hook never hands setToken a null
    // pointer.
    QuorNetwork::share()->setToken(token ? token : "");
  };

  auto net = [] { return QuorNetwork::share(); };
  // This is a reference to the shared table, so each assignment below takes effect at once, with
  // no setter call at the end.
  OnlineHooks& on = GetOnlineHooks();
  on.requestIP = [net] { net()->requestIP(); };
  // A null command becomes "" and still goes to the getState that takes a command; lastState below
  // uses the one without arguments.
  on.requestState = [net](const char* command) { return net()->getState(command ? command : ""); };
  on.lastState = [net] { return net()->getState(); };
  on.isServerReady = [net] { return net()->isServerReady; };
  on.clearServerReady = [net] { net()->isServerReady = false; };
  on.cloudID = [net] { return net()->getCloudID(); };
  on.setCloudID = [net](const std::string& id) { net()->setCloudID(id); };
  on.userName = [net] { return net()->getUserName(); };
  on.setUserName = [net](const std::string& name) { net()->setUserName(name); };
  on.uniqueID = [net] { return net()->getUniqID(); };

  on.requestUpdate = [net] { net()->requestUpdate(); };
  // This hook and the next ask the same isUpdate(), so a change to that call's meaning reaches
  // both.
  on.updateDemanded = [net] { return net()->isUpdate(); };
  on.isUpdate = [net] { return net()->isUpdate(); };
  on.updateMessage = [net] { return net()->getUpateData().updateMessage; };
  on.updateInfo = [net] { return net()->getUpateData().updateInfo; };
  on.updateURL = [net] { return net()->getUpateData().updateURL; };
  on.updateType = [net] { return net()->getUpateData().updateType; };

  // The caller chooses just the cloud id; the other two arguments are fixed here. The hooks below
  // read the state, version and level from the network object's fields, and writing the downloaded
  // save to file is a separate call.
  on.downloadSaveFile = [net](const std::string& cloud) { net()->downloadSaveFile("save", cloud, 0); };
  on.downloadState = [net] { return net()->downloadState; };
  on.downloadVersion = [net] { return net()->downloadVersion; };
  on.downloadLevel = [net] { return net()->downloadLevel; };
  on.saveDownloadSaveDataToFile = [net] { return net()->saveDownloadSaveDataToFile(); };

  on.login = [net] { net()->login(); };
  on.requestUniqID = [net] { net()->requestUniqID(); };
  on.isLogin = [net] { return net()->isLogin; };
  on.postToken = [net] { net()->postToken(); };

  // Content, rankings, the social service, the game service and ads.
  BindOnlineModelHooks();
  // The returned pointers are dropped, as the calls are made for what share() itself does. QuorGPG
  // is not among them; in this function it is reached only through the gpg hooks.
  on.createServices = [net] {
    net();
    QuorRank::share();
    FBManager::share();
    ADManager::share();
  };
  on.requestNoticeList = [net] { net()->requestNoticeList(); };
  on.requestAdList = [net] { net()->requestAdList(); };
  on.requestEventListAll = [] { QuorRank::share()->requestEventListAll(); };
  on.fbIsLogin = [] { return FBManager::share()->isLoggedIn(); };
  on.fbGetMe = [] { FBManager::share()->getMe(); };
  on.fbUserID = [] { return FBManager::share()->getUID(); };
  on.fbUserName = [] { return FBManager::share()->getUserName(); };
  on.fbGetFriends = [] { FBManager::share()->getFriends(); };
  on.fbLogin = [] { FBManager::share()->login(); };
  on.fbDoShare = [](const std::string& title, const std::string& message, const std::string& link,
                    const std::string& picture, int gold, int stars) {
    FBManager::share()->doShare(title, message, link, picture, gold, stars);
  };
  on.gpgIsSignedIn = [] { return QuorGPG::share()->isConnect(); };
  on.gpgConnect = [] { return QuorGPG::share()->connect(); };
  on.gpgConnectionState = [] { return QuorGPG::share()->getState(); };
  on.gpgPlayerID = [] { return QuorGPG::share()->getPlayerID(); };
  on.gpgPlayerName = [] { return QuorGPG::share()->getPlayerName(); };
  on.showBanner = [] { ADManager::share()->showBanner(); };
  on.hideBanner = [] { ADManager::share()->hideBanner(); };
  // The banner's size counts only while it is showing. A hidden banner gives 0, whatever
  // getBannerSize() would report, so a layout can subtract the result without asking first.
  on.bannerHeight = [] { return ADManager::share()->isShowingBanner() ? ADManager::share()->getBannerSize().height : 0.0f; };
  on.setAdUserID = [](const std::string& id) { ADManager::share()->setUserID(id); };

  // What the services show through the popup layer; BindOnlineViews (screens/online) binds the
  // rest (the name dialog, the invite code, the sponsor panel).
  OnlineView& view = GetOnlineView();
  // The view passes type before target while OpenPopup takes target before type, so the two change
  // places here.
  view.openPopup = [](const std::string& title, const std::string& message, int type, engine::Node* target) {
    OpenPopup(title.c_str(), message.c_str(), target, type, -1);
  };
  view.openToast = [](const std::string& text) { OpenToast(text.c_str()); };
  BindOnlineDialogs();
  BindOnlinePlay();
}

// What the running game reports while it is played (screens/online/online_play.h).
void BindOnlinePlay() {
  // SetFleetView takes a whole FleetView, so this starts from the current one and changes a single
  // member. Starting from an empty one would drop the popup callbacks that BindGameUnits set
  // earlier.
  FleetView fleet = GetFleetView();
  fleet.postWorldScore = [](int64_t total, int level) { online_play::PostWorldScore(total, level); };
  SetFleetView(std::move(fleet));
  SetShipAnnounceSender([](const std::string& text) { online_play::Announce(text); });
}
