/*
 * Shows one ship in full, either a ship of the fleet or a catalogue model on offer. The static
 * factories load the layout and call setup(); onEnter() then does the one-time filling and
 * branches into enterShop() or enterOwn(). Later changes go through refresh(), which works out the
 * figures again and ends in updateUpgrade(), the part a fast timer also runs for the countdowns.
 * Upgrades take two taps: the first stores a slot in startSlot_ or finishSlot_ and previews it,
 * the second pays. Questions put to the player come back through doPopupOK() by popup type.
 */
#include "screens/ships/ship_info_scene.h"

#include <cctype>
#include <cmath>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/resource_bar_view.h"
#include "economy/text_format.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "fleet/fleet_math.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/game_hooks.h"
#include "screens/common/online_hooks.h"
#include "screens/common/popup.h"
#include "screens/ships/ship_announce.h"
#include "screens/ships/ship_list_scene.h"
#include "screens/ships/ship_screen_util.h"
#include "screens/ships/ship_shop_scene.h"
#include "screens/ships/ui_list_node.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "screens/common/text_style.h"

using engine::Node;
using engine::RefPtr;
using ships::Format;

namespace {

// Owns nothing. init() points it at the newest screen and the destructor may clear it, so users of
// sharedScene() must be ready for null.
GameShipInfoScene* g_shared = nullptr;

constexpr const char* kFile = "scenes/GameShipInfoScene.ccbi";
constexpr int kSlots = kShipUpgradeUsedSlots;
// Popup types given to OpenPopup and handed back to doPopupOK(). Plain notices use 0, which lands
// in the default branch there, so a type that needs an action must not be 0.
constexpr int kPopupSell = 1;
constexpr int kPopupOfferSlot = 20;
constexpr int kPopupBuySlot = 21;
constexpr int kPopupShortGold = 22;
constexpr int kPopupShortStars = 23;

// Title and text keys of the upgrade slots 0..3 (the capacity slot has none).
const char* const kUpgradeName[4][2] = {{"엔진 이름", "엔진 정보"},
                                        {"연료통 이름", "연료통 정보"},
                                        {"레이더 이름", "레이더 정보"},
                                        {"내구성 이름", "내구성 정보"}};

// What this code expects of the layout. The paths are child tags joined by slashes, the same form
// ships::At() takes, so a node looked up by a new path belongs here as well.
const engine::LayoutContractRegistration kContract({
    .file = kFile,
    .owner = "GameShipInfoScene",
    .rootClass = "GameShipInfoScene",
    .nodes = {{"0/0/0/0", "text"},   {"0/0/0/1", "text"},   {"0/0/0/3", "text"},
              {"0/0/0/4", "text"},   {"0/0/0/8", "text"},   {"0/0/0/9", "text"},
              {"0/0/0/11/0", "any"}, {"0/0/0/14/0", "any"}, {"0/0/0/18/2", "any"},
              {"0/0/1/0", "text"},   {"0/0/1/1", "any"},    {"0/0/1/2", "any"},
              {"0/0/1/9/0", "text"}, {"0/0/1/9/1", "text"}, {"0/0/2", "text"},
              {"0/3/0", "text"},     {"0/5/0", "text"},     {"0/7/0/0", "scroll"},
              {"0/7/0/0/0", "UIListNode"}, {"0/7/0/0/4", "UIListNode"},
              {"0/7/0/0/0/1", "text"}, {"0/7/0/0/0/2/0", "text"}, {"0/7/0/0/0/2/3", "any"},
              {"0/7/0/0/0/3", "text"}, {"0/7/0/0/0/20/0", "text"}, {"0/7/0/0/0/20/2/0", "text"},
              {"0/7/0/0/0/20/3", "any"}, {"0/7/0/0/4/5", "any"}, {"0/7/0/0/4/20/5", "any"},
              {"0/7/1/4", "text"},   {"0/7/2/0", "scroll"}, {"0/7/2/0/0/10", "sprite"},
              {"0/7/2/0/2/2", "text"}, {"0/10/0", "sprite"}, {"0/10/21", "any"},
              {"0/11", "any"},       {"0/200", "any"},      {"0/201", "any"},
              {"0/202", "text"},     {"0/300/0/0", "any"},  {"0/300/1", "text"},
              {"0/300/3", "text"},   {"0/300/10", "sprite"}, {"0/300/20", "text"},
              {"0/300/103", "any"},  {"0/300/200", "any"},  {"1", "any"},
              {"100", "any"},        {"100/200", "any"},    {"100/201", "any"}},
    .callbacks = {"press_Back", "press_Shop", "press_Info", "press_Upgrade", "press_Crew",
                  "press_Sell", "press_Repair", "press_Sell_OK", "press_Buy_OK",
                  "press_Repair_OK", "press_StartUpgradeShip", "press_StartUpgradeShipOK",
                  "press_FinishUpgradeShip", "press_FinishUpgradeShipOK", "press_CaptainInfo",
                  "press_SecetaryFace", "press_UpgradeCard", "press_CrewCard"},
    .sequences = {"info", "upgrade", "crew", "sell", "repair", "ship info", "ship info lock",
                  "new", "sailing", "next"},
});

const engine::Color3B kWhite(255, 255, 255);
const engine::Color3B kYellow(255, 236, 64);
const engine::Color3B kOrange(255, 150, 40);

// Gives an empty text for an id the catalogue does not know, so the result can go straight onto a
// label.
std::string PortName(int id) {
  const _PORTDB* p = ships::CataloguePort(id);
  return p ? GetLocalString(p->name) : "";
}

// The slot of an upgrade card's button: the tag of the card (a UIListNode) it sits in.
int SlotOf(Node* sender) {
  // Climbs from the button to the nearest card, because the button's own tag need not be the slot.
  // A sender outside any card falls back to its own tag, and null gives -1, the value the slot
  // fields use for no choice.
  for (Node* n = sender; n; n = n->getParent())
    if (dynamic_cast<UIListNode*>(n)) return n->getTag();
  return sender ? sender->getTag() : -1;
}

engine::Color3B SizeColor(int size) {
  const MColor3B c = SizeLevelTextColor(size);
  return engine::Color3B(c.r, c.g, c.b);
}

// Both custom classes need a loader: the root so that the tree comes back as this screen, the
// cards because SlotOf() recognises them by their class.
RefPtr<GameShipInfoScene> Load() {
  engine::LayoutReader reader;
  reader.addLoader("GameShipInfoScene", engine::LayoutLoaderFor<GameShipInfoScene>::loader());
  reader.addLoader("UIListNode", UIListNodeLoader::loader());
  return engine::refCast<GameShipInfoScene>(reader.load(kFile));
}

// A failed load still yields a scene, only an empty one, so the factories hand back something to
// push either way.
RefPtr<engine::Scene> Wrap(RefPtr<GameShipInfoScene> screen) {
  RefPtr<engine::Scene> scene = engine::Scene::create();
  if (screen) scene->addChild(screen);
  return scene;
}

}  // namespace

RefPtr<GameShipInfoScene> GameShipInfoScene::create() {
  RefPtr<GameShipInfoScene> s(new GameShipInfoScene());
  return s->init() ? s : nullptr;
}

GameShipInfoScene* GameShipInfoScene::sharedScene() { return g_shared; }

GameShipInfoScene::~GameShipInfoScene() {
  // Clears the entry only if it is still this screen's own. A second screen may have replaced it
  // meanwhile, and that one must stay reachable.
  if (g_shared == this) g_shared = nullptr;
}

// setup() has to run before the scene is entered, since onEnter() reads the mode and the uid from
// the fields it fills.
RefPtr<engine::Scene> GameShipInfoScene::scene(_SHIPDATA* ship, bool inPort) {
  RefPtr<GameShipInfoScene> screen = Load();
  if (screen) screen->setup(ship, inPort, false);
  return Wrap(screen);
}

RefPtr<engine::Scene> GameShipInfoScene::sceneShop(const _SHIPDATA* model) {
  RefPtr<GameShipInfoScene> screen = Load();
  if (screen && model) {
    // The page writes into the record it shows (total capacity, upgrade levels, sale price).
    // Working on a copy held by the screen keeps those writes out of the catalogue; enterShop()
    // writes back only the offer time.
    screen->shopCopy_ = *model;
    screen->setup(&screen->shopCopy_, false, true);
  }
  return Wrap(screen);
}

void GameShipInfoScene::setup(_SHIPDATA* ship, bool inPort, bool shop) {
  shopMode_ = shop;
  inPort_ = inPort;
  shipUid_ = shop || !ship ? 0 : ship->uid;
}

_SHIPDATA* GameShipInfoScene::ship() {
  // The fleet is a vector that grows: hold the uid, never a pointer into it.
  if (shopMode_) return &shopCopy_;
  // The lookup can fail, for instance once the ship is sold, so timers and button handlers must
  // test the result before using it.
  return GetMyShip(shipUid_);
}

bool GameShipInfoScene::init() {
  if (!GameScene::init()) return false;
  g_shared = this;
  // Ties a handler to the name the layout calls it by. Renaming a method is harmless, but the
  // string has to stay as the layout has it.
  auto bind = [this](const char* name, void (GameShipInfoScene::*fn)(Node*, int)) {
    bindLayoutCallback(name, [this, fn](Node* s, int e) { (this->*fn)(s, e); });
  };
  bind("press_Shop", &GameShipInfoScene::press_Shop);
  for (const char* page : {"info", "upgrade", "crew", "sell", "repair"}) {
    // Builds the callback name from the state name: "info" becomes 'I' plus "nfo", giving
    // "press_Info". The lower-case form is kept as the state to run, so both names must differ in
    // that one letter only.
    std::string name = std::string("press_") + char(std::toupper(page[0])) + (page + 1);
    std::string state = page;
    bindLayoutCallback(name, [this, state](Node*, int) { press_Page(state); });
  }
  bind("press_CaptainInfo", &GameShipInfoScene::press_CaptainInfo);
  bind("press_SecetaryFace", &GameShipInfoScene::press_SecetaryFace);
  bind("press_Sell_OK", &GameShipInfoScene::press_Sell_OK);
  bind("press_Buy_OK", &GameShipInfoScene::press_Buy_OK);
  bind("press_Repair_OK", &GameShipInfoScene::press_Repair_OK);
  bind("press_StartUpgradeShip", &GameShipInfoScene::press_StartUpgradeShip);
  bind("press_StartUpgradeShipOK", &GameShipInfoScene::press_StartUpgradeShipOK);
  bind("press_FinishUpgradeShip", &GameShipInfoScene::press_FinishUpgradeShip);
  bind("press_FinishUpgradeShipOK", &GameShipInfoScene::press_FinishUpgradeShipOK);
  bind("press_Ship_Equip_Add", &GameShipInfoScene::press_Ship_Equip_Add);
  bind("press_UpgradeCard", &GameShipInfoScene::press_UpgradeCard);
  bind("press_CrewCard", &GameShipInfoScene::press_CrewCard);
  // The fast timer keeps countdowns and the resource bar current. The slow one counts play time
  // without passing a duration, so it relies on an interval of one second.
  schedule([this](float dt) { update(dt); }, 1.0f / 30, "shipInfoUpdate");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "shipInfoSec");
  return true;
}

// ---- entry ----

void GameShipInfoScene::onEnter() {
  GameScene::onEnter();
  M_Analytics_screen("Ship info");
  online::HideBanner();
  UpdateResourceUI(ships::At(this, "1"), true);
  // onEnter() runs again when a screen pushed over this one is popped. The later runs only
  // refresh: a full pass would add a second name box and replace a 50 % offer by the 25 % one.
  if (entered_) {
    refresh();
    return;
  }
  entered_ = true;
  _SHIPDATA* s = ship();
  if (!s) return;

  if (engine::Sprite* picture = ships::SpriteAt(this, "0/10/0")) {
    const std::string file = std::string("textures/ships/") + s->image;
    if (M_IsResData(file.c_str())) {
      picture->setTexture(file);
      // Narrow pictures are enlarged to a width of 600: one of 400 gets the scale 1.5. Wider ones
      // keep their size, and a width of 0 is skipped because it would divide by zero.
      const float w = picture->getContentSize().width;
      if (w > 0 && w < 600) picture->setScale(600 / w);
    }
  }
  if (!inPort_) ships::Show(this, "100", false);
  if (shopMode_) enterShop();
  else enterOwn();

  // Summed from zero because the fleet's record outlives the screen; adding to the old total would
  // make it grow with each visit. Capacities of 3, 0 and 5 give 8.
  s->totalCapacity = 0;
  for (int c : s->capacity) s->totalCapacity += c;
  ships::SetText(this, "0/0/0/0", GetLocalString(s->name));
  ships::SetText(this, "0/0/0/1", GetLocalString(s->description));
  categoryId_ = GetShipCategoryID(s);
  if (auto* cards = dynamic_cast<engine::ScrollView*>(ships::At(this, "0/7/0/0")))
    cards->setContentOffset(cards->minContainerOffset());
  setCrewList();

  // A ship with neither a port nor a route is put into the player's first port. After this step a
  // portId of 0 can be read as being at sea, which the branch below depends on.
  if (s->portId < 1 && s->startPortId < 1 && s->finishPortId < 1) s->portId = GetMyPortFirst();
  if (s->portId != 0) {
    ships::SetText(this, "0/300/20", PortName(s->portId));
    if (!shopMode_ && IsUpgradeShip(s)) runState("upgrade");
  } else {
    // Both ends of the route must be known to the catalogue; otherwise the label keeps its text
    // instead of showing half a route.
    if (ships::CataloguePort(s->startPortId) && ships::CataloguePort(s->finishPortId))
      ships::SetText(this, "0/300/20", PortName(s->startPortId) + " >> " + PortName(s->finishPortId));
    if (!shopMode_) runState("sailing");
  }
  refresh();
  M_PlayEffect("sound/effect/ship_menu");
}

void GameShipInfoScene::enterShop() {
  _SHIPDATA* s = ship();
  ships::Show(this, "0/201", false);
  const int id = s->shipId;
  const int owned = GetMyShipCount(id);
  // The catalogue's own record, as opposed to the copy in s. It is used for the price and takes
  // the offer time, so that the next visit sees it; s stands in when the lookup fails.
  _SHIPDATA* model = GetShipData(id);
  // Big ships need big ports: the tutorial says so the first time one is on offer.
  if ((model ? model : s)->sizeLevel > 1) RunTutorialStep(this, 14);
  discount_ = 0;
  // Three cases by level. For a model of level 8, a player at 7 sees the lock, a player at 8 who
  // owns none gets the discount, and one at 9, or at 8 with one already owned, sees the plain
  // price.
  if (rm.level < s->level) {
    runState("ship info lock");
    ships::SetText(this, "0/0/2", FormatText(GetLocalString("레벨 %d 이후 구매 가능"), {s->level}));
  } else if (rm.level == s->level && owned == 0) {
    runState("new");
    // Has to be read before offerTime is stamped below; the other way round the 50 % could never
    // be chosen.
    discount_ = s->offerTime == 0 ? 50.0f : 25.0f;
    // The model offers 25 % on its next showing, until the catalogue is read again.
    const int32_t now = M_GetCurrentTimeSec();
    s->offerTime = now;
    if (model) model->offerTime = now;
    ships::SetText(this, "0/0/1/9/1", Format("%s\n%.0f%%", GetLocalString("할인"), double(discount_)));
  } else {
    runState("ship info");
  }
  // What is shown is what the purchase takes: the discounted price in the currency it is paid in.
  price_ = GetShipBuyPrice(model ? model : s, discount_, &priceInStars_);
  const int listPrice = priceInStars_ ? GetShipDataCostStar(id) : GetShipDataCostCoin(id);
  ships::Show(this, "0/0/1/1", priceInStars_);
  ships::Show(this, "0/0/1/2", !priceInStars_);
  // Under a discount this label shows the list price and the badge the price to pay. Without one
  // it shows the price to pay itself, and the badge is hidden.
  ships::SetText(this, "0/0/1/0", M_ItoCost(discount_ > 0 ? listPrice : price_));
  ships::SetText(this, "0/0/1/9/0", M_ItoCost(price_));
  ships::Show(this, "0/0/1/9", discount_ > 0);
  ships::Show(this, "0/0/2", rm.level < s->level);
  ships::Show(this, "0/0/1/20", rm.level >= s->level);
  showBuyReason();
  ships::SetText(this, "0/202", GetLocalString(s->name));
  ships::Show(this, "0/202", true);
  // Shop mode has no crew, upgrades or sale.
  ships::Show(this, "2", false);
}

// Hides the shop's price nodes and puts an editable name in their place. The box is made in code
// and hung under node "0/200"; with this screen as its delegate, typing ends up in the editBox
// methods at the end.
void GameShipInfoScene::enterOwn() {
  _SHIPDATA* s = ship();
  ships::Show(this, "0/201", true);
  ships::Show(this, "0/202", false);
  ships::Show(this, "0/0/1", false);
  ships::Show(this, "0/0/2", false);
  Node* holder = ships::At(this, "0/200");
  if (!holder) return;
  RefPtr<engine::EditBox> box = engine::EditBox::create(engine::Size(420, 50), "textures/editbox.png");
  if (!box) return;
  box->setPosition(engine::Vec2(200, 26));
  box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  box->setTag(101);
  const char* shown = GetLocalString(s->name);
  box->setText(shown);
  // The same text as the name, so a box the player has emptied still shows what the ship was
  // called.
  box->setPlaceHolder(shown);
  box->setFont("fonts/NanumSquareExtraBold.ttf", 20);
  box->setFontColor(kWhite);
  box->setPlaceholderFontColor(engine::Color3B(255, 198, 128));
  box->setMaxCharacters(64);
  // The name field holds 255 bytes and its end; the box never cuts a character in half.
  box->setMaxLength(int(sizeof(s->name)) - 1);
  box->setDelegate(this);
  holder->addChild(box);
  // Only borrowed: the holder node keeps the box alive.
  nameBox_ = box.get();
}

// Undoes the banner and resource bar steps of onEnter(). It also runs when another screen covers
// this one, which is why onEnter() repeats those steps before it looks at entered_.
void GameShipInfoScene::onExit() {
  online::ShowBanner();
  ForgetResourceUI(ships::At(this, "1"));
  GameScene::onExit();
}

// ---- drawing ----

void GameShipInfoScene::refresh() {
  _SHIPDATA* s = ship();
  if (!s) return;
  // Raises levels below 1 to 1, so it has to run before UpdateShipData() works from the levels.
  setUpgrade();
  // Prices below read the durability the upgrade levels give.
  UpdateShipData(s);
  setCrewList();
  if (s->damage > s->durability) s->damage = s->durability;
  // The share of durability lost, so the bar grows with damage while the label counts what is
  // left: durability 200 with damage 50 gives a scale of 0.25 and "150/200". The clamp above keeps
  // it at 1 or less, and a durability of 0 gives 0 instead of a division by zero.
  const float ratio = s->durability > 0 ? s->damage / s->durability : 0.0f;
  if (Node* bar = ships::At(this, "0/300/0/0")) bar->setScaleX(ratio);
  ships::SetText(this, "0/300/1", Format("%d/%d", TruncD(s->durability - s->damage), TruncD(s->durability)));
  ships::SetText(this, "0/300/3", GetSizeLevelName(s->sizeLevel));
  ships::SetTextColor(this, "0/300/3", SizeColor(s->sizeLevel));

  // Kept for the label only; repair() works the price out again before it charges.
  repairCost_ = GetShipRepairCost(s);
  ships::SetText(this, "0/5/0", M_ItoCost(repairCost_));
  s->salePrice = GetShipSalePrice(s);
  ships::SetText(this, "0/3/0", M_ItoCost(s->salePrice));

  ships::Show(this, "0/300/103", false);
  M_AddSpriteFramesWithFile("textures/secretaryFace.plist");
  engine::Sprite* face = ships::SpriteAt(this, "0/300/10");
  // Reads the model setCrewList() stored a moment ago. Without a captain, or when his frame cannot
  // be set, the empty slot picture is used.
  if (!(captainModel_ > 0 && ships::SetFrame(face, Format("face_style_%d.png", captainModel_))))
    ships::SetFrame(face, "face_slot2.png");

  Node* picture = ships::At(this, "0/10");
  for (int child : {10, 11, 12, 20}) ships::Show(picture, std::to_string(child), false);
  ships::Show(picture, "21", !shopMode_ && IsUpgradeShip(s));
  ships::Show(this, "0/300/200", false);
  ships::Show(this, "100/200", false);
  if (s->damage > 0) {
    // The damage marks add up: at 0.92 only child 10 shows, at 0.96 also 11, and at 1.0 all three.
    // The two warnings outside the picture start earlier, at 0.5.
    ships::Show(picture, "10", ratio >= 0.9f);
    ships::Show(picture, "11", ratio >= 0.95f);
    ships::Show(picture, "12", ratio >= 1.0f);
    ships::Show(this, "0/300/200", ratio >= 0.5f);
    ships::Show(this, "100/200", ratio >= 0.5f);
  }
  updateUpgrade();
}

// Fills one panel of figures. The info page and the upgrade page each have such a panel with the
// same child tags, so updateUpgrade() calls this for both, and a tag changed in one panel must
// change in the other.
void GameShipInfoScene::setShipInfo(Node* panel) {
  _SHIPDATA* s = ship();
  if (!panel || !s) return;
  UpdateShipData(s);
  GetUpgradeShip(s, -1);
  // The button handlers clear one choice when they set the other, so at most one slot is
  // previewed; -1 means none.
  const int preview = finishSlot_ >= 0 ? finishSlot_ : startSlot_;
  for (int m = 14; m <= 18; ++m) ships::Show(panel, std::to_string(m), false);
  ships::ShowOnly(panel->getChildByTag(11), categoryId_, kGoodsCategoryCount);
  ships::SetText(panel, "9", GetLocalString(s->name));
  ships::SetText(panel, "3", GetSizeLevelName(s->sizeLevel));
  ships::SetTextColor(panel, "3", SizeColor(s->sizeLevel));
  if (s->damage > s->durability) s->damage = s->durability;

  // Now and after one more level of each slot (the scratch record is shared: read at once).
  double now[kSlots], next[kSlots];
  // Both arrays are indexed by upgrade slot: speed, distance, luck, durability, capacity. The
  // cards, the text tags 4 to 8 and the marker tags 14 to 18 follow the same order.
  now[0] = s->speed;
  now[1] = GetMyShipDistanceMile(s);
  now[2] = s->luck;
  now[3] = s->durability;
  now[4] = s->totalCapacity;
  next[0] = GetUpgradeShip(s, 0)->speed;
  next[1] = GetMyShipDistanceMile(GetUpgradeShip(s, 1));
  next[2] = GetUpgradeShip(s, 2)->luck;
  next[3] = GetUpgradeShip(s, 3)->durability;
  next[4] = GetUpgradeShip(s, 4)->totalCapacity;
  GetUpgradeShip(s, -1);

  auto text = [&](int slot, double v) -> std::string {
    switch (slot) {
      case 0: return M_FtoA(float(v));
      case 1: return M_ItoCost(TruncD(v));
      case 3: {
        // One shared buffer behind M_ItoCost: copy the first figure before writing the second.
        const std::string left = M_ItoCost(TruncD(v - s->damage));
        return left + "/" + M_ItoCost(TruncD(v));
      }
      default: return M_ItoCost(TruncD(v));
    }
  };
  // Copies the shared buffer into a string at once, which lets two results be joined in one
  // expression.
  auto maxText = [&](double v) { return std::string(M_ItoCost(TruncD(v))); };
  for (int slot = 0; slot < kSlots; ++slot) {
    const std::string path = std::to_string(4 + slot);
    engine::Color3B color = kWhite;
    std::string shown = text(slot, now[slot]);
    // The chosen slot shows only its next value in yellow, a running upgrade shows both in orange,
    // and the rest stay white. For a capacity going from 4 to 5 that is "5", "4>>5" and "4". The
    // choice is tested first, so a running slot about to be finished shows yellow.
    if (slot == preview) {
      shown = text(slot, next[slot]);
      color = kYellow;
    } else if (s->upgradeFinishTime[slot] >= 1) {
      // Durability drops the damage here and compares the two maxima: "200>>210" instead of
      // "150/200>>160/210".
      shown = slot == 3 ? maxText(now[slot]) + ">>" + maxText(next[slot])
                        : text(slot, now[slot]) + ">>" + text(slot, next[slot]);
      color = kOrange;
    }
    ships::SetText(panel, path, shown);
    ships::SetTextColor(panel, path, color);
  }
  if (preview >= 0 && preview < kSlots) {
    if (Node* marker = panel->getChildByTag(14 + preview)) {
      marker->setVisible(true);
      // Child 0 marks a gain and child 1 a loss. When the next level changes nothing, neither
      // shows.
      ships::Show(marker, "0", next[preview] > now[preview]);
      ships::Show(marker, "1", next[preview] < now[preview]);
      ships::Show(marker, "2", false);
    }
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    // This pass comes after the preview so that a running upgrade has the last word on its marker:
    // child 2 replaces the gain or loss sign.
    if (s->upgradeFinishTime[slot] < 1) continue;
    if (Node* marker = panel->getChildByTag(14 + slot)) {
      marker->setVisible(true);
      ships::ShowOnly(marker, 2, 3);
    }
  }
}

void GameShipInfoScene::setUpgrade() {
  _SHIPDATA* s = ship();
  if (!s) return;
  static const char* const kGain[3] = {"속도", "거리", "행운"};
  for (int t = 0; t < kSlots; ++t) {
    Node* card = ships::At(this, "0/7/0/0/" + std::to_string(t));
    // Written to the record itself and done before the card is checked, so the level is corrected
    // even where the layout has no such card.
    if (s->upgradeLevel[t] < 1) s->upgradeLevel[t] = 1;
    if (!card) continue;
    const int level = s->upgradeLevel[t];
    // "MAX LEVEL" only at the top; a slot held back by the speed slot says what opens it.
    const bool max = level > 19;
    // No slot may overtake speed. With speed at 3, a luck slot at 3 is locked and asks for speed
    // level 4, while one at 2 is open. Speed itself is exempt, or nothing could ever be raised.
    const bool locked = !max && t != 0 && level >= s->upgradeLevel[0];
    ships::SetText(card, "3", max ? std::string(GetLocalString("MAX LEVEL"))
                                  : Format("%s %d", GetLocalString("LEVEL"), level));
    ships::Show(card, "2", !max && !locked);
    ships::Show(card, "6", locked);
    if (locked) ships::SetText(card, "6", FormatText(GetLocalString("속도 레벨 %d 필요"), {level + 1}));
    // The gains on the cards are fixed text, whereas setShipInfo() takes its figures from
    // GetUpgradeShip(). A change to the upgrade rules has to be repeated here.
    if (t < 3) ships::SetText(card, "1", Format("%s\n+5%%", GetLocalString(kGain[t])));
    else if (t == 3) ships::SetText(card, "1", Format("%s\n+%d", GetLocalString("내구도"), 10));
    else ships::SetText(card, "1", Format("%s\n+1", GetLocalString("용량")));
    ships::SetText(card, "2/0", M_ItoCost(GetShipUpgradeCost(s, t)));
    // Only the capacity card carries cargo icons, one on its face and one in its countdown part;
    // both follow the ship's category.
    if (t == 4) {
      ships::Show(card, "5", true);
      ships::ShowOnly(ships::At(card, "5"), categoryId_, kGoodsCategoryCount);
      ships::Show(card, "20/5", true);
      ships::ShowOnly(ships::At(card, "20/5"), categoryId_, kGoodsCategoryCount);
    }
  }
}

void GameShipInfoScene::setCrewList() {
  _SHIPDATA* s = ship();
  clEmployeeManager* staff = clEmployeeManager::share();
  // 0 stands for no crew to look up, which covers both shop mode and a missing ship; the cards are
  // then shown empty.
  const int uid = s && !shopMode_ ? s->uid : 0;
  const _EMPLOYEE* captain = uid ? staff->getByWork(kWorkCaptain, uid) : nullptr;
  // Stored because the captain's face and the popups need them later. They are set again on each
  // call, so a captain who has left goes back to 0.
  captainUid_ = captain ? captain->uniqID : 0;
  captainModel_ = captain ? captain->modelType : 0;
  auto* view = dynamic_cast<engine::ScrollView*>(ships::At(this, "0/7/2/0"));
  if (view) view->setContentOffset(engine::Vec2(0, view->minContainerOffset().y));
  for (int card = 0; card < 3; ++card) {
    Node* node = ships::At(this, "0/7/2/0/" + std::to_string(card));
    if (!node) continue;
    // Cards 0 to 2 stand for three consecutive work codes starting at kWorkCaptain.
    // press_CrewCard() does the same sum, so the two must change together.
    const _EMPLOYEE* e = uid ? staff->getByWork(kWorkCaptain + card, uid) : nullptr;
    for (const char* child : {"10", "2", "3", "20"}) ships::Show(node, child, e != nullptr);
    if (!e) continue;
    ships::SetFrame(ships::SpriteAt(node, "10"), Format("face_style_%d.png", e->modelType));
    ships::SetText(node, "3", Format("%s %d", GetLocalString("LEVEL"), e->level));
    ships::SetText(node, "2", e->name);
  }
}

// Runs on each tick of the fast timer and at the end of refresh(). Besides drawing the countdowns
// it notices when an upgrade has started or ended since the last pass and drops a choice that no
// longer fits.
void GameShipInfoScene::updateUpgrade() {
  _SHIPDATA* s = ship();
  if (!s) return;
  const bool running = !shopMode_ && IsUpgradeShip(s);
  ships::Show(this, "0/11", running);
  ships::Show(this, "100/201", running);
  if (!shopMode_) UpdateMyShip(this, s);
  setUpgrade();
  setShipInfo(ships::At(this, "0/0/0"));
  setShipInfo(ships::At(this, "0/7/1"));
  const int32_t now = M_GetCurrentTimeSec();
  for (int t = 0; t < kSlots; ++t) {
    Node* card = ships::At(this, "0/7/0/0/" + std::to_string(t));
    if (!card) continue;
    ships::Show(card, "2/3", false);
    ships::Show(card, "20", false);
    // A finish time below 1 means nothing is running in the slot. An open offer to finish it for
    // stars has then lost its object, so it is withdrawn and the figures are worked out again.
    if (s->upgradeFinishTime[t] < 1) {
      if (finishSlot_ == t) {
        finishSlot_ = -1;
        refreshPending_ = true;
      }
      ships::Show(card, "2/3", startSlot_ == t);
    } else {
      ships::Show(card, "20", true);
      ships::SetText(card, "20/0", M_GetTimeString2(s->upgradeFinishTime[t] - now));
      ships::SetText(card, "20/2/0", M_ItoCost(GetShipUpgradeFinishStar(s, t)));
      ships::Show(card, "20/3", finishSlot_ == t);
      // The reverse case: the slot is already running, so an open offer to start it is withdrawn.
      if (startSlot_ == t) {
        startSlot_ = -1;
        refreshPending_ = true;
      }
    }
  }
  if (refreshPending_) {
    // Must be cleared before the call. refresh() ends in this method again, and a flag still set
    // would make the two call each other without end.
    refreshPending_ = false;
    refresh();
  }
}

void GameShipInfoScene::update(float) {
  UpdateResourceUI(ships::At(this, "1"), false);
  // The timer is set up in init(), before the screen has been entered and filled, so the upgrade
  // part waits for onEnter().
  if (entered_) updateUpgrade();
}

void GameShipInfoScene::timerSec(float) {
  AddPlaySeconds();
  PlayBGM();
}

// ---- buttons ----

void GameShipInfoScene::press_Back(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  engine::Director::instance().popScene();
  if (shopMode_) ShowNewShip(false);
}

void GameShipInfoScene::press_Shop(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  ships::OpenShop(ships::kShopStar);
}

void GameShipInfoScene::press_Page(const std::string& page) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  // Shop mode shows the model only; its other pages have nothing to show.
  if (shopMode_ && page != "info") return;
  runState(page);
}

void GameShipInfoScene::press_CaptainInfo(Node* sender, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  static const char* const kInfo[3][2] = {{"선장 정보", "선장 정보 텍스트"},
                                          {"항해사 정보", "항해사 정보 텍스트"},
                                          {"기관사 정보", "기관사 정보 텍스트"}};
  const int tag = sender ? sender->getTag() : -1;
  // The tag is the row in kInfo, so anything outside 0 to 2, including a missing sender, must stop
  // here.
  if (tag < 0 || tag > 2) return;
  OpenPopup(captainModel_, kInfo[tag][0], kInfo[tag][1], this, 0, -1);
}

void GameShipInfoScene::press_SecetaryFace(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  _SHIPDATA* s = ship();
  if (!s || shopMode_ || s->portId == 0) return;
  // The choose screen takes a single int, so the post and the ship are packed as work * 1000000 +
  // uid: work 2 and ship 15 give 2000015. The two parts stay apart only while uids are below
  // 1000000.
  if (captainUid_) ships::PushOrToast(ships::kEmployeeInfoScreen, captainUid_);
  else ships::PushOrToast(ships::kEmployeeChooseScreen, kWorkCaptain * 1000000 + s->uid);
}

void GameShipInfoScene::press_CrewCard(Node* sender, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  _SHIPDATA* s = ship();
  if (!s || shopMode_) return;
  const int card = SlotOf(sender);
  if (card < 0 || card > 2) return;
  const int work = kWorkCaptain + card;
  if (const _EMPLOYEE* e = clEmployeeManager::share()->getByWork(work, s->uid))
    ships::PushOrToast(ships::kEmployeeInfoScreen, e->uniqID);
  else ships::PushOrToast(ships::kEmployeeChooseScreen, work * 1000000 + s->uid);
}

void GameShipInfoScene::press_UpgradeCard(Node* sender, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  const int slot = SlotOf(sender);
  // Noted before the reset, so that the refresh which removes the old preview runs only if there
  // was one.
  const bool hadChoice = startSlot_ >= 0 || finishSlot_ >= 0;
  startSlot_ = finishSlot_ = -1;
  if (hadChoice) refresh();
  if (slot >= 0 && slot < 4) OpenPopup(kUpgradeName[slot][0], kUpgradeName[slot][1], this, 0, slot);
}

void GameShipInfoScene::press_Sell_OK(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  askSell();
}

void GameShipInfoScene::askSell() {
  if (shopMode_ || !ship()) return;
  // The last ship cannot be sold, so the question is not even asked. sell() still handles a
  // refusal from SellMyShip().
  if (GetMyShipCount() > 1) OpenPopup(captainModel_, "배 판매", "배 판매할까요?", this, kPopupSell, -1);
  else OpenPopup(captainModel_, "", "최소 배 판매 경고", this, 0, -1);
}

void GameShipInfoScene::press_Buy_OK(Node*, int) {
  M_PlayEffect("sound/effect/button");
  buy();
}

void GameShipInfoScene::press_Repair_OK(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  repair();
}

void GameShipInfoScene::press_StartUpgradeShip(Node* sender, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  // First tap: nothing is paid yet. updateUpgrade() shows the confirm part of this card, and the
  // panel previews the next level.
  startSlot_ = SlotOf(sender);
  finishSlot_ = -1;
  setShipInfo(ships::At(this, "0/7/1"));
  updateUpgrade();
}

void GameShipInfoScene::press_StartUpgradeShipOK(Node* sender, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  // Second tap: the slot comes from the button that was pressed, not from startSlot_.
  startUpgrade(SlotOf(sender));
}

void GameShipInfoScene::press_FinishUpgradeShip(Node* sender, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  // First tap on a running upgrade. It only opens the confirm part; the stars are taken in
  // finishUpgradeNow().
  finishSlot_ = SlotOf(sender);
  startSlot_ = -1;
  refresh();
}

void GameShipInfoScene::press_FinishUpgradeShipOK(Node* sender, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  finishUpgradeNow(SlotOf(sender));
}

void GameShipInfoScene::press_Ship_Equip_Add(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  // Only a ship whose capacity slot is at level 0 could take it, and this screen never shows
  // one (every slot is raised to level 1 when a ship is shown).
}

// ---- actions ----

void GameShipInfoScene::startUpgrade(int slot) {
  _SHIPDATA* s = ship();
  if (shopMode_ || !s || !CanUpgradeShipSlot(s, slot)) return;
  const int cost = GetShipUpgradeCost(s, slot);
  // Too little gold leads to the shop and leaves everything else as it was, so the player can
  // confirm again on return.
  if (GetGold() < cost) {
    ships::OpenShop(ships::kShopGold);
    return;
  }
  AddGold(-cost, Format("Upgrade ship (%d)", s->shipId).c_str());
  M_PlayEffect("sound/effect/buy");
  StartToUpgradeShip(this, s, slot);
  // Cleared before the refresh, so the card is drawn as running and not as still waiting for a
  // confirmation.
  startSlot_ = -1;
  refresh();
}

void GameShipInfoScene::finishUpgradeNow(int slot) {
  _SHIPDATA* s = ship();
  if (shopMode_ || !s || slot < 0 || slot >= kSlots) return;
  // Tests the level the finish would lead to, which turns away a slot already at the top before
  // any stars are taken.
  if (s->upgradeLevel[slot] + 1 > kShipUpgradeMaxLevel) return;
  // Only a running upgrade can be finished: stars buy time, not the upgrade itself.
  if (s->upgradeFinishTime[slot] < 1) return;
  const int stars = GetShipUpgradeFinishStar(s, slot);
  if (GetCristal() < stars) {
    ships::OpenShop(ships::kShopStar);
    return;
  }
  AddCristal(-stars, Format("Finish to upgrade %d", slot).c_str());
  M_PlayEffect("sound/effect/buy");
  FinishToUpgradeShip(this, s, slot);
  finishSlot_ = -1;
  // Comes after both the payment and FinishToUpgradeShip(), so the save covers the two together.
  CallSave(true);
  refresh();
}

// What the buy button says before it is tapped: the purchase, or the gold or stars missing.
void GameShipInfoScene::showBuyReason() {
  auto* button = dynamic_cast<engine::ControlButton*>(ships::At(this, "0/0/1/20"));
  if (!button) return;
  // Compares in the currency enterShop() settled on. With 500 gold against a price of 1200, the
  // button names the 700 that are missing.
  const int have = priceInStars_ ? GetCristal() : GetGold();
  const std::string reason =
      have >= price_ ? std::string(GetLocalString("구매"))
                     : FormatText(GetLocalString(priceInStars_ ? "스타 %s 부족" : "골드 %s 부족"),
                                  {M_ItoCost(price_ - have)});
  button->setTitleForState(reason, engine::ControlState::Normal);
  // Grey is only a colour: the button still takes a tap, and buy() then offers the shop.
  button->setColor(have >= price_ ? engine::Color3B(255, 255, 255) : engine::Color3B(170, 170, 170));
}

void GameShipInfoScene::buy() {
  _SHIPDATA* s = ship();
  if (!shopMode_ || !s) return;
  // A full fleet is dealt with before the price. The popup offers one more slot, and its OK
  // returns through doPopupOK() to buySlotAndRetry(), which calls buy() again.
  if (GetMyShipCount() >= GetShipSlotCount()) {
    OpenPopupCost("배보관 슬롯 확장", "배 보관 슬롯 경고", this, kPopupBuySlot, 0, GetShipSlotAddCost());
    return;
  }
  const int id = s->shipId;
  const _SHIPDATA* model = GetShipData(id);
  if (!model) return;
  // 0 lets the purchase go on, and -3 and -4 are a shortage of the price. Any other result ends
  // the attempt without a message.
  switch (CanBuyShip(id, discount_)) {
    // Short of the price: say so and offer the shop, rather than switching to it unasked.
    case -3:
    case -4: {
      const bool stars = priceInStars_;
      const std::string text = FormatText(GetLocalString(stars ? "스타 %s 부족" : "골드 %s 부족"),
                                          {M_ItoCost(price_ - (stars ? GetCristal() : GetGold()))});
      OpenPopup(captainModel_, GetLocalString(model->name), text.c_str(), this,
                stars ? kPopupShortStars : kPopupShortGold, -1);
      return;
    }
    case 0: break;
    default: return;
  }
  // Copied before the purchase, as the announcements need the name after the scene has been
  // popped.
  const std::string modelName = model->name;
  if (BuyMyShip(id, discount_) != 0) return;
  engine::Director::instance().popScene();
  ShowNewShip(false);
  // Must follow BuyMyShip(): the category lines count the fleet, and only then is the new ship in
  // it.
  for (const std::string& text : ShipPurchaseAnnouncements(modelName.c_str())) PostShipAnnounce(text);
  afterFleetChange();
}

void GameShipInfoScene::buySlotAndRetry() {
  const int cost = GetShipSlotAddCost();
  if (GetGold() < cost) {
    ships::OpenShop(ships::kShopGold);
    return;
  }
  AddGold(-cost, "Buy ship slot");
  M_PlayEffect("sound/effect/buy");
  // The slot has to exist before buy() runs again, or the fleet would still count as full and the
  // same question would come back.
  AddShipSlotCount(1);
  buy();
  // Saves even when buy() stops short of the price, because the slot is paid for and stays.
  CallSave(false);
}

void GameShipInfoScene::repair() {
  _SHIPDATA* s = ship();
  if (shopMode_ || !s) return;
  if (s->portId == 0) {
    OpenPopup(captainModel_, "배 수리", "항해 중에는 수리할 수 없습니다.", this, 0, -1);
    return;
  }
  // Priced afresh, since the stored figure dates from the last refresh. A price of 0 or less means
  // there is nothing to repair.
  repairCost_ = GetShipRepairCost(s);
  if (repairCost_ <= 0) {
    OpenPopup(captainModel_, "배 수리", "배를 수리할 곳이 없습니다.", this, 0, -1);
    return;
  }
  if (GetGold() < repairCost_) {
    ships::OpenShop(ships::kShopGold);
    return;
  }
  if (RepairMyShip(s) != 0) return;
  OpenPopup(captainModel_, "배 수리", "배 수리를 성공적을 완료하였습니다.", this, 0, -1);
  refresh();
}

void GameShipInfoScene::sell() {
  _SHIPDATA* s = ship();
  if (shopMode_ || !s) return;
  const int model = captainModel_;
  if (SellMyShip(s->uid) < 0) {
    OpenPopup(model, "", "최소 배 판매 경고", this, 0, -1);
    return;
  }
  // The ship has left the fleet while this screen's timers may still tick; uid 0 stops them from
  // asking for the sold one.
  shipUid_ = 0;
  // No delegate here, unlike the other popups: this screen is about to be popped and must not be
  // called back.
  OpenPopup(model, "배 판매", "배 판매를 성공적을 완료하였습니다.", nullptr, 0, -1);
  engine::Director::instance().popScene();
  afterFleetChange();
}

void GameShipInfoScene::afterFleetChange() {
  // Either screen may be absent, so each is reloaded only if its shared pointer is set.
  if (GameShipShopScene* shop = GameShipShopScene::sharedScene()) shop->loadList();
  if (GameShipListScene* list = GameShipListScene::sharedScene()) list->resetList();
}

void GameShipInfoScene::doPopupOK(int type) {
  switch (type) {
    case kPopupSell: sell(); break;
    case kPopupOfferSlot:
      OpenPopupCost("배보관 슬롯 확장", "배보관 슬롯 확장 설명", this, kPopupBuySlot, 0, GetShipSlotAddCost());
      break;
    case kPopupBuySlot: buySlotAndRetry(); break;
    case kPopupShortGold: ships::OpenShop(ships::kShopGold); break;
    case kPopupShortStars: ships::OpenShop(ships::kShopStar); break;
    default: break;
  }
}

void GameShipInfoScene::doPopupNO(int) {}

void GameShipInfoScene::completedAnimationSequenceNamed(const std::string&) {}

void GameShipInfoScene::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) {
  // In this state the touch is dropped altogether; not even the base class gets to see it.
  if (isState("next")) return;
  GameScene::onTouchesEnded(touches, event);
  // A touch that no button took, ended anywhere on the upgrade page, drops the choice on show.
  Node* page = ships::At(this, "0/7/0");
  if (page && page->isVisible() && (startSlot_ >= 0 || finishSlot_ >= 0)) {
    startSlot_ = finishSlot_ = -1;
    refresh();
  }
}

// ---- name ----

void GameShipInfoScene::editBoxEditingDidBegin(engine::EditBox*) {
  // Kept so that editBoxEditingDidEnd() can bring the old name back if the player leaves the box
  // empty.
  if (_SHIPDATA* s = ship()) nameBeforeEdit_ = s->name;
}

void GameShipInfoScene::editBoxTextChanged(engine::EditBox*, const std::string& text) {
  _SHIPDATA* s = ship();
  // An empty text is not copied, so the record keeps the last name that had a character in it.
  if (!s || text.empty()) return;
  CopyPopupText(s->name, text.c_str());
}

void GameShipInfoScene::editBoxEditingDidEnd(engine::EditBox* box) {
  _SHIPDATA* s = ship();
  if (!s) return;
  // The box has to be tested too: when "Star" is deleted letter by letter, the record still holds
  // "S" while the box is empty. Either way the name from before the edit is put back.
  if (!s->name[0] || (box && box->getText().empty())) {
    CopyPopupText(s->name, nameBeforeEdit_.c_str());
    if (box) box->setText(GetLocalString(s->name));
  }
  ships::SetText(this, "0/0/0/0", GetLocalString(s->name));
  CallSave(false);
}
