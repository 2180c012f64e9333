#pragma once
// The staff list: tabs by work, the payday header and a row of cards. Opened with a work
// type above 0 it is in choose mode: the player picks an employee for that work.
#include <string>
#include <vector>

#include "screens/common/game_scene.h"

namespace engine {
class ScrollView;
}

class GameEmployeeScene : public GameScene {
 public:
  enum Tab { kTabAll = 0, kTabSecretary = 1, kTabPort = 5, kTabIdle = 6, kTabCount = 7 };
  static constexpr int kPopupHireStar = 1;
  static constexpr int kPopupHireGold = 2;

  // What one card of a tab stands for.
  struct Card {
    enum Kind { Add, Employee, SecretarySlot, ShipSlot } kind = Add;
    int id = 0;  // employee uniqID, secretary slot or ship uid
    bool locked = false;
  };

  static engine::RefPtr<GameEmployeeScene> create();
  static engine::RefPtr<engine::Scene> scene(int tab, int workType, int workID);

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void doPopupOK(int type) override;
  void press_Back(engine::Node* sender, int event) override;

  void selectTab(int tab);
  // What a tap on the card at index does.
  void tapCard(int index);
  // The cards a tab shows, in order.
  std::vector<Card> cardsOf(int tab) const;
  // Whether tab's mark should show.
  bool tabMark(int tab) const;
  // Index of the card under a point (design space), or -1.
  int cardAt(engine::Vec2 point) const;

  int tab() const { return tab_; }
  bool chooseMode() const { return workType_ > 0; }
  int workType() const { return workType_; }
  int workID() const { return workID_; }
  const std::vector<Card>& cards() const { return cards_; }
  int cardsBuilt() const { return int(cardNodes_.size()); }
  engine::Node* cardNode(int index) const;
  engine::ScrollView* listView() const;

 protected:
  GameEmployeeScene() = default;

 private:
  void update(float dt);
  void timerSec(float dt);
  void refreshHeader();
  void addNextCard();
  void clearCards();
  void drawCard(engine::Node* node, const Card& c);
  void openInfo(int type, int uniqID, int workType, int workID);

  int tab_ = 0;
  int workType_ = 0;
  int workID_ = 0;
  std::vector<Card> cards_;
  engine::RefPtr<engine::EventListenerTouchOneByOne> rowTouches_;
  std::vector<engine::RefPtr<engine::Node>> cardNodes_;
};
