/*
 * Drives the running game from code: it starts the director without a window, moves it on by a
 * chosen number of frames, finds nodes and feeds touches, keys, text and wheel steps into the
 * director's event dispatcher. The compound gestures are built from the raw touch calls or from
 * dispatcher calls, with stepFrames in between, so game code gets frames in which to react.
 * Lookups start from the running scene unless a root is given. Since the director is a singleton,
 * startHeadless has to succeed before frames or input have anything to act on, and shutdown ends
 * that state.
 */
#include "engine/testing.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/clock.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/edit_box.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"

namespace engine::testing {

namespace {

EventDispatcher& events() { return Director::instance().getEventDispatcher(); }

// Searches from the front: children in reverse draw order, each subtree before the node
// itself, so the button a player would see on top is found first.
void collectButtons(Node* n, const std::string& name, std::vector<ControlButton*>* out) {
  // The backwards walk matches reverse draw order only once the children are sorted, so this comes
  // before the list is read.
  n->sortAllChildren();
  const auto& kids = n->getChildren();
  for (size_t i = kids.size(); i-- > 0;) collectButtons(kids[i].get(), name, out);
  if (auto* b = dynamic_cast<ControlButton*>(n); b && b->getCallbackName() == name)
    out->push_back(b);
}

// Parents come before their children, and children are taken in stored order without sorting,
// unlike collectButtons.
void collect(Node* n, bool (*accept)(Node*), std::vector<Node*>* out) {
  if (accept(n)) out->push_back(n);
  for (const auto& c : n->getChildren()) collect(c.get(), accept, out);
}

}  // namespace

// One side stays at its base value and the other grows. A 1920 x 1080 window is wider than 3:2 and
// gives about 1137.8 x 640, while 1024 x 768 is narrower and gives 960 x 720. Sizes below 1 are
// raised to 1, which keeps the divisions defined.
Size designSizeForWindow(int width, int height) {
  const float w = 960, h = 640;
  float fw = float(std::max(1, width)), fh = float(std::max(1, height));
  if (fw < fh) std::swap(fw, fh);
  if (fw / fh > w / h) return Size(h * fw / fh, h);
  return Size(w, w * fh / fw);
}

bool startHeadless(int width, int height) {
  Director& d = Director::instance();
  if (!d.isInitialized()) {
    DirectorConfig config;
    config.headless = true;
    config.width = width;
    config.height = height;
    if (!d.init(config)) return false;
  } else {
    d.setFrameSize(width, height);
  }
  // From here on the settings apply to a fresh and to a running director alike, so a repeated call
  // also restores polling and the frame interval.
  d.setPollEvents(false);
  d.setAnimationInterval(kFrameDt);
  Size design = designSizeForWindow(width, height);
  d.setDesignResolutionSize(design.width, design.height);
  return true;
}

void shutdown() {
  Director& d = Director::instance();
  if (d.isInitialized()) d.end();
  // Reset even when no director is running, so time added by advanceClockMs does not carry over
  // into the next run.
  Clock::setOffsetMs(0);
}

void stepFrames(int frames, float dt) {
  Director& d = Director::instance();
  // The director is checked before each frame because a frame may end it, and the remaining frames
  // are then dropped.
  for (int i = 0; i < frames && d.isInitialized(); ++i) d.stepFrame(dt);
}

void advanceClockMs(int64_t ms) { Clock::advanceMs(ms); }

// --- lookups -----------------------------------------------------------------------------------

bool parseTagPath(const std::string& path, std::vector<int>* tags) {
  tags->clear();
  if (path.empty()) return true;
  size_t pos = 0;
  while (true) {
    size_t slash = path.find('/', pos);
    size_t end = slash == std::string::npos ? path.size() : slash;
    const char* b = path.data() + pos;
    const char* e = path.data() + end;
    int tag = 0;
    auto [p, ec] = std::from_chars(b, e, tag);
    // The piece must be a whole number: "0//1" and "0/" fail on an empty piece, "7a" on the
    // leftover letter, and a value too large for int on the error code. Tags parsed before the bad
    // piece stay in the vector.
    if (b == e || ec != std::errc() || p != e) return false;
    tags->push_back(tag);
    if (slash == std::string::npos) return true;
    pos = slash + 1;
  }
}

Node* findByTagPath(const std::string& path, Node* root) {
  std::vector<int> tags;
  if (!parseTagPath(path, &tags)) return nullptr;
  Node* n = root ? root : Director::instance().getRunningScene();
  for (int tag : tags) {
    if (!n) return nullptr;
    Node* next = n->getChildByTag(tag);
    // A direct child with the tag wins; the container is tried only when there is none.
    if (!next) {
      // Rows live in a scroll view's container; layouts address them through the view.
      if (auto* list = dynamic_cast<ScrollView*>(n); list && list->getContainer())
        next = list->getContainer()->getChildByTag(tag);
    }
    n = next;
  }
  return n;
}

ControlButton* findButton(const std::string& callbackName, Node* root) {
  std::vector<ControlButton*> found;
  if (root) {
    collectButtons(root, callbackName, &found);
  } else {
    Director& d = Director::instance();
    // The notification node is drawn over the scene, so its buttons come first.
    if (Node* n = d.getNotificationNode()) collectButtons(n, callbackName, &found);
    if (Node* s = d.getRunningScene()) collectButtons(s, callbackName, &found);
  }
  // The list is already in front-to-back order, so the first visible entry is the frontmost one.
  // With only hidden matches the frontmost hidden button is returned, which is why tapButton
  // checks visibility again.
  for (ControlButton* b : found)
    if (b->isVisibleInTree()) return b;
  return found.empty() ? nullptr : found.front();
}

std::vector<Node*> collectNodes(Node* root, bool (*accept)(Node*)) {
  std::vector<Node*> out;
  if (root && accept) collect(root, accept, &out);
  return out;
}

Vec2 nodeCentre(const Node* node) {
  if (!node) return Vec2();
  Size s = node->getContentSize();
  return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

// The first cast that fits decides which text is read, and `out` is left untouched when none does.
bool readText(const Node* node, std::string* out) {
  if (!node) return false;
  if (auto* b = dynamic_cast<const ControlButton*>(node)) {
    *out = b->getCurrentTitle();
    return true;
  }
  if (auto* e = dynamic_cast<const EditBox*>(node)) {
    *out = e->getText();
    return true;
  }
  if (auto* l = dynamic_cast<const LabelProtocol*>(node)) {
    *out = l->getString();
    return true;
  }
  return false;
}

// --- input -------------------------------------------------------------------------------------

void touchDown(Vec2 p, int id) { events().dispatchTouch(TouchPhase::Began, id, p); }
void touchMove(Vec2 p, int id) { events().dispatchTouch(TouchPhase::Moved, id, p); }
void touchUp(Vec2 p, int id) { events().dispatchTouch(TouchPhase::Ended, id, p); }
void touchCancel() { events().cancelAllTouches(); }

void tap(Vec2 p) {
  touchDown(p);
  // This frame runs with the finger still down, so per-frame code sees the press before the
  // release.
  stepFrames(1);
  touchUp(p);
  stepFrames(1);
}

bool tapNode(const Node* node) {
  if (!node) return false;
  tap(nodeCentre(node));
  return true;
}

bool tapButton(const std::string& callbackName) {
  ControlButton* b = findButton(callbackName);
  if (!b || !b->isVisibleInTree()) return false;
  return tapNode(b);
}

void drag(Vec2 from, Vec2 to, int frames) {
  // At least one step, since the count is the divisor below.
  frames = std::max(1, frames);
  touchDown(from);
  stepFrames(1);
  for (int i = 1; i <= frames; ++i) {
    // Starting at 1 leaves out a move that would repeat the start point, and the last step has t =
    // 1. With 10 frames from x = 100 to x = 200 the moves land on 110, 120 and so on up to 200,
    // where the touch is lifted.
    float t = float(i) / float(frames);
    touchMove(from + (to - from) * t);
    stepFrames(1);
  }
  touchUp(to);
  stepFrames(1);
}

bool dragNode(const Node* node, Vec2 by, int frames) {
  if (!node) return false;
  Vec2 from = nodeCentre(node);
  drag(from, from + by, frames);
  return true;
}

bool pinchNode(const Node* node, float scale, int frames) {
  if (!node) return false;
  pinch(nodeCentre(node), scale, frames);
  return true;
}

void pinch(Vec2 centre, float scale, int frames) {
  frames = std::max(1, frames);
  const float half = 50;
  auto points = [&](float h) {
    return std::vector<std::pair<int, Vec2>>{{0, centre - Vec2(h, 0)}, {1, centre + Vec2(h, 0)}};
  };
  // Both fingers go out in one call, so they arrive as one event rather than two separate touches.
  events().dispatchTouches(TouchPhase::Began, points(half));
  stepFrames(1);
  for (int i = 1; i <= frames; ++i) {
    float t = float(i) / float(frames);
    // Half the distance runs linearly from 50 to 50 * scale. For scale 2 over 10 frames it is 55,
    // 60 and so on up to 100, the same points the Ended event uses.
    events().dispatchTouches(TouchPhase::Moved, points(half * (1 + (scale - 1) * t)));
    stepFrames(1);
  }
  events().dispatchTouches(TouchPhase::Ended, points(half * scale));
  stepFrames(1);
}

bool typeText(const std::string& text, EditBox* box) {
  if (box && !box->isEditing()) tapNode(box);
  EditBox* target = EditBox::focused();
  // The tap may have failed to give focus, or another box may hold it; text is sent only if the
  // requested box, or some box when none was named, is focused.
  if (!target || (box && target != box)) return false;
  EventTextInput ev(text, false, 0);
  events().dispatchTextInput(ev);
  stepFrames(1);
  return true;
}

void pressKey(KeyCode key) {
  // Press and release are dispatched back to back, with no frame between them as there is in tap.
  events().dispatchKey(key, true);
  events().dispatchKey(key, false);
  stepFrames(1);
}

void pressBack() { pressKey(KeyCode::Back); }

void wheel(Vec2 p, float stepsY, float stepsX) {
  EventMouse ev(EventMouse::MouseType::Scroll, p, MouseButton::None);
  // The scroll event takes x before y, the reverse of this function's own parameters.
  ev.setScroll(stepsX, stepsY);
  events().dispatchMouse(ev);
  stepFrames(1);
}

bool saveScreenshot(const std::string& pngPath) {
  return Director::instance().saveScreenshot(pngPath);
}

}  // namespace engine::testing
