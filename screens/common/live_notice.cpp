/*
 * Queues short notices and shows them one at a time as a child layer of the calling screen. popup
 * appends a request; updatePopup takes the first when nothing else is on show, builds the layer
 * from its layout and adds it. The layer raises __isLivePopupScene while on stage and removes
 * itself when an animation sequence completes; the flag going down lets the next request through.
 */
#include "screens/common/live_notice.h"

#include <cstdio>

#include "economy/currency.h"
#include "economy/play_record.h"
#include "engine/actions.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/game_hooks.h"
#include "screens/common/popup_scene.h"
#include "world/skill_hooks.h"

using engine::Node;
using engine::RefPtr;

bool __isLivePopupScene = false;

namespace {

constexpr int kLiveNoticeLifeSec = 3600;

// Lists the nodes and the sequence that scene and onEnter look up below; change both together.
const engine::LayoutContractRegistration kLiveNoticeContract({
    .file = "scenes/LayerModelToast.ccbi",
    .owner = "GameLiveNoticeScene",
    .rootClass = "GameLiveNoticeScene",
    .nodes = {{"0/1", "label"}, {"0/2", "label"}, {"2/1", "sprite"}, {"1000", "sprite"}},
    .sequences = {"sprite"},
});

bool tutorialRunning() {
  const auto& f = GetGameHooks().isTutorialRunning;
  return f && f();
}

}  // namespace

clPopupManager* clPopupManager::share() {
  static clPopupManager manager;
  return &manager;
}

// Equal keys are not merged. Queued at time 10000, a request gets expiry 13600.
void clPopupManager::popup(int model, const char* text, const char* picture, int key) {
  _POPUP p = MakePopupRequest();
  // A notice without its own face shows the secretary's.
  p.model = model == 0 ? GetSecretaryModel() : model;
  CopyPopupText(p.message, text);
  CopyPopupText(p.picture, picture);
  p.key = key;
  p.expiry = AddClamped(M_GetCurrentTimeSec(), kLiveNoticeLifeSec);
  p.serial = 0;
  queue_.push_back(std::move(p));
}

void clPopupManager::removePopup() {
  if (!queue_.empty()) queue_.pop_front();
}

void clPopupManager::removePopup(int key) {
  queue_.remove_if([key](const _POPUP& p) { return p.key == key; });
}

void clPopupManager::clear() { queue_.clear(); }

void clPopupManager::updatePopup(Node* node) {
  // Requests past their expiry are not swept while this returns early either.
  if (__isLivePopupScene || IsPopup() || tutorialRunning()) return;
  if (node && node->isRunning() && !PopupScene::sharedScene() && !queue_.empty()) {
    const _POPUP& first = queue_.front();
    RefPtr<GameLiveNoticeScene> notice =
        GameLiveNoticeScene::scene(first.model, first.message, first.picture, first.key);
    if (notice) node->addChild(notice, 99);
    // Popped only now because first refers into the queue; popped even without a layer, so a
    // layout that fails to load is not retried every frame.
    queue_.pop_front();
  }
  const int32_t now = M_GetCurrentTimeSec();
  // An expiry of 0 or less means the request does not age out.
  queue_.remove_if([now](const _POPUP& p) { return p.expiry > 0 && p.expiry <= now; });
}

RefPtr<GameLiveNoticeScene> GameLiveNoticeScene::create() {
  RefPtr<GameLiveNoticeScene> s(new GameLiveNoticeScene());
  return s->init() ? s : nullptr;
}

// Only a notice that itself raised the flag lowers it; one freed before entering must not.
GameLiveNoticeScene::~GameLiveNoticeScene() {
  if (onScreen_) __isLivePopupScene = false;
}

bool GameLiveNoticeScene::init() { return engine::Layer::init(); }

RefPtr<GameLiveNoticeScene> GameLiveNoticeScene::scene(int model, const char* message,
                                                       const char* picture, int key) {
  engine::LayoutReader reader;
  reader.addLoader("GameLiveNoticeScene", engine::LayoutLoaderFor<GameLiveNoticeScene>::loader());
  RefPtr<GameLiveNoticeScene> s =
      engine::refCast<GameLiveNoticeScene>(reader.load("scenes/LayerModelToast.ccbi"));
  if (!s) return nullptr;
  s->model_ = model;
  s->key_ = key;
  const std::string text = GetLocalString(message ? message : "");
  for (const char* path : {"0/1", "0/2"})
    if (auto* l = engine::findLayoutNode<engine::Label>(s.get(), path)) l->setString(text);
  if (auto* sprite = engine::findLayoutNode<engine::Sprite>(s.get(), "2/1")) {
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
    // Kept for onEnter, which runs the picture's sequence once this layer listens for its end.
    s->hasPicture_ = picture && *picture && frames.hasSpriteFrame(picture);
    if (s->hasPicture_) sprite->setSpriteFrame(picture);
    sprite->setVisible(s->hasPicture_);
  }
  return s;
}

void GameLiveNoticeScene::onEnter() {
  engine::Layer::onEnter();
  onScreen_ = true;
  __isLivePopupScene = true;
  auto* manager = engine::LayoutAnimationManager::of(this);
  if (manager) manager->setListener(this);
  if (auto* face = engine::findLayoutNode<engine::Sprite>(this, "1000")) {
    // A positive model wins, then a positive rm.mySecret, then 1; model 3 loads style_3.png. If
    // the texture fails to load, the layout's own stays.
    int model = model_ > 0 ? model_ : (rm.mySecret > 0 ? int(rm.mySecret) : 1);
    char name[64];
    std::snprintf(name, sizeof name, "textures/secrytary/style_%d.png", model);
    if (RefPtr<engine::Texture2D> tex = engine::TextureCache::instance().addImage(name))
      face->setTexture(tex);
  }
  M_PlayEffect("sound/effect/knockknock");
  if (hasPicture_ && manager) manager->runSequence("sprite");
  M_PlayEffect("sound/effect/ShipBell");
}

void GameLiveNoticeScene::onExit() {
  if (onScreen_) __isLivePopupScene = false;
  onScreen_ = false;
  if (auto* manager = engine::LayoutAnimationManager::of(this))
    if (manager->getListener() == this) manager->setListener(nullptr);
  engine::Layer::onExit();
}

void GameLiveNoticeScene::completedAnimationSequenceNamed(const std::string&) {
  // Any completed sequence ends the notice. The removal is an action, so the layer is not removed
  // directly inside this callback, and the count test keeps a second completion from adding
  // another.
  if (getNumberOfRunningActions() == 0) runAction(engine::RemoveSelf::create());
}
