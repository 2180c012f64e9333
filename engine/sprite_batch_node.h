#pragma once
// A container for many sprites of one texture. SDL draws each sprite with its own call anyway,
// so this is an ordinary node that remembers the texture its children share; kept because
// layouts and screens group sprites under one.
#include <string>

#include "engine/node.h"
#include "engine/texture.h"

namespace engine {

class Sprite;

class SpriteBatchNode : public Node {
 public:
  static RefPtr<SpriteBatchNode> create(const std::string& file);
  static RefPtr<SpriteBatchNode> createWithTexture(RefPtr<Texture2D> texture);

  Texture2D* getTexture() const { return texture_.get(); }
  void setTexture(RefPtr<Texture2D> texture) { texture_ = std::move(texture); }
  // A new sprite showing `rect` of the shared texture, added as a child.
  Sprite* addSpriteWithRect(const Rect& rect, int zOrder = 0, int tag = kInvalidTag);

 protected:
  SpriteBatchNode() = default;

 private:
  RefPtr<Texture2D> texture_;
};

}  // namespace engine
