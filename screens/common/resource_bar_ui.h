#pragma once
// Draws the model's resource bar (scenes/UIResourceBar.ccbi) on every screen that has one.
// BindResourceBarView() hands the drawing to the model at launch.
#include "economy/resource_bar_view.h"

// Writes state into a bar built from the resource bar layout; parts the bar lacks are skipped.
void DrawResourceBar(engine::Node* bar, const ResourceBarState& state);
void BindResourceBarView();
