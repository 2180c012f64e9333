#pragma once
// The first secretary of a new game: a row of cards, one per starting look. A tap chooses a
// card; the choice is confirmed (on the employee info screen when it is there, else on this
// screen) and the game starts in the start port chosen before.
#include <string>

#include "screens/common/game_scene.h"

class GameSelectSecretaryScene : public GameScene {
 public:
  static engine::RefPtr<GameSelectSecretaryScene> create();
  static engine::RefPtr<engine::Scene> scene();

  bool init() override;
  void onEnter() override;
  void press_Back(engine::Node* sender, int event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void completedAnimationSequenceNamed(const std::string& name) override;

  // Chooses the card of a costume (what a tap on it does); false for a costume without a card.
  bool chooseCard(int costumeId);
  // Confirms the chosen secretary: the game starts.
  void press_Select(engine::Node* sender, int event);

  int chosenCostume() const { return chosen_; }
  // The card under a point of the screen, or 0.
  int cardAt(engine::Vec2 screenPoint) const;

 protected:
  GameSelectSecretaryScene() = default;

 private:
  void fillNames();
  int chosen_ = 0;
  bool starting_ = false;
};

// Starts the new game with the secretary's look in the chosen start port and opens the port.
void StartNewGame(int secretaryModel);
