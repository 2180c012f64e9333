#pragma once
// A push button: a background and a title per state (normal, highlighted, disabled, selected),
// press feedback while a finger holds it (it grows to the zoom scale, or darkens), and a
// callback fired once when a touch that began on it ends on it.
//
// States: disabled wins over everything, then highlighted (held), then selected, then normal.
// A state without its own background or title shows the normal one.
//
// Size: the preferred size when one is set (layouts set it), otherwise the normal background's
// size, at least the title plus the margins. Nine-slice backgrounds are stretched to the size;
// other backgrounds are centred as they are.
//
// Touches: a button claims a touch that begins on it while it is enabled, visible and (inside a
// scroll view) on the visible part of the list, and swallows it so nothing behind hears it.
// Inside a scroll view it hands the touch on to the list as well; once the list starts to drag
// the press is given up, so a drag that starts on a row scrolls instead of tapping.
#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/label.h"
#include "engine/node.h"
#include "engine/sprite_frame.h"

namespace engine {

class ScrollView;

enum class ControlState { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 3 };

// Control events as bit flags (handlers may listen to several).
namespace ControlEvent {
constexpr int TouchDown = 1 << 0;
constexpr int DragInside = 1 << 1;
constexpr int DragOutside = 1 << 2;
constexpr int DragEnter = 1 << 3;
constexpr int DragExit = 1 << 4;
constexpr int TouchUpInside = 1 << 5;
constexpr int TouchUpOutside = 1 << 6;
constexpr int TouchCancel = 1 << 7;
}  // namespace ControlEvent

class ControlButton : public Node {
 public:
  using Callback = std::function<void(Node* sender, int event)>;
  static constexpr float kDefaultZoomScale = 1.1f;

  static RefPtr<ControlButton> create();
  static RefPtr<ControlButton> create(const std::string& title, const std::string& fontName,
                                      float fontSize);
  // background: a Scale9Sprite, Sprite or any node; it becomes the normal-state background.
  static RefPtr<ControlButton> create(RefPtr<Node> background, const std::string& title,
                                      const std::string& fontName, float fontSize);
  ~ControlButton() override;
  bool init() override;

  // --- backgrounds and titles --------------------------------------------------------------
  // Null clears the state's own background (it falls back to the normal one).
  void setBackgroundForState(RefPtr<Node> background, ControlState state);
  // A nine-slice background from a sheet frame (or image asset) with the given centre insets.
  void setBackgroundSpriteFrameForState(RefPtr<SpriteFrame> frame, ControlState state,
                                        const Rect& capInsets = Rect());
  bool setBackgroundPictureForState(const std::string& frameOrFile, ControlState state,
                                    const Rect& capInsets = Rect());
  Node* getBackgroundForState(ControlState state) const;  // with the normal fallback
  Node* getCurrentBackground() const;

  void setTitleForState(const std::string& title, ControlState state);
  // The state's own title, or the normal title when it has none.
  std::string getTitleForState(ControlState state) const;
  std::string getCurrentTitle() const { return getTitleForState(getState()); }
  void setTitleColorForState(Color3B color, ControlState state);
  Color3B getTitleColorForState(ControlState state) const;
  Label* getTitleLabel() const { return title_.get(); }
  void setTitleFontName(const std::string& name);
  void setTitleFontSize(float size);

  // --- state -------------------------------------------------------------------------------
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  void setHighlighted(bool highlighted);
  bool isHighlighted() const { return highlighted_; }
  ControlState getState() const;
  // A touch is held on the button right now.
  bool isPushed() const { return pushed_; }

  // --- feedback ----------------------------------------------------------------------------
  void setZoomOnTouchDown(bool on) { zoomOnTouchDown_ = on; }
  bool getZoomOnTouchDown() const { return zoomOnTouchDown_; }
  void setZoomScale(float s) { zoomScale_ = s; }
  float getZoomScale() const { return zoomScale_; }
  // Multiplies the colour by (180, 180, 180) while held.
  void setDarkenOnTouchDown(bool on) { darkenOnTouchDown_ = on; }
  bool getDarkenOnTouchDown() const { return darkenOnTouchDown_; }

  // --- size --------------------------------------------------------------------------------
  void setPreferredSize(Size size);
  Size getPreferredSize() const { return preferredSize_; }
  void setContentSize(Size size) override;  // the same as setPreferredSize
  // Space around the title when the button sizes itself to it.
  void setMargins(float horizontal, float vertical);
  // Off: nine-slice backgrounds keep their own size instead of following the button's.
  void setAdjustBackgroundImage(bool on);
  bool doesAdjustBackgroundImage() const { return adjustBackground_; }

  // --- callbacks ---------------------------------------------------------------------------
  // Called with ControlEvent::TouchUpInside when a tap ends on the button.
  void setCallback(Callback callback) { callback_ = std::move(callback); }
  // Extra handlers for any set of control events.
  void addEventHandler(int events, Callback handler);
  void removeAllEventHandlers() { handlers_.clear(); }
  // The name of the callback a layout bound to this button ("press_Back"); tools and scripted
  // play find buttons by it.
  void setCallbackName(const std::string& name) { callbackName_ = name; }
  const std::string& getCallbackName() const { return callbackName_; }
  void setSwallowTouches(bool on);
  bool isSwallowTouches() const { return swallow_; }

  bool isTouchInside(const Touch* touch) const;
  // A press from the keyboard: the same as a tap ending on the button, when it is enabled and
  // shown. True when it was pressed.
  bool activate();

  void onEnter() override;
  void onExit() override;

 protected:
  ControlButton() = default;

 private:
  struct StateLook {
    RefPtr<Node> background;
    std::string title;
    bool hasTitle = false;
    Color3B titleColor = Color3B::WHITE;
    bool hasColor = false;
  };
  StateLook& look(ControlState s) { return looks_[int(s)]; }
  const StateLook& look(ControlState s) const { return looks_[int(s)]; }

  bool onTouchBegan(Touch* touch, Event* event);
  void onTouchMoved(Touch* touch, Event* event);
  void onTouchEnded(Touch* touch, Event* event);
  void onTouchCancelled(Touch* touch, Event* event);
  void sendEvents(int events);
  void setPressLook(bool pressed);
  void releasePress();
  void refresh();  // shows the current state's background and title, lays them out

  StateLook looks_[4];
  RefPtr<Label> title_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool pushed_ = false;
  int touchId_ = -1;
  bool zoomOnTouchDown_ = true;
  float zoomScale_ = kDefaultZoomScale;
  bool darkenOnTouchDown_ = false;
  bool pressLook_ = false;
  float restScaleX_ = 1, restScaleY_ = 1;
  Color3B restColor_ = Color3B::WHITE;
  Size preferredSize_;
  float marginH_ = 12, marginV_ = 6;
  bool adjustBackground_ = true;
  bool swallow_ = true;
  bool refreshing_ = false;

  Callback callback_;
  std::vector<std::pair<int, Callback>> handlers_;
  std::string callbackName_;
  RefPtr<EventListenerTouchOneByOne> listener_;
  RefPtr<ScrollView> forwardTo_;  // the list that also follows the current touch
};

}  // namespace engine
