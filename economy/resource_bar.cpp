/*
 * Moves the shown gold and stars a step towards the real amounts on each refresh and hands the
 * result to the bound view. The shown values belong to the module rather than to a bar, so they
 * carry over from one screen to the next unless a refresh at once resets them.
 */
#include "economy/resource_bar_view.h"

#include <algorithm>

#include "economy/currency.h"
#include "economy/play_record.h"
#include "economy/progression.h"

namespace {

ResourceBarView g_view;
engine::Node* g_node = nullptr;
int g_shownGold = -1;
int g_shownStars = -1;

void Refresh(engine::Node* node) {
  g_shownGold = EaseShownValue(g_shownGold, GetGold());
  g_shownStars = EaseShownValue(g_shownStars, GetCristal());
  if (!node || !g_view) return;
  ResourceBarState state;
  state.shownGold = g_shownGold;
  state.shownStars = g_shownStars;
  state.goldNegative = g_shownGold < 0;
  state.starsNegative = g_shownStars < 0;
  state.level = rm.level;
  state.expScale = ExperienceBarScale(rm.level, rm.exp, GetNextExp(rm.level));
  g_view(node, state);
}

}  // namespace

void SetResourceBarView(ResourceBarView view) { g_view = std::move(view); }

int EaseShownValue(int shown, int real) {
  if (shown == -1) return real;
  // Going from 100 to 180 the step is 10, giving 110; a gap below 8 divides to 0 and lands. The
  // 64-bit difference cannot overflow.
  const int64_t step = (static_cast<int64_t>(real) - shown) / 8;
  return step == 0 ? real : static_cast<int>(shown + step);
}

float ExperienceBarScale(int level, int exp, int nextExp) {
  if (level >= kLevelCap) return 1.0f;
  if (nextExp <= 0) return 0.0f;
  return std::clamp(static_cast<float>(exp) / static_cast<float>(nextExp), 0.0f, 1.0f);
}

void UpdateResourceUI(engine::Node* node, bool atOnce) {
  g_node = node;
  if (atOnce) g_shownGold = g_shownStars = -1;
  Refresh(node);
}

void UpdateResourceUI() { Refresh(g_node); }

void ForgetResourceUI(engine::Node* node) {
  // A screen closing late must not drop the bar that a newer screen has registered.
  if (g_node == node) g_node = nullptr;
}
