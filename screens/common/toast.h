#pragma once
// Toasts: a short line that shows over the running scene and takes itself away when its
// animation has played. Not queued; several may overlap.
#include <string>

#include "engine/layout_anim.h"
#include "engine/layout_reader.h"
#include "engine/scene.h"

class ToastScene : public engine::Layer,
                   public engine::LayoutOwner,
                   public engine::LayoutAnimationListener {
 public:
  static engine::RefPtr<ToastScene> create();
  // "scenes/LayerToast.ccbi" with the localized text in its label.
  static engine::RefPtr<ToastScene> make(const char* text);

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void completedAnimationSequenceNamed(const std::string& name) override;

 protected:
  ToastScene() = default;
};

// Adds a toast with GetLocalString(text) to the running scene; null when there is none.
ToastScene* OpenToast(const char* text);
