/*
 * Runs one panel whose pages lie under child 0 and whose mode is the running layout sequence.
 * scene() stores the wanted tab in a global and loads the layout, init() binds callbacks and two
 * timers, and onEnter() fills the pages the first time. From then on update() refreshes them 30
 * times a second and timerSec() runs the countdowns, while many presses just change fields such as
 * currentTab_ or selectedItem_ for the next update to draw. __isCommunityPopup has to be set
 * before the panel enters, since onEnter() decides from it whether the screen below is paused.
 */
#include "screens/community/community_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <rapidjson/document.h>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/item.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "economy/resource_bar_view.h"
#include "economy/model_hooks.h"
#include "save/save_document.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layer_color.h"
#include "engine/layout_anim.h"
#include "engine/layout_contract.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "fleet/ship.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "online/quor_network.h"
#include "screens/common/placeholder_scene.h"
#include "screens/common/popup.h"
#include "screens/common/toast.h"
#include "screens/community/community_desktop_options.h"
#include "screens/community/community_hooks.h"
#include "screens/community/backup_list.h"
#include "screens/community/community_ui.h"
#include "screens/online/account_options.h"
#include "screens/start/logo_scene.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/news.h"
#include "world/port_db.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;
using community::SetLabel;
using community::SetVisible;

// Hands the tab from scene() to init(), which takes no arguments; onEnter() reads it too. A
// negative value stands for the status page.
int32_t __startCommunityTab = -1;
// Set by whoever opens the panel, copied into popupMode_ by onEnter() and put back to false by
// onExit().
bool __isCommunityPopup = false;
int32_t GameCommunityScene::_musicVolume = 1;
int32_t GameCommunityScene::_soundVolume = 1;
int32_t GameCommunityScene::_isNotification = 1;

namespace {

// The panel made last, not owned here. The destructor clears it when it still points to the dying
// panel.
GameCommunityScene* g_community = nullptr;

// Under child 0 lie the pages by tab number and the tab bar at 100; child 1 is the resource bar.
// The code reaches these nodes by the same tags, so a renumbered layout has to be followed in both
// places.
const engine::LayoutContractRegistration kCommunityContract({
    .file = "scenes/GameCommunityScene.ccbi",
    .owner = "GameCommunityScene",
    .rootClass = "GameCommunityScene",
    .nodes = {{"0/100/0/1", "any"}, {"0/100/0/2", "label"}, {"0/100/0/100/2", "label"},
              {"0/100/10/1", "any"}, {"0/200", "label"}, {"0/201", "label"},
              {"0/5/0/1/1", "label"}, {"0/5/0/2/1", "label"}, {"0/5/0/3/0", "label"},
              {"0/5/0/3/4", "label"}, {"0/5/0/100", "label"}, {"0/5/0/10", "any"},
              {"0/5/0/0/1", "label"}, {"0/5/0/0/2", "any"}, {"0/5/0/0/3", "label"},
              {"0/4/0", "label"}, {"0/4/1", "label"}, {"0/4/5", "label"}, {"0/4/6", "label"},
              {"0/4/7", "label"}, {"0/4/3", "any"}, {"0/4/4", "any"},
              {"0/6/10/11", "any"}, {"0/6/14/11", "any"}, {"0/9/100/0", "label"},
              {"0/9/20/11", "any"}, {"0/9/29/0", "label"}, {"0/9/29/11", "any"},
              {"0/10/0/0/1", "any"}, {"0/10/0/1/1", "any"}, {"0/10/0/2/1", "any"},
              {"0/10/0/10", "label"}, {"0/10/0/11", "label"}, {"0/10/0/200/0", "any"},
              {"0/10/0/200/1", "any"}, {"0/10/1/1", "button"}, {"0/10/2", "any"},
              {"0/0/0", "scroll"}, {"0/1/0", "scroll"}, {"0/1/200", "any"}, {"0/2/0", "scroll"},
              {"0/2/10", "any"}, {"0/2/101", "label"}, {"0/3/1", "any"}, {"0/3/10", "any"},
              {"0/3/100", "any"}, {"0/3/101", "any"}, {"1", "any"}},
    .callbacks = {"press_Back", "press_Tab", "press_NewsNext", "press_NewsPrev", "press_NewsOK",
                  "press_Graph", "press_ShopBuy", "press_BuyTime", "press_OptionMusic",
                  "press_OptionSound", "press_OptionNoti", "press_OptionLang",
                  "press_OptionSelectLang", "press_OptionTerm", "press_OptionFAQ",
                  "press_OptionDel", "press_Facebook", "press_TalkSend", "press_CouponOK",
                  "press_CouponNext", "press_CouponPrev", "press_CouponLink"},
    .sequences = {"open", "option", "select language", "bank popup", "shop popup",
                  "timeshop popup", "close"},
});

// These numbers serve twice, as item ids for GetItemData and as the tags of the item nodes on the
// page.
constexpr int kGoldItems[] = {10, 11, 12, 13, 14};
constexpr int kTimeItems[] = {20, 21, 22};
// The tag of the free video's node on the time page. The gift for watching is another item,
// kFreeVideoGiftItem.
constexpr int kFreeVideoItem = 29;
constexpr int kFreeVideoGiftItem = 20;
// Seconds before the next free video, a quarter of an hour.
constexpr int kFreeVideoWait = 900;
constexpr int kPopupBuy = 10;
// Given to OpenPopup and tested again in doPopupOK, so the two must agree.
constexpr int kPopupDeleteSave = 1;
constexpr int kGraphDays = 31;
constexpr int kGraphSpan = 2505600;  // 29 days back

// The nine language buttons in their order.
constexpr int kLanguageButtons[] = {LANG_ENGLISH, LANG_KOREAN,  LANG_GERMAN,
                                    LANG_FRENCH,  LANG_PORTUGUESE, LANG_SPANISH,
                                    LANG_RUSSIAN, LANG_CHINESE, LANG_JAPANESE};

// The id belongs to the node around the button, not to the button. The result is -1 for a missing
// sender or parent, which the callers have to tell from a real tag.
int SenderParentTag(Node* sender) {
  return sender && sender->getParent() ? sender->getParent()->getTag() : -1;
}

// The text of a label held as a key, with the language's own name for the language button.
const char* LanguageName(int language) {
  switch (language) {
    case LANG_KOREAN: return "한국어";
    case LANG_GERMAN: return "Deutsch";
    case LANG_FRENCH: return "Français";
    case LANG_PORTUGUESE: return "Português";
    case LANG_SPANISH: return "Español";
    case LANG_RUSSIAN: return "Русский";
    case LANG_CHINESE: return "中文";
    case LANG_JAPANESE: return "日本語";
    default: return "English";
  }
}

// The language that the screen below a standalone panel still shows, or -1 when nothing waits to
// be translated. pressLanguage sets it, and the task started by press_Back uses it and resets it.
int s_retranslateFrom = -1;
int s_retranslateTarget = 0;  // only its address is used, as the scheduler's target

}  // namespace

int CommunityLanguageOfButton(int tag) {
  if (tag < 0 || tag >= int(std::size(kLanguageButtons))) return -1;
  return kLanguageButtons[tag];
}

// Finds the round figure for the top of the graph by raising the leading digit by one: 4730 has
// lead 4 and scale 1000 and gives 5000, while 1000 gives 2000. Zero and negative values come back
// unchanged, so the caller must be ready for a top that can't be divided by.
int CommunityGraphTop(int value) {
  if (value <= 0) return value;
  int64_t scale = 1;
  int64_t lead = value;
  while (lead >= 10) {
    lead /= 10;
    scale *= 10;
  }
  // Worked out in 64 bits because 2000000000 would give 3000000000, which doesn't fit an int; such
  // results are cut to the largest int.
  const int64_t top = (lead + 1) * scale;
  return top > INT32_MAX ? INT32_MAX : int(top);
}

// Looks up each shown text in the old language to get its key, then sets the key's text in the
// present one. SetLocalLanguage must therefore have run already. Texts that match no key, such as
// figures, stay as they are.
void RetranslateLabels(Node* root, int fromLanguage) {
  if (!root) return;
  for (const auto& child : root->getChildren()) {
    Node* c = child.get();
    if (auto* button = dynamic_cast<engine::ControlButton*>(c)) {
      const std::string title = button->getTitleForState(engine::ControlState::Normal);
      if (const char* key = FindLocalKey(title.c_str(), fromLanguage)) {
        const std::string text = GetLocalString(key);
        // The four states hold separate titles, so all of them are set or a pressed button would
        // show the old language.
        for (auto state : {engine::ControlState::Normal, engine::ControlState::Highlighted,
                           engine::ControlState::Disabled, engine::ControlState::Selected})
          button->setTitleForState(text, state);
      }
    } else if (dynamic_cast<engine::EditBox*>(c)) {
      // Leaves out the box and what lies inside it, so words typed by the player are not replaced
      // when they happen to match a known text.
      continue;
    } else if (auto* label = dynamic_cast<engine::Label*>(c); label && !label->isBitmapFont()) {
      if (const char* key = FindLocalKey(label->getString().c_str(), fromLanguage))
        label->setString(GetLocalString(key));
    }
    RetranslateLabels(c, fromLanguage);
  }
}

// ---- entry points ----

GameCommunityScene::GameCommunityScene() { isMainScene_ = false; }

// A newer panel may have taken the pointer already, as when pressLanguage builds the next one
// while the old one is alive. Hence the test before clearing.
GameCommunityScene::~GameCommunityScene() {
  if (g_community == this) g_community = nullptr;
}

RefPtr<GameCommunityScene> GameCommunityScene::create() {
  RefPtr<GameCommunityScene> s(new GameCommunityScene());
  return s->init() ? s : nullptr;
}

// The tab has to be stored before loadScreen, because init() reads it while the panel is being
// made.
RefPtr<GameCommunityScene> GameCommunityScene::scene(int tab) {
  __startCommunityTab = tab;
  M_AddSpriteFramesWithFile("textures/ui.plist");
  M_AddSpriteFramesWithFile("textures/icons.plist");
  M_AddSpriteFramesWithFile("textures/flags.plist");
  return loadScreen<GameCommunityScene>("scenes/GameCommunityScene.ccbi", "GameCommunityScene");
}

// Opens the full panel rather than a shop popup, so onEnter() pauses the screen that holds it.
// Returns false without a parent or when the layout can't be loaded.
bool GameCommunityScene::open(Node* parent, int tab) {
  if (!parent) return false;
  __isCommunityPopup = false;
  RefPtr<GameCommunityScene> panel = scene(tab);
  if (!panel) return false;
  parent->addChild(panel);
  return true;
}

// If a panel is open it is switched to the wanted tab and no second one is made; in that case the
// parent isn't used and may be null. Otherwise a popup is added, which leaves the screen below
// running.
static bool OpenShopPanel(Node* parent, int tab) {
  if (GameCommunityScene* shared = GameCommunityScene::sharedScene()) {
    shared->setTab(tab);
    return true;
  }
  if (!parent) return false;
  __isCommunityPopup = true;
  RefPtr<GameCommunityScene> panel = GameCommunityScene::scene(tab);
  if (!panel) return false;
  parent->addChild(panel);
  return true;
}

bool GameCommunityScene::openShopCoin(Node* parent) { return OpenShopPanel(parent, kTabGold); }
bool GameCommunityScene::openShopStar(Node* parent) { return OpenShopPanel(parent, kTabStar); }
bool GameCommunityScene::openShopToken(Node* parent) { return OpenShopPanel(parent, kTabTime); }

// Puts the panel into a scene of its own. The shop codes open it as a popup, other values in range
// are taken as tab numbers, and an argument that fits no branch leaves -1, which init() turns into
// the status page.
RefPtr<engine::Scene> GameCommunityScene::standaloneScene(int arg) {
  int tab = -1;
  bool popup = false;
  if (arg == kCommunityPostBox) tab = kTabPostBox;
  else if (arg == kCommunityShopGold) tab = kTabGold, popup = true;
  else if (arg == kCommunityShopStar) tab = kTabStar, popup = true;
  else if (arg == kCommunityShopToken) tab = kTabTime, popup = true;
  else if (arg > 0 && arg < kTabCount) tab = arg;
  __isCommunityPopup = popup;
  RefPtr<GameCommunityScene> panel = scene(tab);
  if (!panel) return nullptr;
  // Tells press_Back to pop the whole scene and pressNewsOK to pop before it replaces.
  panel->standalone_ = true;
  RefPtr<engine::Scene> s = engine::Scene::create();
  s->addChild(panel, 0, 10000);
  return s;
}

GameCommunityScene* GameCommunityScene::sharedScene() { return g_community; }

// Tells whether there is anything to see: unread news, waiting mails or a free video that is due.
// The network object may be null here, in which case mails count as none.
bool GameCommunityScene::isNotice() {
  QuorNetwork* net = QuorNetwork::share();
  int count = (rm.isNewNews ? GetMyNewsTotal() : 0) + (net ? net->getMailCount() : 0);
  if (rm.freeRewardSec < M_GetCurrentTimeSec() && community::IsVideoReady()) ++count;
  return count > 0;
}

// ---- options file ----

void GameCommunityScene::loadOption() {
  // The defaults come first, so a key that is missing or not an integer leaves its flag at 1.
  _musicVolume = 1;
  _soundVolume = 1;
  _isNotification = 1;
  rapidjson::Document doc;
  // Without a readable file the method ends here, and volume, mute and notifications stay as they
  // are.
  if (!M_LoadJsonFile(kOptionFile, doc) || !doc.IsObject()) return;
  auto read = [&doc](const char* key, int32_t* out) {
    auto it = doc.FindMember(key);
    if (it != doc.MemberEnd() && it->value.IsInt()) *out = it->value.GetInt();
  };
  read("mvol", &_musicVolume);
  read("svol", &_soundVolume);
  read("noti", &_isNotification);
  ReadSoundLevels(doc);
  // The file holds on or off apart from the level, so the level is asked for after ReadSoundLevels
  // has gone through the same document.
  M_SetBGMVolume(_musicVolume > 0 ? GetMusicLevel() : 0.0f);
  M_MuteSound(_soundVolume != 0);
  if (_isNotification) M_Push_On();
  else M_Push_Off();
}

// Works out the music flag itself but writes the other two as they stand, so callers must bring
// _soundVolume and _isNotification up to date first.
void GameCommunityScene::saveOption() {
  // On or off: a music slider below full volume is still on.
  _musicVolume = M_GetBGMVolume() > 0 ? 1 : 0;
  rapidjson::Document doc;
  doc.SetObject();
  auto& a = doc.GetAllocator();
  doc.AddMember("mvol", _musicVolume, a);
  doc.AddMember("svol", _soundVolume, a);
  doc.AddMember("noti", _isNotification, a);
  WriteSoundLevels(doc);
  M_SaveJsonFile(kOptionFile, doc);
}

// ---- frame ----

bool GameCommunityScene::init() {
  if (!GameScene::init()) return false;
  g_community = this;
  // Wraps a handler so that it is ignored while touches are off and otherwise starts with the
  // button sound. Handlers that must behave differently call bindLayoutCallback themselves.
  auto bind = [this](const char* name, auto fn) {
    bindLayoutCallback(name, [this, fn](Node* sender, int) {
      if (!isTouchEnabled()) return;
      M_PlayEffect("sound/effect/button");
      fn(sender);
    });
  };
  bind("press_Tab", [this](Node* s) {
    const int tab = SenderParentTag(s);
    // Just the field changes here; updateTab shows the new page on the next frame.
    if (tab >= 0 && tab < kTabCount) currentTab_ = tab;
  });
  // Takes away the mark on a shop item without a sound and without asking whether touches are on.
  bindLayoutCallback("press_Blank", [this](Node*, int) { selectedItem_ = -1; });
  bind("press_NewsNext", [this](Node*) { newsStep(1); });
  bind("press_NewsPrev", [this](Node*) { newsStep(-1); });
  bind("press_NewsOK", [this](Node*) { pressNewsOK(); });
  bind("press_Graph", [this](Node*) {
    graphMode_ = graphMode_ == 1 ? 0 : 1;
    // The graph must be redrawn at once, because no update method does it.
    drawGraph();
  });
  bind("press_ShopBuy", [this](Node* s) { pressShopItem(SenderParentTag(s)); });
  bind("press_BuyTime", [this](Node* s) { pressTimeItem(SenderParentTag(s)); });
  bindLayoutCallback("press_OptionMusic", [this](Node*, int) {
    if (!isTouchEnabled()) return;
    M_PlayEffect("sound/effect/button");
    // Off means volume 0, and on brings back the stored level, so the player's slider setting is
    // not lost.
    M_SetBGMVolume(M_GetBGMVolume() <= 0 ? GetMusicLevel() : 0.0f);
    _musicVolume = M_GetBGMVolume() > 0 ? 1 : 0;
    saveOption();
  });
  bindLayoutCallback("press_OptionSound", [this](Node*, int) {
    if (!isTouchEnabled()) return;
    M_PlayEffect("sound/effect/button");
    M_MuteSound(!M_IsMuteSound());
    // The first sound is heard when the effects are being turned off, this second one when they
    // have just been turned on.
    if (!M_IsMuteSound()) M_PlayEffect("sound/effect/button");
    // Here 1 means muted, the reverse of the music and notification flags; loadOption reads it in
    // the same sense.
    _soundVolume = M_IsMuteSound() ? 1 : 0;
    saveOption();
  });
  bind("press_OptionNoti", [](Node*) {
    if (M_Push_IsOn()) M_Push_Off();
    else M_Push_On();
    // Read back from the service instead of assumed, so the file holds the state that was really
    // reached.
    _isNotification = M_Push_IsOn() ? 1 : 0;
    saveOption();
  });
  bind("press_OptionLang", [this](Node*) {
    runState(isState("select language") ? "option" : "select language");
  });
  bind("press_OptionSelectLang", [this](Node* s) { pressLanguage(s ? s->getTag() : -1); });
  bind("press_OptionTerm", [](Node*) { QuorNetwork::share()->openTerm(); });
  bind("press_OptionFAQ", [](Node*) { QuorNetwork::share()->openFAQ(); });
  // Only asks. The deleting is done in doPopupOK once the player agrees.
  bind("press_OptionDel", [this](Node*) {
    OpenPopup(" ", "세이브 파일을 삭제할까요? 구매한 아이템. 랭킹 정보등 모든 데이타가 사라집니다.", this,
              kPopupDeleteSave, -1);
  });
  bind("press_Facebook", [](Node*) { community::ToggleSocialLogin(); });
  bind("press_TalkSend", [this](Node*) { pressTalkSend(); });
  bind("press_CouponOK", [this](Node*) { pressCouponOK(); });
  bind("press_CouponNext", [this](Node*) { couponStep(1); });
  bind("press_CouponPrev", [this](Node*) { couponStep(-1); });
  bind("press_CouponLink", [this](Node*) {
    QuorNetwork* net = QuorNetwork::share();
    if (_COUPONDATA* c = net->getCouponDataByIndex(couponIndex_); c && !c->linkURL.empty())
      M_OpenURL(c->linkURL.c_str());
  });

  schedule([this](float dt) { update(dt); }, 1.0f / 30, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  setUpDone_ = false;
  // A tab above the range is drawn back to the last one, so later code can use currentTab_ as a
  // page number.
  currentTab_ = __startCommunityTab < 0 ? kTabStatus : std::min(__startCommunityTab, kTabCount - 1);
  mailRowsBuilt_ = friendRowsBuilt_ = talkRowsBuilt_ = 0;
  talkCount_ = -1;
  talkCountdown_ = 30;
  couponIndex_ = 0;
  return true;
}

// Returns null when the layout lacks the page, so callers that use the node directly must test it.
Node* GameCommunityScene::page(int tab) const {
  Node* pages = const_cast<GameCommunityScene*>(this)->getChildByTag(0);
  return pages ? pages->getChildByTag(tab) : nullptr;
}

// The list is child 0 of its page. The cast gives null for pages where that child is something
// other than a scroll view.
engine::ScrollView* GameCommunityScene::listOf(int tab) const {
  Node* p = page(tab);
  return p ? dynamic_cast<engine::ScrollView*>(p->getChildByTag(0)) : nullptr;
}

void GameCommunityScene::onEnter() {
  GameScene::onEnter();
  M_Analytics_screen("Community");
  // Kept until onExit(), which needs the same parent to let the screen below go on.
  parentScreen_ = getParent();
  community::ShowResources(getChildByTag(1), true);
  // A later entry of the same panel finds the flag set by setUpTalk and skips the filling, so
  // input boxes and option buttons aren't added twice.
  if (!setUpDone_) {
    M_AddSpriteFramesWithFile("textures/flags.plist");
    setUpStatus();
    setUpPostBox();
    setUpFriends();
    setUpTalk();
    setUpCoupon();
    setUpNews();
    setUpOption();
    setUpShop();
    // Run once here so that the pages are sorted into shown and hidden before the first timed
    // update.
    updateTab();
    char version[256];
    std::snprintf(version, sizeof version, "Ver %s (%d)", M_GetVersion(), M_GetVersionCode());
    SetLabel(this, "0/200", version);
    if (__startCommunityTab == kTabOption) runState("option");
  }
  // Made anew on each entry, because onExit() gives both listeners up.
  mailTouches_ = community::ListenToList(this, listOf(kTabPostBox));
  friendTouches_ = community::ListenToList(this, listOf(kTabFriends));
  // A popup plays the sequence for its shop page and leaves the screen below running; a full panel
  // pauses that screen. The copy is kept because the global may change while the panel is open.
  popupMode_ = __isCommunityPopup;
  if (popupMode_) {
    if (currentTab_ == kTabGold) runState("bank popup");
    else if (currentTab_ == kTabStar) runState("shop popup");
    else if (currentTab_ == kTabTime) runState("timeshop popup");
  } else if (GameScene* below = GameScene::screenOf(getParent())) {
    below->doPause();
  }
}

// Undoes what onEnter() did. It goes by popupMode_, so just a panel that paused the screen below
// resumes it.
void GameCommunityScene::onExit() {
  if (!popupMode_)
    if (GameScene* below = GameScene::screenOf(parentScreen_.get())) below->doResume();
  parentScreen_ = nullptr;
  community::StopListening(mailTouches_);
  community::StopListening(friendTouches_);
  ForgetResourceUI(getChildByTag(1));
  // The boxes hold the panel as delegate and can outlive its stay on screen, so they are cut loose
  // before it goes.
  if (talkEditBox_) talkEditBox_->setDelegate(nullptr);
  if (couponEditBox_) couponEditBox_->setDelegate(nullptr);
  GameScene::onExit();
  __isCommunityPopup = false;
}

// updateTab comes first because it sets which page is visible, and the status, option and shop
// updates skip work on pages that are hidden.
void GameCommunityScene::update(float) {
  if (isState("close")) return;
  updateTab();
  updateStatus();
  updatePostBox();
  updateFriends();
  updateTalk();
  updateCoupon();
  updateOption();
  updateShop();
}

void GameCommunityScene::timerSec(float) {
  // Play time and music go on while the panel is loading or closing; the countdowns below do not.
  AddPlaySeconds(1.0);
  PlayBGM();
  if (isState("close") || isState("loading")) return;
  talkTimer();
  newsTimer();
  friendsTimer();
}

int GameCommunityScene::tabCount(int tab) const {
  switch (tab) {
    case kTabPostBox: return QuorNetwork::share()->getMailCount();
    case kTabNews: return rm.isNewNews ? GetMyNewsTotal() : 0;
    case kTabTime:
      // A freeRewardSec of 0 gives no badge here, though isNotice() would count it.
      return rm.freeRewardSec > 0 && rm.freeRewardSec < M_GetCurrentTimeSec() && community::IsVideoReady()
                 ? 1
                 : 0;
    default: return 0;
  }
}

// Brings tab bar and pages in line with currentTab_ each frame, so other code can switch pages by
// setting that field.
void GameCommunityScene::updateTab() {
  community::ShowResources(getChildByTag(1), false);
  Node* bar = engine::findLayoutNode(this, "0/100");
  for (int i = 0; i < kTabCount; ++i) {
    if (Node* tab = bar ? bar->getChildByTag(i) : nullptr) {
      const bool on = i == currentTab_;
      if (Node* mark = tab->getChildByTag(1)) mark->setVisible(on);
      if (Node* caption = tab->getChildByTag(2))
        caption->setColor(on ? engine::Color3B(255, 255, 255) : engine::Color3B(66, 125, 128));
      const int count = tabCount(i);
      if (Node* badge = tab->getChildByTag(100)) {
        badge->setVisible(count > 0);
        // One waiting thing shows as "!", and from two on the number itself is shown.
        if (count > 0) SetLabel(badge, "2", count == 1 ? "!" : std::to_string(count));
      }
    }
    if (Node* p = page(i)) {
      const bool on = i == currentTab_;
      p->setVisible(on);
      // Hidden pages are also moved far off the screen, so nothing on them lies under a touch when
      // positions are compared.
      p->setPosition(on ? Vec2(0, 0) : Vec2(0, 10000));
    }
  }
}

void GameCommunityScene::press_Back(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  // In the language choice the first press goes back to the options, and a second one closes the
  // panel.
  if (isState("select language")) {
    runState("option");
    return;
  }
  // Leaving the tree can drop the last reference to this panel while the method is still running;
  // this one keeps it alive to the end.
  RefPtr<GameCommunityScene> keep(this);
  if (standalone_) {
    // A standalone panel is the whole content of its scene, so the scene is popped; taking out the
    // panel alone would leave an empty screen.
    engine::Director::instance().popScene();
    if (s_retranslateFrom >= 0) {
      // The screen below kept the texts of the old language; it is back on screen next frame.
      engine::Director::instance().getScheduler().schedule(
          [](float) {
            if (s_retranslateFrom >= 0)
              RetranslateLabels(engine::Director::instance().getRunningScene(), s_retranslateFrom);
            s_retranslateFrom = -1;
          },
          &s_retranslateTarget, 0, 0, 0, false, "community-retranslate");
    }
    return;
  }
  removeFromParent();
}

void GameCommunityScene::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  if (key == engine::KeyCode::Back) press_Back(this, 1);
  else GameScene::onKeyReleased(key, event);
}

void GameCommunityScene::completedAnimationSequenceNamed(const std::string& name) {
  // The talk list is started again once the panel has opened; its first row clears whatever was
  // built during the animation.
  if (name == "open") talkRowsBuilt_ = 0;
}

void GameCommunityScene::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) {
  if (isState("next")) return;
  GameScene::onTouchesBegan(touches, event);
  touchRows(currentTab_, false);
}

void GameCommunityScene::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) {
  if (isState("next")) return;
  GameScene::onTouchesMoved(touches, event);
  touchRows(currentTab_, false);
}

// The base class gets the touch first because the code after it reads touchState().
void GameCommunityScene::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) {
  if (isState("next")) return;
  GameScene::onTouchesEnded(touches, event);
  touchRows(currentTab_, true);
  // A tap beside the shop items takes the mark away; a tap on an item is the item's press.
  if (touchState().gesture != GESTURE_TAP || selectedItem_ < 0) return;
  Node* p = page(currentTab_);
  if (!p) return;
  for (const auto& item : p->getChildren()) {
    // A child's bounding box is given in its parent's space, so the touch is converted for each
    // item before its buttons are compared.
    const Vec2 local = item->convertToNodeSpace(touchState().touchPos);
    for (const auto& child : item->getChildren())
      if (dynamic_cast<engine::ControlButton*>(child.get()) && child->getBoundingBox().containsPoint(local)) return;
  }
  selectedItem_ = -1;
}

void GameCommunityScene::doPopupOK(int type) {
  if (type == kPopupBuy) {
    buyItem(selectedItem_);
  } else if (type == kPopupDeleteSave) {
    DelSaveFile();
    engine::Director& director = engine::Director::instance();
    // Going to the root first clears the stack, so that no screen built on the deleted game
    // remains under the logo scene.
    director.popToRootScene();
    director.replaceScene(GameLogoScene::scene());
  }
}

// ---- status page ----

void GameCommunityScene::setUpStatus() {
  LoadLevelData();
  // Mode 1 draws income and mode 0 funds; press_Graph changes between them.
  graphMode_ = 1;
  drawGraph();
}

void GameCommunityScene::updateStatus() {
  Node* p = page(kTabStatus);
  if (!p || !p->isVisible()) return;
  SetLabel(p, "0/1/1", M_ItoCost(GetGold()));
  SetLabel(p, "0/2/1", M_ItoCost(GetDataRecord_MaxCoin()));
  SetLabel(p, "0/3/0", M_ItoCost(rm.level));
  // M_ItoCost writes one shared buffer: each figure is copied before the next is written.
  const std::string exp = M_ItoCost(rm.exp);
  const std::string next = M_ItoCost(GetNextExp(rm.level));
  SetLabel(p, "0/3/1", exp + " / " + next);
  SetLabel(p, "0/3/2", std::to_string(GetMyPortCount()) + " / " + std::to_string(GetMyPortMaxCount()));
  SetLabel(p, "0/3/3", std::to_string(GetMyShipCount()));
  SetLabel(p, "0/3/4", std::to_string(clEmployeeManager::share()->getCountAll()));
}

// Clears the plot and draws 31 points joined by lines, with a marker at the highest. Each value is
// scaled against a rounded top so that the peak stays below the upper edge.
void GameCommunityScene::drawGraph() {
  Node* p = page(kTabStatus);
  if (!p) return;
  SetLabel(p, "0/100", GetLocalString(graphMode_ == 0 ? "자금" : "수익"));
  Node* plot = engine::findLayoutNode(p, "0/10");
  if (!plot) return;
  plot->removeAllChildren();
  const int32_t start = M_GetCurrentTimeSec() - kGraphSpan;
  int top = graphMode_ == 0 ? GetDataRecord_MaxFinance(start) : GetDataRecord_MaxIncomeCoin(0);
  // A highest value of 4730 gives a top of 5000, which puts that day at 4730 / 5000 * 300 = 283.8.
  top = CommunityGraphTop(top);
  graphTop_ = top;
  SetLabel(p, "0/0/1", M_ItoCost(top));
  Node* markLine = engine::findLayoutNode(p, "0/0/2");
  Node* markLabel = engine::findLayoutNode(p, "0/0/3");
  float peakY = 0;
  if (markLine) markLine->setPositionY(0);
  if (markLabel) markLabel->setPositionY(0);
  SetLabel(p, "0/0/3", "");
  Vec2 previous;
  for (int day = 0; day < kGraphDays; ++day) {
    const int32_t t = start + day * 86400;
    const int v = graphMode_ == 0 ? GetDataRecord_MyFinance(t) : GetDataRecord_IncomeCoin(t);
    // The plot is 300 high. A negative day is drawn at 0, and a top of 0 or less gives a flat line
    // instead of a division by zero.
    const float y = top > 0 ? std::clamp(float(double(v) / top * 300.0), 0.0f, 300.0f) : 0.0f;
    // Days stand 20 apart, so the last of them is at x = 600.
    const Vec2 point(day * 20.0f, y);
    if (day > 0) {
      // The line is a strip standing on this point and turned towards the previous one. With both
      // at the same height, dx is -20 and dy 0, so it is 20 long and turned by -90 degrees,
      // pointing left.
      const float dx = previous.x - point.x, dy = previous.y - point.y;
      const float length = std::sqrt(dx * dx + dy * dy);
      RefPtr<engine::LayerColor> line = engine::LayerColor::create(engine::Color4B(255, 201, 15, 255), 2, length);
      // A colour layer ignores its anchor by default; without this it would not be placed and
      // turned by the middle of its foot.
      line->setIgnoreAnchorPointForPosition(false);
      line->setAnchorPoint(Vec2(0.5f, 0));
      line->setPosition(point);
      line->setRotation(float(std::atan2(dx, dy) * 180.0 / 3.14159265358979));
      plot->addChild(line, 2);
    }
    if (RefPtr<engine::Sprite> spot = M_MakeSprite("ui_spot_10.png")) {
      spot->setColor(engine::Color3B(255, 201, 15));
      spot->setScale(0.2f);
      spot->setPosition(point);
      // Spots lie one layer above the lines and cover their joints.
      plot->addChild(spot, 3);
    }
    // The strict comparison leaves the marker on the earliest of equal peaks. If no day rises
    // above 0, the marker stays at the bottom and its label empty.
    if (y > peakY) {
      peakY = y;
      if (markLine) markLine->setPositionY(y);
      if (markLabel) markLabel->setPositionY(y);
      SetLabel(p, "0/0/3", M_ItoCost(v));
    }
    previous = point;
  }
}

// ---- news page ----

void GameCommunityScene::setUpNews() {
  // Picks up the news read last if it still exists. Failing that it takes the first in the list,
  // and a random one is added only when the list is empty.
  _NEWSMANAGER* news = GetMyNews(int(rm.newsID));
  if (news) {
    newsIndex_ = std::max(0, GetMyNewsIndex(news->id));
  } else {
    news = GetMyNewsByIndex(0);
    if (!news && GetMyNewsTotal() == 0) {
      AddMyNewsRand();
      news = GetMyNewsByIndex(0);
    }
    if (news) {
      newsIndex_ = 0;
      rm.newsID = uint32_t(news->id);
    }
  }
  refreshNews(news ? news->id : 0);
  // Opening the panel counts as having seen the news, whichever tab it opens on.
  rm.isNewNews = 0;
}

// Fills the page for one news item, or hides its parts if the id is unknown. newsIndex_ must be
// right before the call, since the "2/5" counter is made from it.
void GameCommunityScene::refreshNews(int id) {
  Node* p = page(kTabNews);
  if (!p) return;
  rm.newsID = uint32_t(id);
  newsId_ = id;
  const _NEWSMANAGER* news = GetMyNews(id);
  const int total = GetMyNewsTotal();
  for (const char* path : {"0", "1", "6", "7"}) SetVisible(p, path, news != nullptr);
  SetVisible(p, "3", total > 1);
  SetVisible(p, "4", total > 1);
  if (!news) {
    SetVisible(p, "2", false);
    SetLabel(p, "5", "");
    return;
  }
  // Capped because k is used to index ports, which has kNewsPortSlots places.
  const int k = std::min(GetMyNewsPortCount(id), kNewsPortSlots);
  SetLabel(p, "5", std::to_string(newsIndex_ + 1) + "/" + std::to_string(total));
  std::vector<std::string> names;
  for (int i = 0; i < k; ++i)
    if (const _PORTDB* db = GetPortData(news->ports[i])) names.push_back(GetLocalString(db->name));
  std::string title = community::FillText(GetLocalString(news->title), names);
  std::string body = GetLocalString(news->body);
  // The title takes the names of all its ports, the body just the first. The test on ports[0]
  // makes sure that names[0] is really that port and not a later one that moved up.
  if (k > 0 && GetPortData(news->ports[0]) && !names.empty())
    body = community::FillText(body, {names[0]});
  // The limits are bytes, not letters. Korean letters take three bytes each in UTF-8, so at most
  // 341 of them fit into 1023.
  if (title.size() > 1023) title = CutUtf8(title, 1023);
  if (body.size() > 2047) body = CutUtf8(body, 2047);
  SetLabel(p, "0", title);
  SetLabel(p, "1", body);
  const int left = std::max(0, news->startTime + news->duration - M_GetCurrentTimeSec());
  SetLabel(p, "6", std::string(GetLocalString("남은 시간")) + " " + M_GetTimeString(left));
  SetVisible(p, "2", k >= 1);
  SetVisible(p, "7", k >= 1);
  std::string ports;
  // One port may fill several slots; remembering those already listed keeps its name from
  // appearing twice.
  std::vector<int> seen;
  for (int i = 0; i < kNewsPortSlots; ++i) {
    const int port = news->ports[i];
    const _PORTDB* db = GetPortData(port);
    if (!db || std::find(seen.begin(), seen.end(), port) != seen.end()) continue;
    seen.push_back(port);
    if (!ports.empty()) ports += ",";
    ports += GetLocalString(db->name);
  }
  SetLabel(p, "7", ports);
}

// Works out the time left from the clock each second instead of counting down, and stops at 0 when
// the news has run out.
void GameCommunityScene::newsTimer() {
  const _NEWSMANAGER* news = GetMyNews(newsId_);
  if (!news) return;
  const int left = std::max(0, news->startTime + news->duration - M_GetCurrentTimeSec());
  SetLabel(page(kTabNews), "6", std::string(GetLocalString("남은 시간")) + " " + M_GetTimeString(left));
}

void GameCommunityScene::newsStep(int delta) {
  const int total = GetMyNewsTotal();
  if (!GetMyNews(newsId_) || total <= 1) return;
  // Wraps at both ends: with 5 items, one step on from index 4 gives 5 % 5 = 0, and one step back
  // from 0 gives 4.
  newsIndex_ = ((newsIndex_ + delta) % total + total) % total;
  if (const _NEWSMANAGER* news = GetMyNewsByIndex(newsIndex_)) refreshNews(news->id);
}

void GameCommunityScene::pressNewsOK() {
  const _NEWSMANAGER* news = GetMyNews(newsId_);
  if (!news) return;
  // The port chosen last is preferred if the news names it. Otherwise the first slot with a known
  // port is taken and becomes the chosen one.
  int target = 0;
  for (int i = 0; i < kNewsPortSlots; ++i)
    if (news->ports[i] == rm.portRank && GetPortData(rm.portRank)) target = rm.portRank;
  if (!target) {
    for (int i = 0; i < kNewsPortSlots && !target; ++i)
      if (news->ports[i] > 0 && GetPortData(news->ports[i])) target = news->ports[i];
    if (!target) return;
    rm.portRank = target;
  }
  engine::Director& director = engine::Director::instance();
  // The next scene is made before anything is popped, so the panel stays on screen if that fails.
  RefPtr<engine::Scene> next = IsMyPort(target) ? MakePortScene(target) : MakeWorldScene(target);
  if (!next) return;
  // A standalone panel lies above the game's screen. Popping it first lets the replacement hit
  // that screen instead of leaving it on the stack.
  if (standalone_) director.popScene();
  director.replaceScene(next);
}

// ---- options page ----

void GameCommunityScene::setUpOption() {
  loadOption();
  QuorNetwork* net = QuorNetwork::share();
  std::string id = "ID";
  if (!net->getUniqID().empty()) {
    id += ':';
    id += net->getUniqID();
  }
  if (net->getUploadSaveDataVersion() > 0) id += "(o)";
  SetLabel(this, "0/201", id);
  Node* p = page(kTabOption);
  SetLabel(p, "0/10", net->getCloudID());
  SetVisible(p, "0/10", !net->getCloudID().empty());
  // The leading space belongs to the label text. updateOption builds the name in the same way, or
  // its comparison would never match.
  std::string name(1, ' ');
  name += net->getUserName();
  SetLabel(p, "0/11", name);
  SetVisible(p, "0/11", !net->getUserName().empty());
  AddAccountOptionButtons(p);
  AddDesktopOptionsButton(p);
  AddBackupButton(p);
}

void GameCommunityScene::updateOption() {
  Node* p = page(kTabOption);
  if (!p || !p->isVisible()) return;
  // Each switch shows one of its two buttons: ON lies over OFF, whose title would show through.
  const bool on[] = {M_GetBGMVolume() > 0, !M_IsMuteSound(), M_Push_IsOn()};
  for (int row = 0; row < 3; ++row) {
    SetVisible(p, "0/" + std::to_string(row) + "/1", on[row]);
    SetVisible(p, "0/" + std::to_string(row) + "/0", !on[row]);
  }
  if (auto* button = engine::findLayoutNode<engine::ControlButton>(p, "1/1")) {
    const std::string name = LanguageName(GetLocalLanguage());
    // The title is compared first, so the four states aren't written again each frame.
    if (button->getTitleForState(engine::ControlState::Normal) != name)
      for (auto state : {engine::ControlState::Normal, engine::ControlState::Highlighted,
                         engine::ControlState::Disabled, engine::ControlState::Selected})
        button->setTitleForState(name, state);
  }
  const bool signedIn = community::SocialIsLogin();
  SetVisible(p, "0/200/0", !signedIn);
  SetVisible(p, "0/200/1", !signedIn);
  UpdateAccountOptionButtons(p);
  // The name may have changed in the name dialog.
  std::string name(1, ' ');
  name += QuorNetwork::share()->getUserName();
  if (auto* label = engine::findLayoutNode<engine::Label>(p, "0/11"); label && label->getString() != name)
    label->setString(name);
}

void GameCommunityScene::pressLanguage(int buttonTag) {
  const int language = CommunityLanguageOfButton(buttonTag);
  if (language < 0) return;
  // Read before the switch, because the old texts can be found just in the language they were
  // written in.
  const int before = GetLocalLanguage();
  SetLocalLanguage(language);
  SaveLocalLanguage();
  // The costume catalogue holds its names translated; read it again in the new language.
  if (before != language) clEmployeeManager::share()->loadCostumeData();
  Node* parent = getParent();
  if (!parent) return;
  // On a standalone panel the first old language is kept: after English to Korean to French, the
  // screen below still shows English, and that is what its texts must be looked up in.
  if (before != language) {
    RetranslateLabels(parent, before);
    // A screen below this one on the stack is translated when it is back on screen.
    if (standalone_ && s_retranslateFrom < 0) s_retranslateFrom = before;
  }
  // Holds this panel while it is taken out of its parent and replaced.
  RefPtr<GameCommunityScene> keep(this);
  const bool popup = popupMode_;
  __isCommunityPopup = popup;
  // A new panel is built so that text put together in code comes out in the new language as well.
  // If it can't be made, the old one stays.
  RefPtr<GameCommunityScene> next = scene(kTabOption);
  if (!next) return;
  // The new panel sits in the same scene, so it has to close in the same way as the old one.
  next->standalone_ = standalone_;
  // The old panel lets the parent go on; the new one pauses it again on entry.
  removeFromParent();
  parent->addChild(next);
}

// ---- shop pages ----

void GameCommunityScene::setUpShop() {
  selectedItem_ = -1;
  if (Node* p = page(kTabGold))
    for (int id : kGoldItems) fillShopItem(p->getChildByTag(id), id);
  if (Node* p = page(kTabTime))
    for (int id : kTimeItems) fillShopItem(p->getChildByTag(id), id);
}

// Shows an item's amount and price. An item without data is hidden, so it can't be pressed.
void GameCommunityScene::fillShopItem(Node* item, int itemId) {
  LoadItemData();
  const _ITEMDATA* data = GetItemData(itemId);
  if (!item) return;
  if (!data) {
    item->setVisible(false);
    return;
  }
  // Column 6 is the amount handed out and column 8 the price in crystals; buyItem uses the same
  // two, so what is shown is what is charged.
  SetLabel(item, "2", M_ItoCost(data->values[6]));
  SetLabel(item, "1/0", M_ItoCost(data->values[8]));
  SetVisible(item, "12", false);
}

void GameCommunityScene::updateShop() {
  if (Node* p = page(kTabGold); p && p->isVisible())
    for (int id : kGoldItems) SetVisible(p, std::to_string(id) + "/11", selectedItem_ == id);
  Node* p = page(kTabTime);
  if (!p) return;
  const int32_t now = M_GetCurrentTimeSec();
  if (p->isVisible()) {
    SetLabel(p, "100/0", M_ItoCost(GetPassToken()));
    for (int id : kTimeItems) SetVisible(p, std::to_string(id) + "/11", selectedItem_ == id);
  }
  // Worked out whether or not the page is visible, so a reward is also noticed while another tab
  // is open.
  freeVideoReady_ = community::IsVideoReady() && now >= rm.freeRewardSec;
  SetVisible(p, "29/11", freeVideoReady_);
  SetLabel(p, "29/0", M_GetTimeString2(std::max(0, rm.freeRewardSec - now)));
  if (freeVideoReady_ && community::IsRewardSuccess()) {
    // Taken back at once, as this runs each frame and one video must give one gift. The next one
    // is due 900 seconds from now.
    community::SetRewardSuccess(false);
    freeVideoReady_ = false;
    rm.freeRewardSec = now + kFreeVideoWait;
    // The gift is given if the free video is still the marked item; pressTimeItem marks it before
    // the video starts.
    if (selectedItem_ == kFreeVideoItem)
      OpenGiftBox(this, kFreeVideoGiftItem, M_Rand(10, 51), nullptr, "선물 상자");
  }
  if (Node* star = page(kTabStar); star && star->isVisible()) SetLabel(star, "1", M_ItoCost(GetCristal()));
}

// Works in two presses: the first marks the item and the second on the same item buys it. Pressing
// another item moves the mark without buying.
void GameCommunityScene::pressShopItem(int tag) {
  if (tag < 0) return;
  if (selectedItem_ == tag) {
    // Cleared before buying, so another purchase needs two presses again.
    selectedItem_ = -1;
    buyItem(tag);
    return;
  }
  selectedItem_ = tag;
}

void GameCommunityScene::pressTimeItem(int tag) {
  if (tag >= 0 && tag != kFreeVideoItem) {
    pressShopItem(tag);
    return;
  }
  if (!freeVideoReady_) return;
  selectedItem_ = kFreeVideoItem;
  // Drops an old success, so that the reward can come just from the video started now.
  community::SetRewardSuccess(false);
  community::ShowVideo(-1);
}

// Pays in crystals for gold or pass tokens; items of other types are ignored. With 3 crystals and
// a price of 5 nothing is taken and the crystal page opens, while exactly 5 is enough and leaves
// 0.
void GameCommunityScene::buyItem(int itemId) {
  LoadItemData();
  const _ITEMDATA* item = GetItemData(itemId);
  if (!item) return;
  const std::string kind = item->type;
  if (kind != "gold" && kind != "express") return;
  const int price = item->values[8];
  const int amount = item->values[6];
  if (GetCristal() < price) {
    OpenToast("IAP_NO_CRYSTAL");
    currentTab_ = kTabStar;
    return;
  }
  AddCristal(-price, item->name);
  if (kind == "gold") AddGold(amount, item->name);
  else AddPassToken(amount, item->name);
  M_PlayEffect("sound/effect/buy");
  OpenPopup("", "IAP_Success", nullptr, 0, -1);
  // Saved after both the payment and the goods are booked, so this save holds the two together.
  CallSave(true);
}
