/*
 * Builds a node around one shared texture, which may be null when loading failed, and makes child
 * sprites from it.
 */
#include "engine/sprite_batch_node.h"

#include "engine/sprite.h"

namespace engine {

RefPtr<SpriteBatchNode> SpriteBatchNode::create(const std::string& file) {
  return createWithTexture(TextureCache::instance().addImage(file));
}

RefPtr<SpriteBatchNode> SpriteBatchNode::createWithTexture(RefPtr<Texture2D> texture) {
  RefPtr<SpriteBatchNode> n(new SpriteBatchNode());
  n->texture_ = std::move(texture);
  return n->init() ? n : nullptr;
}

Sprite* SpriteBatchNode::addSpriteWithRect(const Rect& rect, int zOrder, int tag) {
  RefPtr<Sprite> s = Sprite::createWithTexture(texture_, rect);
  addChild(s, zOrder, tag);
  // The local reference ends here, so the raw pointer lasts only while something else holds the
  // sprite.
  return s.get();
}

}  // namespace engine
