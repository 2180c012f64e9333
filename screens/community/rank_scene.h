#pragma once
// One leaderboard on three pages: the board, the same board among friends and, for the grade
// leagues, the grades with a league to pick. Pushed over the world map or the port; a tap on a
// player goes back so that the map can mark that player's ports.
#include <cstdint>
#include <string>

#include "screens/common/game_scene.h"

namespace engine {
class ScrollView;
}
struct _RANKEVENT;
struct _RANKUSER;

extern std::string __keyworkd;
extern int32_t __rankType;

// Arguments of the screen table's "GameRankScene": 0 the player's grade league ("World"),
// kRankArgTop the all-time board ("Top"), a port id that port's board.
constexpr int kRankArgTop = 1000;

class GameRankScene : public GameScene {
 public:
  static engine::RefPtr<GameRankScene> create();
  // keyword: "World", "Top" or a port name or id.
  static engine::RefPtr<engine::Scene> scene(const std::string& keyword);
  static engine::RefPtr<engine::Scene> sceneForArg(int arg);

  bool init() override;
  void onEnter() override;
  void press_Back(engine::Node* sender, int event) override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  void pressRank(int grade);
  int currentPage() const { return currentPage_; }
  int selectedGrade() const { return selectedGrade_; }
  int rowsBuilt(int page) const { return pages_[page].rowsBuilt; }
  float nextRowY(int page) const { return pages_[page].nextRowY; }
  bool extraRequested() const { return extraRequested_; }
  engine::Node* pageNode(int page) const;
  engine::ScrollView* listOf(int page) const;

 protected:
  GameRankScene() = default;

 private:
  struct PageState {
    int myRank = 0;
    int rowsBuilt = 0;
    int rowCount = 0;
    int nextIndex = 0;
    float nextRowY = 0;
  };
  void update(float dt);
  void timerSec(float dt);
  void setList(int page);
  void updateList();
  void resetList(int page);
  void fillOwnBlock(int page);
  void showReward(engine::Node* mark, int rank);
  void touchRows(bool ended);

  bool setUpDone_ = false;
  bool wasSignedIn_ = false;
  int currentPage_ = 0;
  PageState pages_[3];
  int selectedGrade_ = 0;
  const _RANKEVENT* boardEvent_ = nullptr;
  int countdown_ = 0;
  float viewHeight_ = 400;
  int secondsOnScreen_ = 0;
  bool extraRequested_ = false;
  bool friendsRefetched_ = false;
  bool hintWasVisible_ = false;
  engine::RefPtr<engine::EventListenerTouchOneByOne> rowTouches_[2];
};
