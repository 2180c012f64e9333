/*
 * Classifies a touch stroke step by step from the events began, moved and ended. A began with
 * touches resets the gesture, moved may rename it on each event, and ended turns a one-finger
 * stroke with no gesture into a tap. The result stays readable after the end, until the next
 * began.
 */
#include "screens/common/gesture.h"

#include <cmath>

void GestureState::began(const std::vector<GestureTouch>& touches) {
  touchCount = int(touches.size());
  if (touches.size() >= 2) {
    touchStart = touches[0].now;
    touchPos = touches[0].now;
    dragDelta = engine::Vec2();
    pinchScale = 1;
    gesture = GESTURE_NONE;
    touchPhase = TOUCH_BEGAN;
    pinchStartDistance = touches[0].now.distance(touches[1].now);
  } else if (touches.size() == 1) {
    touchStart = touches[0].now;
    touchPos = touches[0].now;
    touchPhase = TOUCH_BEGAN;
    pinchStartDistance = 0;
    pinchScale = 1;
    gesture = GESTURE_NONE;
  }
}

void GestureState::moved(const std::vector<GestureTouch>& touches) {
  touchCount = int(touches.size());
  touchPhase = TOUCH_MOVED;
  if (touches.size() >= 2) {
    float was = touches[0].before.distance(touches[1].before);
    float is = touches[0].now.distance(touches[1].now);
    // Two fingers on the same spot give no factor; keep the last one.
    if (was > 0 && std::isfinite(is / was)) {
      // The factor builds up over events: distances 100, 110, 121 give 1.1 and then 1.21.
      float scale = pinchScale * is / was;
      if (scale != pinchScale) gesture = GESTURE_PINCH;
      pinchScale = scale;
    }
    return;
  }
  if (touches.empty()) return;
  const engine::Vec2 now = touches[0].now;
  const engine::Vec2 before = touches[0].before;
  dragDelta = engine::Vec2(now.x - before.x, before.y - now.y);
  touchPos = now;
  const float dx = std::fabs(touchStart.x - now.x);
  const float dy = std::fabs(touchStart.y - now.y);
  // From (100, 100) to (105, 130) is a swipe up; both axes beyond 16 make a drag. Below the slop
  // the last gesture stays.
  if (dy >= kGestureSlop && dx <= kGestureSlop) {
    gesture = now.y > touchStart.y ? GESTURE_SWIPE_UP : GESTURE_SWIPE_DOWN;
    // Re-anchored, so the next stretch of the same stroke counts as a swipe of its own.
    touchStart.y = now.y;
  } else if (dx >= kGestureSlop && dy <= kGestureSlop) {
    gesture = now.x > touchStart.x ? GESTURE_SWIPE_RIGHT : GESTURE_SWIPE_LEFT;
    touchStart.x = now.x;
  } else if (dx >= kGestureSlop) {
    gesture = GESTURE_DRAG;
  }
  dragOffset = now - touchStart;
}

void GestureState::ended(const std::vector<GestureTouch>& touches) {
  touchCount = int(touches.size());
  if (gesture == GESTURE_TAP) gesture = GESTURE_NONE;
  if (touches.size() == 1) {
    touchPos = touches[0].now;
    // The phase test makes a tap need a began or moved first, so a repeated ended, or one after a
    // cancel, gives none.
    if (gesture == GESTURE_NONE && (touchPhase == TOUCH_BEGAN || touchPhase == TOUCH_MOVED))
      gesture = GESTURE_TAP;
  }
  touchPhase = TOUCH_ENDED;
}
