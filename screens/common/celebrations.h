#pragma once
// The drawing half of the model's celebrations: level-up, grade-up, port and world rank-up,
// port size-up and the gift card, each a PopupScene from its own layout added over the screen
// the model names. BindCelebrationViews() hands them to the model at launch.
#include "economy/celebration_view.h"
#include "economy/gift_view.h"
#include "engine/ref.h"
#include "world/my_port_view.h"

class PopupScene;
namespace engine {
class Node;
}

// Tags shared by the celebration layouts: their panel, and the pictures of the staff.
namespace celebration_layout {
constexpr int kPanel = 5;          // the panel holding the texts
constexpr int kSecretary = 1000;   // level-up: the secretary (the popup fills it)
constexpr int kOther = 1001;       // another employee
constexpr int kSecretaryRank = 1002;  // rank-up and size-up: the secretary
constexpr int kGradeBadges = 4;    // grade-up: badges tagged with the grade
}  // namespace celebration_layout

// Each builds the popup, adds it to scene with z-order 99 and returns it (null when the
// layout does not load or there is no scene).
PopupScene* ShowLevelUp(engine::Node* scene, const LevelUpCard& card);
PopupScene* ShowGradeUp(engine::Node* scene, const GradeUpCard& card);
PopupScene* ShowRankUp(engine::Node* scene, const RankUpCard& card);
PopupScene* ShowSizeUp(engine::Node* scene, const SizeUpCard& card);
PopupScene* ShowGiftCard(engine::Node* scene, const GiftCard& card);

// Binds the functions above into the model's views (keeps the popup gate already bound).
void BindCelebrationViews();
