#pragma once
// A scroll view keeps the touches inside it for itself; a screen that picks rows hears them too
// through a listener on the view's container, which never takes them from the view.
#include "engine/event.h"
#include "engine/ref.h"

class GameScene;

namespace engine {
class ScrollView;
}  // namespace engine

// What must be shown for a touch to reach the screen: the view, or the view and every node
// above it.
enum class ScrollTouchVisibility { View, ViewAndParents };

// Hands touches that begin inside the view's rectangle to the screen while it takes touches.
// Null for a null screen, view or container. Stop it when the screen exits.
engine::RefPtr<engine::EventListenerTouchOneByOne> ForwardScrollTouches(
    GameScene* screen, engine::ScrollView* view, ScrollTouchVisibility visibility);
void StopForwardingScrollTouches(engine::RefPtr<engine::EventListenerTouchOneByOne>& listener);
