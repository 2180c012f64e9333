/*
 * Scenes and layers copy the director's window size once, in init, so they keep whatever size it
 * reports at that moment.
 */
#include "engine/scene.h"

#include "engine/director.h"

namespace engine {

RefPtr<Scene> Scene::create() {
  RefPtr<Scene> s(new Scene());
  return s->init() ? s : nullptr;
}

bool Scene::init() {
  setContentSize(Director::instance().getWinSize());
  return true;
}

RefPtr<Layer> Layer::create() {
  RefPtr<Layer> l(new Layer());
  return l->init() ? l : nullptr;
}

bool Layer::init() {
  setContentSize(Director::instance().getWinSize());
  return true;
}

}  // namespace engine
