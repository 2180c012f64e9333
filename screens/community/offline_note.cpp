#include "screens/community/offline_note.h"

#include "engine/label.h"
#include "engine/scroll_view.h"
#include "foundation/local_text.h"
#include "online/quor_network.h"

void ShowOfflineNote(engine::ScrollView* list) {
  if (!list || !list->getParent()) return;
  engine::Node* parent = list->getParent();
  const bool offline = !QuorNetwork::share()->isLogin;
  auto* note = dynamic_cast<engine::Label*>(parent->getChildByTag(kOfflineNoteTag));
  if (!offline) {
    if (note) note->setVisible(false);
    return;
  }
  const engine::Size view = list->getViewSize();
  if (!note) {
    engine::RefPtr<engine::Label> made =
        engine::Label::create(GetLocalString("이 화면은 게임 서버에 연결되어 있어야 합니다. 지금은 오프라인으로 플레이 중입니다."),
                              "", 22, engine::Size(view.width - 60, 0), engine::TextHAlignment::Center);
    // Light on a dark outline: readable over the light rank panel and the dimmed talk list.
    made->setTextColor(engine::Color4B(255, 255, 255, 255));
    made->enableOutline(engine::Color4B(27, 42, 74, 255), 2);
    made->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    made->setTag(kOfflineNoteTag);
    parent->addChild(made, 10);
    note = made.get();
  }
  // The list's box in its parent, whatever its anchor.
  const engine::Rect box = list->getBoundingBox();
  note->setPosition(engine::Vec2(box.getMidX(), box.getMidY()));
  note->setVisible(list->isVisible());
}
