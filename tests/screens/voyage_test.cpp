// The voyage screens headless over the real world: loading within capacity, the extra rows and
// sort tabs of the cargo screen; route taps, pricing, range and a refused route on the map;
// the time shop and the floating objects at sea; and the whole loop from loading to gold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "engine/testing.h"
#include "fleet/cargo.h"
#include "fleet/game_tick.h"
#include "fleet/goods.h"
#include "fleet/route.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/local_text.h"
#include "screens/all_screens.h"
#include "screens/common/game_loop.h"
#include "screens/common/popup.h"
#include "screens/common/popup_scene.h"
#include "screens/common/screen_metrics.h"
#include "screens/common/screen_registry.h"
#include "screens/voyage/port_load_scene.h"
#include "screens/voyage/select_sail_scene.h"
#include "screens/voyage/ship_sail_scene.h"
#include "screens/voyage/voyage_common.h"
#include "tests/screens/screen_fixture.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "world/sail_path.h"
#include "world/world_port.h"

namespace {

namespace harness = engine::testing;
using engine::Node;
using engine::Vec2;

constexpr int kStartPort = 125;  // New York; Norfolk and Savannah are owned with it

// Gives an empty string when the path finds no node, so a missing label shows up as a failed
// comparison rather than a crash.
std::string LabelText(Node* root, const char* path) {
  std::string text;
  if (Node* n = engine::findLayoutNode(root, path)) harness::readText(n, &text);
  return text;
}

// Looks through the whole queue, not just its last entry. A test has to clear __popUpList before
// the action it checks, or an older message could match. The comparison is by content because one
// side is a std::string.
bool HasPopupMessage(const std::string& message) {
  for (const _POPUP& p : __popUpList)
    if (message == p.message) return true;
  return false;
}

// Puts every test in the same position: world data loaded, a new game started at kStartPort, a
// current ship, and an owned port in second_ that this ship can reach in one leg. Tests then open
// a screen through openLoad or openRoute and either tap it or call the scene directly.
class VoyageScreens : public ScreenFixture {
 protected:
  // The order matters: game data, sail paths and start ports are loaded before StartGame, and the
  // search at the end needs both the new game's owned ports and the loaded paths.
  void SetUp() override {
    ScreenFixture::SetUp();
    BindFleetHooks();
    LoadGameDataAll();
    ASSERT_TRUE(LoadSailPathsFromResByIndex(0, 100000));
    LoadEdit();
    LoadStartPortData();
    StartGame(1, kStartPort);
    sys.gameLoaded = true;
    sys.simulationRunning = true;
    // The last toast is shared by all the screens. Clearing it here means the text a test reads
    // was shown during that test.
    ClearLastVoyageToast();
    RegisterVoyageScreens();
    ASSERT_NE(GetCurrentMyShip(), nullptr);
    // An owned port one sail path away, within the ship's range.
    for (int i = 0; i < GetMyPortCount() && !second_; ++i) {
      const int id = GetMyPortByIndex(i)->id;
      const clSailPath* path = GetSailPath(kStartPort, id);
      // A pair of ports may have no path, so the pointer is tested before its miles. The
      // comparison is strict: with a range of 400, a path of exactly 400 miles is passed over.
      if (id != kStartPort && path && path->miles > 0 && path->miles < GetMyShipDistanceMile(GetCurrentMyShip()))
        second_ = id;
    }
    ASSERT_NE(second_, 0) << "no owned port within reach of the start port";
  }

  void TearDown() override {
    // Puts the default hooks back, so a video installed by videosAlwaysPay does not carry over
    // into the next test.
    M_GetHostBridgeHooks() = HostBridgeHooks();
    M_AD_Init();
    ScreenFixture::TearDown();
  }

  // A rewarded video that is always ready and pays as soon as it is played.
  static void videosAlwaysPay() {
    M_GetHostBridgeHooks().isVideoPlayable = [] { return true; };
    // The reward and the closing are reported from inside the call itself, reward first. The
    // caller therefore sees the effect at once and needs no wait for a video to end.
    M_GetHostBridgeHooks().playVideo = [] {
      Host_onADReward(1);
      Host_onADClosed();
    };
  }

  // Asks for the current ship on each call. Tests in which the current ship changes, or which must
  // follow one ship throughout, keep its uid instead.
  _SHIPDATA* ship() { return GetCurrentMyShip(); }

  // The first goods of a type that pays gold.
  static int goodsOfType(int type) {
    // Goods with a positive star are skipped. When nothing matches the result is 0, and addOrder
    // passes that on as the goods id.
    for (const _GOODSDATA& g : __goodsDB)
      if (g.type == type && g.star <= 0) return g.id;
    return 0;
  }

  // A new order at a port for a destination; its id.
  static int addOrder(int port, int destination, int type) {
    // The id is read from the back of __goodsOrderList, so this relies on AddGoodsOrderList
    // appending the new order. A refused order gives 0, which callers use to stop or which fails
    // their later lookups.
    if (!AddGoodsOrderList(goodsOfType(type), port, destination, 0, 1)) return 0;
    return __goodsOrderList.back().uniqId;
  }

  // Replaces the running scene and waits for the rows, which are built over several frames, for up
  // to 300 frames. A null scene skips the wait and is returned as it is. Tests repeat the same
  // wait after selectTab or setSortList, because those build the rows again.
  GamePortLoadScene* openLoad() {
    engine::Director::instance().runWithScene(MakeScreen("GameCargoScene"));
    harness::stepFrames(1);
    auto* s = GamePortLoadScene::sharedScene();
    if (s) stepUntil([s] { return s->allRowsBuilt(); }, 300);
    return s;
  }

  // Runs two frames before handing the scene out. The result can be null, so callers that go on to
  // use it usually assert first.
  GameShipSelectSailScene* openRoute() {
    engine::Director::instance().runWithScene(MakeScreen("GameShipSelectSailScene"));
    harness::stepFrames(2);
    return GameShipSelectSailScene::sharedScene();
  }

  // Taps a port's marker on the screen.
  static void tapPortOnMap(GameShipSelectSailScene* s, int port) {
    // Centring brings the marker onto the screen, and its screen point is asked for only after
    // that. The tap then takes the ordinary touch path, whereas route->tapPort goes straight to
    // the scene's decision about the port.
    s->centreOn(port);
    harness::stepFrames(1);
    harness::tap(s->screenPointOfPort(port));
  }

  // Port id 0 stands for "none found"; SetUp fails if it is still 0 after the search.
  int second_ = 0;
};

// ---- cargo loading ----

TEST_F(VoyageScreens, LoadingFillsTheShipUpToItsCapacityAndTogglesBack) {
  _SHIPDATA* s = ship();
  int type = -1;
  // Searches from the highest type down and stops at the first with room: capacities of {4, 0, 2,
  // 0} would give type 2. The screen is expected to open on the same tab.
  for (int t = kLoadTabCount - 1; t >= 0 && type < 0; --t)
    if (s->capacity[t] > 0) type = t;
  ASSERT_GE(type, 0);
  const int cap = s->capacity[type];
  std::vector<int> ids;
  // One order more than fits. With a capacity of 3 this makes four orders: ids[0] to ids[2] fill
  // the ship and ids[3] is the one left over.
  for (int i = 0; i <= cap; ++i) ids.push_back(addOrder(kStartPort, second_, type));

  GamePortLoadScene* load = openLoad();
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->selectedType(), type);
  // Each goods type has its own counter under "10/10", so type 2 is read from "10/10/2".
  char capPath[16];
  std::snprintf(capPath, sizeof capPath, "10/10/%d", type);
  EXPECT_EQ(LabelText(load, capPath), "0/" + std::to_string(cap));

  // The first through its row's button, as a player taps it.
  Node* first = load->rowByTag(ids[0]);
  ASSERT_NE(first, nullptr);
  // Scrolls until the row's origin lies 60 units below the top of the view. With a view 600 high
  // and a row at y 1500 the offset is 600 - 1500 - 60 = -960, which puts the row at 540. Without
  // this the button could lie outside the visible part and miss the tap.
  load->listView()->setContentOffset(Vec2(0, load->listView()->getViewSize().height - first->getPositionY() - 60));
  harness::stepFrames(1);
  ASSERT_TRUE(harness::tapNode(first->getChildByTag(50)));
  EXPECT_EQ(GamePortLoadScene::rowState(first), "sail");
  EXPECT_EQ(GetMyGoodsLoadCount(s->uid), 1);
  // Starts at 1 because ids[0] is already aboard, and selecting a loaded order again would unload
  // it.
  for (int i = 1; i < cap; ++i) load->selectOrder(ids[size_t(i)]);
  EXPECT_EQ(LabelText(load, capPath), std::to_string(cap) + "/" + std::to_string(cap));

  // One more does not fit: tapping its row tells the player on screen and changes nothing.
  __popUpList.clear();
  Node* extra = load->rowByTag(ids[size_t(cap)]);
  ASSERT_NE(extra, nullptr);
  // The row turned to "over" because the other orders used up the room; nothing was done to this
  // order itself.
  EXPECT_EQ(GamePortLoadScene::rowState(extra), "over");
  load->listView()->setContentOffset(Vec2(0, load->listView()->getViewSize().height - extra->getPositionY() - 60));
  harness::stepFrames(1);
  ASSERT_TRUE(harness::tapNode(extra->getChildByTag(50)));
  harness::stepFrames(3);
  ASSERT_NE(PopupScene::sharedScene(), nullptr) << "no message on screen";
  EXPECT_STREQ(PopupScene::sharedScene()->request().message, "실을 수 없습니다.");
  EXPECT_EQ(GetMyGoodsLoadCount(s->uid), cap);
  EXPECT_EQ(GamePortLoadScene::rowState(extra), "over");
  // The message is taken off the screen and the queue emptied, so the steps that follow start
  // without it.
  PopupScene::sharedScene()->removeFromParent();
  __popUpList.clear();

  // A loaded order taken again is unloaded, and the rest fits again.
  load->selectOrder(ids[0]);
  EXPECT_EQ(GetMyGoodsLoadCount(s->uid), cap - 1);
  // The row is read through the pointer fetched at the start, which works because selecting an
  // order updates the rows in place instead of rebuilding the list.
  EXPECT_EQ(GamePortLoadScene::rowState(first), "wait");
  EXPECT_EQ(GamePortLoadScene::rowState(load->rowByTag(ids[size_t(cap)])), "wait");
}

TEST_F(VoyageScreens, WithoutAShipTheCapacityPanelHidesAndStartDoesNothing) {
  // Set before the screen is opened, so that the scene is built with no current ship from the
  // start.
  rm.myShipID = 0;
  GamePortLoadScene* load = openLoad();
  ASSERT_NE(load, nullptr);
  EXPECT_FALSE(engine::findLayoutNode(load, "10/10")->isVisible());
  EXPECT_FALSE(engine::findLayoutNode(load, "10/1")->isVisible());
  ASSERT_TRUE(harness::tapButton("press_Start"));
  harness::stepFrames(30);
  // The same scene object after 30 frames, and no "close" state, show that leaving did not even
  // begin.
  EXPECT_EQ(GamePortLoadScene::sharedScene(), load);
  EXPECT_FALSE(load->isState("close"));
}

TEST_F(VoyageScreens, DistanceTabSortsAscendingThenDescendingThenAscending) {
  // One order for each other owned port gives the list different distances to sort. They are all
  // of type 0, the tab selected below.
  for (int i = 0; i < GetMyPortCount(); ++i) {
    const int dest = GetMyPortByIndex(i)->id;
    if (dest != kStartPort) addOrder(kStartPort, dest, 0);
  }
  // Starts from a sort type that is neither of the two distance sorts, so the first tap must give
  // 1, ascending. The second tap gives 8, descending, and the third goes back to 1.
  rm.portLoadSortType = 3;
  GamePortLoadScene* load = openLoad();
  ASSERT_NE(load, nullptr);
  load->selectTab(0);
  stepUntil([load] { return load->allRowsBuilt(); }, 300);
  // Reads the distances from the sorted order list, not from the rows on screen. The comparison of
  // the first row at the end of the loop ties the two together.
  auto milesInRowOrder = [&] {
    std::vector<float> miles;
    for (int i = 0; i < GetGoodsOrderSortCount(0); ++i)
      miles.push_back(GetPortDistMile(kStartPort, GetGoodsOrderSortByIndex(i, 0)->finishPortId));
    return miles;
  };
  const int expected[] = {1, 8, 1};
  for (int sort : expected) {
    load->selectSortTab(1);
    EXPECT_EQ(load->sortType(), sort);
    const std::vector<float> miles = milesInRowOrder();
    // With fewer than two orders the comparison loop would have nothing to compare and would pass
    // without proving anything.
    ASSERT_GE(miles.size(), 2u);
    for (size_t i = 1; i < miles.size(); ++i) {
      if (sort == 1) EXPECT_LE(miles[i - 1], miles[i]);
      else EXPECT_GE(miles[i - 1], miles[i]);
    }
    harness::stepFrames(1);
    // One arrow serves both directions; descending turns it by 180 degrees.
    Node* arrow = engine::findLayoutNode(load, "30/40/11");
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_EQ(arrow->getRotation(), sort == 8 ? 180.0f : 0.0f);
    // The first row shows the first sorted order.
    EXPECT_EQ(LabelText(load->listView()->getContainer()->getChildren()[0].get(), "0/10"),
              GetLocalString(GetPortData(GetGoodsOrderSortByIndex(0, 0)->finishPortId)->name));
  }
}

TEST_F(VoyageScreens, ExtraRowsFollowThePortsFreeRoom) {
  _MYPORT* port = GetMyPort(kStartPort);
  ASSERT_NE(port, nullptr);
  int type = 0;
  // Takes the first goods type this port gives a share of its orders to. Type 0 remains if there
  // is none.
  for (int t = 0; t < kLoadTabCount; ++t)
    if (port->db->orderShare[t] > 0) {
      type = t;
      break;
    }
  // Order rows carry the order's id as their tag and the extra rows carry negative tags, which
  // tells them apart. The tags come back in row order, so the comparisons below also check which
  // extra row stands first.
  auto extraTags = [](GamePortLoadScene* s) {
    std::vector<int> tags;
    for (const auto& row : s->listView()->getContainer()->getChildren())
      if (row->getTag() < 0) tags.push_back(row->getTag());
    return tags;
  };
  // A full port: one row to buy more, no empty slot row.
  while (GetGoodsOrderCount(kStartPort) < GetPortOrderMaxCount(port))
    if (!addOrder(kStartPort, second_, type)) break;
  GamePortLoadScene* load = openLoad();
  load->selectTab(type);
  stepUntil([load] { return load->allRowsBuilt(); }, 300);
  EXPECT_EQ(extraTags(load), std::vector<int>({kLoadRowAdd}));

  // With room: the buy row and an empty slot after it.
  RemoveGoodsOrderByIndex(kStartPort, 0);
  load->setSortList();
  stepUntil([load] { return load->allRowsBuilt(); }, 300);
  EXPECT_EQ(extraTags(load), std::vector<int>({kLoadRowAdd, kLoadRowWait}));

  // Buying: a star for two more orders of the type.
  const int stars = GetCristal();
  const int before = GetGoodsOrderCount(kStartPort, type);
  __popUpList.clear();
  // Pressing the row only queues a question, so the stars must be unchanged afterwards. The
  // doPopupOK call below stands in for the player's OK, and only that one spends stars and adds
  // orders.
  load->press_SelectLoad(load->rowByTag(kLoadRowAdd)->getChildByTag(50), 0);
  ASSERT_FALSE(__popUpList.empty());
  EXPECT_EQ(__popUpList.back().type, kLoadPopupAddOrders);
  EXPECT_EQ(GetCristal(), stars);
  load->doPopupOK(kLoadPopupAddOrders);
  EXPECT_EQ(GetCristal(), stars - kAddOrderStars);
  // Both bought orders arrive although only one place was free.
  EXPECT_EQ(GetGoodsOrderCount(kStartPort, type), before + 2);
}

// An order that no longer fits stays readable, dimmed, with the reason beside it; the free and
// the paid add rows look different and say what they cost.
TEST_F(VoyageScreens, RowsThatCannotLoadSayWhyAndTheAddRowsSayTheirPrice) {
  _SHIPDATA* s = ship();
  int type = -1;
  for (int t = kLoadTabCount - 1; t >= 0 && type < 0; --t)
    if (s->capacity[t] > 0) type = t;
  ASSERT_GE(type, 0);
  // Fills the ship completely, and each order must be accepted with a 1. The order added next,
  // left, is then the one with no room for it.
  for (int i = 0; i < s->capacity[type]; ++i) ASSERT_EQ(AddMyGoodsToShip(addOrder(kStartPort, second_, type)), 1);
  const int left = addOrder(kStartPort, second_, type);
  // Installed before the screen opens, because the add row is built as free or paid according to
  // whether a video can be played.
  videosAlwaysPay();
  GamePortLoadScene* load = openLoad();
  ASSERT_NE(load, nullptr);
  // Room at the port for more orders (the oldest go, never the one that is left over).
  std::vector<int> idle;
  for (const _GOODSORDER& o : __goodsOrderList)
    if (o.portId == kStartPort && o.shipUid == 0 && o.uniqId != left) idle.push_back(o.uniqId);
  while (!idle.empty() && GetGoodsOrderCount(kStartPort) >= GetPortOrderMaxCount(GetMyPort(kStartPort))) {
    RemoveGoodsOrder(kStartPort, idle.back());
    idle.pop_back();
  }
  // Confirms that making room did not take away the order whose row is examined next.
  ASSERT_NE(GetGoodsOrder(left), nullptr);
  load->selectTab(type);
  stepUntil([load] { return load->allRowsBuilt(); }, 300);
  Node* row = load->rowByTag(left);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(GamePortLoadScene::rowState(row), "over");
  EXPECT_TRUE(row->getChildByTag(23)->isVisible()) << "the reason";
  EXPECT_EQ(LabelText(row, "23"), "실을 곳이 없습니다");
  EXPECT_TRUE(row->getChildByTag(0)->isVisible()) << "the destination and goods stay";
  EXPECT_FALSE(row->getChildByTag(13)->isVisible()) << "the reason takes the port icon's place";
  // Full opacity is 255, so anything under 200 means the content is drawn faded but is still
  // there.
  EXPECT_LT(row->getChildByTag(52)->getOpacity(), 200) << "dimmed, not covered";

  Node* add = load->rowByTag(kLoadRowAdd);
  ASSERT_NE(add, nullptr);
  ASSERT_EQ(GamePortLoadScene::rowState(add), "add free");
  EXPECT_EQ(LabelText(add, "30/1"), "무료");
  EXPECT_EQ(LabelText(add, "33"), "영상을 보면 주문 2개를 무료로 받습니다");
  EXPECT_TRUE(add->getChildByTag(53)->isVisible());
  EXPECT_TRUE(engine::findLayoutNode(add, "30/3")->isVisible());
  EXPECT_FALSE(engine::findLayoutNode(add, "30/2")->isVisible());

  // With the default hooks no video can be played. The rows are rebuilt so the add row takes its
  // paid form, and the row must be looked up again because the old pointer belongs to the former
  // list.
  M_GetHostBridgeHooks() = HostBridgeHooks();
  load->setSortList();
  stepUntil([load] { return load->allRowsBuilt(); }, 300);
  add = load->rowByTag(kLoadRowAdd);
  ASSERT_EQ(GamePortLoadScene::rowState(add), "add");
  EXPECT_EQ(LabelText(add, "30/1"), std::to_string(kAddOrderStars));
  EXPECT_EQ(LabelText(add, "33"), "스타 1개로 주문 2개를 더 받습니다");
  EXPECT_FALSE(add->getChildByTag(53)->isVisible());
  // The two nodes swap places with the price: "30/3" is shown for the free row and "30/2" for the
  // paid one, never both.
  EXPECT_TRUE(engine::findLayoutNode(add, "30/2")->isVisible());
  EXPECT_FALSE(engine::findLayoutNode(add, "30/3")->isVisible());
}

TEST_F(VoyageScreens, DamagedOrUpgradingShipDoesNotLeave) {
  GamePortLoadScene* load = openLoad();
  // Damage counts upwards, so damage equal to durability is a ship with nothing left, which is
  // what the message says.
  ship()->damage = ship()->durability;
  __popUpList.clear();
  ASSERT_TRUE(harness::tapButton("press_Start"));
  harness::stepFrames(15);
  EXPECT_TRUE(HasPopupMessage("배의 내구도가 0 입니다. 출항할 수 없습니다. 먼저 수리를 하십시오."));
  EXPECT_EQ(GamePortLoadScene::sharedScene(), load);
}

TEST_F(VoyageScreens, TapsWhileLeavingChangeNothing) {
  const int order = addOrder(kStartPort, second_, GetShipCategoryID(ship()));
  GamePortLoadScene* load = openLoad();
  load->selectTab(GetGoodsOrder(order)->goodsType);
  stepUntil([load] { return load->allRowsBuilt(); }, 300);
  Node* row = load->rowByTag(order);
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(harness::tapButton("press_Back"));
  EXPECT_TRUE(load->isState("back"));
  // The handlers are called directly, past the touch handling, so they have to turn the request
  // away themselves once the state is "back". Otherwise an order could be loaded, or the route
  // opened, while the screen is on its way out.
  load->press_SelectLoad(row->getChildByTag(50), 0);
  load->press_Start(nullptr, 0);
  EXPECT_EQ(GetMyGoodsLoadCount(ship()->uid), 0);
  EXPECT_TRUE(load->isState("back"));
  ASSERT_GE(stepUntil([] { return GamePortLoadScene::sharedScene() == nullptr; }, 60), 0);
}

TEST_F(VoyageScreens, AVipOrderShowsItsExtraGoldAndTime) {
  const int order = addOrder(kStartPort, second_, GetShipCategoryID(ship()));
  // Pushed before the screen opens, with an expiry ten minutes ahead and no bonus given. The
  // bonusFee compared below is filled in by the time the rows are built.
  __vipGoodsList.push_back({order, M_GetCurrentTimeSec() + 600, 0, 0});
  GamePortLoadScene* load = openLoad();
  load->selectTab(GetGoodsOrder(order)->goodsType);
  stepUntil([load] { return load->allRowsBuilt(); }, 300);
  Node* row = load->rowByTag(order);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(engine::findLayoutNode(row, "101")->isVisible());
  // The wall clock runs on during the test: the label may be a second behind.
  const int left = GetVIPGoods(order)->expireTime - M_GetCurrentTimeSec();
  const std::string shown = LabelText(row, "101/0");
  const std::string now = M_GetTimeString(left), before = M_GetTimeString(left + 1);
  EXPECT_TRUE(shown == now || shown == before) << shown;
  const int fee = GetGoodsOrder(order)->transCost;
  // Three quarters of the fee with the fraction dropped: a fee of 250 gives 187.5, so 187, and a
  // total of 437.
  const int extra = int(fee * 0.75);
  EXPECT_EQ(GetVIPGoods(order)->bonusFee, extra);
  const std::string total = M_ItoCost(fee + extra), plus = M_ItoCost(extra);
  EXPECT_EQ(LabelText(row, "12/0"), total + "\n(+" + plus + ")");
  // Loaded, the record carries the extra gold.
  load->selectOrder(order);
  // The fee was saved before loading, so this shows that the bonus goes into the ship's cargo
  // record and is not just part of the label.
  EXPECT_EQ(GetMyGoodsLoadByIndex(ship()->uid, 0)->transCost, fee + extra);
}

TEST_F(VoyageScreens, ATooSmallDestinationShowsClassLoadsAndIsRefusedOnTheMap) {
  const int order = addOrder(kStartPort, second_, GetShipCategoryID(ship()));
  // One size above what the port takes is the smallest difference that must be refused.
  ship()->sizeLevel = GetPortData(second_)->size + 1;
  GamePortLoadScene* load = openLoad();
  load->selectTab(GetGoodsOrder(order)->goodsType);
  stepUntil([load] { return load->allRowsBuilt(); }, 300);
  EXPECT_EQ(GamePortLoadScene::rowState(load->rowByTag(order)), "class");
  // "class" is a warning and not a bar: the order still loads, and the refusal comes only when the
  // port is tapped on the map.
  load->selectOrder(order);
  EXPECT_EQ(GetMyGoodsLoadCount(ship()->uid), 1);
  GameShipSelectSailScene* route = openRoute();
  EXPECT_FALSE(route->tapPort(second_));
  EXPECT_EQ(LastVoyageToast(), "항구가 작아 배가 들어갈 수 없습니다.");
}

TEST_F(VoyageScreens, RefillingTheOrdersCostsFiveStarsOrOpensTheShop) {
  const int order = addOrder(kStartPort, second_, 0);
  GamePortLoadScene* load = openLoad();
  // One star short of the price. The stars and the old order must both survive, and the attempt to
  // open the shop ends in the toast checked below.
  SetCristal(4);
  load->doPopupOK(kLoadPopupRefreshAll);
  EXPECT_EQ(GetCristal(), 4);
  EXPECT_NE(GetGoodsOrder(order), nullptr);
  EXPECT_EQ(LastVoyageToast(), "준비 중인 화면입니다.");
  SetCristal(20);
  load->doPopupOK(kLoadPopupRefreshAll);
  EXPECT_EQ(GetCristal(), 20 - kRefreshAllStars);
  // The refill replaces the orders instead of adding to them: the old id is gone, yet the port has
  // orders again.
  EXPECT_EQ(GetGoodsOrder(order), nullptr);
  EXPECT_GT(GetGoodsOrderCount(kStartPort), 0);
}

TEST_F(VoyageScreens, AWatchedVideoAddsTwoOrdersForNothing) {
  videosAlwaysPay();
  _MYPORT* port = GetMyPort(kStartPort);
  int type = 0;
  for (int t = 0; t < kLoadTabCount; ++t)
    if (port->db->orderShare[t] > 0) {
      type = t;
      break;
    }
  GamePortLoadScene* load = openLoad();
  // Empties the port after the screen has opened and before the tab is built, so the count at the
  // end is exactly the two orders from the video.
  RemoveGoodsOrderInPort(kStartPort);
  load->selectTab(type);
  stepUntil([load] { return load->allRowsBuilt(); }, 300);
  Node* add = load->rowByTag(kLoadRowAdd);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(GamePortLoadScene::rowState(add), "add free");
  const int stars = GetCristal();
  // Unlike the paid row, no question has to be confirmed. The hook pays within the call, so one
  // frame is enough.
  load->press_SelectLoad(add->getChildByTag(50), 0);
  harness::stepFrames(1);
  EXPECT_EQ(GetGoodsOrderCount(kStartPort, type), 2);
  EXPECT_EQ(GetCristal(), stars);
}

// ---- route selection ----

TEST_F(VoyageScreens, TappingPortsBuildsAndUndoesTheRouteWithItsPrice) {
  const int order = addOrder(kStartPort, second_, GetShipCategoryID(ship()));
  // The loaded order is what makes the route's total positive; with an empty ship only the
  // distance cost would remain.
  ASSERT_EQ(AddMyGoodsToShip(order), 1);
  GameShipSelectSailScene* route = openRoute();
  ASSERT_NE(route, nullptr);
  EXPECT_TRUE(route->route().empty());
  EXPECT_TRUE(engine::findLayoutNode(route, "2/10")->isVisible());
  EXPECT_EQ(route->markerState(0, kStartPort), "start");

  tapPortOnMap(route, second_);
  ASSERT_EQ(route->route(), std::vector<int32_t>({second_}));
  EXPECT_EQ(route->markerState(0, second_), "finish");
  EXPECT_EQ(route->lastEffect(), "sound/effect/Collect1");
  // Prices the same route by a separate call and compares it with the screen's total, so the map
  // cannot drift away from the shared pricing rule.
  const RoutePrice price = PriceMyShipRoute(ship()->uid, kStartPort, {second_});
  EXPECT_EQ(route->goldTotal(), price.gold);
  EXPECT_GT(route->goldTotal(), 0);
  EXPECT_EQ(LabelText(route, "1/0"), M_ItoCost(price.gold));
  EXPECT_FALSE(engine::findLayoutNode(route, "2/10")->isVisible());
  // The children of "0/0/10" are the drawn route. They must be gone again once the last port is
  // taken back.
  EXPECT_GT(engine::findLayoutNode(route, "0/0/10")->getChildrenCount(), 1);

  // The start port and a port the company does not own are not taken.
  EXPECT_FALSE(route->tapPort(kStartPort));
  // Stops after the first port the company does not own; one refusal is enough here.
  for (int i = 0; i < GetPortDataCount(); ++i)
    if (!IsMyPort(GetPortDataByIndex(i)->id)) {
      EXPECT_FALSE(route->tapPort(GetPortDataByIndex(i)->id));
      break;
    }
  // The last port tapped again leaves the route.
  tapPortOnMap(route, second_);
  EXPECT_TRUE(route->route().empty());
  EXPECT_EQ(engine::findLayoutNode(route, "0/0/10")->getChildrenCount(), 0);
  // An empty route does not start.
  __popUpList.clear();
  ASSERT_TRUE(harness::tapButton("press_Start"));
  EXPECT_TRUE(HasPopupMessage("항로를 설정하세요"));
  EXPECT_FALSE(route->isState("close"));
}

// The names shown on the route map (on either copy of the world, whichever is on the screen),
// each with its box in map units.
std::vector<std::pair<int, engine::Rect>> ShownRouteNames(GameShipSelectSailScene* route) {
  std::vector<std::pair<int, engine::Rect>> shown;
  // The map holds two copies of the world side by side, as children 0 and 1. Either may be on the
  // screen, so both are searched.
  for (int c = 0; c < 2; ++c) {
    Node* layer = route->mapNode() ? route->mapNode()->getChildByTag(c) : nullptr;
    if (!layer) continue;
    for (const auto& m : layer->getChildren()) {
      Node* name = m->getChildByTag(1);
      // A name counts only when its marker is visible too. The name's box is relative to the
      // marker, so the marker's transform brings it into map units, where boxes from different
      // markers can be compared.
      if (m->isVisible() && name && name->isVisible())
        shown.push_back({m->getTag(), m->getNodeToParentTransform().applyRect(name->getBoundingBox())});
    }
  }
  return shown;
}

// The marker of a port on the copy of the world that is on the screen.
Node* ShownRouteMarker(GameShipSelectSailScene* route, int port) {
  // Gives null when the port's marker is hidden on both copies, so callers assert before using it.
  for (int c = 0; c < 2; ++c)
    if (Node* m = route->marker(c, port); m && m->isVisible()) return m;
  return nullptr;
}

bool NameShown(const std::vector<std::pair<int, engine::Rect>>& shown, int port) {
  return std::any_of(shown.begin(), shown.end(), [port](const auto& n) { return n.first == port; });
}

TEST_F(VoyageScreens, RouteMapNamesNeverCoverEachOtherAndDistancesAreTranslated) {
  GameShipSelectSailScene* route = openRoute();
  ASSERT_NE(route, nullptr);
  // The fixture plays in Korean.
  std::string total;
  harness::readText(engine::findLayoutNode(route, "1/2"), &total);
  EXPECT_EQ(total, "0 마일");
  const clSailPath* path = GetSailPath(kStartPort, second_);
  ASSERT_NE(path, nullptr);
  char miles[32];
  std::snprintf(miles, sizeof miles, "%.0f 마일", path->miles);
  std::string shownMiles;
  harness::readText(route->marker(0, second_)->getChildByTag(4), &shownMiles);
  EXPECT_EQ(shownMiles, miles);

  // Houston, Corpus Christi and Sabine Pass sit close together on the Gulf coast.
  const int gulf[] = {129, 131, 132};
  // The two extremes keep the test honest. If the number of names were the same at each scale,
  // names would not be dropped and brought back with the zoom, and the last check would fail.
  size_t fewest = SIZE_MAX, most = 0;
  for (float scale : {kRouteMinScale, 0.8f, 1.5f, kRouteMaxScale}) {
    SCOPED_TRACE(scale);
    route->centreOn(129);
    // zoomAt takes a factor on the present scale, not the scale itself. Going from 0.8 to 1.5
    // needs 1.5 / 0.8 = 1.875.
    route->zoomAt(route->screenPointOfPort(129), scale / route->mapNode()->getScale(), kRouteMinScale);
    harness::stepFrames(1);
    const auto shown = ShownRouteNames(route);
    // Each pair of names is compared once, since j starts after i.
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j)
        EXPECT_FALSE(shown[i].second.intersectsRect(shown[j].second)) << shown[i].first << " " << shown[j].first;
    int gulfShown = 0;
    for (int port : gulf) gulfShown += NameShown(shown, port);
    if (scale == kRouteMaxScale) EXPECT_GE(gulfShown, 2) << "close up the names come back";
    fewest = std::min(fewest, shown.size());
    most = std::max(most, shown.size());
    // The start port and the next ports of call always keep their names.
    route->centreOn(kStartPort);
    harness::stepFrames(1);
    const auto home = ShownRouteNames(route);
    EXPECT_TRUE(NameShown(home, kStartPort));
    EXPECT_TRUE(NameShown(home, second_));
  }
  EXPECT_LT(fewest, most);
}

// The Gulf coast ports of the company, packed together when the map is far out.
TEST_F(VoyageScreens, CompanyPortsAreNamedAtEveryZoomAndTheNearestPinTakesTheTap) {
  const int gulf[] = {129, 131, 132};  // Houston, Corpus Christi, Sabine Pass
  // The ports are added before the map opens so that they are the company's own when the markers
  // are built.
  for (int port : gulf) AddMyPort(port);
  const int order = addOrder(kStartPort, second_, GetShipCategoryID(ship()));
  ASSERT_EQ(AddMyGoodsToShip(order), 1);
  GameShipSelectSailScene* route = openRoute();
  ASSERT_NE(route, nullptr);
  for (float scale : {kRouteMinScale, 0.5f, 0.8f, kRouteMaxScale}) {
    SCOPED_TRACE(scale);
    route->zoomAt(Vec2(scrCx, scrCy), scale / route->mapNode()->getScale(), kRouteMinScale);
    route->centreOn(kStartPort);
    harness::stepFrames(1);
    const auto shown = ShownRouteNames(route);
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j)
        EXPECT_FALSE(shown[i].second.intersectsRect(shown[j].second)) << shown[i].first << " " << shown[j].first;
    // The start port, the goods' destination and the ports a path leads to next, each with
    // its distance, keep their names however far out the map is.
    EXPECT_TRUE(NameShown(shown, kStartPort));
    EXPECT_TRUE(NameShown(shown, second_));
    EXPECT_TRUE(route->isNextPort(second_));
    ASSERT_NE(ShownRouteMarker(route, second_), nullptr);
    EXPECT_TRUE(ShownRouteMarker(route, second_)->getChildByTag(4)->isVisible());
    // A port no path leads to from the start shows no distance.
    EXPECT_FALSE(route->isNextPort(129) && !GetSailPath(kStartPort, 129));
    // Of pins lying close, the one whose pin is under the finger takes the tap.
    route->centreOn(129);
    harness::stepFrames(1);
    int named = 0;
    for (int port : gulf) {
      named += NameShown(ShownRouteNames(route), port);
      Node* m = ShownRouteMarker(route, port);
      ASSERT_NE(m, nullptr);
      // Child 3 is the pin. Its box goes from marker to map units, and the next line turns its
      // centre into a screen point, which portAt must resolve to this port although its neighbours
      // are close by.
      const engine::Rect pin = m->getNodeToParentTransform().applyRect(m->getChildByTag(3)->getBoundingBox());
      const Vec2 at = m->getParent()->convertToWorldSpace(Vec2(pin.getMidX(), pin.getMidY()));
      EXPECT_EQ(route->portAt(at), port);
    }
    // Far out, the three names may not fit beside each other, so two are enough there; from 0.5 up
    // all three must show.
    if (scale >= 0.5f) {
      EXPECT_EQ(named, 3) << "the company's ports are all named";
    } else {
      EXPECT_GE(named, 2);
    }
  }
}

TEST_F(VoyageScreens, BackFromTheRouteReturnsToTheCargoScreen) {
  openRoute();
  ASSERT_TRUE(harness::tapButton("press_Back"));
  ASSERT_GE(stepUntil([] { return GamePortLoadScene::sharedScene() != nullptr; }, 30), 0);
}

TEST_F(VoyageScreens, APortBeyondTheShipsRangeIsRefused) {
  // Changed before the map opens, so the marker is already built as "away". The assertion after it
  // proves that the path really is longer than the range.
  ship()->range = 1;
  GameShipSelectSailScene* route = openRoute();
  ASSERT_LT(GetMyShipDistanceMile(ship()), GetSailPath(kStartPort, second_)->miles);
  EXPECT_EQ(route->markerState(0, second_), "away");
  EXPECT_FALSE(route->tapPort(second_));
  EXPECT_EQ(LastVoyageToast(), "배가 가기에는 너무 멀어요.");
  EXPECT_TRUE(route->route().empty());
}

TEST_F(VoyageScreens, ARouteTheVoyageRefusesLeavesTheShipInPortWithItsCargo) {
  const int order = addOrder(kStartPort, second_, GetShipCategoryID(ship()));
  ASSERT_EQ(AddMyGoodsToShip(order), 1);
  GameShipSelectSailScene* route = openRoute();
  // The port must be accepted while its path still exists. The refusal that follows can then come
  // only from starting the voyage, not from the map.
  ASSERT_TRUE(route->tapPort(second_));
  // The sail path of the route's one leg goes away behind the screen's back: no voyage.
  RemoveSailPath(kStartPort, second_);
  const int gold = GetGold();
  ASSERT_TRUE(harness::tapButton("press_Start"));
  // The screen first leaves its normal state and must come back to "world" after the refusal. The
  // wait's result is not used, so the state is checked again on the next line.
  stepUntil([route] { return route->isState("world"); }, 60);
  EXPECT_TRUE(route->isState("world"));
  EXPECT_EQ(LastVoyageToast(), "이 항로로는 출항할 수 없습니다.");
  EXPECT_EQ(ship()->portId, kStartPort);
  EXPECT_EQ(GetMyGoodsLoadCount(ship()->uid), 1);
  EXPECT_NE(GetGoodsOrder(order), nullptr);
  EXPECT_EQ(GetGold(), gold);
  EXPECT_EQ(GetSailingShipData(kVoyageKindPlayer, ship()->uid), nullptr);
  // Touch must be on again, or the player would be stuck on the map unable to choose another
  // route.
  EXPECT_TRUE(route->isTouchEnabled());
}

// An empty ship pays its distance cost once: at the start, and not again when the voyage is
// collected. The route's miles and the arrival's miles are one figure.
TEST_F(VoyageScreens, AnEmptyShipPaysTheDistanceCostOnceAndTheMilesAgree) {
  // The voyage ends by handing over to the port screen, which can be opened only once these
  // screens are registered.
  RegisterPortScreens();
  RegisterWorldScreens();
  GameShipSelectSailScene* route = openRoute();
  ASSERT_TRUE(route->tapPort(second_));
  const int total = route->goldTotal();
  // Without cargo nothing is earned, so the total is negative and adding it to the gold is the
  // charge.
  ASSERT_LT(total, 0);
  const std::string routeMiles = LabelText(route, "1/2");
  const int gold = GetGold();
  ASSERT_TRUE(harness::tapButton("press_Start"));
  ASSERT_GE(stepUntil([] { return GameShipSailScene::sharedScene() != nullptr; }, 60), 0);
  EXPECT_EQ(GetGold(), gold + total);
  EXPECT_EQ(ship()->voyageGold, 0) << "the cost already paid is not part of the result";
  EXPECT_EQ(ship()->portId, 0);
  const clSailingShipData* v = GetSailingShipData(kVoyageKindPlayer, ship()->uid);
  ASSERT_NE(v, nullptr);
  // With a start position of 0, rfind can match only at the beginning, so this asks whether the
  // label starts with the ship's miles: "412 마일" starts with "412".
  EXPECT_EQ(routeMiles.rfind(std::to_string(ship()->voyageMiles), 0), 0u)
      << routeMiles << " against " << ship()->voyageMiles;

  // Moves the clock two seconds past the end of the voyage. A voyage of 600 seconds gives 602000
  // ms, and the widening comes before the multiplication so that long voyages do not overflow an
  // int.
  harness::advanceClockMs(int64_t(v->totalSeconds + 2) * 1000);
  ASSERT_GE(stepUntil([] { return GameShipSailScene::sharedScene() == nullptr; }, 150), 0);
  harness::stepFrames(30);
  ASSERT_NE(harness::findButton("press_ResultOK"), nullptr);
  EXPECT_EQ(LabelText(GameScene::sharedScene(), "1000/0/0/12"), M_ItoCost(ship()->voyageMiles));
  ASSERT_TRUE(harness::tapButton("press_ResultOK"));
  harness::stepFrames(10);
  EXPECT_EQ(GetGold(), gold + total) << "collecting charges nothing more";
}

TEST(WholeMiles, OneRoundingForEveryScreen) {
  // The fraction is dropped and not rounded to the nearest: 412.9 gives 412.
  const struct { float in; int out; } cases[] = {{412.9f, 412}, {413.0f, 413}, {0.4f, 0}, {0.0f, 0}};
  for (const auto& c : cases) EXPECT_EQ(WholeMiles(c.in), c.out) << c.in;
}

TEST_F(VoyageScreens, EachLegWithinRangeMakesAVoyageLongerThanTheRangeWithoutADirectPath) {
  // New York, Norfolk, then Savannah: two legs, each shorter than the range, together longer.
  int third = 0;
  for (int i = 0; i < GetMyPortCount(); ++i) {
    const int id = GetMyPortByIndex(i)->id;
    // Needs a path from second_ for the second leg. The one from the start is required only so
    // that there is a direct path to remove below. The loop has no break, so the last match is
    // used.
    if (id != kStartPort && id != second_ && GetSailPath(second_, id) && GetSailPath(kStartPort, id)) third = id;
  }
  ASSERT_NE(third, 0);
  // The ship sails leg by leg: no direct path from the start to the final port is needed.
  RemoveSailPath(kStartPort, third);
  const float leg1 = GetSailPath(kStartPort, second_)->miles, leg2 = GetSailPath(second_, third)->miles;
  // Just above the longer leg. Legs of 300.5 and 400.2 miles give int(400.2) + 1 = 401, enough for
  // either alone and well under their sum of 700.7.
  ship()->range = int(std::max(leg1, leg2)) + 1;
  ASSERT_LT(GetMyShipDistanceMile(ship()), leg1 + leg2);
  const int order = addOrder(kStartPort, third, GetShipCategoryID(ship()));
  ASSERT_EQ(AddMyGoodsToShip(order), 1);
  GameShipSelectSailScene* route = openRoute();
  ASSERT_TRUE(route->tapPort(second_));
  ASSERT_TRUE(route->tapPort(third));
  // The second port of call has its own sound, Collect2, where the first plays Collect1.
  EXPECT_EQ(route->lastEffect(), "sound/effect/Collect2");
  EXPECT_EQ(route->route(), std::vector<int32_t>({second_, third}));
  // Only the last port of call can be taken back.
  EXPECT_FALSE(route->tapPort(second_));
  EXPECT_EQ(route->route().size(), 2u);
  ASSERT_TRUE(harness::tapButton("press_Start"));
  ASSERT_GE(stepUntil([] { return GameShipSailScene::sharedScene() != nullptr; }, 60), 0);
  const clSailingShipData* v = GetSailingShipData(kVoyageKindPlayer, ship()->uid);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->ports, std::vector<int32_t>({second_, third}));
  EXPECT_EQ(ship()->finishPortId, third);
}

// ---- sailing ----

class SailingScreen : public VoyageScreens {
 protected:
  // Starts from a ship already at sea. The voyage is begun directly, without the map, and before
  // the scene is made, because the sailing screen shows a voyage that exists.
  void SetUp() override {
    VoyageScreens::SetUp();
    ASSERT_TRUE(SailMyShipRoute(ship()->uid, kStartPort, {second_}));
    engine::Director::instance().runWithScene(MakeScreen("GameShipSailScene"));
    harness::stepFrames(2);
    sail_ = GameShipSailScene::sharedScene();
    ASSERT_NE(sail_, nullptr);
  }
  // Looked up afresh each time, and null once the voyage has ended or been removed.
  clSailingShipData* voyage() { return GetSailingShipData(kVoyageKindPlayer, sail_->screenShip()); }
  GameShipSailScene* sail_ = nullptr;
};

TEST_F(SailingScreen, ThePassTokenBadgeShowsTheCountOrCapsIt) {
  const struct {
    int tokens;
    const char* shown;
  } cases[] = {{1, "1"}, {99, "99"}, {100, "99+"}, {297, "99+"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tokens);
    // Set before the scene is made, and each case opens a new one. That replaces the scene behind
    // sail_, so the loop works with its own pointer.
    SetPassToken(c.tokens);
    engine::Director::instance().runWithScene(MakeScreen("GameShipSailScene"));
    harness::stepFrames(2);
    GameShipSailScene* sail = GameShipSailScene::sharedScene();
    ASSERT_NE(sail, nullptr);
    EXPECT_TRUE(engine::findLayoutNode(sail, "0/10/20")->isVisible());
    EXPECT_EQ(LabelText(sail, "0/10/20/10/0"), c.shown);
  }
}

TEST_F(SailingScreen, WithoutPassTokensTheTimeShopSpendsNothing) {
  SetPassToken(0);
  const int total = voyage()->totalSeconds;
  ASSERT_TRUE(harness::tapButton("press_Finish"));
  harness::stepFrames(10);
  EXPECT_TRUE(sail_->isState("sailing time"));
  EXPECT_EQ(sail_->selectedTokens(), 0);
  // Asking for two tokens while owning none must leave the selection at 0.
  sail_->playTokens(2);
  EXPECT_EQ(sail_->selectedTokens(), 0);
  ASSERT_TRUE(harness::tapButton("press_FinishOK"));
  EXPECT_EQ(voyage()->totalSeconds, total);
  // Confirming with nothing selected neither shortens the voyage nor closes the shop.
  EXPECT_TRUE(sail_->isState("sailing time"));
}

TEST_F(SailingScreen, TokensCoveringTheTimeEndTheVoyageAndOpenThePort) {
  // Far more tokens than needed, so the remaining time decides the number and not the supply.
  SetPassToken(1000);
  const int remaining = sail_->remainingSeconds();
  ASSERT_GT(remaining, 0);
  ASSERT_TRUE(harness::tapButton("press_Finish"));
  harness::stepFrames(60);
  // Whole tokens plus one, so the time is always exceeded. If a token covered 60 seconds, 125
  // seconds would take 125 / 60 + 1 = 3, and exactly 120 would take 3 as well.
  const int n = remaining / kSecondsPerToken + 1;
  EXPECT_EQ(sail_->selectedTokens(), n);
  EXPECT_EQ(sail_->shownTokens(), n);
  EXPECT_EQ(LabelText(sail_, "20/0/23"), std::to_string(n));
  ASSERT_TRUE(harness::tapButton("press_FinishOK"));
  EXPECT_EQ(GetPassToken(), 1000 - n);
  // Spending tokens only shortens the voyage. The screen stays in "sailing" until a tick finds the
  // time used up, so arrival follows the same path as for a voyage that ran its full time.
  EXPECT_TRUE(sail_->isState("sailing"));
  // The next ticks finish the voyage; the screen plays its arrival and hands over.
  ASSERT_GE(stepUntil([this] { return sail_->isState("arrive"); }, 90), 0);
  EXPECT_EQ(ship()->portId, second_);
  EXPECT_EQ(rm.portRank, second_);
  ASSERT_GE(stepUntil([] { return GameShipSailScene::sharedScene() == nullptr; }, 90), 0);
}

TEST_F(SailingScreen, AFloatingObjectPaysOnceAndTheOldBootPaysNothing) {
  const int gold = GetGold();
  // The arguments are the kind, the look and the value. Kind 2 pays gold and kind 1 stars.
  SailObject* o = sail_->spawnObject(2, 0, 7);
  ASSERT_NE(o, nullptr);
  // The screen point is worked out before the object is taken and used for both attempts, so the
  // second one aims at exactly the same place.
  const Vec2 at = o->holder->getParent()->convertToWorldSpace(o->holder->getPosition());
  int paid = 0, stars = 0;
  sail_->takeObjectsAt(at, &paid, &stars);
  EXPECT_EQ(paid, 7);
  EXPECT_EQ(GetGold(), gold + 7);
  EXPECT_EQ(ship()->collectedGold, 7);
  sail_->takeObjectsAt(at, &paid, &stars);
  // paid is set back to 0 by the second call, which shows that an object already taken is not
  // found again.
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(GetGold(), gold + 7);

  // The coin effect shows the amount paid where the object was.
  bool coinShown = false;
  for (const auto& child : o->holder->getParent()->getChildren())
    if (auto* label = dynamic_cast<engine::Label*>(child->getChildByTag(1)))
      coinShown = coinShown || label->getString() == "+7";
  EXPECT_TRUE(coinShown);

  SailObject* boot = sail_->spawnObject(2, kSailObjectNoGoldLook, 9);
  // Asked for a value of 9, this look is still created worth 0.
  EXPECT_EQ(boot->value, 0);
  sail_->takeObjectsAt(boot->holder->getParent()->convertToWorldSpace(boot->holder->getPosition()), &paid, &stars);
  EXPECT_EQ(paid, 0);

  // Travel times are whole seconds from 8 up to, not including, 16; the doubled look crosses in 4.
  float shortest = 100, longest = 0;
  // There are eight possible times, 8 to 15. If they are equally likely, 200 draws miss a given
  // one with a chance of about (7/8)^200, or 3 in a million million, so both ends can be checked
  // exactly.
  for (int i = 0; i < 200; ++i) {
    const float t = sail_->spawnObject(2, 0, 1)->travel;
    shortest = std::min(shortest, t);
    longest = std::max(longest, t);
  }
  EXPECT_EQ(shortest, 8);
  EXPECT_EQ(longest, 15);
  EXPECT_EQ(sail_->spawnObject(2, kSailObjectDoubleLook, 1)->travel, 4);

  const int cristal = GetCristal();
  SailObject* star = sail_->spawnObject(1, -1, 1);
  sail_->takeObjectsAt(star->holder->getParent()->convertToWorldSpace(star->holder->getPosition()), &paid, &stars);
  EXPECT_EQ(stars, 1);
  EXPECT_EQ(GetCristal(), cristal + 1);
}

// The hull makes its waves: spray at the bow and a wake at the stern come and go with the timer.
TEST_F(SailingScreen, TheHullThrowsSprayAndLeavesAWake) {
  engine::Node* holder = engine::findLayoutNode(sail_, "1/0");
  ASSERT_NE(holder, nullptr);
  // The hull and its parts are sprites and the wave effects are not, so counting the other
  // children counts the effects.
  auto effects = [holder] {
    int n = 0;
    for (const auto& child : holder->getChildren())
      if (!dynamic_cast<engine::Sprite*>(child.get())) ++n;
    return n;
  };
  EXPECT_EQ(effects(), 0);
  harness::stepFrames(30);  // a second: the 0.25 s wave timer has run four times
  EXPECT_GE(effects(), 2) << "spray at the bow and a wake at the stern";
  harness::stepFrames(150);  // each effect is gone when its sequence is over
  // These 150 frames are five seconds, in which the timer runs about 20 times. At most four
  // effects left means the old ones are removed as new ones come.
  EXPECT_LE(effects(), 4);
}

TEST_F(SailingScreen, AShipWhoseVoyageVanishedDocksAtItsFinalPort) {
  // Removes the voyage while the ship is still at sea. The screen must notice it and dock the ship
  // at its final port, or the ship would belong to no port and no voyage.
  RemoveSailingShipData(kVoyageKindPlayer, sail_->screenShip());
  ASSERT_GE(stepUntil([this] { return sail_->isState("arrive"); }, 60), 0);
  EXPECT_EQ(ship()->portId, second_);
  EXPECT_EQ(rm.portRank, second_);
  EXPECT_FALSE(sail_->isTouchEnabled());
  ASSERT_GE(stepUntil([] { return GameShipSailScene::sharedScene() == nullptr; }, 90), 0);
}

TEST_F(SailingScreen, NextShipInPortOpensItsPort) {
  ASSERT_EQ(GetMyShipCount(), 2);
  // With two ships, the next one is whichever the screen is not showing. It still lies in the
  // start port, so its port opens and not another sailing screen.
  _SHIPDATA* next = GetMyShipByIndex(0)->uid == sail_->screenShip() ? GetMyShipByIndex(1) : GetMyShipByIndex(0);
  ASSERT_TRUE(harness::tapButton("press_Next"));
  EXPECT_TRUE(sail_->isState("next"));
  EXPECT_EQ(rm.myShipID, next->uid);
  EXPECT_EQ(rm.portRank, kStartPort);
  ASSERT_GE(stepUntil([] { return GameShipSailScene::sharedScene() == nullptr; }, 60), 0);
}

TEST_F(SailingScreen, AFreeVideoFinishesTheVoyageOncePerSpan) {
  videosAlwaysPay();
  // A little over a second at 30 frames to the second, before the offer is looked for.
  harness::stepFrames(31);
  EXPECT_TRUE(sail_->isFreeVideoAvailable());
  const int tokens = GetPassToken();
  ASSERT_TRUE(harness::tapButton("press_Finish"));
  harness::stepFrames(40);
  ASSERT_TRUE(engine::findLayoutNode(sail_, "20/0/7")->isVisible());
  ASSERT_TRUE(harness::tapButton("press_FreeTime"));
  harness::stepFrames(1);
  EXPECT_FALSE(sail_->isFreeVideoAvailable());
  // The next offer is held back by a time in the future stored on the ship, so the limit belongs
  // to this ship and not to the screen.
  EXPECT_GT(ship()->offerTime, M_GetCurrentTimeSec());
  EXPECT_EQ(GetPassToken(), tokens);
  ASSERT_GE(stepUntil([this] { return sail_->isState("arrive"); }, 90), 0);
  EXPECT_EQ(ship()->portId, second_);
}

TEST_F(VoyageScreens, OpeningTheSailingScreenForAShipMakesItCurrent) {
  const int sailing = ship()->uid;
  ASSERT_TRUE(SailMyShipRoute(sailing, kStartPort, {second_}));
  // Makes the other ship current first. The uid passed to MakeScreen then has to win over
  // rm.myShipID and also correct it.
  rm.myShipID = GetMyShipByIndex(0)->uid == sailing ? GetMyShipByIndex(1)->uid : GetMyShipByIndex(0)->uid;
  engine::Director::instance().runWithScene(MakeScreen("GameShipSailScene", sailing));
  harness::stepFrames(2);
  ASSERT_NE(GameShipSailScene::sharedScene(), nullptr);
  EXPECT_EQ(GameShipSailScene::sharedScene()->screenShip(), sailing);
  EXPECT_EQ(rm.myShipID, sailing);
}

// ---- the whole loop ----

TEST_F(VoyageScreens, LoadRouteSailArriveAndCollectTheGold) {
  RegisterPortScreens();
  RegisterWorldScreens();
  const int type = GetShipCategoryID(ship());
  const int order = addOrder(kStartPort, second_, type);
  const int uid = ship()->uid;

  GamePortLoadScene* load = openLoad();
  ASSERT_NE(load, nullptr);
  load->selectTab(GetGoodsOrder(order)->goodsType);
  stepUntil([load] { return load->allRowsBuilt(); }, 300);
  Node* row = load->rowByTag(order);
  ASSERT_NE(row, nullptr);
  load->listView()->setContentOffset(Vec2(0, load->listView()->getViewSize().height - row->getPositionY() - 60));
  harness::stepFrames(1);
  ASSERT_TRUE(harness::tapNode(row->getChildByTag(50)));
  ASSERT_EQ(GetMyGoodsLoadCount(uid), 1);

  ASSERT_TRUE(harness::tapButton("press_Start"));
  ASSERT_GE(stepUntil([] { return GameShipSelectSailScene::sharedScene() != nullptr; }, 60), 0);
  GameShipSelectSailScene* route = GameShipSelectSailScene::sharedScene();
  tapPortOnMap(route, second_);
  ASSERT_EQ(route->route(), std::vector<int32_t>({second_}));
  // The total promised on the map is kept here and followed to the end: it must equal the ship's
  // voyageGold at departure and the gold paid on collecting.
  const int expected = route->goldTotal();
  ASSERT_GT(expected, 0);

  ASSERT_TRUE(harness::tapButton("press_Start"));
  ASSERT_GE(stepUntil([] { return GameShipSailScene::sharedScene() != nullptr; }, 60), 0);
  EXPECT_EQ(ship()->portId, 0);
  EXPECT_EQ(ship()->voyageGold, expected);
  // The order leaves the port's list when the ship sails; from then on only the cargo record and
  // voyageGold stand for it.
  EXPECT_EQ(GetGoodsOrder(order), nullptr);
  const clSailingShipData* v = GetSailingShipData(kVoyageKindPlayer, uid);
  ASSERT_NE(v, nullptr);
  // Read after departure, so the difference at the end is the payment for the voyage alone.
  const int goldAtSea = GetGold();
  const int64_t incomeBefore = GetDataRecord_TotalIncomeCoin();

  harness::advanceClockMs(int64_t(v->totalSeconds + 2) * 1000);
  ASSERT_GE(stepUntil([] { return GameShipSailScene::sharedScene() == nullptr; }, 150), 0);
  EXPECT_EQ(ship()->portId, second_);
  EXPECT_EQ(GetMyGoodsLoadCount(uid), 0);

  // The port screen shows the arrival result; confirming it pays the voyage.
  harness::stepFrames(30);
  // The panel is confirmed only if it is there. The checks below do not depend on it: the gold
  // must be paid in either case.
  if (harness::findButton("press_ResultOK")) {
    ASSERT_TRUE(harness::tapButton("press_ResultOK"));
    harness::stepFrames(10);
  }
  // A value of 0 means no arrival is waiting to be collected, so the same voyage cannot pay twice.
  EXPECT_EQ(ship()->arrivalPortId, 0);
  EXPECT_EQ(GetGold(), goldAtSea + expected);
  EXPECT_EQ(GetDataRecord_TotalIncomeCoin(), incomeBefore + expected);
}

// ---- looks: every screen in both languages at both widths ----

class VoyageLooks : public VoyageScreens, public ::testing::WithParamInterface<int> {
 protected:
  // The test parameter is the screen width, so each test of this class runs once for each width
  // listed at the end.
  int width() const override { return GetParam(); }
};

bool HasHangul(const std::string& s) {
  // A Hangul syllable takes three bytes in UTF-8, so the search stops where two more bytes can no
  // longer follow. Continuation bytes lie between 0x80 and 0xBF and cannot be taken for one of
  // these first bytes.
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    const unsigned char a = static_cast<unsigned char>(s[i]);
    if (a >= 0xEA && a <= 0xED) return true;  // U+AC00..U+D7A3 start with these bytes
  }
  return false;
}

// Visible labels under root that still show Korean text.
std::vector<std::string> KoreanLeft(Node* root) {
  std::vector<std::string> out;
  for (Node* n : harness::collectNodes(root, [](Node* n) { return dynamic_cast<engine::Label*>(n) != nullptr; })) {
    bool shown = true;
    // A label is on screen only if it and all its ancestors are visible, so the walk goes up to
    // the top of the tree. Text in a closed panel is not reported.
    for (Node* p = n; p; p = p->getParent()) shown = shown && p->isVisible();
    std::string text;
    if (shown && harness::readText(n, &text) && HasHangul(text)) out.push_back(text);
  }
  return out;
}

TEST_P(VoyageLooks, EveryScreenIsTranslatedAndDrawn) {
  // Pictures are written only when this variable names a folder. Without it the translation checks
  // still run.
  const char* dir = std::getenv("HV_VOYAGE_SHOTS");
  for (const int order : {addOrder(kStartPort, second_, GetShipCategoryID(ship())),
                          addOrder(kStartPort, second_, GetShipCategoryID(ship()))})
    AddMyGoodsToShip(order);
  for (int lang : {LANG_ENGLISH, LANG_KOREAN}) {
    // Set before the screens of the round are opened, so that their labels are made in this
    // language.
    SetLocalLanguage(lang);
    const std::string tag = std::string(lang == LANG_ENGLISH ? "en" : "ko") + "_" + std::to_string(width());
    auto shot = [&](const char* name) {
      // Leftover Korean is an error only in the English round; in the Korean one it is the
      // expected text.
      if (Node* scene = engine::Director::instance().getRunningScene(); scene && lang == LANG_ENGLISH) {
        EXPECT_EQ(KoreanLeft(scene), std::vector<std::string>()) << name;
      }
      if (dir) {
        // The name joins screen, language and width, as in "cargo_en_960.png", so the runs do not
        // overwrite each other's pictures.
        EXPECT_TRUE(harness::saveScreenshot(std::string(dir) + "/" + name + "_" + tag + ".png"));
      }
    };
    openLoad();
    harness::stepFrames(10);
    shot("cargo");
    GameShipSelectSailScene* route = openRoute();
    route->tapPort(second_);
    harness::stepFrames(5);
    shot("route");
    // A ship in port leaves through the Start button, like a player's. If a voyage is already
    // running, the sailing screen is opened directly.
    if (GetSailingShipData(kVoyageKindPlayer, ship()->uid) == nullptr) {
      ASSERT_TRUE(harness::tapButton("press_Start"));
      ASSERT_GE(stepUntil([] { return GameShipSailScene::sharedScene() != nullptr; }, 60), 0);
    } else {
      engine::Director::instance().runWithScene(MakeScreen("GameShipSailScene"));
    }
    harness::stepFrames(100);
    shot("sailing");
    GameShipSailScene::sharedScene()->press_Finish(nullptr, 0);
    harness::stepFrames(20);
    shot("timeshop");
    GameShipSailScene::sharedScene()->closeTimeShop();
    // The next round starts in port again.
    RemoveSailingShipData(kVoyageKindPlayer, ship()->uid);
    // Removing the voyage does not bring the ship home, so its port and the current port are put
    // back by hand. Otherwise the Korean round would open the cargo screen with the ship nowhere.
    ship()->portId = kStartPort;
    rm.portRank = kStartPort;
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, VoyageLooks, ::testing::Values(960, 1138));

}  // namespace
