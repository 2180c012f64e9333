#pragma once
// The community panel: post box, friends, talk board and coupons, the news reader, the company
// status with its income graph, the shop pages where stars buy gold and pass tokens, and the
// options. It is laid over the screen that opens it (or pushed as a scene of its own by the
// screen table) and set up once, on its first entry.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/edit_box.h"
#include "screens/common/game_scene.h"

struct _NEWSMANAGER;

namespace engine {
class ScrollView;
}

// The page the next community panel opens with, and whether it opens as a shop popup.
extern int32_t __startCommunityTab;
extern bool __isCommunityPopup;

// Arguments of the screen table's "GameCommunityScene": 0 the default page, 1..10 that page,
// kCommunityPostBox the post box, and the shop pages as shop popups.
constexpr int kCommunityPostBox = 100;
constexpr int kCommunityShopGold = 101;
constexpr int kCommunityShopStar = 102;
constexpr int kCommunityShopToken = 103;

// Pages (tabs) of the panel.
constexpr int kTabPostBox = 0;
constexpr int kTabFriends = 1;
constexpr int kTabTalk = 2;
constexpr int kTabCoupon = 3;
constexpr int kTabNews = 4;
constexpr int kTabStatus = 5;
constexpr int kTabGold = 6;
constexpr int kTabStar = 7;
constexpr int kTabTime = 9;
constexpr int kTabOption = 10;
constexpr int kTabCount = 11;

// Options file: "mvol" music on, "svol" effects muted, "noti" notifications on.
constexpr const char* kOptionFile = "com.quorvix.hvt.opt";

// The language numbers the nine language buttons choose, by button tag.
int CommunityLanguageOfButton(int tag);
// The graph's top value: rounded up to its leading digit plus one (3456 -> 4000, 7 -> 8);
// values of 0 and below are kept.
int CommunityGraphTop(int value);
// Translates every label and button title under root that shows a text of `fromLanguage` into
// the current language; texts that are no known translation stay.
void RetranslateLabels(engine::Node* root, int fromLanguage);

class GameCommunityScene : public GameScene, public engine::EditBoxDelegate {
 public:
  static engine::RefPtr<GameCommunityScene> create();

  // --- entry points ---
  // The panel opened on `tab` (negative: the status page); the caller adds it.
  static engine::RefPtr<GameCommunityScene> scene(int tab);
  static bool open(engine::Node* parent, int tab);
  static bool openShopCoin(engine::Node* parent);
  static bool openShopStar(engine::Node* parent);
  static bool openShopToken(engine::Node* parent);
  // The panel in a scene of its own for the screen table (argument as kCommunity...).
  static engine::RefPtr<engine::Scene> standaloneScene(int arg);
  static GameCommunityScene* sharedScene();
  // The world map's badge: news, mails or a free video wait.
  static bool isNotice();

  static void loadOption();
  static void saveOption();
  static int32_t _musicVolume;
  static int32_t _soundVolume;
  static int32_t _isNotification;

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void doPopupOK(int type) override;
  void press_Back(engine::Node* sender, int event) override;
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
  void completedAnimationSequenceNamed(const std::string& name) override;

  void editBoxEditingDidBegin(engine::EditBox* box) override;
  void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;

  // --- what tests and the pages read ---
  int currentTab() const { return currentTab_; }
  void setTab(int tab) { currentTab_ = tab; }
  bool isPopupMode() const { return popupMode_; }
  int selectedItem() const { return selectedItem_; }
  int graphMode() const { return graphMode_; }
  int graphTop() const { return graphTop_; }
  int newsIndex() const { return newsIndex_; }
  int tabCount(int tab) const;
  bool isFreeVideoReady() const { return freeVideoReady_; }
  int mailRowsBuilt() const { return mailRowsBuilt_; }
  int friendRowsBuilt() const { return friendRowsBuilt_; }
  int talkRowsBuilt() const { return talkRowsBuilt_; }
  int talkCountdown() const { return talkCountdown_; }
  const std::string& talkText() const { return talkText_; }
  const std::string& couponText() const { return couponText_; }
  int couponIndex() const { return couponIndex_; }
  engine::Node* page(int tab) const;
  engine::ScrollView* listOf(int tab) const;
  engine::EditBox* talkBox() const { return talkEditBox_.get(); }
  engine::EditBox* couponBox() const { return couponEditBox_.get(); }

  // Shop: the select-then-buy press of an item tag.
  void pressShopItem(int tag);
  void pressTimeItem(int tag);
  void buyItem(int itemId);
  void pressLanguage(int buttonTag);
  void pressTalkSend();
  void pressCouponOK();
  void refreshNews(int id);

 protected:
  GameCommunityScene();
  ~GameCommunityScene() override;

 private:
  void update(float dt);
  void timerSec(float dt);
  void updateTab();

  // Pages of the company (community_scene.cpp).
  void setUpStatus();
  void updateStatus();
  void drawGraph();
  void setUpNews();
  void newsStep(int delta);
  void pressNewsOK();
  void newsTimer();
  void setUpOption();
  void updateOption();
  void setUpShop();
  void updateShop();
  void fillShopItem(engine::Node* item, int itemId);

  // Online pages (community_online_pages.cpp).
  void setUpPostBox();
  void updatePostBox();
  void buildMailRow(int n);
  void setUpFriends();
  void updateFriends();
  void buildFriendRow(int n);
  void friendsTimer();
  void setUpTalk();
  void updateTalk();
  void buildTalkRow(int n);
  void talkTimer();
  void setUpCoupon();
  void updateCoupon();
  void couponStep(int delta);
  void touchRows(int tab, bool ended);
  void emptyList(int tab);
  engine::RefPtr<engine::EditBox> makeInputBox(const char* placeholder);

  int currentTab_ = kTabStatus;
  bool setUpDone_ = false;
  bool popupMode_ = false;
  bool standalone_ = false;
  int newsId_ = 0;
  int newsIndex_ = 0;
  int graphMode_ = 1;
  int graphTop_ = 0;
  int selectedItem_ = -1;
  bool freeVideoReady_ = false;
  engine::RefPtr<engine::Node> parentScreen_;
  engine::RefPtr<engine::EventListenerTouchOneByOne> mailTouches_;
  engine::RefPtr<engine::EventListenerTouchOneByOne> friendTouches_;

  int mailCount_ = 0;
  int mailRowsBuilt_ = 0;
  int friendCount_ = 0;
  int friendRowsBuilt_ = 0;
  int nextFriendRowY_ = 0;
  int talkCount_ = -1;
  int talkRowsBuilt_ = 0;
  int talkCountdown_ = 30;
  std::string talkText_;
  std::string couponText_;
  engine::RefPtr<engine::EditBox> talkEditBox_;
  engine::RefPtr<engine::EditBox> couponEditBox_;
  int couponIndex_ = 0;
  bool couponPictureShown_ = false;
};
