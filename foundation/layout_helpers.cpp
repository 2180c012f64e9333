// Layout, sprite-sheet, sprite, bar and digit helpers.
#include "foundation/layout_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/layout_anim.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"

using engine::LayoutReader;
using engine::Node;
using engine::RefPtr;
using engine::Sprite;

// ---- layouts ----

RefPtr<Node> M_MakeCCBI(const std::string& file) {
  LayoutReader reader;
  return reader.load(file);
}

RefPtr<Node> M_MakeCCBI(const std::string& file, const std::string& className,
                        RefPtr<engine::LayoutNodeLoader> loader,
                        engine::LayoutAnimationListener* delegate) {
  LayoutReader reader;
  // The custom class is registered only when both its name and its loader are given. The reader
  // lives for this one call, so nothing registered here carries over to a later load.
  if (!className.empty() && loader) reader.addLoader(className, loader);
  if (delegate) reader.setAnimationListener(delegate);
  return reader.load(file);
}

RefPtr<Node> M_LoadCCBI(const std::string& file, const engine::LayoutLoaderMap& loaders) {
  // An empty map is refused here, whereas M_MakeCCBI loads a file without needing extra loaders.
  if (file.empty() || loaders.empty()) return nullptr;
  LayoutReader reader;
  reader.addLoaders(loaders);
  return reader.load(file);
}

RefPtr<Node> M_AddCCBI(Node* parent, const std::string& file, const std::string& className,
                       RefPtr<engine::LayoutNodeLoader> loader,
                       engine::LayoutAnimationListener* delegate) {
  RefPtr<Node> node = M_MakeCCBI(file, className, std::move(loader), delegate);
  // A failed load adds nothing and returns null. Without a parent the node comes back unattached,
  // so the caller has to keep the handle.
  if (node && parent) parent->addChild(node);
  return node;
}

void M_RunAnimationCCBI(Node* node, const std::string& name) {
  if (auto* manager = engine::LayoutAnimationManager::of(node)) manager->runSequence(name);
}

// ---- sprite sheets and sprites ----

bool M_AddSpriteFramesWithFile(const std::string& plist) {
  return engine::SpriteFrameCache::instance().addSpriteFramesWithFile(plist);
}

void M_RemoveSpriteFramesWithFile(const std::string& plist) {
  engine::SpriteFrameCache::instance().removeSpriteFramesFromFile(plist);
}

RefPtr<Sprite> M_MakeSprite(const std::string& frameName, float anchorX, float anchorY, bool flip,
                            float rotation, float scaleX, float scaleY) {
  engine::SpriteFrame* frame = engine::SpriteFrameCache::instance().getSpriteFrameByName(frameName);
  if (!frame) return nullptr;
  RefPtr<Sprite> sprite = Sprite::createWithSpriteFrame(frame);
  if (!sprite) return nullptr;
  // Zeros are replaced before the flip: a negated zero still compares equal to 0 and would end as
  // +1, losing the mirror. With flip, scaleX 0 and rotation 30 become -1 and -30.
  if (scaleX == 0) scaleX = 1;
  if (scaleY == 0) scaleY = 1;
  if (flip) {
    scaleX = -scaleX;
    rotation = -rotation;
  }
  sprite->setAnchorPoint(engine::Vec2(anchorX, anchorY));
  sprite->setRotation(rotation);
  sprite->setScale(scaleX, scaleY);
  return sprite;
}

void M_RemoveSprite(RefPtr<Sprite>& sprite) {
  if (sprite && sprite->getParent()) sprite->removeFromParent();
  sprite = nullptr;
}

void M_SetSpriteBar(Sprite* sprite, float fullWidth, float value, float maximum) {
  if (!sprite) return;
  // A bar past its end would show whatever lies next to the picture in its sheet, and an
  // empty maximum has no share at all.
  float share = maximum > 0 ? value / maximum : 0;
  // std::clamp lets a NaN through, so it is caught first. An infinite value lands here too and
  // gives an empty bar, not a full one.
  if (!std::isfinite(share)) share = 0;
  share = std::clamp(share, 0.0f, 1.0f);
  engine::Rect rect = sprite->getTextureRect();
  // The width is worked out from fullWidth, not from the current crop, so repeated calls do not
  // shrink the bar further. With fullWidth 200, value 30 and maximum 120 the share is 0.25 and the
  // bar 50 wide.
  rect.size.width = std::max(0.0f, fullWidth) * share;
  sprite->setTextureRect(rect);
}

// ---- digits ----

RefPtr<Node> M_AddNumber(int value, Node* parent, engine::Vec2 position, int align,
                         engine::Color3B color) {
  RefPtr<Node> holder = Node::create();
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", std::max(0, value));
  engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
  float width = 0;
  for (const char* d = digits; *d; ++d) {
    char name[8];
    std::snprintf(name, sizeof name, "%c.png", *d);
    engine::SpriteFrame* frame = frames.getSpriteFrameByName(name);
    // A digit without a frame in the cache is left out and takes up no width.
    if (!frame) continue;
    RefPtr<Sprite> digit = Sprite::createWithSpriteFrame(frame);
    digit->setAliasTexParameters();
    digit->setAnchorPoint(engine::Vec2(0, 0.5f));
    digit->setColor(color);
    digit->setPosition(engine::Vec2(width, 0));
    width += digit->getContentSize().width - 4;
    holder->addChild(digit);
  }
  float x = position.x;
  // Two digits 20 wide sit at 0 and 16 and leave width at 32. For position.x 100 the holder then
  // goes to 68 with align 2, to 84 with align 1 and stays at 100 with other values.
  if (align == 2) x -= width;
  else if (align == 1) x -= width / 2;
  holder->setPosition(engine::Vec2(x, position.y));
  if (parent) parent->addChild(holder);
  return holder;
}
