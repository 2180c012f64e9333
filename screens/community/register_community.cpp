#include "online/server_content.h"
#include "screens/all_screens.h"
#include "screens/common/game_hooks.h"
#include "screens/common/screen_registry.h"
#include "screens/community/community_scene.h"
#include "screens/community/notice_scene.h"
#include "screens/community/talk_list_scene.h"

void RegisterCommunityScreens() {
  // Pushed by the screen table they stand alone; laid over a screen they show it below.
  RegisterScreen("GameCommunityScene", [](int arg) { return GameCommunityScene::standaloneScene(arg); });
  RegisterScreen("GameExitAdScene", [](int) { return GameExitAdScene::standaloneScene(); });
  RegisterScreen("GameTalkListScene", [](int) { return GameTalkListScene::standaloneScene(); });
  RegisterOverlay("GameCommunityScene", [](int tab) -> engine::RefPtr<engine::Node> {
    __isCommunityPopup = false;
    return GameCommunityScene::scene(tab);
  });
  RegisterOverlay("GameExitAdScene", [](int) -> engine::RefPtr<engine::Node> { return GameExitAdScene::scene(); });
  RegisterOverlay("GameTalkListScene",
                  [](int) -> engine::RefPtr<engine::Node> { return GameTalkListScene::scene(); });

  GameHooks& hooks = GetGameHooks();
  hooks.loadOption = [] { GameCommunityScene::loadOption(); };
  hooks.noticeOverlay = []() -> engine::RefPtr<engine::Node> { return GameNoticeScene::scene(); };
  hooks.noticeCount = [] { return M_Notice_GetCount(); };
}
