/*
 * Runs two paging overlays, one for notices and one for ads on the exit screen. Buttons only
 * change the page number; a 30-per-second update compares it with the page last drawn and calls
 * show() when they differ, which also stores the link that press_tab opens. Ticks on notices stay
 * in memory until press_Back posts them and removes the overlay. The exit screen closes either by
 * leaving its parent or, when it was built by standaloneScene(), by popping its scene.
 */
#include "screens/community/notice_scene.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/layout_contract.h"
#include "engine/layout_reader.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "foundation/host_bridge.h"
#include "foundation/sound.h"
#include "online/quor_network.h"
#include "online/server_content.h"
#include "screens/community/community_ui.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;
using community::SetLabel;
using community::SetVisible;

namespace {

// The paths, callbacks and sequence that the notice code relies on in its layout. A tag path
// renamed in the code or in the layout has to be changed here as well.
const engine::LayoutContractRegistration kNoticeContract({
    .file = "scenes/GameNoticeScene.ccbi",
    .owner = "GameNoticeScene",
    .rootClass = "GameNoticeScene",
    .nodes = {{"0/0/0", "label"}, {"0/0/1", "any"}, {"0/0/3", "any"}, {"0/0/3/0", "label"},
              {"0/0/10/20", "label"}, {"0/0/10/100", "any"}, {"0/0/11/1", "any"}},
    .callbacks = {"press_Prev", "press_Next", "press_Check", "press_tab", "press_Back"},
    .sequences = {"next"},
});

const engine::LayoutContractRegistration kExitAdContract({
    .file = "scenes/GameExitAdScene.ccbi",
    .owner = "GameExitAdScene",
    .rootClass = "GameExitAdScene",
    .nodes = {{"0/0", "any"}, {"0/0/0", "label"}, {"0/0/1", "any"}, {"0/0/3", "any"},
              {"0/0/5", "label"}, {"0/0/10/100", "any"}, {"0/0/10/102", "any"}},
    .callbacks = {"press_Prev", "press_Next", "press_Check", "press_tab", "press_Back", "press_Exit"},
    .sequences = {"next"},
});

// A picture fitted into a box of w x h, centred in it.
void ShowPicture(Node* holder, RefPtr<engine::Texture2D> texture, float w, float h) {
  if (!holder || !texture) return;
  RefPtr<engine::Sprite> pic = engine::Sprite::createWithTexture(texture);
  if (!pic) return;
  const engine::Size size = pic->getContentSize();
  // An empty picture would make the divisions below divide by zero.
  if (size.width <= 0 || size.height <= 0) return;
  pic->setTag(0);
  // The smaller ratio fits both sides and keeps the proportions. A 700 x 180 picture in a 350 x
  // 180 box gets min(0.5, 1) = 0.5 and shows as 350 x 90, with equal space above and below.
  pic->setScale(std::min(w / size.width, h / size.height));
  pic->setPosition(Vec2(w / 2, h / 2));
  holder->addChild(pic);
}

}  // namespace

// ---- notices ----

RefPtr<GameNoticeScene> GameNoticeScene::create() {
  // When init() fails, the local reference is the one that goes away with the object, and the
  // caller gets null.
  RefPtr<GameNoticeScene> s(new GameNoticeScene());
  return s->init() ? s : nullptr;
}

RefPtr<GameNoticeScene> GameNoticeScene::scene() {
  return loadScreen<GameNoticeScene>("scenes/GameNoticeScene.ccbi", "GameNoticeScene");
}

bool GameNoticeScene::init() {
  if (!GameScene::init()) return false;
  bindLayoutCallback("press_Prev", [this](Node*, int) { press_Prev(); });
  bindLayoutCallback("press_Next", [this](Node*, int) { press_Next(); });
  bindLayoutCallback("press_Check", [this](Node*, int) { press_Check(); });
  bindLayoutCallback("press_tab", [this](Node*, int) { press_tab(); });
  schedule([this](float dt) { update(dt); }, 1.0f / 30, "update");
  schedule([](float) { PlayBGM(); }, 1.0f, "timerSec");
  // checks_ holds one flag per notice, so the count is cut to its size: with 200 notices the first
  // 128 can be paged through, and each index in that range has a flag.
  count_ = std::min(M_Notice_GetCount(), kNoticeCheckFlags);
  index_ = 0;
  // No page has index -1, so the first update() finds a difference and draws notice 0.
  shown_ = -1;
  std::fill(std::begin(checks_), std::end(checks_), 0);
  link_.clear();
  return true;
}

void GameNoticeScene::onEnter() { GameScene::onEnter(); }

// Drawing happens only on a page change, while the two marks are set on every tick. That is why
// press_Check can flip a flag and leave the display to the next tick.
void GameNoticeScene::update(float) {
  if (index_ != shown_) {
    shown_ = index_;
    show();
  }
  SetVisible(this, "0/0/10/100", index_ > 0);
  SetVisible(this, "0/0/11/1", isChecked(index_));
}

void GameNoticeScene::show() {
  clNoticeInfo* notice = M_Notice_GetByIndex(index_);
  // The counter is one-based: index 0 of 3 reads "1/3". It is set before the null test, so it
  // follows the index even when the notice can't be fetched.
  SetLabel(this, "0/0/10/20", std::to_string(index_ + 1) + "/" + std::to_string(count_));
  if (!notice) return;
  if (!notice->contents.empty()) {
    SetVisible(this, "0/0/0", true);
    SetLabel(this, "0/0/0", notice->contents);
  }
  Node* holder = engine::findLayoutNode(this, "0/0/1");
  // ShowPicture adds a child without removing earlier ones, so the previous notice's picture has
  // to go first.
  if (holder) holder->removeAllChildren();
  SetVisible(this, "0/0/3", false);
  // A picture needs a link to be shown. With both present, the text moves from the plain label
  // 0/0/0 to the caption under 0/0/3, and the plain label is hidden so the text doesn't appear
  // twice.
  if (!notice->linkURL.empty() && notice->pictureTexture) {
    ShowPicture(holder, notice->pictureTexture, 350, 180);
    if (!notice->contents.empty()) {
      SetVisible(this, "0/0/3", true);
      SetLabel(this, "0/0/3/0", notice->contents);
    }
    SetVisible(this, "0/0/0", false);
  }
  link_ = notice->linkURL;
}

// By the code this steps forward, and going past the last notice closes the overlay. With 3
// notices, index 2 becomes 3, is set back to 2, and press_Back runs. That call comes last because
// it can release this object.
void GameNoticeScene::press_Prev() {
  M_PlayEffect("sound/effect/button");
  if (++index_ >= count_) {
    index_ = std::max(0, count_ - 1);
    press_Back(this, 0);
  }
}

// Steps back and wraps from the first notice to the last: with 3 notices, index 0 becomes -1 and
// then 2. With no notices the index stays 0.
void GameNoticeScene::press_Next() {
  M_PlayEffect("sound/effect/button");
  if (--index_ < 0) index_ = std::max(0, count_ - 1);
}

void GameNoticeScene::press_Check() {
  M_PlayEffect("sound/effect/button");
  if (index_ >= 0 && index_ < kNoticeCheckFlags) checks_[index_] = checks_[index_] ? 0 : 1;
}

void GameNoticeScene::press_tab() {
  M_PlayEffect("sound/effect/button");
  if (!link_.empty()) M_OpenURL(link_.c_str());
}

void GameNoticeScene::press_Back(Node*, int) {
  M_PlayEffect("sound/effect/button");
  // An overlay already taken off its parent stops here, so a second Back can't post the same ticks
  // again.
  if (!getParent()) return;
  for (int i = 0; i < count_; ++i)
    if (checks_[i])
      if (const clNoticeInfo* notice = M_Notice_GetByIndex(i)) QuorNetwork::share()->postNoticeLog(notice->ID);
  // The parent may hold the last other reference. This one keeps the object alive until the method
  // returns.
  RefPtr<GameNoticeScene> keep(this);
  removeFromParent();
}

void GameNoticeScene::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  if (key == engine::KeyCode::Back) press_Back(this, 1);
  else GameScene::onKeyReleased(key, event);
}

void GameNoticeScene::onTouchesBegan(const std::vector<engine::Touch*>& t, engine::Event* e) {
  // While the screen is in the "next" state, touches are dropped here and in the two handlers
  // below instead of reaching the base class.
  if (!isState("next")) GameScene::onTouchesBegan(t, e);
}
void GameNoticeScene::onTouchesMoved(const std::vector<engine::Touch*>& t, engine::Event* e) {
  if (!isState("next")) GameScene::onTouchesMoved(t, e);
}
void GameNoticeScene::onTouchesEnded(const std::vector<engine::Touch*>& t, engine::Event* e) {
  if (!isState("next")) GameScene::onTouchesEnded(t, e);
}

// ---- exit screen ----

std::function<void()>& GameExitAdScene::exitHandler() {
  // Returned by reference, so a caller can put another function in place of the default; the
  // static keeps it for the rest of the run.
  static std::function<void()> handler = [] { engine::Director::instance().end(); };
  return handler;
}

RefPtr<GameExitAdScene> GameExitAdScene::create() {
  RefPtr<GameExitAdScene> s(new GameExitAdScene());
  return s->init() ? s : nullptr;
}

RefPtr<GameExitAdScene> GameExitAdScene::scene() {
  return loadScreen<GameExitAdScene>("scenes/GameExitAdScene.ccbi", "GameExitAdScene");
}

RefPtr<engine::Scene> GameExitAdScene::standaloneScene() {
  RefPtr<GameExitAdScene> panel = scene();
  if (!panel) return nullptr;
  // Set after loading, since it decides how press_Back closes: here the panel is the content of a
  // pushed scene, so removing only the panel would leave an empty scene on the stack.
  panel->standalone_ = true;
  RefPtr<engine::Scene> s = engine::Scene::create();
  s->addChild(panel, 99, kNoticeOverlayTag);
  return s;
}

// Same start as the notices, except that the count isn't capped, as ads have no flag array behind
// them.
bool GameExitAdScene::init() {
  if (!GameScene::init()) return false;
  bindLayoutCallback("press_Prev", [this](Node*, int) { press_Prev(); });
  bindLayoutCallback("press_Next", [this](Node*, int) { press_Next(); });
  bindLayoutCallback("press_Check", [](Node*, int) { M_PlayEffect("sound/effect/button"); });
  bindLayoutCallback("press_tab", [this](Node*, int) { press_tab(); });
  bindLayoutCallback("press_Exit", [this](Node*, int) { press_Exit(); });
  schedule([this](float dt) { update(dt); }, 1.0f / 30, "update");
  schedule([](float) { PlayBGM(); }, 1.0f, "timerSec");
  count_ = M_Ad_GetCount();
  page_ = 0;
  shown_ = -1;
  enteredOnce_ = false;
  adNo_ = 0;
  link_.clear();
  return true;
}

void GameExitAdScene::onEnter() {
  GameScene::onEnter();
  // onEnter can run again when the node comes back on stage, and the shift is relative. With a
  // banner of 100 the panel drops by 50 once; without the flag it would drop another 50 on each
  // entry.
  if (!enteredOnce_) {
    enteredOnce_ = true;
    if (Node* panel = engine::findLayoutNode(this, "0/0"))
      panel->setPositionY(panel->getPositionY() - getBannerHeight() / 2);
  }
}

void GameExitAdScene::update(float) {
  // The page label shows while there is more than one ad to page through.
  SetVisible(this, "0/0/5", count_ > 1);
  if (page_ != shown_) {
    shown_ = page_;
    if (count_ > 0) show();
  }
  // The arrows hide at the ends: with 3 ads, page 0 shows only 102, page 1 both, page 2 only 100.
  // With no ads both tests fail, since 0 < -1 is false.
  SetVisible(this, "0/0/10/100", page_ > 0);
  SetVisible(this, "0/0/10/102", page_ < count_ - 1);
}

void GameExitAdScene::show() {
  clAdInfo* ad = M_Ad_GetByIndex(page_);
  if (!ad) return;
  adNo_ = ad->ID;
  // Called once for each page change, not on each tick, because update() calls show() only then.
  // Returning to an earlier ad calls it again.
  QuorNetwork::share()->showAdList(ad->ID);
  SetLabel(this, "0/0/5", std::to_string(page_ + 1) + "/" + std::to_string(count_));
  Node* holder = engine::findLayoutNode(this, "0/0/1");
  if (holder) holder->removeAllChildren();
  SetVisible(this, "0/0/3", false);
  if (!ad->linkURL.empty() && ad->pictureTexture) ShowPicture(holder, ad->pictureTexture, 320, 180);
  // Kept together with adNo_ from the same ad, so press_tab counts the click for the ad whose link
  // it opens.
  link_ = ad->linkURL;
}

void GameExitAdScene::press_Prev() {
  M_PlayEffect("sound/effect/button");
  if (count_ <= 0) return;
  // Paging wraps both ways: with 3 ads, back from page 0 leads to 2, and press_Next from page 2
  // leads to 0. The count test above keeps page_ from becoming -1.
  if (--page_ < 0) page_ = count_ - 1;
}

void GameExitAdScene::press_Next() {
  M_PlayEffect("sound/effect/button");
  if (count_ <= 0) return;
  if (++page_ >= count_) page_ = 0;
}

void GameExitAdScene::press_tab() {
  M_PlayEffect("sound/effect/button");
  // Nothing is shown without ads, so there is nothing to click.
  if (count_ <= 0 || link_.empty()) return;
  QuorNetwork::share()->clickAdList(adNo_);
  M_OpenURL(link_.c_str());
}

void GameExitAdScene::press_Exit() {
  // An empty handler is allowed and makes the button do nothing.
  if (const auto& end = exitHandler()) end();
}

void GameExitAdScene::press_Back(Node*, int) {
  M_PlayEffect("sound/effect/button");
  if (standalone_) {
    engine::Director::instance().popScene();
    return;
  }
  // As an overlay, only this node is removed and the scene below goes on; the extra reference
  // keeps the object valid until the return.
  RefPtr<GameExitAdScene> keep(this);
  removeFromParent();
}

void GameExitAdScene::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  if (key == engine::KeyCode::Back) press_Back(this, 1);
  else GameScene::onKeyReleased(key, event);
}

void GameExitAdScene::onTouchesBegan(const std::vector<engine::Touch*>& t, engine::Event* e) {
  if (!isState("next")) GameScene::onTouchesBegan(t, e);
}
void GameExitAdScene::onTouchesMoved(const std::vector<engine::Touch*>& t, engine::Event* e) {
  if (!isState("next")) GameScene::onTouchesMoved(t, e);
}
void GameExitAdScene::onTouchesEnded(const std::vector<engine::Touch*>& t, engine::Event* e) {
  if (!isState("next")) GameScene::onTouchesEnded(t, e);
}
