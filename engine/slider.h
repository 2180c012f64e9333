#pragma once
// A horizontal slider: a track, the filled part up to the value and a round thumb. Dragging
// anywhere on it sets the value (0 to 1); the arrow keys move it by a step when the slider has
// the keyboard (setFocused). The callback hears every change, with `done` at the end of a drag
// or a key press, which is when a setting is worth storing.
#include <functional>
#include <string>

#include "engine/event.h"
#include "engine/node.h"

namespace engine {

class Scale9Sprite;
class Sprite;

class Slider : public Node {
 public:
  using Callback = std::function<void(float value, bool done)>;

  // Pictures are sprite frame names (or image assets); width is the track's length.
  static RefPtr<Slider> create(const std::string& track, const std::string& fill,
                               const std::string& thumb, float width);

  void setValue(float value);  // clamped to 0..1; no callback
  float getValue() const { return value_; }
  void setStep(float step) { step_ = step; }
  void setCallback(Callback cb) { callback_ = std::move(cb); }
  // The arrow keys act on a focused slider; a focused one shows a ring round its thumb.
  void setFocused(bool focused);
  bool isFocused() const { return focused_; }
  // Moves the value by whole steps (keys), telling the callback as a finished change.
  void stepBy(int steps);

  void onEnter() override;
  void onExit() override;

 private:
  Slider() = default;
  bool build(const std::string& track, const std::string& fill, const std::string& thumb,
             float width);
  void layoutParts();
  void setFromPoint(Vec2 world, bool done);
  void changeTo(float value, bool done);

  RefPtr<Scale9Sprite> track_, fill_;
  RefPtr<Node> thumb_, ring_;
  RefPtr<EventListenerTouchOneByOne> touches_;
  RefPtr<EventListenerKeyboard> keys_;
  Callback callback_;
  float value_ = 0;
  float step_ = 0.05f;
  float width_ = 200;
  bool focused_ = false;
};

}  // namespace engine
