#pragma once
// What the model hands to the screens when it celebrates: the level-up and grade-up popups
// here, the rank-up and size-up popups in world/my_port_view.h. The model decides when a
// celebration happens and what it shows; the bound view builds the layout. Without a bound
// view (and popup gate) nothing is celebrated and the pending state is kept.
#include <functional>
#include <string>

namespace engine {
class Node;
}

// Share data of a celebration popup (the popup's share button posts it).
struct CelebrationShare {
  std::string title;
  std::string message;
  std::string picture;  // share picture address (setting)
  std::string link;     // store link (setting)
  int rewardGold = 0;
  int rewardStars = 0;
};

// "scenes/UILevelUp.ccbi": level (label 3), gold (label 1), stars (label 2), the secretary's
// picture (1000) and another employee's (1001); a model of 0 leaves the picture as it is.
struct LevelUpCard {
  int level = 0;
  int gold = 0;
  int stars = 0;
  int secretaryModel = 0;
  int otherModel = 0;
  CelebrationShare share;
};

// "scenes/UIGradeUp.ccbi": the grade text in the first label, children 0..2 visible, and in
// child 4 only the child tagged `grade` (1..4) visible.
struct GradeUpCard {
  int grade = 0;
  std::string gradeText;
  CelebrationShare share;
};

struct CelebrationView {
  // True when the popup queue is empty and no popup is on screen.
  std::function<bool()> isPopupIdle;
  std::function<void(engine::Node* scene, const LevelUpCard&)> showLevelUp;
  std::function<void(engine::Node* scene, const GradeUpCard&)> showGradeUp;
};

void SetCelebrationView(CelebrationView view);
const CelebrationView& GetCelebrationView();
// The popup gate: false while no view is bound.
bool IsPopupIdle();

// The share picture address and store link that every celebration carries (settings).
void SetCelebrationShareLinks(const std::string& picture, const std::string& link);
// A share record with the common title, the links and the given message.
CelebrationShare MakeCelebrationShare(const std::string& message);
