#pragma once
// A port marker of the world map ("scenes/UIWorldPort2.ccbi"): it remembers which of its
// sequences ("default", "start", "lock", "lock hard") it ran last, so the map only restarts
// one when the port's state changed.
#include <string>

#include "engine/layout_anim.h"
#include "engine/node.h"

class UIWorldPort : public engine::Node, public engine::LayoutAnimationListener {
 public:
  static engine::RefPtr<UIWorldPort> create();

  void runAnimation(const std::string& name);
  bool isAnimation(const std::string& name) const { return animation_ == name; }
  const std::string& animation() const { return animation_; }

  void onEnter() override;
  void onExit() override;
  void completedAnimationSequenceNamed(const std::string& name) override;

 protected:
  UIWorldPort() = default;

 private:
  std::string animation_;
};
