#pragma once
// The base of the online services' dialogs and panels. They are drawn over every screen in
// the overlay layer, so a scene change under them does not take them away, and they are
// modal: touches that miss their buttons go nowhere and the Back key reaches them first.
#include <string>

#include "engine/event.h"
#include "engine/layout_reader.h"
#include "engine/scene.h"

namespace engine {
class Label;
}

// The node drawn over every scene that holds the dialogs and the banner (the director's
// notification node, made on first use).
engine::Node* OnlineOverlayRoot();

class OnlineDialog : public engine::Layer, public engine::LayoutOwner {
 public:
  void onEnter() override;
  void onExit() override;

  // Takes the dialog off the screen.
  void close();
  bool isClosed() const { return closed_; }

 protected:
  OnlineDialog() = default;
  // The Back key.
  virtual void onBack() = 0;
  // Shows a line on the label at path (hidden when text is empty).
  void setLine(const char* path, const std::string& text);

 private:
  engine::RefPtr<engine::EventListenerTouchOneByOne> blocker_;
  engine::RefPtr<engine::EventListenerKeyboard> keys_;
  bool closed_ = false;
};

// Loads a dialog layout whose root class is T under className; null when it does not load.
template <class T>
engine::RefPtr<T> LoadOnlineDialog(const std::string& file, const std::string& className) {
  engine::LayoutReader reader;
  reader.addLoader(className, engine::LayoutLoaderFor<T>::loader());
  return engine::refCast<T>(reader.load(file));
}

