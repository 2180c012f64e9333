#include "screens/tutorial/tutorial.h"

#include <algorithm>
#include <cstdio>

#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/file_utils.h"
#include "engine/layout_contract.h"
#include "engine/sprite.h"
#include "foundation/layout_helpers.h"
#include "foundation/sound.h"
#include "screens/all_screens.h"
#include "screens/common/game_hooks.h"
#include "screens/common/game_scene.h"
#include "screens/common/popup.h"
#include "screens/common/popup_scene.h"
#include "screens/common/screen_metrics.h"
#include "screens/port/port_scene.h"
#include "screens/ports/port_info_scene.h"
#include "screens/staff/employee_scene.h"
#include "screens/voyage/port_load_scene.h"
#include "screens/voyage/select_sail_scene.h"
#include "screens/voyage/ship_sail_scene.h"
#include "screens/tutorial/tutorial_hint.h"
#include "engine/scroll_view.h"
#include "fleet/cargo.h"
#include "fleet/ship.h"
#include "staff/employee.h"

using engine::Node;
using engine::RefPtr;

namespace {

// Does not own the layer; the parent node keeps it. end, onExit and the destructor clear it only
// if it still points to their own layer, so an old step on its way out does not wipe a newer one.
GameTutorialScene* g_shared = nullptr;
// Layers alive now. Popups wait while any exists: when a screen changes, the next screen's
// step is made before the last screen (and its step) is let go.
int g_alive = 0;

constexpr const char* kClassName = "GameTutorialScene";
constexpr const char* kSecretaryPath = "0/10000/0/0";

// The number becomes part of the file name: 7 gives tutorial/tutorial_sail_7.ccbi. The callbacks
// named in these entries are the ones init binds, so a new name here needs a binding there.
const engine::LayoutContractRegistration kContracts[] = {
#define TUTORIAL_CONTRACT(n, ...)                                                     \
  engine::LayoutContractRegistration({.file = "tutorial/tutorial_sail_" #n ".ccbi",   \
                                      .owner = kClassName,                            \
                                      .rootClass = kClassName,                        \
                                      .nodes = {{kSecretaryPath, "sprite"}},          \
                                      .callbacks = {"end", __VA_ARGS__},              \
                                      .sequences = {"0", "1"}})
    TUTORIAL_CONTRACT(0, "press_Next", "press_OK", "waitPressOK", "waitPressNO"),
    TUTORIAL_CONTRACT(1, "press_Next"),
    TUTORIAL_CONTRACT(2, "press_Next", "press_OK"),
    TUTORIAL_CONTRACT(4, "press_Next", "press_OK"),
    TUTORIAL_CONTRACT(5, "press_Next", "press_OK", "waitPressOK", "waitPressNO"),
    TUTORIAL_CONTRACT(6, "press_Next"),
    TUTORIAL_CONTRACT(7, "press_OK", "waitPressOK", "waitPressNO"),
    TUTORIAL_CONTRACT(8, "press_Next"),
    TUTORIAL_CONTRACT(10, "press_Next", "press_OK"),
    TUTORIAL_CONTRACT(14, "press_Next"),
#undef TUTORIAL_CONTRACT
};

engine::EventDispatcher& Events() { return engine::Director::instance().getEventDispatcher(); }

void SetStepDone(int step) {
  // The range test comes first because it guards the index into rm.tuto. A step already marked
  // returns before it can cause another save.
  if (step < 0 || step >= kTutorialStepCount || rm.tuto[step]) return;
  rm.tuto[step] = 1;
  // Saved at once, so a step cut short by closing the game is not shown again.
  CallSave(false);
}

// Uses the screen's own layout callback, with a null sender and event 0. A screen that is not up,
// or has no callback of that name, is passed over silently.
void CallByName(engine::LayoutOwner* owner, const char* name) {
  if (!owner) return;
  if (const engine::LayoutCallback* fn = owner->findLayoutCallback(name)) (*fn)(nullptr, 0);
}

// The popup on screen goes; with dropRequest its request goes too, else it shows again later.
void TakeAwayPopup(bool dropRequest) {
  PopupScene* popup = PopupScene::sharedScene();
  if (!popup) return;
  // Copied out first, since removing the popup may destroy it together with its request.
  const uint64_t serial = popup->request().serial;
  popup->removeFromParent();
  if (dropRequest) RemovePopupBySerial(serial);
}

// The first loading: the pointer lies on the order the home port keeps for it, scrolled into
// view, until something is on board.
void ShowFirstOrderHint(GamePortLoadScene* load) {
  ShowTutorialHint(load, [load](engine::Vec2* point) {
    const _SHIPDATA* ship = GetCurrentMyShip();
    if (IsDoneTutorial(2) || !ship || GetMyGoodsLoadCount(ship->uid) > 0 || !load->tutorialOrder()) return false;
    Node* row = load->rowByTag(load->tutorialOrder());
    engine::ScrollView* view = load->listView();
    if (!row || !view || !load->allRowsBuilt()) return true;
    const float height = view->getViewSize().height;
    const float y = row->getPositionY() + view->getContentOffset().y;
    if (y < 30 || y > height - 30) {
      const float wanted = std::clamp(height / 2 - row->getPositionY(), view->minContainerOffset().y, 0.0f);
      view->setContentOffset(engine::Vec2(view->getContentOffset().x, wanted));
      return true;
    }
    *point = row->getParent()->convertToWorldSpace(row->getPosition());
    return true;
  });
}

// The route map: the pointer lies on the port the loaded cargo goes to, until the player has
// taken it into the route (then step 4 takes over).
void ShowDestinationHint(GameShipSelectSailScene* route) {
  bool centred = false;
  ShowTutorialHint(route, [route, centred](engine::Vec2* point) mutable {
    const _SHIPDATA* ship = GetCurrentMyShip();
    if (IsDoneTutorial(4) || !ship || GetMyGoodsLoadCount(ship->uid) == 0) return false;
    const _GOODSORDER* cargo = GetMyGoodsLoadByIndex(ship->uid, 0);
    const int port = cargo ? cargo->finishPortId : 0;
    if (!port) return false;
    const auto& taken = route->route();
    if (std::find(taken.begin(), taken.end(), port) != taken.end()) return true;
    engine::Vec2 at = route->screenPointOfPort(port);
    const bool onScreen = at.x > 60 && at.x < scrWidth - 60 && at.y > 110 && at.y < scrHeight - 110;
    if (!onScreen) {
      if (centred) return true;
      route->centreOn(port);
      centred = true;
      return true;
    }
    *point = at;
    return true;
  });
}

// The steps that start when a screen enters, for screens that do not start them themselves.
void OnScreenEntered(GameScene* screen, int entry) {
  if (auto* port = dynamic_cast<GamePortScene*>(screen)) {
    // Only a new port screen, not one coming back from a screen pushed over it.
    if (entry != 1) return;
    const bool welcomed = IsDoneTutorial(0);
    RunTutorial(port, 0, false);
    // The welcome back: from the second port screen on.
    if (welcomed) RunTutorial(port, 6, false);
  } else if (auto* load = dynamic_cast<GamePortLoadScene*>(screen)) {
    if (entry == 1 && !IsDoneTutorial(2)) ShowFirstOrderHint(load);
  } else if (auto* route = dynamic_cast<GameShipSelectSailScene*>(screen)) {
    if (entry == 1 && !IsDoneTutorial(4)) ShowDestinationHint(route);
  } else if (auto* info = dynamic_cast<GamePortInfoScene*>(screen)) {
    RunTutorial(info, 10, false);
  } else if (auto* staff = dynamic_cast<GameEmployeeScene*>(screen)) {
    if (staff->chooseMode()) RunTutorial(staff, 8, false);
  }
}

}  // namespace

std::string TutorialLayoutFile(int step) {
  char file[64];
  std::snprintf(file, sizeof file, "tutorial/tutorial_sail_%d.ccbi", step);
  return file;
}

// Counts objects, not visible steps: the first one pauses popups and the destructor of the last
// one resumes them. When a new layer is made before the old one is destroyed, the count goes 1, 2,
// 1 and popups stay paused throughout.
GameTutorialScene::GameTutorialScene() {
  if (g_alive++ == 0) PausePopup();
}

GameTutorialScene::~GameTutorialScene() {
  if (g_shared == this) g_shared = nullptr;
  if (--g_alive == 0) ResumePopup();
}

RefPtr<GameTutorialScene> GameTutorialScene::create() {
  RefPtr<GameTutorialScene> s(new GameTutorialScene());
  return s->init() ? s : nullptr;
}

RefPtr<GameTutorialScene> GameTutorialScene::scene(int step) {
  if (step < 0 || step >= kTutorialStepCount) return nullptr;
  const std::string file = TutorialLayoutFile(step);
  if (!engine::FileUtils::instance().isFileExist(file)) return nullptr;
  engine::LayoutReader reader;
  reader.addLoader(kClassName, engine::LayoutLoaderFor<GameTutorialScene>::loader());
  RefPtr<GameTutorialScene> layer = engine::refCast<GameTutorialScene>(reader.load(file));
  if (!layer) return nullptr;
  layer->step_ = step;
  // Comes after the load, so a layout that fails to load leaves the step to be tried again.
  SetStepDone(step);
  return layer;
}

GameTutorialScene* GameTutorialScene::sharedScene() { return g_shared; }

bool GameTutorialScene::init() {
  if (!engine::Layer::init()) return false;
  sequence_ = 0;
  waitingOK_ = false;
  bindLayoutCallback("press_Next", [this](Node* s, int e) { press_Next(s, e); });
  bindLayoutCallback("press_OK", [this](Node* s, int e) { press_OK(s, e); });
  bindLayoutCallback("end", [this](Node*, int) { end(); });
  // The layout calls these two to say when it expects OK. While waitingOK_ is set, press_Next
  // plays its sound but does not advance.
  bindLayoutCallback("waitPressOK", [this](Node*, int) { waitingOK_ = true; });
  bindLayoutCallback("waitPressNO", [this](Node*, int) { waitingOK_ = false; });
  return true;
}

void GameTutorialScene::onEnter() {
  engine::Layer::onEnter();
  // end() hides the layer and removes it a little later; entering again in between must not make
  // it the current step once more.
  if (ended_) return;
  g_shared = this;
  if (auto* manager = engine::LayoutAnimationManager::of(this)) manager->setListener(this);

  // A layer can enter more than once, so this part is skipped after it has succeeded. A modelType
  // of 3 gives textures/secrytary/style_3.png; without a secretary, the node or the file, the
  // layout's own picture stays.
  if (!showsSecretary_) {
    const _EMPLOYEE* secretary = clEmployeeManager::share()->getByWork(1, 1);
    auto* picture = engine::findLayoutNode<engine::Sprite>(this, kSecretaryPath);
    if (secretary && picture) {
      char file[64];
      std::snprintf(file, sizeof file, "textures/secrytary/style_%d.png", secretary->modelType);
      if (engine::FileUtils::instance().isFileExist(file)) {
        picture->setTexture(file);
        showsSecretary_ = true;
        M_PlayEffect("sound/effect/knockknock");
      }
    }
    GameScene::translateLabelAll(this);
  }

  // The step speaks for the screen below: touches that miss its buttons go nowhere.
  blocker_ = engine::EventListenerTouchOneByOne::create();
  blocker_->setSwallowTouches(true);
  // A hidden layer answers false and so lets the touch go on to the screen below.
  blocker_->onTouchBegan = [this](engine::Touch*, engine::Event*) { return isVisible(); };
  Events().addEventListenerWithSceneGraphPriority(blocker_, this);
}

void GameTutorialScene::onExit() {
  if (blocker_) Events().removeEventListener(blocker_.get());
  blocker_ = nullptr;
  // Only this layer's own registration is undone, as another listener may have taken its place.
  if (auto* manager = engine::LayoutAnimationManager::of(this))
    if (manager->getListener() == this) manager->setListener(nullptr);
  if (g_shared == this) g_shared = nullptr;
  engine::Layer::onExit();
}

void GameTutorialScene::completedAnimationSequenceNamed(const std::string&) {}

void GameTutorialScene::runNextSequence() {
  // Sequence names are plain numbers counted from "0", so the first press plays "1".
  ++sequence_;
  M_RunAnimationCCBI(this, std::to_string(sequence_));
}

void GameTutorialScene::press_Next(Node*, int) {
  M_PlayEffect("sound/effect/button");
  if (waitingOK_) return;
  runNextSequence();
}

// The screen below acts first, then the step moves on. waitingOK_ is not consulted here; it holds
// back press_Next alone.
void GameTutorialScene::press_OK(Node*, int) {
  M_PlayEffect("sound/effect/button");
  doAction();
  runNextSequence();
}

// What OK does on the screen below; nothing when that screen is not the one up.
void GameTutorialScene::doAction() {
  // These calls reach the screens' own handlers, so the checks made there still apply: in step 2,
  // GamePortLoadScene::press_Start can still refuse a ship that is being upgraded.
  switch (step_) {
    case 0:
      CallByName(GamePortScene::sharedScene(), "press_Load");
      break;
    case 2:
      if (auto* s = GamePortLoadScene::sharedScene()) s->press_Start(nullptr, 0);
      break;
    case 4:
      if (auto* s = GameShipSelectSailScene::sharedScene()) s->press_Start(nullptr, 0);
      break;
    case 5:
      if (auto* s = GameShipSailScene::sharedScene()) s->press_Finish(nullptr, 0);
      break;
    case 7:
      // The request goes too, so the popup does not come back after press_FinishOK has been called
      // directly.
      TakeAwayPopup(true);
      if (auto* s = GameShipSailScene::sharedScene()) s->press_FinishOK(nullptr, 0);
      break;
    case 10:
      CallByName(GamePortInfoScene::sharedScene(), "press_StartUpgradePort");
      break;
    case 14:
      TakeAwayPopup(false);
      if (auto* s = GamePortInfoScene::sharedScene()) s->doPopupOK(1);
      break;
    default:
      break;
  }
}

// From here the step no longer counts as running, so another may start at once; popups go on
// waiting until the layer object itself is destroyed.
void GameTutorialScene::end() {
  if (g_shared == this) g_shared = nullptr;
  ended_ = true;
  setVisible(false);
  if (blocker_) Events().removeEventListener(blocker_.get());
  blocker_ = nullptr;
  // Called from this layer's own timeline, which must finish its frame before the layer goes.
  runAction(engine::CallFuncN::create([](Node* n) { n->removeFromParent(); }));
}

bool RunTutorial(Node* node, int step, bool force) {
  // This holds for forced steps as well: force skips only the done test below.
  if (!node || IsDoingTutorial()) return false;
  if (step < 0 || step >= kTutorialStepCount) return false;
  if (!force && IsDoneTutorial(step)) return false;
  // Over an arrival result a step would draw a second secretary; it is left for a later chance.
  if (GamePortScene* port = GamePortScene::sharedScene(); port && port->isResultShown()) return false;
  RefPtr<GameTutorialScene> layer = GameTutorialScene::scene(step);
  if (!layer) return false;
  node->addChild(layer, kTutorialZOrder);
  // Up from now on, also over a screen that has not entered yet.
  g_shared = layer.get();
  return true;
}

// A number outside 0 to 511 counts as not done and never reaches the array.
bool IsDoneTutorial(int step) {
  return step >= 0 && step < kTutorialStepCount && rm.tuto[step] != 0;
}

bool IsDoingTutorial() { return g_shared != nullptr; }

void BindTutorial() {
  GameHooks& hooks = GetGameHooks();
  hooks.isTutorialRunning = [] { return IsDoingTutorial(); };
  // The hook cannot force a step, so one that is marked done is refused.
  hooks.runTutorial = [](Node* screen, int step) { return RunTutorial(screen, step, false); };
  hooks.isTutorialDone = [](int step) { return IsDoneTutorial(step); };
  hooks.screenEntered = [](GameScene* screen, int entry) { OnScreenEntered(screen, entry); };
}

// Adds the class to the global registry. scene() gives the same loader to its own reader and does
// not depend on this call.
void RegisterTutorialScreens() {
  engine::LayoutLoaderRegistry::global().add(kClassName,
                                             engine::LayoutLoaderFor<GameTutorialScene>::loader());
}
