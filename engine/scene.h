#pragma once
// Scene: the root of what the director shows. Layer: a full-screen container for a screen's
// content. Both start at the design size with their origin at the bottom-left corner.
#include "engine/node.h"

namespace engine {

class Scene : public Node {
 public:
  static RefPtr<Scene> create();
  bool init() override;

 protected:
  Scene() = default;
};

class Layer : public Node {
 public:
  static RefPtr<Layer> create();
  bool init() override;

 protected:
  Layer() = default;
};

}  // namespace engine
