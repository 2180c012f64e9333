#pragma once
// The resource bar of the main screens. The model eases the shown gold and stars towards the
// real values and works out what the bar shows; the bound view writes it into the bar's
// labels (gold 0/0/100, stars 0/1/101, level 0/2/102) and scales the experience bar (0/103).
#include <functional>

namespace engine {
class Node;
}

struct ResourceBarState {
  int shownGold = 0;
  int shownStars = 0;
  bool goldNegative = false;   // shown in red (255, 0, 0), white otherwise
  bool starsNegative = false;
  int level = 0;
  float expScale = 0;          // horizontal scale of the experience bar, 0..1
};

using ResourceBarView = std::function<void(engine::Node* bar, const ResourceBarState&)>;
void SetResourceBarView(ResourceBarView view);

// Refreshes the bar under node and remembers node; at once = show the real values now.
void UpdateResourceUI(engine::Node* node, bool atOnce);
// Refreshes the remembered bar.
void UpdateResourceUI();
// A screen that goes away forgets its bar, so that no refresh reaches a deleted node.
void ForgetResourceUI(engine::Node* node);

// One easing step: the shown value moves by an eighth of the gap, and lands when the step
// would be 0. A shown value of -1 means "not shown yet" and jumps at once.
int EaseShownValue(int shown, int real);
// Experience bar scale for a level, its experience and the table's requirement.
float ExperienceBarScale(int level, int exp, int nextExp);
