#pragma once
// The popup on screen: "scenes/LayerPopup.ccbi" (and the celebration and gift layouts that use
// the same class) with a title, a message, the secretary's picture, an optional countdown or
// subtitle, an optional price, and OK / Cancel / Share buttons. It is modal: touches that miss
// its buttons go nowhere, and the Back key closes it before the screen beneath hears it.
#include <string>

#include "engine/event.h"
#include "engine/layout_anim.h"
#include "engine/layout_reader.h"
#include "engine/scene.h"
#include "screens/common/popup.h"

class GameScene;

// Tags of "scenes/LayerPopup.ccbi".
namespace popup_layout {
constexpr int kPanel = 0;          // 0: the popup frame
constexpr int kTitle = 1;          // 0/1: title label
constexpr int kPlain = 2;          // 0/2: plain message panel, label 9
constexpr int kFramed = 3;         // 0/3: framed message panel, icons 0..4, label 9
constexpr int kMessageLabel = 9;
constexpr int kTimePanel = 20;     // 0/20: label 0 caption, label 1 value
constexpr int kPricePanel = 30;    // 0/30: label 0 price, icons 10 gold, 11 stars, 12 third
constexpr int kPicture = 1000;     // 1000: the secretary's picture
}  // namespace popup_layout

class PopupScene : public engine::Layer,
                   public engine::LayoutOwner,
                   public engine::LayoutAnimationListener {
 public:
  static engine::RefPtr<PopupScene> create();
  // A popup from the layout without content.
  static engine::RefPtr<PopupScene> scene();
  // A notice with a countdown of `remaining` seconds (not queued).
  static engine::RefPtr<PopupScene> scene(const char* title, const char* message, int remaining);
  // The popup of a queued request.
  static engine::RefPtr<PopupScene> fromRequest(const _POPUP& request);
  // Any layout whose root is a PopupScene (celebrations, gift cards).
  static engine::RefPtr<PopupScene> load(const std::string& file);

  // The popup on screen, or null.
  static PopupScene* sharedScene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  void completedAnimationSequenceNamed(const std::string& name) override;

  // Content, for the screens that build a popup by hand.
  void setRequest(const _POPUP& request);
  const _POPUP& request() const { return request_; }
  int getType() const { return request_.type; }
  // Seconds left before the popup ends itself; 0 without a countdown.
  int remainingSec() const;

  // The buttons (bound by name in the layouts).
  void KEY_POPUP_OK(engine::Node* sender, int event);
  void KEY_POPUP_CLOSE(engine::Node* sender, int event);
  void KEY_POPUP_SHARE(engine::Node* sender, int event);
  void KEY_LEVELUP_OK(engine::Node* sender, int event);
  void KEY_GRADEUP_OK(engine::Node* sender, int event);
  void press_GiftBox_OK(engine::Node* sender, int event);

 protected:
  PopupScene() = default;
  ~PopupScene() override;

 private:
  void close();                  // takes the popup and its request away
  GameScene* answerScreen() const;  // the screen the popup was added to
  void refreshTime();

  _POPUP request_ = MakePopupRequest();
  engine::RefPtr<engine::EventListenerTouchOneByOne> blocker_;
  engine::RefPtr<engine::EventListenerKeyboard> keys_;
  bool closed_ = false;
};

// Loader name of the class in layouts.
inline constexpr const char* kPopupSceneClass = "PopupScene";
