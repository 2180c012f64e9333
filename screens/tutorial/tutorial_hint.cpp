#include "screens/tutorial/tutorial_hint.h"

#include <utility>

#include "engine/actions.h"
#include "engine/sprite.h"
#include "screens/tutorial/tutorial.h"

using engine::Node;
using engine::Vec2;

namespace {

constexpr float kSize = 64;
// A point left here by where() means "not yet": the target is not on screen.
constexpr float kNowhere = -1e6f;

// The pulsing ring on the target and the arrow bobbing above it.
engine::RefPtr<Node> MakePointer() {
  engine::RefPtr<Node> hint = Node::create();
  hint->setContentSize(engine::Size(kSize, kSize));
  hint->setAnchorPoint(Vec2(0.5f, 0.5f));
  if (auto ring = engine::Sprite::createWithSpriteFrameName("ui_glow.png")) {
    ring->setPosition(Vec2(kSize / 2, kSize / 2));
    ring->setColor(engine::Color3B(255, 220, 90));
    ring->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::ScaleTo::create(0.5f, 1.15f), engine::ScaleTo::create(0.5f, 0.85f)})));
    hint->addChild(ring);
  }
  if (auto arrow = engine::Sprite::createWithSpriteFrameName("ui_arrow_down.png")) {
    arrow->setPosition(Vec2(kSize / 2, kSize + 18));
    arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::MoveBy::create(0.4f, Vec2(0, 10)), engine::MoveBy::create(0.4f, Vec2(0, -10))})));
    hint->addChild(arrow);
  }
  return hint;
}

}  // namespace

void ShowTutorialHint(Node* screen, std::function<bool(Vec2*)> where) {
  if (!screen || !where) return;
  // On the scene itself, beside the screen: scripts and players find it at the top.
  if (screen->getParent()) screen = screen->getParent();
  if (Node* old = screen->getChildByTag(kTutorialHintTag)) old->removeFromParent();
  engine::RefPtr<Node> hint = MakePointer();
  hint->setTag(kTutorialHintTag);
  hint->setVisible(false);
  Node* raw = hint.get();
  auto follow = [raw, where = std::move(where)](float) {
    Vec2 point(kNowhere, kNowhere);
    if (!where(&point)) {
      raw->unschedule("follow");
      raw->runAction(engine::CallFuncN::create([](Node* n) { n->removeFromParent(); }));
      return;
    }
    Node* parent = raw->getParent();
    if (!parent) return;
    const bool placed = point.x > kNowhere / 2;
    if (placed) raw->setPosition(parent->convertToNodeSpace(point));
    // A step on screen speaks for itself; the pointer waits behind it.
    raw->setVisible(placed && !IsDoingTutorial());
  };
  hint->schedule(follow, "follow");
  screen->addChild(hint, kTutorialZOrder - 1);
}

Node* GetTutorialHint(Node* screen) {
  if (screen && screen->getParent()) screen = screen->getParent();
  return screen ? screen->getChildByTag(kTutorialHintTag) : nullptr;
}
