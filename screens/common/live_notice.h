#pragma once
// Live notices: a second, lower-priority queue of one-line notices with the secretary's
// picture, shown on busy screens (staff, ship list, sailing) while no popup waits.
#include <list>
#include <string>

#include "engine/layout_anim.h"
#include "engine/layout_reader.h"
#include "engine/scene.h"
#include "screens/common/popup.h"

extern bool __isLivePopupScene;

class clPopupManager {
 public:
  static clPopupManager* share();

  // model 0: the secretary's look. Expires an hour from now.
  void popup(int model, const char* text, const char* picture, int key);
  void removePopup();         // the first request
  void removePopup(int key);  // every request with this key
  // Every frame from the screens that show live notices.
  void updatePopup(engine::Node* node);
  void clear();
  const std::list<_POPUP>& queue() const { return queue_; }

 private:
  std::list<_POPUP> queue_;
};

class GameLiveNoticeScene : public engine::Layer,
                            public engine::LayoutOwner,
                            public engine::LayoutAnimationListener {
 public:
  static engine::RefPtr<GameLiveNoticeScene> create();
  // "scenes/LayerModelToast.ccbi" showing the message and, when the sheet has it, the picture.
  static engine::RefPtr<GameLiveNoticeScene> scene(int model, const char* message,
                                                   const char* picture, int key);

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void completedAnimationSequenceNamed(const std::string& name) override;
  int getKey() const { return key_; }

 protected:
  GameLiveNoticeScene() = default;
  ~GameLiveNoticeScene() override;

 private:
  int model_ = 0;
  int key_ = 0;
  bool hasPicture_ = false;
  bool onScreen_ = false;
};
