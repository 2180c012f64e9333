#pragma once
// The cargo loading screen: the goods orders waiting at the current port, one goods type at a
// time, loaded onto the current ship or unloaded again with a tap; extra orders for a star, a
// refill of the whole list, four sort orders, and the way on to the route selection.
#include <string>
#include <vector>

#include "fleet/goods.h"
#include "screens/common/game_scene.h"

struct _SHIPDATA;
struct _MYPORT;

constexpr int kLoadRowHeight = 80;
constexpr int kLoadTabCount = 5;  // goods types 0..4 have tabs
constexpr int kRefreshAllStars = 5;
constexpr int kAddOrderStars = 1;
// Popup actions of this screen.
constexpr int kLoadPopupRefreshAll = 1;
constexpr int kLoadPopupAddOne = 2;
constexpr int kLoadPopupAddOrders = 90;
// Tags of the rows after the orders.
constexpr int kLoadRowNone = -1;
constexpr int kLoadRowAdd = -2;
constexpr int kLoadRowWait = -3;

class GamePortLoadScene : public GameScene {
 public:
  static engine::RefPtr<GamePortLoadScene> create();
  static engine::RefPtr<engine::Scene> scene();
  static GamePortLoadScene* sharedScene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void completedAnimationSequenceNamed(const std::string& name) override;
  void press_Back(engine::Node* sender, int event) override;
  void doPopupOK(int type) override;

  void press_Start(engine::Node* sender, int event);
  void press_Tab(engine::Node* sender, int event);
  void press_TitleTab(engine::Node* sender, int event);
  void press_RefreshAll(engine::Node* sender, int event);
  void press_Shop(engine::Node* sender, int event);
  void press_ShipList(engine::Node* sender, int event);
  // A row's button: the row's tag is an order id, or one of the extra-row tags.
  void press_SelectLoad(engine::Node* sender, int event);

  // Loads or unloads one order (what a tap on its row does).
  void selectOrder(int uniqId);
  void selectTab(int type);
  void selectSortTab(int tab);

  void setSortList();
  // Builds one row (once a frame until all are there).
  void updateList();
  void refreshList();
  void updateTab();
  void refreshListNode(engine::Node* row);

  int sortType() const { return sortType_; }
  int selectedType() const { return selectedType_; }
  int rowsWanted() const { return rowsWanted_; }
  int rowsBuilt() const { return rowsBuilt_; }
  bool allRowsBuilt() const { return rowsBuilt_ > rowsWanted_; }
  bool isFullyLoaded() const { return fullyLoaded_; }
  // The row node with this tag in the list, or null.
  engine::Node* rowByTag(int tag) const;
  // The name of the sequence a row last ran ("sail", "wait", "add", ...).
  static std::string rowState(engine::Node* row);
  engine::ScrollView* listView() const;
  // The order the first loading points to (one the ship can load and sail in one leg), or 0.
  int tutorialOrder() const { return tutorialOrder_; }

 protected:
  GamePortLoadScene() = default;
  ~GamePortLoadScene() override;

 private:
  void timerSec(float dt);
  void update(float dt);
  void fillOrderRow(engine::Node* row, _GOODSORDER* order);
  void fillExtraRow(engine::Node* row, int index);
  void runRow(engine::Node* row, const char* state);
  void refreshCountdown();
  void checkVideoReward();
  bool inFirstLoading(const char* message);

  int sortType_ = 1;
  int selectedType_ = 0;
  int captainFace_ = 0;
  int portId_ = 0;
  _MYPORT* myPort_ = nullptr;
  int counts_[kGoodsTypeCount] = {};
  bool vip_[kGoodsTypeCount] = {};
  int waiting_ = 0;
  int capacity_ = 0;
  int free_ = 0;
  int orderRows_ = 0;
  int rowsWanted_ = 0;
  int rowsBuilt_ = 0;
  bool fullyLoaded_ = false;
  bool entered_ = false;
  bool videoPending_ = false;  // a rewarded video for two free orders is playing
  int tutorialOrder_ = 0;
  std::vector<engine::RefPtr<engine::Node>> rows_;
};
