#pragma once
// The compact talk board the world map and the port lay over themselves: the latest entries,
// fetched again every 30 seconds, and one line to post.
#include <string>

#include "engine/edit_box.h"
#include "screens/common/game_scene.h"

namespace engine {
class ScrollView;
}

class GameTalkListScene : public GameScene, public engine::EditBoxDelegate {
 public:
  static engine::RefPtr<GameTalkListScene> create();
  // The layout; the caller adds it.
  static engine::RefPtr<GameTalkListScene> scene();
  // The overlay in a scene of its own (the screen table pushes it); closing it pops.
  static engine::RefPtr<engine::Scene> standaloneScene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void press_Back(engine::Node* sender, int event) override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
  void completedAnimationSequenceNamed(const std::string& name) override;
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void editBoxEditingDidBegin(engine::EditBox* box) override;
  void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;

  void pressTalkSend();
  void timerSec(float dt);

  int talkCount() const { return talkCount_; }
  int talkRowsBuilt() const { return talkRowsBuilt_; }
  int talkCountdown() const { return talkCountdown_; }
  const std::string& talkText() const { return talkText_; }
  engine::ScrollView* listView() const;
  engine::EditBox* talkBox() const { return talkEditBox_.get(); }

 protected:
  GameTalkListScene() { isMainScene_ = false; }

 private:
  void update(float dt);
  void buildRow(int n);
  void close();

  bool setUpDone_ = false;
  bool standalone_ = false;
  int talkCount_ = -1;
  int talkRowsBuilt_ = 0;
  int talkCountdown_ = 30;
  std::string talkText_;
  engine::RefPtr<engine::EditBox> talkEditBox_;
};
