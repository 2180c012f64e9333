/*
 * Stores the found news id in rm before pushing the community screen; a toast covers a failed
 * push, and a queued notice a port without news.
 */
#include "screens/common/port_news.h"

#include "economy/play_record.h"
#include "screens/common/game_scene.h"
#include "screens/common/popup.h"
#include "screens/common/screen_registry.h"
#include "screens/common/toast.h"
#include "world/news.h"

void OpenPortNews(GameScene* from, int port) {
  if (_NEWSMANAGER* news = GetMyNewsInPort(port, 0)) {
    rm.newsID = uint32_t(news->id);
    if (!PushScreen("GameCommunityScene", 4)) OpenToast("뉴스 화면은 아직 준비 중입니다.");
    return;
  }
  OpenPopup("", "해당 항구에 관련된 뉴스가 없습니다.", from, 0, -1);
}
