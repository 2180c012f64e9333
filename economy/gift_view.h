#pragma once
// The gift card "scenes/UIGiftCard.ccbi" (a PopupScene, not queued): under the root's first
// child's first child, label 0 shows `typeText`, label 2 "x" + amount, in group 10 only the
// icon tagged `icon` (1 stars, 10 gold, 20 pass tokens) is visible; with a caption the frame
// 20 and label 1 show it, without one both are hidden. The popup keeps the item id.
#include <functional>
#include <string>

namespace engine {
class Node;
}

struct GiftCard {
  int itemId = 0;
  std::string typeText;  // GetLocalString(item type)
  int amount = 0;
  int icon = 0;
  std::string caption;   // empty: no caption
};

using GiftCardView = std::function<void(engine::Node* scene, const GiftCard&)>;
void SetGiftCardView(GiftCardView view);
