#pragma once
// A pointer the guidance lays over what the player should tap next (the first order to load,
// the port the cargo goes to). It follows its target every frame, steps aside while a tutorial
// step is on screen, and goes once its job is done.
#include <functional>

#include "engine/geometry.h"
#include "engine/node.h"

// The hint's tag; it lies on the screen's scene (scripts tap it as "9990").
constexpr int kTutorialHintTag = 9990;

// where(point) gives the point to show in world space (left alone: nothing to show this frame)
// and answers true while the hint is wanted; it answers false once the job is done, and the hint goes. A hint already on the
// screen is replaced.
void ShowTutorialHint(engine::Node* screen, std::function<bool(engine::Vec2* point)> where);
// The hint on a screen, or null.
engine::Node* GetTutorialHint(engine::Node* screen);
