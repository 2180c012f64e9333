// The layout audit: opens every screen and popup of the game, in the states a player meets (a
// new company with empty lists, a big one with full lists, long names and nine-digit gold), in
// every UI language, at one window size, and checks every shown label, button title and edit
// box text (tests/audit/text_checks.h). It writes the table of faults and a contact sheet of the
// screens with the faults outlined, and fails when a fault of an enforced class is found.
//
//   layout_audit --size 960x640 --out DIR [--enforce glyph,korean,...] [--only NAME]
//                [--languages ko,en,...]
//
// No picture is drawn per case: the checks read the node geometry and the laid-out text; a
// screenshot is taken only for the contact sheet, once per screen.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/edit_box.h"
#include "engine/file_utils.h"
#include "engine/font_cache.h"
#include "engine/label.h"
#include "engine/layer_color.h"
#include "engine/layout_document.h"
#include "engine/scale9_sprite.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "engine/testing.h"
#include "fleet/away_ledger.h"
#include "fleet/goods.h"
#include "fleet/cargo.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "world/news.h"
#include "online/quor_network.h"
#include "screens/common/away_ledger_panel.h"
#include "screens/common/celebrations.h"
#include "screens/staff/employee_info_scene.h"
#include "screens/tutorial/tutorial.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "screens/common/game_loop.h"
#include "screens/common/game_scene.h"
#include "screens/common/live_notice.h"
#include "screens/common/popup.h"
#include "screens/common/popup_scene.h"
#include "screens/common/screen_metrics.h"
#include "screens/common/screen_registry.h"
#include "screens/common/toast.h"
#include "screens/community/rank_scene.h"
#include "screens/ports/company_ui.h"
#include "screens/staff/select_secretary_scene.h"
#include "screens/start/title_scene.h"
#include "screens/world/start_port_scene.h"
#include "staff/employee.h"
#include "tests/audit/text_checks.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "world/sail_path.h"

namespace {

namespace fs = std::filesystem;
namespace harness = engine::testing;
using engine::Node;
using engine::Rect;

// Builds a new company and then a late-game one, and opens the cases meant for each in every
// chosen language. A case puts a scene up through the director, some frames let it build its rows,
// and a Collector walks the node tree in drawing order, keeping the texts that stay visible with
// their boxes, colours and paths. audit::CheckTexts judges them, and main turns the faults into
// table rows, outlined pictures and the exit status. The company lives in the game's global state,
// so StartCompany has to run before GrowCompany, and both before a case opens.
constexpr int kStartPort = 125;

struct Language { int number; const char* code; };
const Language kLanguages[] = {
    {LANG_KOREAN, "ko"},  {LANG_ENGLISH, "en"}, {LANG_GERMAN, "de"},   {LANG_FRENCH, "fr"},
    {LANG_PORTUGUESE, "pt"}, {LANG_SPANISH, "es"}, {LANG_RUSSIAN, "ru"}, {LANG_CHINESE, "cn"},
    {LANG_JAPANESE, "ja"}};

// --- the company the screens show ------------------------------------------------------------

enum class State { New, Full };

// Runs once for each state. It begins with InitPlayData because the second pass follows the first
// in the same process and must not inherit what the earlier screens left behind.
void StartCompany() {
  InitPlayData();
  StartGame(1, kStartPort);
  clEmployeeManager* staff = clEmployeeManager::share();
  // Clears whatever staff the new game came with, so that the secretary added below is the one
  // employee.
  staff->removeEmployeeAll();
  _EMPLOYEE secretary = staff->makeData(kWorkSecretary, 1);
  secretary.workType = kWorkSecretary;
  secretary.workID = 1;
  staff->addEmployee(secretary);
  // The tutorial has its own screens; here every step counts as done.
  std::memset(rm.tuto, 1, sizeof rm.tuto);
}

// A company late in the game: full lists, long names, the largest amounts.
void GrowCompany() {
  // Goes on until 30 ports have been added or the port data runs out; ports already owned are
  // passed over without being counted.
  for (int i = 0, added = 0; i < GetPortDataCount() && added < 30; ++i) {
    if (const _PORTDB* db = GetPortDataByIndex(i); db && !IsMyPort(db->id)) {
      AddMyPort(db->id);
      ++added;
    }
  }
  // Has to follow the loop above, so that the new ports get their orders too; the loading of the
  // current ship further down draws on the start port's orders.
  for (_MYPORT* p : __myPortList) AddMyPortGoodsOrderAll(p);
  const char* const names[] = {"Northern Star of the Atlantic Ocean", "Maximiliana Victoria Alexandrova"};
  for (size_t i = 0; i < 16 && i < _shipDB.size(); ++i) {
    // Steps through the ship data seven records at a time, so i = 0, 1, 2 take records 0, 7 and
    // 14; the remainder wraps the index back into range. The first two ships added also get the
    // long names, cut to the size of the field.
    _SHIPDATA* ship = AddMyShip(_shipDB[(i * 7) % _shipDB.size()].shipId, kStartPort);
    if (ship && i < 2) std::snprintf(ship->name, sizeof ship->name, "%s", names[i]);
  }
  SetShipSlotCount(int(_myShipList.size()) + 2);
  clEmployeeManager* staff = clEmployeeManager::share();
  // Makes room for the 30 people added below besides the secretary, 31 in all; max keeps a limit
  // that is already higher.
  staff->maxSlot = std::max(staff->maxSlot, 40);
  for (int i = 0; i < 30; ++i) {
    _EMPLOYEE e = staff->makeData(kWorkIdle, 0);
    // Levels run from 1 to 20 and then start again, so the last of the 30 gets 1 + 29 % 20 = 10.
    e.level = 1 + i % 20;
    if (i < 3) std::snprintf(e.name, sizeof e.name, "%s", names[i % 2]);
    staff->addEmployee(e);
  }
  // The current ship loaded to the brim, and a second ship at sea.
  if (_SHIPDATA* ship = GetMyShip(rm.myShipID)) {
    // Counts down because loading may take an order out of the port's list; going upwards, the
    // orders behind it would then move and be skipped.
    for (int i = GetGoodsOrderCount(ship->portId); i-- > 0;)
      if (const _GOODSORDER* o = GetGoodsOrderByIndex(ship->portId, i)) AddMyGoodsToShip(o->uniqId);
  }
  if (_myShipList.size() > 1 && GetSailPathCount(kStartPort) > 0) {
    const clSailPath* path = GetSailPathByIndex(kStartPort, 0);
    // Needs a sail path out of the start port, which is why main loads the paths before any
    // company is built. Without one the ship stays in port and the rest of the company is still
    // made.
    DepartMyShip(_myShipList[1].uid, kStartPort, {path->to}, 999999, 999, 12000.0f);
  }
  QuorNetwork::share()->setCloudID("HV-7F3A-99C1-42B8");
  QuorNetwork::share()->setUserName("Maximiliana Victoria Alexandrova");
  rm.level = 60;
  // Set after the ports, ships and staff are in place, so that nothing those steps may charge
  // lowers the amounts shown.
  SetGold(999999999);
  SetCristal(999999);
  SetPassToken(9999);
  SetExpressPass(9999);
  for (int day = 0; day < 40; ++day) AddDataRecord(999999 - day, 100 + day, 9000 + day);
  std::memset(rm.tuto, 1, sizeof rm.tuto);
}

// --- the cases ---------------------------------------------------------------------------------

struct Case {
  // Also the key of the table rows and of the totals per screen, and what --only searches for a
  // match in any part.
  std::string name;
  // Picks the pass of main that runs the case, and so the company it sees.
  State state;
  std::function<bool()> open;  // puts the screen up; false when it cannot be made
  int frames = 45;             // frames before the texts are read (rows are built one a frame)
  bool toasts = false;         // a toast is what the case shows (elsewhere one passing by is left out)
};

// The first scene has to be started with runWithScene; once one is running, each later case
// replaces it.
void Show(engine::RefPtr<engine::Scene> scene) {
  engine::Director& d = engine::Director::instance();
  if (d.getRunningScene()) d.replaceScene(scene);
  else d.runWithScene(scene);
}

// The meaning of arg depends on the screen: a port id, a ship's or employee's uid, or a tab. A
// name that yields no scene gives false, which main reports as a failed case.
bool ShowScreen(const std::string& name, int arg) {
  engine::RefPtr<engine::Scene> s = MakeScreen(name, arg);
  if (!s) return false;
  Show(s);
  return true;
}

// A popup over the port screen, as the game queues it.
std::function<bool()> PopupOver(std::function<void()> open) {
  // Returns a function and opens nothing yet, so the popup's texts are looked up when main runs
  // the case, after the language has been set.
  return [open] {
    if (!ShowScreen("GamePortScene", kStartPort)) return false;
    // Lets the port screen come up before the popup is opened over it.
    harness::stepFrames(2);
    open();
    return true;
  };
}

// This and the next helpers are handed to the cases as functions, not as results: main builds the
// case list before the first company exists, so the uid can be read only when the case opens. 0
// stands for an empty list.
int FirstShipUid() { return _myShipList.empty() ? 0 : _myShipList.front().uid; }
int LastShipUid() { return _myShipList.empty() ? 0 : _myShipList.back().uid; }
// Takes the employee at the end of the list; in the new company that is the secretary from
// StartCompany.
int FirstEmployeeUid() {
  clEmployeeManager* staff = clEmployeeManager::share();
  return staff->employees.empty() ? 0 : staff->employees.back().uniqID;
}
// Searches afresh at each call, since the late-game company owns about 30 ports more than the new
// one. 0 means that every port is owned.
int NotOwnedPort() {
  for (int i = 0; i < GetPortDataCount(); ++i)
    if (const _PORTDB* db = GetPortDataByIndex(i); db && !IsMyPort(db->id)) return db->id;
  return 0;
}

// Fills the list with closures only; no scene is made here. Within a state the cases later run in
// the order they are added.
std::vector<Case> Cases() {
  std::vector<Case> out;
  // The screen's name and the argument function are captured by value, because the parameters are
  // gone by the time the case opens.
  auto screen = [&](std::string name, State state, std::string screenName, std::function<int()> arg) {
    out.push_back({std::move(name), state, [screenName, arg] { return ShowScreen(screenName, arg()); }});
  };
  auto fixed = [](int v) { return [v] { return v; }; };
  for (State st : {State::New, State::Full}) {
    // Keeps the names of the two states apart in the table; --only finance still matches both
    // "finance" and "finance full".
    const std::string tag = st == State::New ? "" : " full";
    screen("world" + tag, st, "GameWorldScene", fixed(kStartPort));
    screen("port" + tag, st, "GamePortScene", fixed(kStartPort));
    screen("port info" + tag, st, "GamePortInfoScene", fixed(kStartPort));
    screen("finance" + tag, st, "GameFinanceScene", fixed(0));
    screen("my ports" + tag, st, "GameMyPortListScene", fixed(0));
    screen("ship info" + tag, st, "GameShipInfoScene", FirstShipUid);
    screen("ship list" + tag, st, "GameShipListScene", fixed(0));
    screen("ship load list" + tag, st, "GameShipLoadListScene", fixed(0));
    screen("cargo" + tag, st, "GamePortLoadScene", fixed(0));
    screen("route" + tag, st, "GameShipSelectSailScene", fixed(0));
    screen("staff" + tag, st, "GameEmployeeScene", fixed(0));
    screen("employee" + tag, st, "GameEmployeeInfoScene", FirstEmployeeUid);
    screen("costumes" + tag, st, "GameEmployeeCostumeScene", FirstEmployeeUid);
  }
  screen("ship info other", State::Full, "GameShipInfoScene", LastShipUid);
  screen("open port", State::New, "GameOpenPortInfoScene", NotOwnedPort);
  screen("sailing", State::New, "GameShipSailScene", fixed(0));
  for (int tab = 0; tab < 5; ++tab)
    screen("ship shop " + std::to_string(tab), State::New, "GameShipShopScene", fixed(tab));
  // Passes a ship model's id negated, where the other ship info cases pass the uid of a ship the
  // company owns.
  screen("ship model", State::New, "GameShipInfoScene", [] { return _shipDB.empty() ? 0 : -_shipDB.back().shipId; });
  for (int tab : {1, 5, 6})
    screen("staff tab " + std::to_string(tab), State::Full, "GameEmployeeScene", fixed(tab));
  screen("new costume", State::New, "GameNewCostumeScene", fixed(2));
  for (int tab = 0; tab <= 10; ++tab)
    if (tab != 8) screen("community " + std::to_string(tab), State::New, "GameCommunityScene", fixed(tab));
  screen("exit ad", State::New, "GameExitAdScene", fixed(0));
  screen("talk list", State::New, "GameTalkListScene", fixed(0));
  screen("rank grade", State::New, "GameRankScene", fixed(0));
  screen("rank top", State::New, "GameRankScene", fixed(kRankArgTop));
  screen("rank port", State::New, "GameRankScene", fixed(kStartPort));

  // Over the screens the tutorial steps start on.
  const std::pair<int, const char*> steps[] = {{0, "GamePortScene"},        {6, "GamePortScene"},
                                               {1, "GamePortLoadScene"},    {2, "GamePortLoadScene"},
                                               {4, "GameShipSelectSailScene"}, {5, "GameShipSailScene"},
                                               {7, "GameShipSailScene"},    {10, "GamePortInfoScene"},
                                               {14, "GameShipInfoScene"},   {8, "GameEmployeeChooseScene"}};
  for (auto [step, screenName] : steps) {
    std::string name = screenName;
    out.push_back({"tutorial " + std::to_string(step), State::New, [step, name] {
                     // Each screen gets the kind of argument it expects. The choosing screen's
                     // packs two numbers into one: for a ship with uid 17 it is 2000017.
                     int arg = name == "GamePortScene" || name == "GamePortInfoScene" ? kStartPort
                               : name == "GameShipInfoScene"                          ? FirstShipUid()
                               : name == "GameEmployeeChooseScene" ? 2 * 1000000 + FirstShipUid()
                                                                   : 0;
                     if (!ShowScreen(name, arg)) return false;
                     harness::stepFrames(2);
                     engine::Scene* scene = engine::Director::instance().getRunningScene();
                     // The tutorial is put on the GameScene layer, a child of the running scene,
                     // and not on the scene itself. If there is no such child the case counts as
                     // not opened.
                     for (const auto& c : scene->getChildren())
                       if (dynamic_cast<GameScene*>(c.get())) return RunTutorial(c.get(), step, true);
                     return false;
                   }});
  }
  screen("staff choose", State::Full, "GameEmployeeChooseScene", [] { return 2 * 1000000 + FirstShipUid(); });
  // Asks for the second ship, the one GrowCompany sends to sea, and falls back to 0 when the
  // company has fewer than two.
  screen("sailing full", State::Full, "GameShipSailScene", [] { return _myShipList.size() > 1 ? _myShipList[1].uid : 0; });
  for (int type : {GameEmployeeInfoScene::kTypeHire, GameEmployeeInfoScene::kTypeChoose,
                   GameEmployeeInfoScene::kTypeFirstSecretary, GameEmployeeInfoScene::kTypeHireOffer}) {
    out.push_back({"employee type " + std::to_string(type), State::Full, [type] {
                     // Calls the class's own scene function because this screen takes four values
                     // here, while ShowScreen can pass on a single one.
                     Show(GameEmployeeInfoScene::scene(type, FirstEmployeeUid(), kWorkCaptain, FirstShipUid()));
                     return true;
                   }});
  }
  for (int tab : {0, 5, 10})
    screen("community signed in " + std::to_string(tab), State::Full, "GameCommunityScene", fixed(tab));
  // Puts the port screen up, gives it two frames and hands the running scene to show as the parent
  // of the card.
  auto celebration = [&](std::string name, std::function<void(Node*)> show) {
    out.push_back({std::move(name), State::Full, [show] {
                     if (!ShowScreen("GamePortScene", kStartPort)) return false;
                     harness::stepFrames(2);
                     show(engine::Director::instance().getRunningScene());
                     return true;
                   }});
  };
  celebration("level up", [](Node* s) { ShowLevelUp(s, LevelUpCard{60, 999999999, 999999, 1, 2, {}}); });
  celebration("grade up", [](Node* s) { ShowGradeUp(s, GradeUpCard{4, "A", {}}); });
  celebration("rank up", [](Node* s) {
    RankUpCard card;
    // Looked up while the case opens, so the name follows the language of the current run.
    card.name = GetLocalString("로테르담");
    card.rank = 1;
    card.announced = 999;
    card.secretaryModel = 1;
    ShowRankUp(s, card);
  });
  celebration("world rank up", [](Node* s) {
    RankUpCard card;
    card.world = true;
    card.name = GetLocalString("world");
    card.rank = 1;
    card.announced = 99999;
    card.secretaryModel = 1;
    ShowRankUp(s, card);
  });
  celebration("size up", [](Node* s) {
    SizeUpCard card;
    card.portId = kStartPort;
    card.size = 4;
    card.level = 20;
    card.secretaryModel = 1;
    ShowSizeUp(s, card);
  });
  celebration("gift card", [](Node* s) {
    ShowGiftCard(s, GiftCard{1, GetLocalString("골드"), 999999999, 0, GetLocalString("선물")});
  });
  out.push_back({"popup limit", State::New, PopupOver([] {
                   // The limit lies one second short of a day ahead, 23:59:59 from the moment of
                   // opening, which makes for a long remaining time.
                   OpenPopupLimitSec("잠긴 항구", "이 의상으로 갈아입힐까요?", int32_t(M_GetCurrentTimeSec()) + 86399);
                 })});
  out.push_back({"popup subtitle", State::New, PopupOver([] {
                   OpenPopupSubtitle("잠긴 항구", "이 의상으로 갈아입힐까요?", "클래식 정장");
                 })});
  out.push_back({"title", State::New, [] { Show(GameTitleScene::scene(false)); return true; }});
  out.push_back({"start port", State::New, [] { Show(GameStartPortScene::scene()); return true; }});
  out.push_back({"secretary", State::New, [] { Show(GameSelectSecretaryScene::scene()); return true; }});

  out.push_back({"popup", State::New, PopupOver([] {
                   OpenPopup("잠긴 항구",
                             "이 항구로 갈 수 있는 항해로가 없습니다. 열려있는 항구에서 갈 수 있는 곳의 항구만 "
                             "오픈 할 수 있습니다.",
                             nullptr, 0, 0);
                 })});
  out.push_back({"popup cost", State::Full, PopupOver([] {
                   OpenPopupCost("클래식 정장", "이 의상으로 갈아입힐까요?", nullptr, 1, 1, 999999999);
                 })});
  // Read after 20 frames instead of 45, while the toast is still up, and with the flag that keeps
  // the Collector from passing over it.
  out.push_back({"toast", State::New, PopupOver([] { OpenToast("저장되었습니다."); }), 20, true});
  // The ledger of a long absence of the late-game company: every ship back with a voyage,
  // the largest amounts, news and the owned ports.
  out.push_back({"away ledger", State::Full, PopupOver([] {
                   // Built when the popup opens, because the loops below read the ships, news and
                   // ports of the company as it is then.
                   AwayLedger l;
                   l.leftAt = 1;
                   // An absence of 29 days and 23 hours: 2,505,600 + 82,800 = 2,588,400 seconds
                   // after leftAt.
                   l.cameAt = 1 + 29 * 86400 + 23 * 3600;
                   l.goldLeft = 999999999;
                   l.goldNow = 1;
                   l.starsLeft = 999999;
                   l.starsNow = 999999;
                   l.levelLeft = 59;
                   l.expLeft = 999999;
                   l.levelNow = 60;
                   l.expNow = 999999;
                   l.expGained = 9999999;
                   l.gold = {{"Salary", -99999999}, {"Level Up", 99999999}, {"Sail gold", 9999}};
                   l.salaryPaid = 99999999;
                   // The 30 employees from GrowCompany and the secretary.
                   l.salaryStaff = 31;
                   for (const _SHIPDATA& s : _myShipList) {
                     AwayVoyage v;
                     v.shipUid = s.uid;
                     v.shipName = s.name;
                     v.startPort = kStartPort;
                     v.ports = {NotOwnedPort(), kStartPort};
                     for (size_t g = 0; g < 3 && g < __goodsDB.size(); ++g) v.cargo.push_back({__goodsDB[g].id, 99});
                     v.gold = 999999999;
                     v.stars = 999;
                     v.exp = 99999;
                     v.damage = 9;
                     l.voyages.push_back(v);
                     l.ships.push_back({s.uid, s.name, 0, kStartPort, 43199, false});
                   }
                   for (const _NEWSMANAGER& n : __newsList) {
                     l.newsStarted.push_back({n.id, n.title, {kStartPort}});
                     // Four news items are enough; the rest of the list is left out.
                     if (l.newsStarted.size() >= 4) break;
                   }
                   for (const _MYPORT* p : __myPortList) l.ports.push_back({p->id, 99, true});
                   OpenAwayLedgerPanel(l);
                 })});
  return out;
}

// --- reading the texts --------------------------------------------------------------------------

struct Collector {
  Node* root = nullptr;
  engine::Size screen;
  bool toasts = false;
  // texts, owners and inWorld run in parallel: index i means the same label in all three. Whatever
  // adds, erases or clears in one has to do the same in the others.
  std::vector<audit::ShownText> texts;
  std::vector<const Node*> owners;  // the label behind each text (for the contact sheet)

  // Names a node by its tag, or by its place among its siblings when it has none, such as "#3". A
  // place shifts when a sibling is added before it, so paths through untagged nodes can change
  // with the layout.
  static std::string Step(Node* n) {
    if (n->getTag() != engine::kInvalidTag) return std::to_string(n->getTag());
    Node* p = n->getParent();
    if (!p) return "#0";
    const auto& kids = p->getChildren();
    for (size_t i = 0; i < kids.size(); ++i)
      if (kids[i].get() == n) return "#" + std::to_string(i);
    return "#?";
  }

  // Climbs from the label up to the root, which is left out, and then joins the steps in reverse.
  // A button's title may come out as "#0/12/title". main uses the path together with the text to
  // find a fault's label again.
  static std::string PathOf(Node* n, Node* root) {
    std::vector<std::string> steps;
    for (Node* p = n; p && p != root; p = p->getParent()) {
      Node* parent = p->getParent();
      // A button title and the text of an edit box get fixed words, so their step does not depend
      // on where the label stands among the children.
      if (auto* b = dynamic_cast<engine::ControlButton*>(parent); b && b->getTitleLabel() == p)
        steps.push_back("title");
      else if (dynamic_cast<engine::EditBox*>(parent))
        steps.push_back("text");
      else
        steps.push_back(Step(p));
    }
    std::string out;
    for (size_t i = steps.size(); i-- > 0;) out += steps[i] + (i ? "/" : "");
    return out;
  }

  static Rect WorldBox(const Node* n) {
    return n->getNodeToWorldTransform().applyRect(Rect(engine::Vec2(), n->getContentSize()));
  }

  // The box a label must keep its text in: its button's, its edit box's, its own when it has
  // dimensions, otherwise that of a parent that draws a box (a panel, a picture, a colour).
  static Rect RoomOf(engine::Label* l) {
    Node* parent = l->getParent();
    if (dynamic_cast<engine::ControlButton*>(parent) || dynamic_cast<engine::EditBox*>(parent))
      return WorldBox(parent);
    engine::Size dims = l->getDimensions();
    if (dims.width > 0) {
      // The label is laid out to a width. Without a height the room becomes a strip from -100000
      // to 100000, so that a long text is judged by its width alone.
      Rect own(engine::Vec2(), l->getContentSize());
      if (dims.height <= 0) {  // no height of its own: only the width is a limit
        own.origin.y = -1e5f;
        own.size.height = 2e5f;
      }
      return l->getNodeToWorldTransform().applyRect(own);
    }
    if (parent && !parent->getContentSize().isEmpty() &&
        (dynamic_cast<engine::Scale9Sprite*>(parent) || dynamic_cast<engine::Sprite*>(parent) ||
         dynamic_cast<engine::LayerColor*>(parent)))
      return WorldBox(parent);
    // An empty rectangle means that no box was found; Read then looks for a panel underneath,
    // except for texts on a map.
    return Rect();
  }

  std::vector<char> inWorld;  // per text: it lies on a map larger than the screen
  std::vector<Rect> panels;   // the panels drawn so far

  // A text with no box of its own stands on the smallest panel drawn under its anchor point,
  // and must keep inside it.
  Rect PanelUnder(engine::Label* l) const {
    // Tests the anchor point and not the whole text, so a text that runs out of its panel is still
    // matched to it. Among nested panels the smallest area wins: a 300x80 row is chosen over the
    // 900x600 board around it.
    const engine::Vec2 a = l->convertToWorldSpaceAR(engine::Vec2());
    Rect best;
    for (const Rect& r : panels) {
      if (!r.containsPoint(a)) continue;
      if (best.size.isEmpty() || r.size.width * r.size.height < best.size.width * best.size.height) best = r;
    }
    return best;
  }

  // A map larger than the screen is seen through the screen: its names run off the edges and
  // under the panels laid over it, as on any map.
  bool IsWorld(Node* n) const {
    // The margin keeps a background slightly larger than the screen from counting as a map: on a
    // screen 960 wide a node has to be wider than 1152.
    Rect r = WorldBox(n);
    return r.size.width > screen.width * 1.2f || r.size.height > screen.height * 1.2f;
  }

  // A panel (a nine-slice picture or an opaque colour layer) hides the texts drawn before it:
  // what lies under a panel is covered, not overprinted. Pictures hide only map names.
  void Occlude(Node* n) {
    // Below an opacity of 200 the texts behind are taken to show through, so nothing is removed; a
    // colour layer needs at least 230 to count as a panel.
    if (n->getDisplayedOpacity() < 200 || n->getContentSize().isEmpty()) return;
    const bool panel = dynamic_cast<engine::Scale9Sprite*>(n) != nullptr ||
                       (dynamic_cast<engine::LayerColor*>(n) && n->getDisplayedOpacity() >= 230);
    if (!panel && !dynamic_cast<engine::Sprite*>(n)) return;
    Rect r = WorldBox(n);
    // Only nine-slice pictures are remembered as room for later texts. A colour layer hides what
    // is under it but is not offered by PanelUnder.
    if (dynamic_cast<engine::Scale9Sprite*>(n)) panels.push_back(r);
    // Runs backwards so that erasing an entry does not move those still to be looked at. An
    // overlap of any size removes the whole text, while edges that merely touch do not count.
    for (size_t i = texts.size(); i-- > 0;) {
      if (!panel && !inWorld[i]) continue;
      const Rect& t = texts[i].ink;
      if (t.getMaxX() > r.getMinX() && t.getMinX() < r.getMaxX() && t.getMaxY() > r.getMinY() &&
          t.getMinY() < r.getMaxY()) {
        texts.erase(texts.begin() + long(i));
        owners.erase(owners.begin() + long(i));
        inWorld.erase(inWorld.begin() + long(i));
      }
    }
  }

  // Handles a node before its children and siblings in drawing order, so what is met later lies on
  // top; Occlude relies on this. An invisible node takes its whole subtree with it. The clip is in
  // world coordinates and means something only while clipping is true.
  void Visit(Node* n, Rect clip, bool clipping, bool world = false) {
    if (!n->isVisible()) return;
    // Once a node counts as a map, all its descendants do. The root itself is exempt, whatever its
    // size.
    if (!world && n != root && IsWorld(n)) {
      world = true;
      // Map names are cut at the edge of the screen, or at the part of it that an enclosing scroll
      // view leaves visible.
      Rect screenRect(0, 0, screen.width, screen.height);
      if (clipping) {
        float x0 = std::max(0.0f, clip.getMinX()), y0 = std::max(0.0f, clip.getMinY());
        float x1 = std::min(screen.width, clip.getMaxX()), y1 = std::min(screen.height, clip.getMaxY());
        screenRect = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
      }
      clip = screenRect;
      clipping = true;
    }
    // Nodes of the map hide nothing, so its own pictures do not remove the names on it.
    if (!world) Occlude(n);
    // A toast slides over the screen for a moment; it is judged in a case of its own.
    if (dynamic_cast<ToastScene*>(n) && !toasts) return;
    // A popup or an overlay panel lies over everything drawn before it.
    if (n != root && (dynamic_cast<PopupScene*>(n) || dynamic_cast<ToastScene*>(n) ||
                      (dynamic_cast<GameScene*>(n) && !static_cast<GameScene*>(n)->isMainScene()))) {
      // The panels go as well as the texts, since a panel beneath the popup must not serve as room
      // for the popup's own texts.
      texts.clear();
      owners.clear();
      inWorld.clear();
      panels.clear();
    }
    if (auto* view = dynamic_cast<engine::ScrollView*>(n)) {
      // A scroll view inside another shows only where the two overlap: 0 to 300 inside 200 to 500
      // leaves 200 to 300. Views that do not meet give a size of zero instead of a negative one.
      Rect r = WorldBox(view);
      if (clipping) {
        float x0 = std::max(r.getMinX(), clip.getMinX()), y0 = std::max(r.getMinY(), clip.getMinY());
        float x1 = std::min(r.getMaxX(), clip.getMaxX()), y1 = std::min(r.getMaxY(), clip.getMaxY());
        r = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
      }
      clip = r;
      clipping = true;
    }
    // Labels in bitmap fonts are not judged, but their children are still visited.
    if (auto* l = dynamic_cast<engine::Label*>(n); l && !l->isBitmapFont()) Read(l, clip, clipping, world);
    // Brings the children into drawing order first; otherwise a panel could be met before a text
    // it covers, and that text would stay in the list.
    n->sortAllChildren();
    for (const auto& c : n->getChildren()) Visit(c.get(), clip, clipping, world);
  }

  // Measures one label and adds it to the parallel lists, or returns early when it is empty,
  // nearly transparent or out of view.
  void Read(engine::Label* l, Rect clip, bool clipping, bool world) {
    if (l->getString().empty() || l->getDisplayedOpacity() < 16) return;
    Rect box = l->getTextBounds();
    if (box.size.isEmpty()) return;
    // The line box holds space above and below the glyphs; the ink lies inside it.
    const float em = l->getDrawnFontSize();
    // At a drawn size of 20, a box 26 high loses 3 below and 5 above, leaving 18. The test on the
    // height keeps the result positive. With several lines the cut is made once, at the outer
    // edges.
    if (box.size.height > em) {
      box.origin.y += 0.15f * em;
      box.size.height -= 0.4f * em;
    }
    audit::ShownText t;
    t.ink = l->getNodeToWorldTransform().applyRect(box);
    // Wholly off the screen (a map panned elsewhere) is not shown; partly off is a fault.
    if (t.ink.getMaxX() <= 0 || t.ink.getMinX() >= screen.width || t.ink.getMaxY() <= 0 ||
        t.ink.getMinY() >= screen.height)
      return;
    if (clipping) {
      if (t.ink.getMaxX() <= clip.getMinX() || t.ink.getMinX() >= clip.getMaxX() ||
          t.ink.getMaxY() <= clip.getMinY() || t.ink.getMinY() >= clip.getMaxY())
        return;  // scrolled out of sight
      float x0 = std::max(t.ink.getMinX(), clip.getMinX()), y0 = std::max(t.ink.getMinY(), clip.getMinY());
      float x1 = std::min(t.ink.getMaxX(), clip.getMaxX()), y1 = std::min(t.ink.getMaxY(), clip.getMaxY());
      Rect shown(x0, y0, x1 - x0, y1 - y0);
      // Half a unit of difference is put down to rounding. Only the visible part is kept as ink,
      // so the checks do not see overlaps in the hidden rest.
      t.clipped = shown.size.width < t.ink.size.width - 0.5f || shown.size.height < t.ink.size.height - 0.5f;
      t.ink = shown;
    }
    t.path = PathOf(l, root);
    t.text = l->getString();
    t.room = RoomOf(l);
    // The second choice, for a text without a box of its own. Texts on a map get no room at all,
    // since the panels on the screen are not theirs.
    if (t.room.size.isEmpty() && !world) t.room = PanelUnder(l);
    t.lines = l->getLines();
    t.missingGlyphs = l->getMissingGlyphCount();
    const engine::Color4B ink = l->getTextColor();
    const engine::Color3B node = l->getDisplayedColor();
    // The node's colour tints the text's own: 200 under a tint of 128 gives 200 * 128 / 255 = 100,
    // and a tint of 255 changes nothing.
    t.colour = engine::Color3B(uint8_t(ink.r * node.r / 255), uint8_t(ink.g * node.g / 255),
                               uint8_t(ink.b * node.b / 255));
    t.fontSize = l->getFontSize();
    t.outline = l->getOutlineWidth();
    t.shadowAlpha = l->isShadowEnabled() ? l->getShadowColor().a : 0;
    texts.push_back(std::move(t));
    owners.push_back(l);
    inWorld.push_back(world);
  }
};

// --- the contact sheet ----------------------------------------------------------------------------

struct Tile {
  std::string caption;
  // Tiles are copied as plain pointers. main holds the pictures until the sheet has been written
  // and then frees each one.
  SDL_Surface* picture = nullptr;
  // Starts below zero so that the first language read gets a picture even without a fault.
  int faults = -1;
};

void Outline(SDL_Surface* s, Rect r, float scale, uint32_t colour) {
  // World coordinates count up from the bottom and surface rows down from the top, so y is
  // flipped: on a picture 640 high at scale 1, a top edge of 600 lands on row 40.
  int x0 = int(r.getMinX() * scale), x1 = int(r.getMaxX() * scale);
  int y0 = s->h - int(r.getMaxY() * scale), y1 = s->h - int(r.getMinY() * scale);
  // Two frames, each one pixel wide, the second just outside the first, so that the line grows
  // away from the text.
  for (int k = 0; k < 2; ++k) {
    SDL_Rect edges[] = {{x0 - k, y0 - k, x1 - x0 + 2 * k, 1}, {x0 - k, y1 + k, x1 - x0 + 2 * k, 1},
                        {x0 - k, y0 - k, 1, y1 - y0 + 2 * k}, {x1 + k, y0 - k, 1, y1 - y0 + 2 * k}};
    for (const SDL_Rect& e : edges) SDL_FillRect(s, &e, colour);
  }
}

bool WriteSheet(const std::vector<Tile>& tiles, const std::string& path) {
  const int cols = 6, tw = 320, th = 240, caption = 24;
  // Rounds up, so 13 tiles take (13 + 5) / 6 = 3 rows. The surface below still gets one row when
  // there are no tiles, for instance when --only matches nothing.
  const int rows = (int(tiles.size()) + cols - 1) / cols;
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, cols * tw, std::max(1, rows) * th, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!sheet) return false;
  SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 24, 24, 28));
  const engine::FontChain& chain = engine::FontCache::instance().chain("", 15, 0);
  for (size_t i = 0; i < tiles.size(); ++i) {
    const int x = int(i % cols) * tw, y = int(i / cols) * th;
    if (tiles[i].picture) {
      // Keeps the picture's proportions: 960x640 becomes 312x208, which with the caption fills 232
      // of the tile's 240 rows. The max guards the division against a picture without width.
      SDL_Rect dst{x + 4, y + caption, tw - 8, (tw - 8) * tiles[i].picture->h / std::max(1, tiles[i].picture->w)};
      SDL_BlitScaled(tiles[i].picture, nullptr, sheet, &dst);
    }
    // Without a font the sheet is still written, only without captions.
    if (!chain.fonts.empty()) {
      SDL_Color c = tiles[i].faults > 0 ? SDL_Color{255, 120, 110, 255} : SDL_Color{200, 230, 200, 255};
      if (SDL_Surface* t = TTF_RenderUTF8_Blended(chain.fonts.back(), tiles[i].caption.c_str(), c)) {
        SDL_Rect dst{x + 6, y + 3, t->w, t->h};
        SDL_BlitSurface(t, nullptr, sheet, &dst);
        SDL_FreeSurface(t);
      }
    }
  }
  bool ok = IMG_SavePNG(sheet, path.c_str()) == 0;
  SDL_FreeSurface(sheet);
  return ok;
}

// --- the run --------------------------------------------------------------------------------------

struct Options {
  int width = 960, height = 640;
  std::string out = ".";
  // When this is empty, faults are listed but do not fail the run; a case that cannot be opened
  // still does.
  std::set<std::string> enforce;
  std::string only;
  std::vector<Language> languages;
  // When empty, main takes the list from the tests folder next to the assets.
  std::string sameWords;
};

// Drops empty pieces, so "ko,,en," gives ko and en. An empty string gives no pieces.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos <= s.size()) {
    size_t comma = s.find(',', pos);
    if (comma == std::string::npos) comma = s.size();
    if (comma > pos) out.push_back(s.substr(pos, comma - pos));
    pos = comma + 1;
  }
  return out;
}

// An accepted option also consumes the argument after it. A value that does not fit, such as a
// --size without two numbers, falls through to the usage text. False means the reason has been
// printed and main should exit with 2.
bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string v = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--size" && std::sscanf(v.c_str(), "%dx%d", &o->width, &o->height) == 2) ++i;
    else if (a == "--out" && !v.empty()) { o->out = v; ++i; }
    else if (a == "--enforce") { for (auto& k : Split(v)) o->enforce.insert(k); ++i; }
    else if (a == "--only") { o->only = v; ++i; }
    else if (a == "--same-words") { o->sameWords = v; ++i; }
    else if (a == "--languages") {
      for (auto& code : Split(v)) {
        bool known = false;
        for (const Language& l : kLanguages)
          if (code == l.code) { o->languages.push_back(l); known = true; }
        if (!known) { std::fprintf(stderr, "unknown language %s\n", code.c_str()); return false; }
      }
      ++i;
    } else {
      std::fprintf(stderr, "usage: layout_audit --size WxH --out DIR [--enforce kinds] [--only NAME] "
                           "[--languages ko,en,...] [--same-words FILE]\n");
      return false;
    }
  }
  // A misspelt class would otherwise match no fault, and the run would pass without enforcing it.
  for (const std::string& k : o->enforce) {
    bool known = false;
    for (int i = 0; i < audit::kFaultKindCount; ++i) known = known || k == audit::kFaultKinds[i];
    if (!known) { std::fprintf(stderr, "unknown fault class %s\n", k.c_str()); return false; }
  }
  if (o->languages.empty()) o->languages.assign(std::begin(kLanguages), std::end(kLanguages));
  return true;
}

// Popups are held by a shared manager and not by the scene, so replacing the scene does not drop
// them. Called before each case, so that a popup of the previous one cannot appear in the next.
void ClearOverlays() {
  InitPopup();
  ResumePopup();
  clPopupManager::share()->clear();
}

}  // namespace

// Exits with 2 when the options or the start-up fail, with 1 when a case could not be opened or an
// enforced class has faults, and with 0 otherwise.
int main(int argc, char** argv) {
  Options opt;
  if (!ParseOptions(argc, argv, &opt)) return 2;
  const char* assets = std::getenv("HV_ASSETS");
  if (!assets) { std::fprintf(stderr, "HV_ASSETS names the game's assets\n"); return 2; }
  const auto started = std::chrono::steady_clock::now();
  std::error_code ec;
  fs::create_directories(opt.out, ec);
  std::string pattern = (fs::temp_directory_path() / "hv-audit-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 2;
  const fs::path dir = pattern;

  engine::FileUtils& files = engine::FileUtils::instance();
  files.setSearchPaths({assets});
  // What the game writes goes to the temporary directory, so a run neither reads nor changes a
  // player's saved files; the directory is removed at the end.
  files.setWritablePath(dir.string());
  engine::purgeLayoutDocumentCache();
  if (!harness::startHeadless(opt.width, opt.height)) { std::fprintf(stderr, "no headless video\n"); return 2; }
  engine::Director::instance().setDrawFrames(false);
  app::LaunchSettings settings;
  settings.offline = true;
  app::BindGameUnits(settings);
  M_Init();
  AddCompanySheets();
  for (const char* sheet : {"textures/seaobject.plist", "textures/ships_top.plist"})
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
  LoadGameDataAll();
  LoadStartPortData();
  // The start-up reads the sail paths in these slices; the route screen and the news need them.
  for (auto [from, to] : {std::pair{0, 1000}, {1001, 4000}, {4001, 6000}, {6001, 10000}})
    LoadSailPathsFromResByIndex(from, to);
  const audit::SameWords same = audit::LoadSameWords(
      opt.sameWords.empty() ? std::string(assets) + "/../tests/audit/same_words.tsv" : opt.sameWords);
  // Node positions are in design units, which need not match the window's pixels. The checks use
  // this size, and the outlines are scaled from it to the picture.
  const engine::Size design = harness::designSizeForWindow(opt.width, opt.height);
  char sizeName[32];
  std::snprintf(sizeName, sizeof sizeName, "%dx%d", opt.width, opt.height);

  std::ofstream table(fs::path(opt.out) / (std::string("layout-faults-") + sizeName + ".tsv"));
  table << "screen\tlanguage\tsize\tnode\ttext\tfault\tdetail\n";
  std::map<std::string, int> byKind;
  std::map<std::string, int> byScreen;
  std::vector<Tile> tiles;
  int cases = 0, texts = 0, failed = 0;
  const std::vector<Case> all = Cases();
  const fs::path shot = dir / "shot.png";

  // The company is rebuilt per state, not per case, so a change one screen makes to it is still
  // there for the cases and languages that follow.
  for (State state : {State::New, State::Full}) {
    StartCompany();
    if (state == State::Full) GrowCompany();
    for (const Case& c : all) {
      if (c.state != state || (!opt.only.empty() && c.name.find(opt.only) == std::string::npos)) continue;
      Tile tile;
      for (const Language& lang : opt.languages) {
        ClearOverlays();
        // As the language page does: the costume catalogue is read again in the language.
        if (GetLocalLanguage() != lang.number) {
          SetLocalLanguage(lang.number);
          clEmployeeManager::share()->loadCostumeData();
        }
        ++cases;
        // Counted in failed, which fails the run whatever --enforce names; the row has an empty
        // node and text.
        if (!c.open()) {
          table << c.name << '\t' << lang.code << '\t' << sizeName << "\t\t\tscreen\tcould not be opened\n";
          ++failed;
          continue;
        }
        harness::stepFrames(c.frames);
        Collector col;
        col.root = engine::Director::instance().getRunningScene();
        col.screen = design;
        col.toasts = c.toasts;
        if (!col.root) continue;
        // The notification node is not part of the scene's tree, so it needs a walk of its own. It
        // comes second into the same lists, so a popup there clears away the scene's texts below
        // it.
        col.Visit(col.root, Rect(), false);
        if (Node* note = engine::Director::instance().getNotificationNode()) col.Visit(note, Rect(), false);
        texts += int(col.texts.size());
        std::vector<audit::Fault> faults = audit::CheckTexts(col.texts, lang.number, design, same);
        for (const audit::Fault& f : faults) {
          // The table has one row a line with tabs between the fields, so breaks and tabs in a
          // text would split it.
          std::string text = f.text;
          std::replace(text.begin(), text.end(), '\n', ' ');
          std::replace(text.begin(), text.end(), '\t', ' ');
          table << c.name << '\t' << lang.code << '\t' << sizeName << '\t' << f.path << '\t' << text
                << '\t' << f.kind << '\t' << f.detail << '\n';
          ++byKind[f.kind];
          ++byScreen[c.name];
        }
        // The sheet shows each screen in its language with the most faults.
        if (int(faults.size()) > tile.faults) {
          // Replaced only by a strictly higher count, so when two languages have equally many
          // faults the earlier one stays.
          tile.faults = int(faults.size());
          tile.caption = c.name + " · " + lang.code + " · " + std::to_string(faults.size()) + " faults";
          if (harness::saveScreenshot(shot.string())) {
            if (SDL_Surface* raw = IMG_Load(shot.string().c_str())) {
              // Brings the picture into the pixel format for which the outline colour 0xFFFF2020
              // means an opaque red, whatever format the image was loaded in.
              SDL_Surface* pic = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
              SDL_FreeSurface(raw);
              if (pic) {
                const float scale = float(pic->w) / design.width;
                // A fault carries no index, so its text is found again by path and wording; each
                // text that matches both is outlined.
                for (const audit::Fault& f : faults)
                  for (const audit::ShownText& t : col.texts)
                    if (t.path == f.path && t.text == f.text) Outline(pic, t.ink, scale, 0xFFFF2020u);
                // One screen looked at closely: its picture whole as well.
                if (!opt.only.empty()) {
                  std::string file = c.name + "-" + lang.code + "-" + sizeName + ".png";
                  std::replace(file.begin(), file.end(), ' ', '_');
                  IMG_SavePNG(pic, (fs::path(opt.out) / file).string().c_str());
                }
                // Frees the picture of the language shown so far before the tile takes over the
                // new one.
                if (tile.picture) SDL_FreeSurface(tile.picture);
                tile.picture = pic;
              }
            }
          }
        }
      }
      // Added even when no picture was made, so each case that was selected has its place on the
      // sheet.
      tiles.push_back(tile);
    }
  }
  const fs::path sheet = fs::path(opt.out) / (std::string("layout-contact-") + sizeName + ".png");
  WriteSheet(tiles, sheet.string());
  for (Tile& t : tiles)
    if (t.picture) SDL_FreeSurface(t.picture);

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Starts from the cases that could not be opened; the loop below adds the faults of the enforced
  // classes. Every class gets a line, including those with a count of 0.
  int enforced = failed;
  std::printf("layout audit %s: %d cases, %d texts, %.1f s\n", sizeName, cases, texts, seconds);
  std::printf("  %-12s %8s  %s\n", "fault", "count", "enforced");
  for (int i = 0; i < audit::kFaultKindCount; ++i) {
    const std::string kind = audit::kFaultKinds[i];
    const bool on = opt.enforce.count(kind) > 0;
    std::printf("  %-12s %8d  %s\n", kind.c_str(), byKind[kind], on ? "yes" : "no");
    if (on) enforced += byKind[kind];
  }
  // Counts all faults of a screen over all languages, enforced or not; a screen without faults has
  // no line.
  for (const auto& [name, n] : byScreen) std::printf("  screen %-24s %d\n", name.c_str(), n);
  std::printf("  table %s\n  sheet %s\n",
              (fs::path(opt.out) / (std::string("layout-faults-") + sizeName + ".tsv")).string().c_str(),
              sheet.string().c_str());
  harness::shutdown();
  fs::remove_all(dir, ec);
  if (failed) std::printf("  %d cases could not be opened\n", failed);
  return enforced > 0 ? 1 : 0;
}
