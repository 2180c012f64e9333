#pragma once
// The small gesture recogniser every screen shares: taps, swipes along an axis, free drags and
// two-finger pinches, from the touch events of one all-at-once listener. Positions are in
// design space. Screens read the fields in their own touch handlers and per-frame updates.
#include <vector>

#include "engine/geometry.h"

enum GestureCode {
  GESTURE_NONE = 0,
  GESTURE_TAP = 2,
  GESTURE_PINCH = 5,
  GESTURE_DRAG = 6,
  GESTURE_SWIPE_UP = 7,
  GESTURE_SWIPE_DOWN = 8,
  GESTURE_SWIPE_LEFT = 9,
  GESTURE_SWIPE_RIGHT = 10,
};

enum TouchPhaseCode { TOUCH_NONE = 0, TOUCH_BEGAN = 1, TOUCH_MOVED = 2, TOUCH_ENDED = 3 };

// Units a touch must travel along an axis before it is a swipe or a drag.
constexpr float kGestureSlop = 16;

struct GestureTouch {
  engine::Vec2 now;
  engine::Vec2 before;  // where the touch was at the previous event
};

struct GestureState {
  int touchPhase = TOUCH_NONE;
  int touchCount = 0;
  int gesture = GESTURE_NONE;
  engine::Vec2 touchStart;
  engine::Vec2 touchPos;
  engine::Vec2 dragOffset;
  engine::Vec2 dragDelta;  // x: now - before, y: before - now
  float pinchStartDistance = 0;
  float pinchScale = 1;

  void began(const std::vector<GestureTouch>& touches);
  void moved(const std::vector<GestureTouch>& touches);
  void ended(const std::vector<GestureTouch>& touches);
};
