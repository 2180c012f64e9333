/*
 * Lets the player pick the first secretary of a new game and then starts that game. A tap goes
 * from onTouchesEnded through cardAt to chooseCard, which replaces the whole staff with the picked
 * employee and offers the confirmation to a hook. If the hook is unset or declines, the "select"
 * state of this screen confirms instead. press_Select saves the staff and calls StartNewGame,
 * which swaps the scene stack for the port. Once starting_ is set, taps and both buttons do
 * nothing.
 */
#include "screens/staff/select_secretary_scene.h"

#include <cstdio>

#include "economy/new_game.h"
#include "economy/play_record.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "foundation/sound.h"
#include "screens/common/game_hooks.h"
#include "screens/common/placeholder_scene.h"
#include "staff/employee.h"

using engine::Node;
using engine::RefPtr;

namespace {

// Cards sit in node 10, tagged with their costume ids; the confirmation is node 20.
constexpr int kCards = 10;
constexpr int kConfirm = 20;

const engine::LayoutContractRegistration kSecretaryContract({
    .file = "scenes/GameSelectSecrataryScene.ccbi",
    .owner = "GameSelectSecretaryScene",
    .rootClass = "GameSelectSecretaryScene",
    .nodes = {{"10", "any"},
              {"10/1", "sprite"},
              {"10/1/1", "label"},
              {"20", "any"},
              {"20/1", "sprite"},
              {"20/2", "label"}},
    .callbacks = {"press_Back", "press_Select"},
    .sequences = {"select", "cards"},
});

// The name a secretary hired in this costume gets ("" for a costume the table lacks).
std::string costumeName(int costumeId) {
  const _COSTUME* c = clEmployeeManager::share()->getCostumeData(costumeId);
  return c ? std::string(c->employeeName) : std::string();
}

}  // namespace

RefPtr<GameSelectSecretaryScene> GameSelectSecretaryScene::create() {
  RefPtr<GameSelectSecretaryScene> s(new GameSelectSecretaryScene());
  return s->init() ? s : nullptr;
}

RefPtr<engine::Scene> GameSelectSecretaryScene::scene() {
  return makeScene<GameSelectSecretaryScene>("scenes/GameSelectSecrataryScene.ccbi",
                                             "GameSelectSecretaryScene");
}

bool GameSelectSecretaryScene::init() {
  if (!GameScene::init()) return false;
  // press_Back overrides a method of the base class, but press_Select exists only here, so it is
  // bound by name for the layout.
  bindLayoutCallback("press_Select", [this](Node* s, int e) { press_Select(s, e); });
  // The cards are named from the costume table.
  clEmployeeManager* staff = clEmployeeManager::share();
  // Read only when the table is still empty; fillNames needs it as soon as the screen is entered.
  if (staff->getCostumeCount() == 0) staff->loadCostumeData();
  return true;
}

void GameSelectSecretaryScene::onEnter() {
  GameScene::onEnter();
  fillNames();
}

void GameSelectSecretaryScene::fillNames() {
  Node* cards = getChildByTag(kCards);
  if (!cards) return;
  for (const auto& card : cards->getChildren()) {
    // Tags double as costume ids, so a child tagged 0 or below is not a card and keeps its
    // content.
    if (card->getTag() <= 0) continue;
    if (auto* name = card->getChildByTag<engine::Label>(1)) name->setString(costumeName(card->getTag()));
  }
}

// Converts the point into the space of the cards' parent, since bounding boxes are relative to it.
// Costume ids start above 0, which leaves 0 free to mean no card. Where cards overlap, the first
// in child order wins.
int GameSelectSecretaryScene::cardAt(engine::Vec2 screenPoint) const {
  Node* cards = getChildByTag(kCards);
  if (!cards || !cards->isVisible()) return 0;
  const engine::Vec2 p = cards->convertToNodeSpace(screenPoint);
  for (const auto& card : cards->getChildren())
    if (card->getTag() > 0 && card->isVisible() && card->getBoundingBox().containsPoint(p))
      return card->getTag();
  return 0;
}

void GameSelectSecretaryScene::onTouchesEnded(const std::vector<engine::Touch*>& touches,
                                              engine::Event* event) {
  GameScene::onTouchesEnded(touches, event);
  if (touchState().gesture != GESTURE_TAP || isState("select") || starting_) return;
  if (int costume = cardAt(touchState().touchPos)) chooseCard(costume);
}

// Checks for the card before touching any state, so a false return leaves the staff and rm as they
// were. It may run again after the player goes back from the confirmation.
bool GameSelectSecretaryScene::chooseCard(int costumeId) {
  Node* cards = getChildByTag(kCards);
  if (!cards || costumeId <= 0 || !cards->getChildByTag(costumeId)) return false;
  M_PlayEffect("sound/effect/card");
  rm.level = 1;
  clEmployeeManager* staff = clEmployeeManager::share();
  // Clears an earlier pick, so that exactly one employee remains however often the player changes
  // their mind.
  staff->removeEmployeeAll();
  _EMPLOYEE secretary = staff->makeData(kWorkSecretary, costumeId);
  secretary.workType = kWorkSecretary;
  secretary.workID = 1;
  staff->addEmployee(secretary);
  // This is the costume id, not the employee's uniqID that the hook below receives.
  rm.mySecret = uint32_t(costumeId);
  chosen_ = costumeId;
  const auto& openInfo = GetGameHooks().openFirstSecretaryInfo;
  // True from the hook means the confirmation was opened elsewhere, so this screen stays on its
  // cards.
  if (openInfo && openInfo(secretary.uniqID)) return true;
  // Without the employee info screen the choice is confirmed here.
  if (Node* confirm = getChildByTag(kConfirm)) {
    if (auto* face = confirm->getChildByTag<engine::Sprite>(1)) {
      char name[64];
      std::snprintf(name, sizeof name, "textures/secrytary/style_%d.png", costumeId);
      if (RefPtr<engine::Texture2D> tex = engine::TextureCache::instance().addImage(name))
        face->setTexture(tex);
    }
    if (auto* label = confirm->getChildByTag<engine::Label>(2)) label->setString(costumeName(costumeId));
  }
  runState("select");
  return true;
}

// Ignored until a card has been chosen. starting_ stays set afterwards, so a second press cannot
// start the game twice.
void GameSelectSecretaryScene::press_Select(Node*, int) {
  if (chosen_ <= 0 || starting_) return;
  M_PlayEffect("sound/effect/button");
  starting_ = true;
  clEmployeeManager::share()->save();
  StartNewGame(chosen_);
}

// Steps back one level at a time: from the confirmation to the cards, and from the cards out of
// the screen.
void GameSelectSecretaryScene::press_Back(Node*, int) {
  if (starting_) return;
  M_PlayEffect("sound/effect/button");
  if (isState("select")) {
    runState("cards");
    return;
  }
  engine::Director::instance().popScene();
}

// Left empty because states change here on taps and buttons, not when an animation ends.
void GameSelectSecretaryScene::completedAnimationSequenceNamed(const std::string&) {}

void StartNewGame(int secretaryModel) {
  // Copied before StartGame runs, so the port that is opened is the one passed in, whatever
  // happens to rm meanwhile.
  const int port = rm.portRank;
  StartGame(secretaryModel, port);
  engine::Director& director = engine::Director::instance();
  // Nothing of the start-up stays on the stack under the first port.
  director.popToRootScene();
  // Popping leaves the root scene in place; replacing it makes the port the bottom of the stack.
  director.replaceScene(MakePortScene(port));
}
