/*
 * Connects the community screens to the rest of the program through tables of functions instead of
 * direct calls. RegisterCommunityScreens files each screen's factory under a name, as a whole
 * scene to push and, for three of them, also as a node to lay over another screen. It then fills
 * two shared hook tables with calls into the notices, the ads and the social login. The lambdas do
 * their work when a caller invokes them, so the function has to run before a screen name or a hook
 * is used.
 */
#include "online/ads.h"
#include "online/server_content.h"
#include "online/social.h"
#include "screens/all_screens.h"
#include "screens/common/game_hooks.h"
#include "screens/common/screen_registry.h"
#include "screens/community/community_hooks.h"
#include "screens/community/community_scene.h"
#include "screens/community/notice_scene.h"
#include "screens/community/rank_scene.h"
#include "screens/community/talk_list_scene.h"

void RegisterCommunityScreens() {
  // Pushed by the screen table they stand alone; laid over a screen they show it below.
  RegisterScreen("GameCommunityScene", [](int arg) { return GameCommunityScene::standaloneScene(arg); });
  RegisterScreen("GameExitAdScene", [](int) { return GameExitAdScene::standaloneScene(); });
  RegisterScreen("GameTalkListScene", [](int) { return GameTalkListScene::standaloneScene(); });
  // arg: 0 the player's grade league, kRankArgTop the all-time board, a port id its board.
  RegisterScreen("GameRankScene", [](int arg) { return GameRankScene::sceneForArg(arg); });
  // The flag is cleared before the scene is built, so whatever scene(tab) runs already sees it as
  // false.
  RegisterOverlay("GameCommunityScene", [](int tab) -> engine::RefPtr<engine::Node> {
    __isCommunityPopup = false;
    return GameCommunityScene::scene(tab);
  });
  RegisterOverlay("GameExitAdScene", [](int) -> engine::RefPtr<engine::Node> { return GameExitAdScene::scene(); });
  RegisterOverlay("GameTalkListScene",
                  [](int) -> engine::RefPtr<engine::Node> { return GameTalkListScene::scene(); });

  // A reference, so the assignments below land in the shared table rather than in a copy.
  GameHooks& hooks = GetGameHooks();
  hooks.loadOption = [] { GameCommunityScene::loadOption(); };
  hooks.noticeOverlay = []() -> engine::RefPtr<engine::Node> { return GameNoticeScene::scene(); };
  hooks.noticeCount = [] { return M_Notice_GetCount(); };

  CommunityHooks& services = GetCommunityHooks();
  services.isVideoReady = [] { return ADManager::share()->isADMovie(); };
  services.showVideo = [](int amount) { ADManager::share()->showADMovie(amount); };
  services.isRewardSuccess = [] { return ADManager::share()->isRewardSuccess(); };
  services.setRewardSuccess = [](bool done) { ADManager::share()->setRewardSuccess(done); };
  services.socialIsLogin = [] { return FBManager::share()->isLoggedIn(); };
  services.socialLogin = [] { FBManager::share()->login(); };
  services.socialLogout = [] { FBManager::share()->logout(); };
  services.socialInvite = [] { FBManager::share()->doInvite(); };
}
