#pragma once
// Two overlays that page through what the operators publish: the notices the title shows after
// loading, and the exit screen the world map shows on Back, from which the player can leave.
#include <functional>
#include <string>

#include "screens/common/game_scene.h"

constexpr int kNoticeOverlayTag = 10000;
constexpr int kNoticeCheckFlags = 128;

class GameNoticeScene : public GameScene {
 public:
  static engine::RefPtr<GameNoticeScene> create();
  // The layout; the opener adds it (z-order 99, tag kNoticeOverlayTag).
  static engine::RefPtr<GameNoticeScene> scene();

  bool init() override;
  void onEnter() override;
  void press_Back(engine::Node* sender, int event) override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  void press_Prev();
  void press_Next();
  void press_Check();
  void press_tab();

  int index() const { return index_; }
  int count() const { return count_; }
  bool isChecked(int i) const { return i >= 0 && i < kNoticeCheckFlags && checks_[i] != 0; }
  const std::string& link() const { return link_; }

 protected:
  GameNoticeScene() { isMainScene_ = false; }

 private:
  void update(float dt);
  void show();

  int count_ = 0;
  int index_ = 0;
  int shown_ = -1;
  unsigned char checks_[kNoticeCheckFlags] = {};
  std::string link_;
};

class GameExitAdScene : public GameScene {
 public:
  static engine::RefPtr<GameExitAdScene> create();
  static engine::RefPtr<GameExitAdScene> scene();
  // The exit screen in a scene of its own (the screen table pushes it); Back pops it.
  static engine::RefPtr<engine::Scene> standaloneScene();

  bool init() override;
  void onEnter() override;
  void press_Back(engine::Node* sender, int event) override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  void press_Prev();
  void press_Next();
  void press_tab();
  void press_Exit();
  // What press_Exit runs; the engine's end by default (tests put their own).
  static std::function<void()>& exitHandler();

  int page() const { return page_; }
  int count() const { return count_; }

 protected:
  GameExitAdScene() { isMainScene_ = false; }

 private:
  void update(float dt);
  void show();

  int count_ = 0;
  int page_ = 0;
  int shown_ = -1;
  bool enteredOnce_ = false;
  bool standalone_ = false;
  int adNo_ = 0;
  std::string link_;
};
