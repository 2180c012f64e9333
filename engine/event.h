#pragma once
// Input events and listeners.
//
// Listeners are either bound to a node (scene-graph priority: the node drawn last hears first;
// the listener is paused while its node is paused or not in the running scene, and removed when
// the node is cleaned up) or given a fixed priority (negative before the scene graph, positive
// after). Visibility is not checked here: widgets test it themselves.
//
// Touches: a one-by-one listener claims a touch by returning true from onTouchBegan and then
// hears that touch's moves and end; with swallowing, a claimed touch is taken away from every
// listener after it. All-at-once listeners hear the touches nobody swallowed, as one list.
// Locations are in design space (y up).
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Node;

struct Touch : public Ref {
  int id = 0;
  Vec2 location;
  Vec2 previousLocation;
  Vec2 startLocation;
  int getId() const { return id; }
  Vec2 getLocation() const { return location; }
  Vec2 getPreviousLocation() const { return previousLocation; }
  Vec2 getStartLocation() const { return startLocation; }
  Vec2 getDelta() const { return location - previousLocation; }
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Our own key codes; SDL keys are mapped onto them. Escape and the Android-style back key both
// arrive as Back, which screens treat as the platform back button.
enum class KeyCode : int {
  None = 0,
  Back, Menu, Enter, Space, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  Left, Right, Up, Down,
  Shift, Ctrl, Alt,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Plus, Minus, Question, Other,
};

enum class MouseButton { None = -1, Left = 0, Right = 1, Middle = 2 };

class Event {
 public:
  enum class Type { Touch, Keyboard, Mouse, TextInput, Custom };
  explicit Event(Type t) : type_(t) {}
  virtual ~Event() = default;
  Type getType() const { return type_; }
  // Stops delivery to the listeners after the current one.
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }
  Node* getCurrentTarget() const { return currentTarget_; }
  void setCurrentTarget(Node* n) { currentTarget_ = n; }

 private:
  Type type_;
  bool stopped_ = false;
  Node* currentTarget_ = nullptr;
};

class EventTouch : public Event {
 public:
  EventTouch(TouchPhase p, std::vector<Touch*> touches)
      : Event(Type::Touch), phase_(p), touches_(std::move(touches)) {}
  TouchPhase getPhase() const { return phase_; }
  const std::vector<Touch*>& getTouches() const { return touches_; }

 private:
  TouchPhase phase_;
  std::vector<Touch*> touches_;
};

class EventKeyboard : public Event {
 public:
  EventKeyboard(KeyCode k, bool pressed, bool repeat)
      : Event(Type::Keyboard), key_(k), pressed_(pressed), repeat_(repeat) {}
  KeyCode getKeyCode() const { return key_; }
  bool isPressed() const { return pressed_; }
  bool isRepeat() const { return repeat_; }

 private:
  KeyCode key_;
  bool pressed_, repeat_;
};

class EventMouse : public Event {
 public:
  enum class MouseType { Down, Up, Move, Scroll };
  EventMouse(MouseType t, Vec2 location, MouseButton b) : Event(Type::Mouse), type_(t), location_(location), button_(b) {}
  MouseType getMouseType() const { return type_; }
  Vec2 getLocation() const { return location_; }  // design space
  float getCursorX() const { return location_.x; }
  float getCursorY() const { return location_.y; }
  MouseButton getMouseButton() const { return button_; }
  // Wheel steps: y > 0 away from the user, x > 0 to the right.
  void setScroll(float x, float y) { scrollX_ = x; scrollY_ = y; }
  float getScrollX() const { return scrollX_; }
  float getScrollY() const { return scrollY_; }

 private:
  MouseType type_;
  Vec2 location_;
  MouseButton button_;
  float scrollX_ = 0, scrollY_ = 0;
};

// Committed text (after IME composition) and the composition in progress.
class EventTextInput : public Event {
 public:
  EventTextInput(std::string text, bool composing, int cursor)
      : Event(Type::TextInput), text_(std::move(text)), composing_(composing), cursor_(cursor) {}
  const std::string& getText() const { return text_; }
  bool isComposition() const { return composing_; }
  int getCursor() const { return cursor_; }

 private:
  std::string text_;
  bool composing_;
  int cursor_;
};

class EventCustom : public Event {
 public:
  explicit EventCustom(std::string name, void* data = nullptr)
      : Event(Type::Custom), name_(std::move(name)), data_(data) {}
  const std::string& getEventName() const { return name_; }
  void* getUserData() const { return data_; }

 private:
  std::string name_;
  void* data_;
};

class EventListener : public Ref {
 public:
  enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard, Mouse, TextInput, Custom };
  Type getType() const { return type_; }
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  Node* getAssociatedNode() const { return node_; }
  int getFixedPriority() const { return fixedPriority_; }
  bool isPaused() const { return paused_; }

 protected:
  explicit EventListener(Type t) : type_(t) {}

 private:
  friend class EventDispatcher;
  Type type_;
  bool enabled_ = true;
  bool paused_ = false;
  bool registered_ = false;
  Node* node_ = nullptr;
  int fixedPriority_ = 0;
  uint64_t order_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
 public:
  static RefPtr<EventListenerTouchOneByOne> create();
  // Return true to claim the touch.
  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;
  void setSwallowTouches(bool s) { swallow_ = s; }
  bool isSwallowTouches() const { return swallow_; }

 private:
  EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
  friend class EventDispatcher;
  bool swallow_ = false;
  std::vector<int> claimed_;  // touch ids this listener claimed
};

class EventListenerTouchAllAtOnce : public EventListener {
 public:
  static RefPtr<EventListenerTouchAllAtOnce> create();
  using Handler = std::function<void(const std::vector<Touch*>&, Event*)>;
  Handler onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;

 private:
  EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

class EventListenerKeyboard : public EventListener {
 public:
  static RefPtr<EventListenerKeyboard> create();
  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;

 private:
  EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

class EventListenerMouse : public EventListener {
 public:
  static RefPtr<EventListenerMouse> create();
  std::function<void(EventMouse*)> onMouseDown, onMouseUp, onMouseMove, onMouseScroll;

 private:
  EventListenerMouse() : EventListener(Type::Mouse) {}
};

class EventListenerTextInput : public EventListener {
 public:
  static RefPtr<EventListenerTextInput> create();
  std::function<void(EventTextInput*)> onTextInput;    // committed text
  std::function<void(EventTextInput*)> onTextEditing;  // IME composition

 private:
  EventListenerTextInput() : EventListener(Type::TextInput) {}
};

class EventListenerCustom : public EventListener {
 public:
  static RefPtr<EventListenerCustom> create(const std::string& name,
                                            std::function<void(EventCustom*)> fn);
  const std::string& getEventName() const { return name_; }

 private:
  EventListenerCustom() : EventListener(Type::Custom) {}
  friend class EventDispatcher;
  std::string name_;
  std::function<void(EventCustom*)> fn_;
};

// Names of the custom events the director sends.
inline constexpr const char* kEventComeToBackground = "engine.background";
inline constexpr const char* kEventComeToForeground = "engine.foreground";
inline constexpr const char* kEventWindowResized = "engine.resized";

class EventDispatcher {
 public:
  EventDispatcher();
  ~EventDispatcher();

  void addEventListenerWithSceneGraphPriority(RefPtr<EventListener> listener, Node* node);
  // priority must not be 0 (that is the scene graph's place).
  void addEventListenerWithFixedPriority(RefPtr<EventListener> listener, int priority);
  EventListenerCustom* addCustomEventListener(const std::string& name,
                                              std::function<void(EventCustom*)> fn);
  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(Node* node, bool recursive = false);
  void removeCustomEventListeners(const std::string& name);
  void removeAllEventListeners();
  void pauseEventListenersForTarget(Node* node, bool recursive = false);
  void resumeEventListenersForTarget(Node* node, bool recursive = false);
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  size_t listenerCount() const;

  // Input entry points, used by the director's SDL translation and by test harnesses alike.
  // Touch ids are small integers chosen by the caller; a Began for an id already down is
  // treated as a Moved, a Moved/Ended for an unknown id is ignored.
  void dispatchTouches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& points);
  void dispatchTouch(TouchPhase phase, int id, Vec2 location) { dispatchTouches(phase, {{id, location}}); }
  void cancelAllTouches();
  size_t activeTouchCount() const { return touches_.size(); }
  void dispatchKey(KeyCode key, bool pressed, bool repeat = false);
  void dispatchMouse(EventMouse& event);
  void dispatchTextInput(EventTextInput& event);
  void dispatchCustomEvent(const std::string& name, void* data = nullptr);

 private:
  std::vector<RefPtr<EventListener>> ordered(EventListener::Type type);
  void deliverTouches(TouchPhase phase, const std::vector<Touch*>& touches);
  void unregister(EventListener* l);
  void sweep();

  std::vector<RefPtr<EventListener>> listeners_;
  std::unordered_map<const Node*, std::vector<EventListener*>> byNode_;
  std::unordered_map<int, RefPtr<Touch>> touches_;
  uint64_t order_ = 0;
  int dispatching_ = 0;
  bool enabled_ = true;
};

}  // namespace engine
