/*
 * Copies a ResourceBarState into a bar's labels and experience fill, found by tag path, once
 * BindResourceBarView has registered the drawing function.
 */
#include "screens/common/resource_bar_ui.h"

#include <string>

#include "engine/label.h"
#include "engine/layout_reader.h"
#include "engine/node.h"
#include "foundation/helpers.h"
#include "screens/common/text_style.h"

namespace {

void SetAmount(engine::Node* bar, const char* path, int value, bool negative) {
  auto* label = engine::findLayoutNode<engine::Label>(bar, path);
  if (!label) return;
  label->setString(M_ItoCost(value));
  // Both cases set a colour, so an amount that is no longer negative goes back to white.
  label->setTextColor(negative ? engine::Color4B(kTextWarningOnDark.r, kTextWarningOnDark.g, kTextWarningOnDark.b, 255)
                               : engine::Color4B::WHITE);
}

}  // namespace

void DrawResourceBar(engine::Node* bar, const ResourceBarState& state) {
  if (!bar) return;
  SetAmount(bar, "0/0/100", state.shownGold, state.goldNegative);
  SetAmount(bar, "0/1/101", state.shownStars, state.starsNegative);
  if (auto* level = engine::findLayoutNode<engine::Label>(bar, "0/2/102"))
    level->setString(std::to_string(state.level));
  // The track keeps its size; its first child is the fill that grows with experience.
  engine::Node* track = engine::findLayoutNode(bar, "0/103");
  // An expScale of 0.25 draws the fill at a quarter of its unscaled width. The count is checked
  // first because front() needs at least one child.
  if (track && track->getChildrenCount() > 0) track->getChildren().front()->setScaleX(state.expScale);
}

void BindResourceBarView() { SetResourceBarView(DrawResourceBar); }
