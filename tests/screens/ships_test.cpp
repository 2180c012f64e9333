// The fleet screens driven headless: what each screen shows is what it charges, refusals take
// nothing, every payment is followed by a save, and the lists follow the fleet.
#include <algorithm>
#include <string>
#include <vector>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "engine/control_button.h"
#include "engine/edit_box.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/layout_reader.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "fleet/cargo.h"
#include "fleet/game_tick.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "fleet/fleet_math.h"
#include "foundation/helpers.h"
#include "screens/common/placeholder_scene.h"
#include "screens/common/resource_bar_ui.h"
#include "screens/ships/ship_announce.h"
#include "screens/ships/ship_info_scene.h"
#include "screens/ships/ship_list_scene.h"
#include "screens/ships/ship_load_list_scene.h"
#include "screens/ships/ship_shop_scene.h"
#include "screens/ships/ui_list_node.h"
#include "staff/employee.h"
#include "tests/screens/screen_fixture.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "screens/common/text_style.h"

namespace {

namespace harness = engine::testing;
using engine::Node;

// The port StartGame is given; SetUp asserts that the current ship lies here, and tests that add
// ships or cargo orders use it as their port too.
constexpr int kStartPort = 125;

// Gives an empty string both when the path leads to no node and when no text was read from it. A
// comparison with "" therefore says nothing about whether the node exists.
std::string TextAt(Node* root, const std::string& path) {
  std::string text;
  Node* n = engine::findLayoutNode(root, path);
  if (n) harness::readText(n, &text);
  return text;
}

// A path that leads nowhere counts as hidden, so EXPECT_FALSE holds for a missing node as well as
// for one switched off.
bool VisibleAt(Node* root, const std::string& path) {
  Node* n = engine::findLayoutNode(root, path);
  return n && n->isVisible();
}

// Gold or stars as the screens print them.
std::string Cost(int value) { return M_ItoCost(value); }

// Starts each test from a new game with two ships, five slots and an empty root scene, and records
// saves instead of letting them run. Push and its wrappers open a screen on top of that root. A
// test that opens several screens in turn closes each with press_Back and steps frames, so that
// the next one is built from the changed state.
class ShipScreens : public ScreenFixture {
 protected:
  // The order matters. The base fixture starts the engine and resets the play data first, then the
  // hooks are bound, then the data tables are loaded, and StartGame comes after them because it
  // sets up a fleet. The save record is emptied near the end, so that tests see only what they
  // cause.
  void SetUp() override {
    ScreenFixture::SetUp();
    ResetModelHooks();
    BindFleetHooks();
    // Set after ResetModelHooks and BindFleetHooks so that neither can replace it. The lambda
    // holds this fixture's address, which is why TearDown resets the hooks while the fixture still
    // exists.
    GetModelHooks().save = [this](bool upload) { saves.push_back(upload); };
    ASSERT_TRUE(LoadLevelData());
    LoadPortData();
    LoadStartPortData();
    ASSERT_GT(LoadShipData(), 0);
    LoadGoodsData();
    clEmployeeManager::share()->removeEmployeeAll();
    StartGame(1, kStartPort);
    // The tests' ship counts rest on these two starters: 3 after one purchase, 1 after one sale.
    ASSERT_EQ(GetMyShipCount(), 2);
    ASSERT_EQ(GetCurrentMyShip()->portId, kStartPort);
    // Two ships in five slots leave three free, so an ordinary purchase is not stopped by a lack
    // of room. The test for full slots narrows this to 2.
    SetShipSlotCount(5);
    // Sort order 1 is what the list's sort test expects to find before its first tap.
    SetSortShipList(1, true);
    // Drops whatever StartGame or the setters saved, since refusal tests require the record to be
    // empty.
    saves.clear();
    // An empty scene at the bottom of the stack gives the screens something to be pushed onto and
    // press_Back something to return to.
    engine::Director::instance().runWithScene(engine::Scene::create());
    harness::stepFrames(1);
  }

  // The save hook goes first, because it captures this fixture.
  void TearDown() override {
    ResetModelHooks();
    ScreenFixture::TearDown();
  }

  // Pushes the scene, steps two frames and looks for the screen of type T among the scene's direct
  // children. The result is a plain pointer that belongs to the scene, so it must not be used once
  // the scene has been closed and frames have run. When no child matches, the test is marked
  // failed and null comes back, but the caller goes on.
  template <class T>
  T* Push(engine::RefPtr<engine::Scene> scene) {
    EXPECT_TRUE(scene);
    engine::Director::instance().pushScene(scene);
    harness::stepFrames(2);
    for (const auto& child : scene->getChildren())
      if (auto* screen = dynamic_cast<T*>(child.get())) return screen;
    ADD_FAILURE() << "the scene holds no screen";
    return nullptr;
  }

  // The second argument tells the screen whether the ship is in port; a portId of 0 means at sea.
  // Set the ship's ports before calling this, since the flag is worked out here.
  GameShipInfoScene* OpenOwn(_SHIPDATA* ship) {
    return Push<GameShipInfoScene>(GameShipInfoScene::scene(ship, ship->portId != 0));
  }
  // Opens the catalogue entry itself, so a test can set the model's offerTime beforehand and read
  // it again afterwards.
  GameShipInfoScene* OpenShop(int modelId) {
    return Push<GameShipInfoScene>(GameShipInfoScene::sceneShop(GetShipData(modelId)));
  }

  // The current ship as the info screen shows it: every upgrade slot at level 1 at least.
  _SHIPDATA* ShownShip() {
    _SHIPDATA* ship = GetCurrentMyShip();
    // Only levels below 1 are raised; higher ones stay as they are.
    for (int i = 0; i < kShipUpgradeUsedSlots; ++i) ship->upgradeLevel[i] = std::max(1, ship->upgradeLevel[i]);
    // Runs after the levels have changed, so that figures a test reads next, such as durability,
    // belong to the levels the screen works with.
    UpdateShipData(ship);
    return ship;
  }

  // Null when nothing is queued. The pointer leads into the queue itself, so fetch it again after
  // anything that may add or remove a popup.
  const _POPUP* LastPopup() const { return __popUpList.empty() ? nullptr : &__popUpList.back(); }

  // One entry for each call of the save hook, in order, holding the upload flag it was given.
  std::vector<bool> saves;
};

TEST_F(ShipScreens, EveryShipLayoutKeepsItsContract) {
  int checked = 0;
  for (const engine::LayoutContract& c : engine::LayoutContractRegistry::global().contracts()) {
    // rfind with position 0 can match only at the start, so this keeps the owners whose name
    // begins with "GameShip".
    if (c.owner.rfind("GameShip", 0) != 0) continue;
    ++checked;
    for (const std::string& fault : engine::checkLayoutContract(c)) ADD_FAILURE() << fault;
  }
  // Without the count, a registry with no matching contract would pass with nothing checked.
  // Adding or removing a ship layout contract means changing this number.
  EXPECT_EQ(checked, 7);
}

// ---- shop mode ----

TEST_F(ShipScreens, BuyingForGoldTakesThePriceShownAndSaves) {
  rm.level = 5;
  const _SHIPDATA* model = GetShipData(201);  // level 5, gold; owned: none
  ASSERT_NE(model, nullptr);
  GetShipData(201)->offerTime = 1;            // shown before: 25 %
  SetGold(1000000);
  GameShipInfoScene* info = OpenShop(201);
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->isState("new"));
  EXPECT_FLOAT_EQ(info->discount(), 25.0f);
  EXPECT_FALSE(info->priceInStars());
  // 36000 * 75 / 100 = 27000, the list price less a quarter.
  EXPECT_EQ(info->price(), 36000 * 75 / 100);
  EXPECT_EQ(TextAt(info, "0/0/1/9/0"), Cost(info->price()));
  const int before = GetGold();
  // Gold and price are both read before the press, so the check does not depend on what the screen
  // holds once the ship is bought.
  const int price = info->price();
  info->press_Buy_OK(nullptr, 0);
  EXPECT_EQ(GetGold(), before - price);
  EXPECT_EQ(GetMyShipCount(), 3);
  EXPECT_EQ(GetCurrentMyShip()->shipId, 201);
  // Stops the test here when no save was made, because back() on an empty vector is undefined.
  ASSERT_FALSE(saves.empty());
  EXPECT_TRUE(saves.back());
}

// Short of the price, the buy button says how much is missing before it is tapped, and a tap
// asks before it opens the shop; nothing is bought.
TEST_F(ShipScreens, TheBuyButtonSaysWhatIsMissingAndAsksBeforeTheShop) {
  rm.level = 5;
  GetShipData(201)->offerTime = 1;
  SetGold(1000);
  GameShipInfoScene* info = OpenShop(201);
  ASSERT_NE(info, nullptr);
  ASSERT_FALSE(info->priceInStars());
  // The price is 27000 after the 25 % offer, so with 1000 gold the missing sum is 26000. The
  // button and the popup must both name it.
  const std::string shortBy = Cost(info->price() - 1000);
  EXPECT_EQ(TextAt(info, "0/0/1/20"), "골드 " + shortBy + " 부족");
  // Emptied before the tap, so that a popup found afterwards must have come from it.
  __popUpList.clear();
  ASSERT_TRUE(harness::tapButton("press_Buy_OK"));
  harness::stepFrames(2);
  const _POPUP* ask = LastPopup();
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(std::string(ask->message), "골드 " + shortBy + " 부족");
  EXPECT_EQ(GetGold(), 1000);
  EXPECT_EQ(GetMyShipCount(), 2);
  // The screen is closed and opened anew with enough gold, and the same button then carries the
  // plain buy caption.
  info->press_Back(nullptr, 0);
  harness::stepFrames(2);

  SetGold(1000000);
  GameShipInfoScene* rich = OpenShop(201);
  EXPECT_EQ(TextAt(rich, "0/0/1/20"), "구매");
}

TEST_F(ShipScreens, FirstShowingOffersHalfThenAQuarter) {
  rm.level = 5;
  SetGold(1000000);
  _SHIPDATA* model = GetShipData(201);
  // Zero stands for a model that has not been shown yet, which earns the half price: 36000 / 2 =
  // 18000.
  model->offerTime = 0;
  GameShipInfoScene* first = OpenShop(201);
  EXPECT_FLOAT_EQ(first->discount(), 50.0f);
  EXPECT_EQ(TextAt(first, "0/0/1/9/0"), Cost(18000));
  // Opening the screen is what marks the model as shown. That is why the second opening, with no
  // purchase in between, offers only a quarter off: 27000.
  EXPECT_NE(model->offerTime, 0);
  first->press_Back(nullptr, 0);
  harness::stepFrames(2);
  GameShipInfoScene* second = OpenShop(201);
  EXPECT_FLOAT_EQ(second->discount(), 25.0f);
  EXPECT_EQ(second->price(), 27000);
}

TEST_F(ShipScreens, ModelAboveTheLevelIsLockedAndShowsNoPrice) {
  rm.level = 1;
  GameShipInfoScene* info = OpenShop(208);
  EXPECT_TRUE(info->isState("ship info lock"));
  EXPECT_TRUE(VisibleAt(info, "0/0/2"));
  EXPECT_FALSE(VisibleAt(info, "0/0/1/20"));
  // Searched for rather than compared whole, so the wording around the number is free to change.
  EXPECT_NE(TextAt(info, "0/0/2").find("55"), std::string::npos);
}

TEST_F(ShipScreens, StarModelIsPaidInStars) {
  rm.level = 20;
  const _SHIPDATA* model = GetShipData(104);  // level 16, stars only
  // Makes sure the catalogue still gives this model no gold price. If it gained one, the star
  // checks below would no longer test what they mean to.
  ASSERT_LE(model->costCoin, 0);
  SetCristal(500);
  const int gold = GetGold();
  GameShipInfoScene* info = OpenShop(104);
  EXPECT_TRUE(info->priceInStars());
  // Of these two nodes the first is shown for a price in stars and the second stays hidden.
  EXPECT_TRUE(VisibleAt(info, "0/0/1/1"));
  EXPECT_FALSE(VisibleAt(info, "0/0/1/2"));
  info->buy();
  EXPECT_EQ(GetCristal(), 500 - model->costStar);
  // Gold has to be untouched, which shows that the payment came out of one currency alone.
  EXPECT_EQ(GetGold(), gold);
  EXPECT_EQ(GetMyShipCount(), 3);
}

TEST_F(ShipScreens, PurchaseRefusedWhenShortTakesNothing) {
  rm.level = 20;
  SetGold(10);
  SetCristal(0);
  // Model 104 is the one sold for stars, so the loop covers a star price with no stars in hand.
  // Every round expects the same starting values, because a refusal must leave nothing behind for
  // the next one, not even a save.
  for (int id : {203, 104}) {
    GameShipInfoScene* info = OpenShop(id);
    info->buy();
    EXPECT_EQ(GetGold(), 10);
    EXPECT_EQ(GetCristal(), 0);
    EXPECT_EQ(GetMyShipCount(), 2);
    EXPECT_TRUE(saves.empty());
    info->press_Back(nullptr, 0);
    harness::stepFrames(2);
  }
}

TEST_F(ShipScreens, FullSlotsOfferASlotAndTheAnswerCompletesThePurchase) {
  rm.level = 5;
  // Two ships in two slots: the fleet is full, so buy() has to ask about a slot before it can add
  // a ship.
  SetShipSlotCount(2);
  SetGold(1000000);
  GameShipInfoScene* info = OpenShop(200);
  info->buy();
  ASSERT_NE(LastPopup(), nullptr);
  EXPECT_EQ(LastPopup()->type, 21);
  // Read before the answer is given, since the answer adds a slot and a later call would be asking
  // about the next one.
  const int slotCost = GetShipSlotAddCost();
  EXPECT_EQ(LastPopup()->cost, slotCost);
  EXPECT_EQ(GetMyShipCount(), 2);
  const int before = GetGold();
  bool stars = false;
  // Uses the discount held by the open screen, because opening it already counts as a showing and
  // a fresh look at the offer could give another rate. The stars flag is only an output the call
  // requires.
  const int shipPrice = GetShipBuyPrice(GetShipData(200), info->discount(), &stars);
  // Stands for the player accepting popup 21. This one answer buys the slot and then finishes the
  // purchase that was waiting, so both costs leave the gold together.
  info->doPopupOK(21);
  EXPECT_EQ(GetShipSlotCount(), 3);
  EXPECT_EQ(GetMyShipCount(), 3);
  EXPECT_EQ(GetGold(), before - slotCost - shipPrice);
}

TEST_F(ShipScreens, BuyingTheLastModelOfACategoryAnnouncesIt) {
  std::vector<std::string> said;
  // The sender writes into a local vector by reference, so it has to be removed before this test
  // returns.
  SetShipAnnounceSender([&](const std::string& text) { said.push_back(text); });
  rm.level = 100;
  SetShipSlotCount(30);
  // Close to the top of a 32-bit int, which ends at 2147483647; adding much more would overflow.
  SetGold(2000000000);
  const int grain = GetShipDataCountInCategory("Grain");
  // Puts all but the last grain model into the fleet directly, so that the single purchase below
  // completes the category.
  for (int i = 0; i < grain - 1; ++i) AddMyShip(GetShipDataInCategoryByIndex("Grain", i)->shipId, kStartPort);
  const int last = GetShipDataInCategoryByIndex("Grain", grain - 1)->shipId;
  GameShipInfoScene* info = OpenShop(last);
  info->buy();
  // Taken out ahead of the assertions, because a failing ASSERT returns at once and would leave
  // the sender pointing at a dead vector.
  SetShipAnnounceSender({});
  ASSERT_GE(said.size(), 2u);
  // The purchase itself is announced first. The line about the completed category may stand
  // anywhere in the list, so it is searched for.
  EXPECT_NE(said[0].find("구입하셨습니다"), std::string::npos);
  EXPECT_NE(std::find(said.begin(), said.end(), "곡물선을 모두 구입하셨습니다."), said.end());
}

// ---- own mode ----

TEST_F(ShipScreens, UpgradeChargesTheCardPriceAndStartsTheTimer) {
  _SHIPDATA* ship = GetCurrentMyShip();
  SetGold(1000000);
  GameShipInfoScene* info = OpenOwn(ship);
  info->press_Page("upgrade");
  // Asked for before the upgrade starts, so that the card's text and the charge are both held
  // against the same figure.
  const int cost = GetShipUpgradeCost(ship, 0);
  EXPECT_EQ(TextAt(info, "0/7/0/0/0/2/0"), Cost(cost));
  info->startUpgrade(0);
  EXPECT_EQ(GetGold(), 1000000 - cost);
  EXPECT_GT(ship->upgradeFinishTime[0], 0);
  ASSERT_FALSE(saves.empty());
  // Lets the card change to its running state before its nodes are read.
  harness::stepFrames(1);
  EXPECT_TRUE(VisibleAt(info, "0/7/0/0/0/20"));
  // The finish confirmation shows for its slot, and a touch elsewhere takes it away.
  info->press_FinishUpgradeShip(engine::findLayoutNode(info, "0/7/0/0/0/20/2/1"), 0);
  harness::stepFrames(1);
  EXPECT_EQ(info->finishSlot(), 0);
  EXPECT_TRUE(VisibleAt(info, "0/7/0/0/0/20/3"));
  // A tap away from the confirmation. It has to clear finishSlot back to -1, which means no slot
  // is waiting for an answer.
  harness::tap(engine::Vec2(200, 600));
  EXPECT_EQ(info->finishSlot(), -1);
  EXPECT_FALSE(VisibleAt(info, "0/7/0/0/0/20/3"));
  // Finishing now costs the stars shown, and the level goes up.
  SetCristal(100);
  // Taken just before finishing, with no frame in between, so that the label, this figure and the
  // charge describe the same moment.
  const int stars = GetShipUpgradeFinishStar(ship, 0);
  EXPECT_EQ(TextAt(info, "0/7/0/0/0/20/2/0"), Cost(stars));
  info->finishUpgradeNow(0);
  EXPECT_EQ(GetCristal(), 100 - stars);
  EXPECT_EQ(ship->upgradeLevel[0], 2);
  // A finish time of 0 marks the slot as idle again.
  EXPECT_EQ(ship->upgradeFinishTime[0], 0);
}

TEST_F(ShipScreens, UpgradesBeyondTheEngineLevelAndFinishingIdleSlotsDoNothing) {
  _SHIPDATA* ship = GetCurrentMyShip();
  SetGold(1000000);
  SetCristal(100);
  GameShipInfoScene* info = OpenOwn(ship);
  ASSERT_EQ(ship->upgradeLevel[0], 1);
  // The other rows are held back by slot 0, the speed row: with speed at level 1, each of them
  // asks for speed level 2. Gold is plentiful, so a lack of money cannot be the reason nothing
  // starts.
  for (int slot = 1; slot < 5; ++slot) {
    info->startUpgrade(slot);
    EXPECT_EQ(ship->upgradeFinishTime[slot], 0) << slot;
    EXPECT_EQ(TextAt(info, "0/7/0/0/" + std::to_string(slot) + "/6"), "속도 레벨 2 필요");  // Korean fixture
  }
  // Slot 0 has no upgrade running, so there is nothing to finish. Neither the level nor the stars
  // may move.
  info->finishUpgradeNow(0);
  EXPECT_EQ(ship->upgradeLevel[0], 1);
  EXPECT_EQ(GetGold(), 1000000);
  EXPECT_EQ(GetCristal(), 100);
  EXPECT_TRUE(saves.empty());
}

TEST_F(ShipScreens, RepairTakesTheShownCostInPortAndIsRefusedAtSea) {
  _SHIPDATA* ship = ShownShip();
  // Half of the durability is damage, which makes sure there is something to charge for.
  ship->damage = ship->durability * 0.5f;
  SetGold(1000000);
  GameShipInfoScene* info = OpenOwn(ship);
  const int cost = info->repairCost();
  ASSERT_GT(cost, 0);
  EXPECT_EQ(TextAt(info, "0/5/0"), Cost(cost));
  info->repair();
  EXPECT_EQ(GetGold(), 1000000 - cost);
  EXPECT_EQ(ship->damage, 0.0f);
  EXPECT_FALSE(saves.empty());
  // Nothing left to repair.
  info->repair();
  // The second repair finds no damage, so the gold stays where the first one left it and a popup
  // gives the reason.
  EXPECT_EQ(GetGold(), 1000000 - cost);
  EXPECT_STREQ(LastPopup()->message, "배를 수리할 곳이 없습니다.");
  info->press_Back(nullptr, 0);
  harness::stepFrames(2);

  ship->damage = 10;
  // A port of 0 together with a start and a finish port puts the ship on a voyage. This has to
  // come before OpenOwn, which takes the in-port flag from portId.
  ship->portId = 0;
  ship->startPortId = kStartPort;
  ship->finishPortId = 127;
  GameShipInfoScene* atSea = OpenOwn(ship);
  EXPECT_FALSE(VisibleAt(atSea, "100"));
  // Called directly because the screen offers no way to it at sea; the method must refuse by
  // itself and leave the damage as it was.
  atSea->repair();
  EXPECT_EQ(ship->damage, 10.0f);
  EXPECT_STREQ(LastPopup()->message, "항해 중에는 수리할 수 없습니다.");
}

// Two figures in one label each keep their own value (they are formatted through one shared
// buffer).
TEST_F(ShipScreens, TheDurabilityRowShowsDamageLeftAndTheWhole) {
  _SHIPDATA* ship = ShownShip();
  // With some damage the two figures differ, so one overwriting the other in the shared buffer
  // would show up in the label.
  ship->damage = 7;
  GameShipInfoScene* info = OpenOwn(ship);
  const int whole = TruncD(ship->durability);
  EXPECT_EQ(TextAt(info, "0/0/0/7"), Cost(whole - 7) + "/" + Cost(whole));
  info->press_Back(nullptr, 0);
  harness::stepFrames(2);
}

// "MAX LEVEL" shows only at the top level; a row held back by the speed row says so and offers
// no start button.
TEST_F(ShipScreens, UpgradeRowsSayMaxOnlyAtTheTopAndWhatUnlocksTheOthers) {
  _SHIPDATA* ship = ShownShip();
  // The speed field is the level given to slot 0; slot and level describe the row being checked,
  // whose labels and button are the remaining fields.
  struct Case {
    int speed, slot, level;
    std::string top, reason;  // label 3, label 6 ("" = hidden)
    bool button;
  };
  const std::string level = GetLocalString("LEVEL");
  // A row may rise only as far as the speed row. With speed 3, slot 2 at level 3 would go to 4 and
  // is told it needs speed 4, while slot 4 at level 2 may go to 3 and keeps its button. At level
  // 20 a row shows neither a reason nor a button.
  const Case cases[] = {
      {1, 0, 1, level + " 1", "", true},
      {1, 1, 1, level + " 1", "속도 레벨 2 필요", false},
      {3, 2, 3, level + " 3", "속도 레벨 4 필요", false},
      {3, 4, 2, level + " 2", "", true},
      {20, 0, 20, GetLocalString("MAX LEVEL"), "", false},
      {20, 3, 20, GetLocalString("MAX LEVEL"), "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + "@" + std::to_string(c.level));
    // Every slot goes back to 1, so that no level carries over from the case before.
    for (int i = 0; i < kShipUpgradeUsedSlots; ++i) ship->upgradeLevel[i] = 1;
    ship->upgradeLevel[0] = c.speed;
    // Written after the speed level, so for slot 0 this value is the one that counts. The cases
    // for that slot therefore give both fields the same number.
    ship->upgradeLevel[c.slot] = c.level;
    GameShipInfoScene* info = OpenOwn(ship);
    info->press_Page("upgrade");
    harness::stepFrames(2);
    const std::string card = "0/7/0/0/" + std::to_string(c.slot);
    EXPECT_EQ(TextAt(info, card + "/3"), c.top);
    EXPECT_EQ(VisibleAt(info, card + "/6"), !c.reason.empty());
    if (!c.reason.empty()) EXPECT_EQ(TextAt(info, card + "/6"), c.reason);
    EXPECT_EQ(VisibleAt(info, card + "/2"), c.button);
    info->press_Back(nullptr, 0);
    harness::stepFrames(2);
  }
}

TEST_F(ShipScreens, DamageMarksAndHintsFollowTheShare) {
  _SHIPDATA* ship = ShownShip();
  struct Case {
    float share;
    bool mark10, mark11, mark12, hint;
    std::string left;
  };
  const float dur = ship->durability;
  // Each share is damage divided by durability. At 0.4 nothing is marked, at 0.96 two marks and
  // the hint appear, and at 1.5 the third mark joins them. The last case has more damage than
  // durability: what is left must read 0 rather than a negative number, and the bar must stop at
  // full scale. An empty string skips that check.
  const Case cases[] = {{0.4f, false, false, false, false, ""},
                        {0.96f, true, true, false, true, ""},
                        {1.5f, true, true, true, true, "0/"}};
  for (const Case& c : cases) {
    ship->damage = dur * c.share;
    GameShipInfoScene* info = OpenOwn(ship);
    EXPECT_EQ(VisibleAt(info, "0/10/10"), c.mark10) << c.share;
    EXPECT_EQ(VisibleAt(info, "0/10/11"), c.mark11) << c.share;
    EXPECT_EQ(VisibleAt(info, "0/10/12"), c.mark12) << c.share;
    EXPECT_EQ(VisibleAt(info, "0/300/200"), c.hint) << c.share;
    if (!c.left.empty()) {
      EXPECT_EQ(TextAt(info, "0/300/1").rfind(c.left, 0), 0u);
      EXPECT_FLOAT_EQ(engine::findLayoutNode(info, "0/300/0/0")->getScaleX(), 1.0f);
    }
    info->press_Back(nullptr, 0);
    harness::stepFrames(2);
  }
}

TEST_F(ShipScreens, TheLastShipIsNotSoldAndASaleIsPaidAtTheShownPrice) {
  _SHIPDATA* first = GetMyShipByIndex(0);
  // The uid is copied out because the ship's record should not be read once it has been sold; the
  // lookup below needs only the number.
  const int soldUid = first->uid;
  GameShipInfoScene* info = OpenOwn(first);
  const int price = GetShipSalePrice(first);
  EXPECT_EQ(TextAt(info, "0/3/0"), Cost(price));
  // Asking sells nothing yet. It queues a popup of type 1, and doPopupOK(1) is the player's
  // consent.
  info->askSell();
  EXPECT_EQ(LastPopup()->type, 1);
  const int gold = GetGold();
  info->doPopupOK(1);
  EXPECT_EQ(GetGold(), gold + price);
  EXPECT_EQ(GetMyShipCount(), 1);
  EXPECT_EQ(GetMyShip(soldUid), nullptr);
  EXPECT_FALSE(saves.empty());
  harness::stepFrames(2);

  GameShipInfoScene* last = OpenOwn(GetMyShipByIndex(0));
  last->askSell();
  // With one ship left the popup is a plain notice of type 0 instead of a question.
  EXPECT_EQ(LastPopup()->type, 0);
  EXPECT_STREQ(LastPopup()->message, "최소 배 판매 경고");
  // Sends the consent anyway, to show that the sale itself also checks for the last ship and does
  // not rely on the question having been withheld.
  last->doPopupOK(1);
  EXPECT_EQ(GetMyShipCount(), 1);
}

TEST_F(ShipScreens, RenamingKeepsTheOldNameWhenLeftEmpty) {
  _SHIPDATA* ship = GetCurrentMyShip();
  // A copy, because the ship's own name buffer is overwritten while the player types.
  const std::string old = ship->name;
  GameShipInfoScene* info = OpenOwn(ship);
  engine::EditBox* box = info->nameBox();
  ASSERT_NE(box, nullptr);
  info->editBoxEditingDidBegin(box);
  info->editBoxTextChanged(box, "Sea Star");
  // The name follows the typing at once, before editing ends.
  EXPECT_STREQ(ship->name, "Sea Star");
  box->setText("");
  info->editBoxTextChanged(box, "");
  // Ending with an empty box brings back the name the ship had when editing began.
  info->editBoxEditingDidEnd(box);
  EXPECT_EQ(std::string(ship->name), old);
  // A long name is cut at a character, never inside one.
  info->editBoxEditingDidBegin(box);
  std::string longName;
  // This character takes three bytes in UTF-8, so the text is 300 bytes long.
  for (int i = 0; i < 100; ++i) longName += "항";
  info->editBoxTextChanged(box, longName);
  const std::string stored = ship->name;
  // Strictly less than the buffer, which leaves room for the terminating zero.
  EXPECT_LT(stored.size(), sizeof(ship->name));
  // A length that divides by three means the cut fell between two characters.
  EXPECT_EQ(stored.size() % 3, 0u);
}

// ---- ship list ----

class ShipListTest : public ShipScreens {
 protected:
  // The further 40 frames give the list time to put up its rows before a test counts or measures
  // them.
  GameShipListScene* OpenList() {
    GameShipListScene* list = Push<GameShipListScene>(GameShipListScene::scene());
    harness::stepFrames(40);
    return list;
  }
  // Counts visible rows. A tag above 0 asks for rows with exactly that tag; 0 asks for ship rows,
  // which carry the ship's uid as their tag. Tags from 900000 up are kept for rows that are not
  // ships and are left out of that count.
  int CountRows(GameShipListScene* list, int tag) {
    int n = 0;
    for (Node* row : list->rows()) n += row->isVisible() && (tag > 0 ? row->getTag() == tag : row->getTag() > 0 && row->getTag() < 900000);
    return n;
  }
};

TEST_F(ShipListTest, ThreeShipsInFiveSlotsShowTwoEmptyRowsAndTheSlotOffer) {
  AddMyShip(300, kStartPort);
  GameShipListScene* list = OpenList();
  EXPECT_EQ(CountRows(list, 0), 3);
  // Five slots less three ships leaves two empty rows, with one more row offering a further slot.
  EXPECT_EQ(CountRows(list, GameShipListScene::kEmptySlotTag), 2);
  ASSERT_EQ(CountRows(list, GameShipListScene::kAddSlotTag), 1);
  for (Node* row : list->rows())
    if (row->getTag() == GameShipListScene::kAddSlotTag) {
      EXPECT_NE(TextAt(row, "9/1").find("(5/30)"), std::string::npos);
      EXPECT_EQ(TextAt(row, "9/0"), Cost(GetShipSlotAddCost()));
    }
  list->press_Back(nullptr, 0);
  harness::stepFrames(2);
  // At 30 slots the limit shown in the offer is reached, so the offer has to disappear.
  SetShipSlotCount(30);
  GameShipListScene* full = OpenList();
  EXPECT_EQ(CountRows(full, GameShipListScene::kAddSlotTag), 0);
}

TEST_F(ShipListTest, SortTabsToggleAndTurnTheirMarker) {
  // The tab is the first argument and the current order the second. Tab 1 switches between orders
  // 1 and 8, tabs 2 and 7 select the order with their own number, and a negative tab leaves the
  // current order alone, so (-3, 4) gives 4.
  EXPECT_EQ(GameShipListScene::SortForTitleTab(1, 1), 8);
  EXPECT_EQ(GameShipListScene::SortForTitleTab(1, 8), 1);
  EXPECT_EQ(GameShipListScene::SortForTitleTab(2, 5), 2);
  EXPECT_EQ(GameShipListScene::SortForTitleTab(7, 1), 7);
  EXPECT_EQ(GameShipListScene::SortForTitleTab(-3, 4), 4);
  GameShipListScene* list = OpenList();
  ASSERT_EQ(list->sortType(), 1);
  auto* portTab = dynamic_cast<engine::ControlButton*>(engine::findLayoutNode(list, "0/2/1"));
  ASSERT_NE(portTab, nullptr);
  ASSERT_TRUE(harness::tapNode(portTab));
  harness::stepFrames(2);
  EXPECT_EQ(list->sortType(), 8);
  Node* arrow = engine::findLayoutNode(list, "0/2/0/11/11");
  ASSERT_NE(arrow, nullptr);
  // Half a turn marks the reversed order, 8; the second tap has to bring the arrow back to 0.
  EXPECT_FLOAT_EQ(arrow->getRotation(), 180.0f);
  ASSERT_TRUE(harness::tapNode(portTab));
  harness::stepFrames(2);
  EXPECT_EQ(list->sortType(), 1);
  EXPECT_FLOAT_EQ(arrow->getRotation(), 0.0f);
}

TEST_F(ShipListTest, ACategoryTabClosesUpItsRows) {
  AddMyShip(300, kStartPort);  // grain; the starters are container and people ships
  GameShipListScene* list = OpenList();
  Node* grainTab = engine::findLayoutNode(list, "0/1/2");
  ASSERT_NE(grainTab, nullptr);
  engine::ControlButton* button = harness::findButton("press_Tab", grainTab);
  ASSERT_NE(button, nullptr);
  // The handler is given the button found inside the tab, as a tap on it would do.
  list->press_Tab(button, 0);
  harness::stepFrames(3);
  EXPECT_EQ(list->categoryTab(), 2);
  EXPECT_EQ(CountRows(list, 0), 1);
  // The rows left stand one under another from the top.
  std::vector<float> ys;
  for (Node* row : list->rows())
    if (row->isVisible()) ys.push_back(row->getPositionY());
  // Sorting through reverse iterators puts the largest y first, so each gap below comes out as a
  // positive row height of 80.
  std::sort(ys.rbegin(), ys.rend());
  for (size_t i = 1; i < ys.size(); ++i) EXPECT_FLOAT_EQ(ys[i - 1] - ys[i], 80.0f);
}

// On a widened window the list and its rows use the width: a row's background spans the list
// less its margins, the name stays at the left and the info button moves to the right end.
class WideShipListTest : public ShipListTest {
 protected:
  // SetUp asks for the width when it starts the engine, so the override takes effect before any
  // screen is laid out.
  int width() const override { return 1138; }
};

TEST_F(WideShipListTest, RowsSpanTheListWithTheInfoButtonAtTheRightEnd) {
  GameShipListScene* list = OpenList();
  auto* view = dynamic_cast<engine::ScrollView*>(engine::findLayoutNode(list, "0/0"));
  ASSERT_NE(view, nullptr);
  const auto [viewLeft, viewRight] = WorldSpanX(view);
  EXPECT_GT(viewRight - viewLeft, 1000.0f);
  int ships = 0;
  for (Node* row : list->rows()) {
    if (!row->isVisible()) continue;
    // The backgrounds of the ship panel, the empty slot panel and the slot offer panel. All three
    // are measured in each row, whichever of them that row is showing.
    for (const char* path : {"0/#0", "8/#0", "9/#0"}) {
      Node* background = engine::findLayoutNode(row, path);
      ASSERT_NE(background, nullptr) << path;
      const auto [left, right] = WorldSpanX(background);
      EXPECT_GE(left, viewLeft - 0.5f) << path;
      EXPECT_LE(right, viewRight + 0.5f) << path;
      EXPECT_GE(right - left, viewRight - viewLeft - 24) << path;
    }
    // Empty slots and the slot offer have no name or info button to check.
    if (row->getTag() <= 0 || row->getTag() >= GameShipListScene::kEmptySlotTag) continue;
    ++ships;
    Node* info = engine::findLayoutNode(row, "0/15/0");
    Node* name = engine::findLayoutNode(row, "0/10");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(name, nullptr);
    const auto [infoLeft, infoRight] = WorldSpanX(info);
    EXPECT_GE(infoRight, viewRight - 80);
    EXPECT_GE(infoRight - infoLeft, 54.0f);  // as large a target as at 960 wide
    EXPECT_LE(WorldSpanX(name).first, viewLeft + 300);
  }
  // Guards against a list without ship rows, for which the checks on the name and the button would
  // never have run.
  EXPECT_GT(ships, 0);
}

TEST_F(WideShipListTest, ShopRowsSpanTheListWithThePriceAtTheRightAndTheHeaderAboveIt) {
  GameShipShopScene* shop = Push<GameShipShopScene>(GameShipShopScene::scene(0));
  harness::stepFrames(40);
  auto* view = dynamic_cast<engine::ScrollView*>(engine::findLayoutNode(shop, "0/0"));
  Node* header = engine::findLayoutNode(shop, "0/2/#0");
  ASSERT_NE(view, nullptr);
  ASSERT_NE(header, nullptr);
  const auto [viewLeft, viewRight] = WorldSpanX(view);
  EXPECT_GT(viewRight - viewLeft, 1000.0f);
  const auto [headerLeft, headerRight] = WorldSpanX(header);
  EXPECT_NEAR(headerLeft, viewLeft, 1.0f);
  EXPECT_NEAR(headerRight, viewRight, 1.0f);
  // The loop below would pass on an empty shop without checking anything.
  ASSERT_FALSE(shop->rows().empty());
  for (Node* row : shop->rows()) {
    Node* background = engine::findLayoutNode(row, "0/#0");
    Node* price = engine::findLayoutNode(row, "0/12");
    ASSERT_NE(background, nullptr);
    ASSERT_NE(price, nullptr);
    const auto [left, right] = WorldSpanX(background);
    EXPECT_GE(left, viewLeft - 0.5f);
    EXPECT_LE(right, viewRight + 0.5f);
    // Shop rows may be at most 12 units narrower than the view, half of what the fleet list
    // allows.
    EXPECT_GE(right - left, viewRight - viewLeft - 12);
    EXPECT_GT(price->convertToWorldSpace(engine::Vec2()).x, viewRight - 260);
  }
}

// How bright a colour is, 0 to 255.
int Brightness(engine::Color3B c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }

TEST_F(ShipListTest, PlusSignsAndEarningsAreDarkOnTheWhiteRows) {
  GameShipListScene* list = OpenList();
  harness::stepFrames(40);
  int pluses = 0, earnings = 0;
  for (Node* row : list->rows()) {
    if (!row->isVisible()) continue;
    // The "+" of an empty slot and of "More ship slots", at the row's left end.
    for (const char* panel : {"8", "9"})
      if (Node* p = engine::findLayoutNode(row, panel))
        for (const auto& c : p->getChildren())
          if (auto* plus = dynamic_cast<engine::Sprite*>(c.get()); plus && c->getPositionX() < 100) {
            // Only sprites left of x = 100 get this far, which is how the plus sign is told from
            // other sprites on the panel. Dark means a brightness below 100 of 255.
            EXPECT_LT(Brightness(plus->getColor()), 100) << panel;
            ++pluses;
          }
    if (row->getTag() > 0 && row->getTag() < GameShipListScene::kEmptySlotTag)
      for (const char* path : {"0/12/0", "0/12/1"})
        if (auto* l = engine::findLayoutNode<engine::Label>(row, path)) {
          const engine::Color4B c = l->getTextColor();
          EXPECT_LT(Brightness(engine::Color3B(c.r, c.g, c.b)), 100) << path;
          ++earnings;
        }
  }
  // Lower bounds that make sure the loops found something to measure; without them a changed path
  // or position would let the test pass unchecked.
  EXPECT_GE(pluses, 2);
  EXPECT_GE(earnings, 2);
}

TEST_F(ShipListTest, BuyingASlotTakesTheShownPriceAndRebuilds) {
  SetGold(100000);
  GameShipListScene* list = OpenList();
  // Read before the purchase, since the next slot may have another price.
  const int price = GetShipSlotAddCost();
  list->press_Add_ShipSlot(nullptr, 0);
  ASSERT_NE(LastPopup(), nullptr);
  EXPECT_EQ(LastPopup()->cost, price);
  list->doPopupOK(1);
  EXPECT_EQ(GetGold(), 100000 - price);
  EXPECT_EQ(GetShipSlotCount(), 6);
  EXPECT_FALSE(saves.empty());
  harness::stepFrames(40);
  // Six slots less the two starting ships leaves four empty rows, which shows that the list was
  // rebuilt after the purchase.
  EXPECT_EQ(CountRows(list, GameShipListScene::kEmptySlotTag), 4);
  // Short of gold: nothing is taken.
  SetGold(0);
  list->press_Add_ShipSlot(nullptr, 0);
  // The answer is sent even though the gold has run out, so the check has to hold at the moment of
  // payment and not only when the question is asked.
  list->doPopupOK(1);
  EXPECT_EQ(GetShipSlotCount(), 6);
  EXPECT_EQ(GetGold(), 0);
}

TEST_F(ShipListTest, TappingAShipMakesItCurrent) {
  _SHIPDATA* other = GetMyShipByIndex(0);
  // The ship must not be the current one already, or selecting it would prove nothing.
  ASSERT_NE(other->uid, rm.myShipID);
  GameShipListScene* list = OpenList();
  Node* row = nullptr;
  for (Node* r : list->rows())
    if (r->getTag() == other->uid) row = r;
  ASSERT_NE(row, nullptr);
  // The row's info button opens the ship, the row itself selects it.
  ASSERT_TRUE(harness::tapNode(harness::findButton("press_SelectShipInfo", row)));
  harness::stepFrames(3);
  GameShipInfoScene* info = GameShipInfoScene::sharedScene();
  ASSERT_NE(info, nullptr);
  EXPECT_FALSE(info->isShopMode());
  EXPECT_EQ(info->ship()->uid, other->uid);
  info->press_Back(nullptr, 0);
  harness::stepFrames(3);
  // sharedScene is set while an info screen is open and null again after it has closed, which
  // shows that the list is back on top.
  ASSERT_EQ(GameShipInfoScene::sharedScene(), nullptr);
  list->selectRow(row, false);
  EXPECT_EQ(rm.myShipID, other->uid);
  // Selecting a ship also moves the player's port to where that ship lies.
  EXPECT_EQ(rm.portRank, other->portId);
  EXPECT_TRUE(list->isState("next"));
  // Once "next" has played, the port screen of that ship's port takes the list's place.
  engine::Scene* listScene = engine::Director::instance().getRunningScene();
  harness::stepFrames(15);
  engine::Scene* now = engine::Director::instance().getRunningScene();
  // The old scene's address is only compared here. It may have been destroyed once it was
  // replaced, so it must not be dereferenced.
  ASSERT_NE(now, listScene);
  ASSERT_FALSE(now->getChildren().empty());
  auto* port = dynamic_cast<GamePlaceholderScene*>(now->getChildren().front().get());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->portId(), other->portId);
}

TEST_F(ShipListTest, ABuyElsewhereRebuildsTheList) {
  GameShipListScene* list = OpenList();
  EXPECT_EQ(CountRows(list, 0), 2);
  // The list is already open and is told nothing by the test; it has to notice the longer fleet by
  // itself while frames run.
  AddMyShip(300, kStartPort);
  harness::stepFrames(40);
  EXPECT_EQ(CountRows(list, 0), 3);
}

TEST_F(ShipListTest, ByMouseFromTheListThroughTheShopToANewShip) {
  rm.level = 3;
  SetGold(100000);
  OpenList();
  ASSERT_TRUE(harness::tapButton("press_ShipShop"));
  harness::stepFrames(5);
  GameShipShopScene* shop = GameShipShopScene::sharedScene();
  ASSERT_NE(shop, nullptr);
  harness::stepFrames(20);
  Node* row = nullptr;
  for (Node* r : shop->rows())
    if (r->getTag() == 101) row = r;
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(harness::tapNode(harness::findButton("press_SelectModel", row)));
  harness::stepFrames(5);
  GameShipInfoScene* info = GameShipInfoScene::sharedScene();
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->isShopMode());
  EXPECT_EQ(info->ship()->shipId, 101);
  const int price = info->price();
  // A discounted price is drawn in a node of its own, so the path depends on whether the model is
  // on offer.
  EXPECT_EQ(TextAt(info, info->discount() > 0 ? "0/0/1/9/0" : "0/0/1/0"), Cost(price));
  ASSERT_TRUE(harness::tapButton("press_Buy_OK"));
  harness::stepFrames(5);
  EXPECT_EQ(GetMyShipCount(), 3);
  EXPECT_EQ(GetGold(), 100000 - price);
  EXPECT_EQ(GetCurrentMyShip()->shipId, 101);
  // Back on the shop, whose list now counts the new ship.
  EXPECT_EQ(engine::Director::instance().getRunningScene(), shop->getParent());
}

// ---- ship shop ----

// The list and the shop draw no numbers of their own: the bar bound at launch shows them.
TEST_F(ShipListTest, ResourceBarShowsThePlayersNumbersOnTheListAndTheShop) {
  BindResourceBarView();
  SetGold(123456);
  SetCristal(78);
  rm.level = 7;
  // Half of the experience needed for the next level, so the bar's fill is expected at a scale of
  // about 0.5.
  rm.exp = GetNextExp(7) / 2;
  GameShipListScene* list = OpenList();
  GameShipShopScene* shop = Push<GameShipShopScene>(GameShipShopScene::scene(0));
  for (Node* screen : std::vector<Node*>{list, shop}) {
    EXPECT_EQ(TextAt(screen, "1/0/0/100"), Cost(123456));
    EXPECT_EQ(TextAt(screen, "1/0/1/101"), Cost(78));
    EXPECT_EQ(TextAt(screen, "1/0/2/102"), "7");
    Node* track = engine::findLayoutNode(screen, "1/0/103");
    ASSERT_TRUE(track && track->getChildrenCount() > 0);
    EXPECT_NEAR(track->getChildren().front()->getScaleX(), 0.5f, 0.05f);
  }
  // Spending eases the shown gold down over the frames that follow.
  SetGold(-500);
  harness::stepFrames(120);
  EXPECT_EQ(TextAt(shop, "1/0/0/100"), Cost(-500));
  auto* gold = engine::findLayoutNode<engine::Label>(shop, "1/0/0/100");
  ASSERT_TRUE(gold);
  // A debt is drawn in the warning colour of the text style.
  EXPECT_EQ(gold->getTextColor(), engine::Color4B(kTextWarningOnDark.r, kTextWarningOnDark.g, kTextWarningOnDark.b, 255));
  // Unbinds the view, so that screens opened by later tests do not draw the bar.
  SetResourceBarView({});
}

TEST_F(ShipScreens, ShopOpensOnPeopleAndListsEveryModelOfTheTab) {
  GameShipShopScene* shop = Push<GameShipShopScene>(GameShipShopScene::scene(-1));
  ASSERT_NE(shop, nullptr);
  // A tab of -1 falls back to the first one, People.
  EXPECT_EQ(shop->tab(), 0);
  // Puts up the whole tab at once, so the count does not depend on how many frames have run.
  shop->buildAllRows();
  EXPECT_EQ(int(shop->rows().size()), GetShipDataCountInCategory("People"));
  for (int tab = 0; tab < GameShipShopScene::kTabs; ++tab) {
    shop->selectTab(tab);
    shop->buildAllRows();
    // Models of the category "Metal" may not turn up under any tab.
    for (Node* row : shop->rows()) EXPECT_STRNE(GetShipData(row->getTag())->category, "Metal");
  }
}

TEST_F(ShipScreens, ShopRowsShowLocksAndTheFirstOffer) {
  rm.level = 3;
  GetShipData(101)->offerTime = 0;  // level 3, not owned
  GameShipShopScene* shop = Push<GameShipShopScene>(GameShipShopScene::scene(0));
  shop->buildAllRows();
  harness::stepFrames(1);
  for (Node* row : shop->rows()) {
    const _SHIPDATA* m = GetShipData(row->getTag());
    if (m->shipId == 101) {
      EXPECT_TRUE(VisibleAt(row, "0/9"));
      EXPECT_NE(TextAt(row, "0/9/2").find("50%"), std::string::npos);
      // 27000 / 2 = 13500, the half price of a first showing.
      EXPECT_EQ(TextAt(row, "0/9/1"), Cost(27000 / 2));
    }
    if (m->level > 3) {
      EXPECT_TRUE(VisibleAt(row, "0/30")) << m->shipId;
      // The fixture plays in Korean: the lock caption is translated too.
      EXPECT_EQ(TextAt(row, "0/30/0"), "레벨 " + std::to_string(m->level)) << m->shipId;
    }
  }
  // A locked model still opens, with its lock.
  shop->openModel(111);
  harness::stepFrames(2);
  ASSERT_NE(GameShipInfoScene::sharedScene(), nullptr);
  EXPECT_TRUE(GameShipInfoScene::sharedScene()->isState("ship info lock"));
}

// ---- cargo list ----

TEST_F(ShipScreens, CargoListShowsOneRowPerOrderAndStarsForStarOrders) {
  GameShipLoadListScene* empty = Push<GameShipLoadListScene>(GameShipLoadListScene::scene());
  EXPECT_TRUE(empty->rows().empty());
  auto* view = dynamic_cast<engine::ScrollView*>(engine::findLayoutNode(empty, "0/0"));
  ASSERT_NE(view, nullptr);
  // With no orders the scrolled content is exactly as tall as the view, so there is nothing to
  // scroll.
  EXPECT_FLOAT_EQ(view->getContainerSize().height, empty->viewHeight());
  empty->press_Back(nullptr, 0);
  harness::stepFrames(2);

  // Builds an order for the current ship from the start port. The rest of the record starts at
  // zero, and the goods type is looked up so that it agrees with the goods id.
  auto order = [](int uniq, int goods, int finish, int star, int profit) {
    _GOODSORDER o{};
    o.goodsId = goods;
    o.goodsType = GetGoodsData(goods)->type;
    o.uniqId = uniq;
    o.shipUid = rm.myShipID;
    o.portId = kStartPort;
    o.finishPortId = finish;
    o.star = star;
    o.profit = profit;
    o.quantity = 1;
    return o;
  };
  __myGoodsList.push_back(order(1, 100, 127, 0, 4200));
  // The one order paid in stars: 2 stars and no gold, so its row must show 2 with the star node
  // visible and the gold node hidden.
  __myGoodsList.push_back(order(2, 107, 127, 2, 0));
  __myGoodsList.push_back(order(3, 100, 190, 0, 900));  // a port the catalogue lacks
  GameShipLoadListScene* list = Push<GameShipLoadListScene>(GameShipLoadListScene::scene());
  ASSERT_EQ(list->rows().size(), 3u);
  Node* gold = list->rows()[0];
  Node* star = list->rows()[1];
  Node* lost = list->rows()[2];
  EXPECT_EQ(TextAt(gold, "0/12/0"), "4200");
  EXPECT_TRUE(VisibleAt(gold, "0/12/1"));
  EXPECT_FALSE(VisibleAt(gold, "0/12/2"));
  EXPECT_EQ(TextAt(star, "0/12/0"), "2");
  EXPECT_FALSE(VisibleAt(star, "0/12/1"));
  EXPECT_TRUE(VisibleAt(star, "0/12/2"));
  EXPECT_FALSE(TextAt(gold, "0/10").empty());
  // For a port the catalogue does not know, the row stays but its destination is blank and node
  // 0/13 is hidden.
  EXPECT_EQ(TextAt(lost, "0/10"), "");
  EXPECT_FALSE(VisibleAt(lost, "0/13"));
  EXPECT_FALSE(VisibleAt(list, "0/3"));
}

TEST_F(WideShipListTest, CargoRowsSpanTheListWithTheRewardAtTheRightEnd) {
  _GOODSORDER o{};
  o.goodsId = 100;
  o.goodsType = GetGoodsData(100)->type;
  o.uniqId = 1;
  o.shipUid = rm.myShipID;
  o.portId = kStartPort;
  o.finishPortId = 127;
  o.profit = 4200;
  o.quantity = 1;
  __myGoodsList.push_back(o);
  GameShipLoadListScene* list = Push<GameShipLoadListScene>(GameShipLoadListScene::scene());
  ASSERT_EQ(list->rows().size(), 1u);
  auto* view = dynamic_cast<engine::ScrollView*>(engine::findLayoutNode(list, "0/0"));
  Node* background = engine::findLayoutNode(list->rows()[0], "0/#0");
  Node* reward = engine::findLayoutNode(list->rows()[0], "0/12");
  ASSERT_TRUE(view && background && reward);
  const auto [viewLeft, viewRight] = WorldSpanX(view);
  EXPECT_GT(viewRight - viewLeft, 1100.0f);
  const auto [left, right] = WorldSpanX(background);
  EXPECT_GE(left, viewLeft);
  EXPECT_LE(right, viewRight);
  // The background may be at most 64 units narrower than the view.
  EXPECT_GE(right - left, viewRight - viewLeft - 64);
  EXPECT_GT(reward->convertToWorldSpace(engine::Vec2()).x, viewRight - 200);
}

// ---- list item node ----

TEST_F(ShipScreens, BuyShipRowBelowTheLevelOnlyTellsWhy) {
  rm.level = 1;
  // Far more stars than needed, so that the level is the reason for the refusal and not the price.
  SetCristal(100000);
  // Gives the layout's press_SelectModel callback something to bind to. Declared before the reader
  // and the row, it is also destroyed after them.
  struct Owner : engine::LayoutOwner {
    Owner() { bindLayoutCallback("press_SelectModel", [](Node*, int) {}); }
  } owner;
  engine::LayoutReader reader;
  // Registered before loading, so that the layout's root is built as a UIListNode and the cast
  // below succeeds.
  reader.addLoader("UIListNode", UIListNodeLoader::loader());
  reader.setOwner(&owner);
  engine::RefPtr<Node> row = reader.load("scenes/UIListShipShipNode.ccbi");
  ASSERT_TRUE(row);
  auto* node = dynamic_cast<UIListNode*>(row.get());
  ASSERT_NE(node, nullptr);
  // The buy handler takes the model from the row's tag, so the tag has to be set before the press.
  row->setTag(212);
  Node* button = engine::findLayoutNode(row.get(), "0/#0");
  ASSERT_NE(button, nullptr);
  node->press_BuyShip(button, 0);
  EXPECT_EQ(GetCristal(), 100000);
  EXPECT_EQ(GetMyShipCount(), 2);
  ASSERT_NE(LastPopup(), nullptr);
  EXPECT_STREQ(LastPopup()->title, "구매 불가");
  // Without a ship list the slot button does nothing.
  ASSERT_EQ(GameShipListScene::sharedScene(), nullptr);
  node->press_Add_ShipSlot(button, 0);
  // Still the one popup from the refused purchase: the slot button queued nothing.
  EXPECT_EQ(__popUpList.size(), 1u);
}

}  // namespace
