/*
 * Keeps a short talk board up to date by polling the shared QuorNetwork object. The layout
 * sequences double as states: "open" leads to "loading", which lasts until the rows are built,
 * then "wait" counts down to the next request, and "close" ends the screen. update() builds rows
 * from whatever entries are present, while timerSec() runs the countdown and notices a finished
 * post. The wait between posts is kept in QuorNetwork, not here, but timerSec() is what lowers it.
 */
#include "screens/community/talk_list_scene.h"

#include <algorithm>

#include "economy/new_game.h"
#include "economy/resource_bar_view.h"
#include "engine/director.h"
#include "engine/layout_anim.h"
#include "engine/layout_contract.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "foundation/helpers.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "foundation/text_limits.h"
#include "online/quor_network.h"
#include "screens/community/community_ui.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;
using community::SetLabel;
using community::SetVisible;

namespace {

// All four sequences are passed to runState() and tested with isState(), so renaming one in the
// layout means changing the code as well.
const engine::LayoutContractRegistration kTalkListContract({
    .file = "scenes/LayerTalkList.ccbi",
    .owner = "GameTalkListScene",
    .rootClass = "GameTalkListScene",
    .nodes = {{"0/0", "scroll"}, {"0/1/20/0", "label"}, {"0/1/11/0", "label"}, {"0/1/12", "any"},
              {"0/10", "any"}, {"0/11", "any"}, {"1", "any"}},
    .callbacks = {"press_Back", "press_TalkSend"},
    .sequences = {"open", "loading", "wait", "close"},
});

// Serves as the key for the translated prompt and as a text that pressTalkSend() refuses to post.
constexpr const char* kPlaceholder = "Input your words.";
// The visible height buildRow() reckons with, both as the least content height and for the
// starting offset.
constexpr float kListHeight = 400;
constexpr int kRowGap = 90;

}  // namespace

RefPtr<GameTalkListScene> GameTalkListScene::create() {
  RefPtr<GameTalkListScene> s(new GameTalkListScene());
  return s->init() ? s : nullptr;
}

RefPtr<GameTalkListScene> GameTalkListScene::scene() {
  M_AddSpriteFramesWithFile("textures/ui.plist");
  return loadScreen<GameTalkListScene>("scenes/LayerTalkList.ccbi", "GameTalkListScene");
}

RefPtr<engine::Scene> GameTalkListScene::standaloneScene() {
  RefPtr<GameTalkListScene> panel = scene();
  if (!panel) return nullptr;
  // Makes the end of closing pop the whole scene; removing just the panel would leave an empty
  // scene on the stack.
  panel->standalone_ = true;
  RefPtr<engine::Scene> s = engine::Scene::create();
  s->addChild(panel, 0, 10000);
  return s;
}

bool GameTalkListScene::init() {
  if (!GameScene::init()) return false;
  bindLayoutCallback("press_TalkSend", [this](Node*, int) { pressTalkSend(); });
  schedule([this](float dt) { update(dt); }, 1.0f / 30, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  setUpDone_ = false;
  talkCount_ = -1;
  talkRowsBuilt_ = 0;
  return true;
}

engine::ScrollView* GameTalkListScene::listView() const {
  return engine::findLayoutNode<engine::ScrollView>(const_cast<GameTalkListScene*>(this), "0/0");
}

void GameTalkListScene::onEnter() {
  GameScene::onEnter();
  M_AddSpriteFramesWithFile("textures/flags.plist");
  QuorNetwork::share()->requestTalkList(0, 0, 15);
  // Counting restarts with the request, and buildRow() empties the view when it reaches row 0.
  talkRowsBuilt_ = 0;
  community::ShowResources(getChildByTag(1), true);
  if (!setUpDone_) {
    community::EmptyList(listView());
    talkCountdown_ = 30;
    SetVisible(this, "0/1/20", true);
    SetLabel(this, "0/1/20/0", M_GetTimeString(30));
    setUpDone_ = true;
    SetVisible(this, "0/11", false);
    talkEditBox_ = engine::EditBox::create(engine::Size(366, 40), "textures/editbox2.png");
    if (talkEditBox_) {
      talkEditBox_->setPosition(Vec2(183, 20));
      talkEditBox_->setAnchorPoint(Vec2(0.5f, 0.5f));
      talkEditBox_->setTag(101);
      talkEditBox_->setFont("fonts/NanumGothicExtraBold.ttf", 20);
      talkEditBox_->setFontColor(engine::Color3B(255, 255, 255));
      talkEditBox_->setPlaceHolder(GetLocalString(kPlaceholder));
      talkEditBox_->setPlaceholderFontColor(engine::Color3B(255, 198, 128));
      talkEditBox_->setMaxCharacters(kTalkPostChars);
      talkEditBox_->setReturnType(engine::EditBoxReturnType::Done);
      talkEditBox_->setDelegate(this);
      if (Node* holder = engine::findLayoutNode(this, "0/10")) holder->addChild(talkEditBox_);
    }
  }
  runState("open");
  // A layout without the sequence still starts loading.
  auto* manager = engine::LayoutAnimationManager::of(this);
  if (!manager || manager->runningSequenceName() != "open") completedAnimationSequenceNamed("open");
}

void GameTalkListScene::onExit() {
  // The box holds this screen as its delegate, so it is detached before leaving and sends no more
  // editing events here.
  if (talkEditBox_) talkEditBox_->setDelegate(nullptr);
  ForgetResourceUI(getChildByTag(1));
  GameScene::onExit();
}

void GameTalkListScene::editBoxEditingDidBegin(engine::EditBox* box) {
  if (box) talkText_ = box->getText();
}

void GameTalkListScene::editBoxTextChanged(engine::EditBox*, const std::string& text) { talkText_ = text; }

void GameTalkListScene::update(float) {
  if (isState("close")) return;
  QuorNetwork* net = QuorNetwork::share();
  talkCount_ = net->getTalkDataSize();
  // One row per tick until the count is reached. With no entries at all the state stays "loading",
  // as leaving it takes at least one built row.
  if (talkRowsBuilt_ < talkCount_) {
    buildRow(talkRowsBuilt_);
  } else if (isState("loading") && talkRowsBuilt_ > 0) {
    talkCountdown_ = 30;
    runState("wait");
  }
  // Nodes 11 and 12 take turns: the first shows the seconds left before another post, the second
  // appears when posting is possible.
  SetVisible(this, "0/1/11", net->talkPostWait > 0);
  if (net->talkPostWait > 0) SetLabel(this, "0/1/11/0", std::to_string(net->talkPostWait));
  SetVisible(this, "0/1/12", net->talkPostWait < 1);
}

void GameTalkListScene::buildRow(int n) {
  engine::ScrollView* view = listView();
  if (!view) return;
  QuorNetwork* net = QuorNetwork::share();
  // Fifteen entries give 15 * 90 + 50 = 1400; three would give 320 and are raised to 400. Row 2 of
  // fifteen then sits at 1400 - 180 = 1220.
  const int height = std::max(int(kListHeight), talkCount_ * kRowGap + 50);
  if (n == 0) {
    community::EmptyList(view);
    view->setContainerSize(engine::Size(view->getViewSize().width, float(height)));
    // With a height of 1400 the offset is -1000, which brings the first rows, at the upper end of
    // the container, into view.
    view->setContentOffset(Vec2(0, kListHeight - height));
  }
  if (const _TALKDATA* talk = net->getTalkDataByIndex(n)) {
    if (RefPtr<Node> row = M_MakeCCBI("scenes/UIListTalk.ccbi")) {
      row->setPosition(Vec2(0, float(height - n * kRowGap)));
      row->setTag(n);
      community::SetTalkRowTexts(row.get(), talk->userName, talk->userID, talk->content);
      SetLabel(row.get(), "5", talk->writeDate);
      if (!community::SetFrame(row.get(), "4", talk->country + ".png")) SetVisible(row.get(), "4", false);
      if (!talk->userID.empty() && talk->userID == net->getUniqID()) M_RunAnimationCCBI(row.get(), "me");
      // Run after "me", so this sequence is the last one started when both conditions hold.
      if (talk->talkType == 10) M_RunAnimationCCBI(row.get(), "quorvix");
      view->getContainer()->addChild(row);
    }
  }
  // A missing entry is counted too, otherwise update() would try the same index on every tick.
  if (++talkRowsBuilt_ >= talkCount_) {
    talkCountdown_ = 30;
    runState("wait");
  }
}

void GameTalkListScene::pressTalkSend() {
  M_PlayEffect("sound/effect/alert");
  QuorNetwork* net = QuorNetwork::share();
  if (talkText_.empty() || talkText_ == kPlaceholder || net->talkPostWait >= 1) return;
  net->postTalk(talkText_);
  // Cleared along with the box, so a second press finds nothing to send.
  talkText_.clear();
  if (talkEditBox_) {
    talkEditBox_->setPlaceHolder("");
    talkEditBox_->setText("");
  }
  SetVisible(this, "0/1/20", false);
}

void GameTalkListScene::timerSec(float) {
  AddPlaySeconds(1.0);
  PlayBGM();
  // Nothing counts while loading, so neither the refresh countdown nor the post wait moves until
  // the rows are there.
  if (isState("close") || isState("loading")) return;
  QuorNetwork* net = QuorNetwork::share();
  if (net->talkPosted) {
    // Taken back at once, so one post causes one immediate refresh, which brings the new entry in
    // without waiting for the countdown.
    net->talkPosted = false;
    net->requestTalkList(0, 0, 15);
    talkRowsBuilt_ = 0;
    talkCountdown_ = 30;
    runState("loading");
  } else if (net->talkPostWait < 1) {
    // From 30 the label runs from 29 down to 0, and the tick after that sends the request.
    if (--talkCountdown_ < 0) {
      SetVisible(this, "0/1/20", false);
      net->requestTalkList(0, 0, 15);
      talkRowsBuilt_ = 0;
      runState("loading");
    } else {
      SetVisible(this, "0/1/20", true);
      SetLabel(this, "0/1/20/0", M_GetTimeString(talkCountdown_));
    }
  } else {
    // The refresh countdown stands still during these seconds and goes on from the same value
    // afterwards.
    --net->talkPostWait;
  }
}

void GameTalkListScene::completedAnimationSequenceNamed(const std::string& name) {
  if (name == "open") {
    talkRowsBuilt_ = 0;
    runState("loading");
  } else if (name == "close") {
    if (standalone_) {
      engine::Director::instance().popScene();
      return;
    }
    // The parent may hold the last reference, so this one keeps the object alive until the call
    // has returned.
    RefPtr<GameTalkListScene> keep(this);
    removeFromParent();
  }
}

void GameTalkListScene::close() {
  runState("close");
  auto* manager = engine::LayoutAnimationManager::of(this);
  // Without a running "close" sequence no completion would follow, so the end is triggered
  // directly.
  if (!manager || manager->runningSequenceName() != "close") completedAnimationSequenceNamed("close");
}

void GameTalkListScene::press_Back(Node*, int) {
  M_PlayEffect("sound/effect/button");
  // A second press during the closing sequence is ignored, which keeps a standalone panel from
  // popping two scenes.
  if (!isState("close")) close();
}

void GameTalkListScene::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  if (key == engine::KeyCode::Back) press_Back(this, 1);
  else GameScene::onKeyReleased(key, event);
}

void GameTalkListScene::onTouchesBegan(const std::vector<engine::Touch*>& t, engine::Event* e) {
  if (!isState("next")) GameScene::onTouchesBegan(t, e);
}
void GameTalkListScene::onTouchesMoved(const std::vector<engine::Touch*>& t, engine::Event* e) {
  if (!isState("next")) GameScene::onTouchesMoved(t, e);
}
void GameTalkListScene::onTouchesEnded(const std::vector<engine::Touch*>& t, engine::Event* e) {
  if (!isState("next")) GameScene::onTouchesEnded(t, e);
}
