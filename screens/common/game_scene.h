#pragma once
// The base of every screen: a layer built from a layout whose root is the screen itself. It
// drives the game (the popup layer every frame; on a main screen the frame hook and the
// once-a-second tick), recognises gestures, keeps a named state (the last animation sequence
// started), pauses and resumes the whole screen, translates every label and button title, runs
// a scroll bar for list screens and receives the answers of popups.
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/layout_anim.h"
#include "engine/layout_reader.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "screens/common/gesture.h"

class GameScene : public engine::Layer,
                  public engine::LayoutOwner,
                  public engine::LayoutAnimationListener {
 public:
  // The main screen that entered last; null while none is on screen.
  static GameScene* sharedScene();
  // The screen a node belongs to: itself or its nearest GameScene ancestor.
  static GameScene* screenOf(engine::Node* node);

  bool init() override;
  void onEnter() override;
  void onExit() override;

  // --- hooks screens override (the base versions do nothing) ---
  void completedAnimationSequenceNamed(const std::string& name) override;
  virtual void press_Back(engine::Node* sender, int event);
  virtual void onMouseDown(engine::EventMouse* event);
  virtual void onMouseUp(engine::EventMouse* event);
  virtual void onMouseMove(engine::EventMouse* event);
  virtual void onMouseScroll(engine::EventMouse* event);
  virtual void doPopupOK(int type);
  virtual void doPopupNO(int type);
  // Overrides call the base first: it runs the gesture recogniser.
  virtual void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onKeyPressed(engine::KeyCode key, engine::Event* event);
  virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);

  // The system timers.
  void sysUpdate(float dt);
  void sysUpdateSec(float dt);

  // --- state ---
  // Starts the layout sequence of that name unless it is already the state.
  void runState(const std::string& name);
  bool isState(const std::string& name) const { return stateName_ == name; }
  const std::string& getStateName() const { return stateName_; }
  bool isMainScene() const { return isMainScene_; }
  // How often this screen object has entered the stage (1 on its first entry).
  int entryCount() const { return entryCount_; }

  // --- input ---
  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }
  // Every button under node: scale 1, enabled as given.
  static void setControlButtonEnabledAll(engine::Node* node, bool enabled);
  void setTouchEnabledAll(bool enabled);
  const GestureState& touchState() const { return touch_; }
  // Tests and screens that drive the recogniser from their own input.
  GestureState& mutableTouchState() { return touch_; }

  // --- pause ---
  void doPause();
  void doResume();
  bool isScenePaused() const { return isPaused_; }

  // --- texts ---
  // Depth first under node: labels get a shadow and their localized text, buttons their
  // localized titles. Digit labels and typed texts are left alone.
  static void translateLabelAll(engine::Node* node);

  // --- scroll bar of list screens ---
  // bar: child 50 the track (its child 50 the track's inner part), child 0 the thumb.
  void setScrollBar(engine::Node* bar, float height);
  void updateScrollBar(engine::ScrollView* view, int rowCount);
  void touchScrollBar();
  engine::Vec2 getScrollTarget() const { return scrollTarget_; }
  // The thumb height for a bar and a row count: the share of the list that is in view.
  static float ScrollThumbHeight(float barHeight, int rowCount);

  float getBannerHeight() const { return bannerHeight_; }

  // A new scene holding the layout `file`, whose root is made by T under className. The screen
  // is returned through out (may be null). A layout that does not load gives an empty scene
  // (the reader has said why).
  template <class T>
  static engine::RefPtr<engine::Scene> makeScene(const std::string& file,
                                                 const std::string& className, T** out = nullptr) {
    engine::RefPtr<T> screen = loadScreen<T>(file, className);
    if (out) *out = screen.get();
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    if (screen) scene->addChild(screen);
    return scene;
  }
  // The layout's root made by T under className; null when the layout does not load.
  template <class T>
  static engine::RefPtr<T> loadScreen(const std::string& file, const std::string& className) {
    engine::LayoutReader reader;
    reader.addLoader(className, engine::LayoutLoaderFor<T>::loader());
    return engine::refCast<T>(reader.load(file));
  }

 protected:
  GameScene() = default;
  ~GameScene() override;
  // Overlay screens clear this in their constructor, before the base initialisation.
  bool isMainScene_ = true;

 private:
  engine::RefPtr<engine::EventListenerTouchAllAtOnce> touchListener_;
  engine::RefPtr<engine::EventListenerKeyboard> keyListener_;
  engine::RefPtr<engine::EventListenerMouse> mouseListener_;

  GestureState touch_;
  float bannerHeight_ = 0;
  std::string stateName_;
  bool isPaused_ = false;
  bool touchEnabled_ = false;
  int entryCount_ = 0;

  float scrollBarHeight_ = 0;
  float scrollBarFullHeight_ = 0;
  engine::Vec2 scrollTarget_;
  engine::RefPtr<engine::Node> scrollBar_;
  engine::RefPtr<engine::ScrollView> scrollView_;  // the list the bar follows
};
