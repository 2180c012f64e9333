// The staff screens headless: the tabs and their cards, hiring (the price shown is the price
// paid, nothing charged when the staff is full), choosing an employee for a ship, the level-up
// offer, renaming, the skill popups and the rules that keep one secretary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "economy/currency.h"
#include "economy/play_record.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/edit_box.h"
#include "engine/testing.h"
#include "fleet/ship.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "screens/staff/employee_card.h"
#include "screens/staff/employee_costume_scene.h"
#include "screens/staff/employee_info_scene.h"
#include "screens/staff/employee_scene.h"
#include "screens/staff/new_costume_scene.h"
#include "fleet/fleet_view.h"
#include "tests/screens/company_fixture.h"

namespace {

namespace harness = engine::testing;
using Card = GameEmployeeScene::Card;

// Shared helpers for the staff tests. list() and info() cast the scene on top and give null when
// it is another screen, so a test uses them both to reach a screen and to check which one is open.
class Staff : public CompanyFixture {
 protected:
  clEmployeeManager* staff() { return clEmployeeManager::share(); }
  GameEmployeeScene* list() { return dynamic_cast<GameEmployeeScene*>(GameScene::sharedScene()); }
  GameEmployeeInfoScene* info() { return dynamic_cast<GameEmployeeInfoScene*>(GameScene::sharedScene()); }
  GameEmployeeScene* openList(int tab, int workType = 0, int workID = 0) {
    run(GameEmployeeScene::scene(tab, workType, workID));
    GameEmployeeScene* s = list();
    // The list fills its cards over several frames, and cardNode() needs the built node. The wait
    // ends once the built count equals the card count, or after its limit of 40.
    if (s) stepUntil([s] { return s->cardsBuilt() == int(s->cards().size()); }, 40);
    return s;
  }
  // An idle employee holding a skill of that work.
  int addIdle(int work) {
    // The record is made for the wanted work, so it carries a matching skill, and is then set idle
    // before it joins the staff. The id is returned so that a test can fetch the stored record
    // with get().
    _EMPLOYEE e = staff()->makeData(work, 0);
    e.workType = kWorkIdle;
    e.workID = 0;
    staff()->addEmployee(e);
    return e.uniqID;
  }
  // Needs a secretary in slot 1: the record is read without a null check.
  int secretaryID() { return staff()->getByWork(kWorkSecretary, 1)->uniqID; }
};

TEST_F(Staff, SecretaryTabShowsOpenAndLockedSlotsByLevel) {
  // Level 12 lies below the first threshold of 15, so the cards are the secretary, one open slot
  // and three locked ones.
  rm.level = 12;
  GameEmployeeScene* s = openList(GameEmployeeScene::kTabSecretary);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->cards().size(), 5u);
  EXPECT_EQ(s->cards()[0].kind, Card::Employee);
  EXPECT_EQ(s->cards()[1].kind, Card::SecretarySlot);
  EXPECT_FALSE(s->cards()[1].locked);
  // The fixture plays in Korean: no caption stays in English.
  EXPECT_EQ(label(s->cardNode(0), "9/3"), "레벨");
  const std::string level = "레벨";
  // Levels for cards 2, 3 and 4, read as unlock[k - 2]: card 3 takes unlock[1] and its caption
  // must read "레벨 30".
  const int unlock[] = {15, 30, 50};
  for (int k = 2; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(s->cards()[size_t(k)].locked);
    EXPECT_EQ(label(s->cardNode(k), "40/1"), level + " " + std::to_string(unlock[k - 2]));
  }
  s->tapCard(3);
  ASSERT_NE(popup("잠김"), nullptr);
  EXPECT_EQ(list(), s) << "a locked slot opens nothing";
}

TEST_F(Staff, HiringWithAFullStaffChargesNothing) {
  rm.level = 1;  // room for one: the secretary
  // Plenty of gold and stars, so that a refusal can come from the full staff and not from a lack
  // of money.
  SetGold(1000000);
  SetCristal(1000);
  GameEmployeeScene* s = openList(GameEmployeeScene::kTabAll);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->cards()[0].kind, Card::Add);
  s->tapCard(0);
  EXPECT_NE(popup("레벨 부족"), nullptr);
  // The answer is delivered straight to the handler, with no hire question open. The room for one
  // more has to be checked again there, not just when the card is tapped.
  s->doPopupOK(GameEmployeeScene::kPopupHireGold);  // even a stale answer hires no one
  EXPECT_EQ(GetGold(), 1000000);
  EXPECT_EQ(staff()->getCountAll(), 1);
}

TEST_F(Staff, HiringPaysTheShownPriceAndTheNewCardIsMarked) {
  rm.level = 5;
  SetGold(1000000);
  GameEmployeeScene* s = openList(GameEmployeeScene::kTabAll);
  ASSERT_NE(s, nullptr);
  // Read once before the hire, so that the card, the question and the charge are all held against
  // the same number.
  const int price = staff()->getHireCost();
  EXPECT_EQ(label(s->cardNode(0), "20/2"), M_ItoCost(price));
  s->tapCard(0);
  const _POPUP* ask = popup("직원 채용");
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->cost, price);
  EXPECT_EQ(GetGold(), 1000000) << "asked before paying";
  harness::stepFrames(2);
  ASSERT_TRUE(harness::tapButton("KEY_POPUP_OK")) << "the cost popup answers";
  harness::stepFrames(2);
  EXPECT_EQ(GetGold(), 1000000 - price);
  // The new employee joins the staff with the payment, before the hire screen is confirmed: one
  // secretary plus one hire.
  ASSERT_EQ(staff()->getCountAll(), 2);
  GameEmployeeInfoScene* hire = info();
  ASSERT_NE(hire, nullptr);
  EXPECT_EQ(hire->type(), GameEmployeeInfoScene::kTypeHire);
  EXPECT_TRUE(hire->isState("hire"));
  // Kept as a plain id because the hire screen closes before the list is searched for the card.
  const int hired = hire->uniqID();
  // Saves made up to here are dropped, so the comparison below proves that confirming the hire
  // saves exactly once.
  saves.clear();
  ASSERT_TRUE(harness::tapButton("press_HireOK"));
  EXPECT_EQ(saves, std::vector<bool>{true});
  // stepUntil gives a negative number when the condition does not come true within its limit,
  // hence the check for 0 or more.
  ASSERT_GE(stepUntil([this] { return list() != nullptr; }, 90), 0) << "the thank-you closes the screen";
  GameEmployeeScene* back = list();
  stepUntil([back] { return back->cardsBuilt() == int(back->cards().size()); }, 40);
  // Stays -1 when no card has the hired id; the check after the loop then stops the test before
  // cardNode() gets a bad index.
  int index = -1;
  for (size_t i = 0; i < back->cards().size(); ++i)
    if (back->cards()[i].id == hired) index = int(i);
  ASSERT_GE(index, 0);
  EXPECT_TRUE(visible(back->cardNode(index), "60")) << "the new card is marked";
  // The list has used up the id of the new card: -1 means that no card is waiting to be marked.
  EXPECT_EQ(staff()->newCardID, -1);
}

TEST_F(Staff, AnEmptyShipSlotChoosesAnIdleCaptain) {
  rm.level = 10;
  const int captain = addIdle(kWorkCaptain);
  addIdle(kWorkEngineer);  // idle, but no captain's skill
  _SHIPDATA* ship = GetMyShipByIndex(0);
  ASSERT_NE(ship, nullptr);
  // The work constant serves as the tab number here: the captain tab is opened with kWorkCaptain.
  GameEmployeeScene* captains = openList(kWorkCaptain);
  ASSERT_NE(captains, nullptr);
  ASSERT_EQ(captains->cards()[0].kind, Card::ShipSlot);
  // A ship slot carries the uid of its ship in id, where an employee card carries the employee's
  // uniqID.
  EXPECT_EQ(captains->cards()[0].id, ship->uid);
  captains->tapCard(0);
  harness::stepFrames(2);
  GameEmployeeScene* choose = list();
  // The choice is a second list on top of the first. The first stays alive underneath, which is
  // why its pointer can be compared and used again at the end.
  ASSERT_NE(choose, captains);
  EXPECT_TRUE(choose->chooseMode());
  stepUntil([choose] { return choose->cardsBuilt() == int(choose->cards().size()); }, 40);
  ASSERT_EQ(choose->cards().size(), 2u) << "the hire card and the one idle captain";
  EXPECT_EQ(choose->cards()[1].id, captain);
  choose->tapCard(1);
  harness::stepFrames(2);
  ASSERT_NE(info(), nullptr);
  EXPECT_TRUE(info()->isState("select"));
  ASSERT_TRUE(harness::tapButton("press_Select"));
  harness::stepFrames(2);
  // Selecting moves the captain from idle with workID 0 to the captain's post, with the ship's uid
  // as workID.
  EXPECT_EQ(staff()->get(captain)->workType, kWorkCaptain);
  EXPECT_EQ(staff()->get(captain)->workID, ship->uid);
  EXPECT_FALSE(saves.empty());
  EXPECT_EQ(list(), captains) << "both the info screen and the choice close";
  // The uncovered list builds its cards anew, and the first one changes from a ship slot to the
  // employee who took it.
  stepUntil([captains] { return captains->cardsBuilt() == int(captains->cards().size()); }, 40);
  EXPECT_EQ(captains->cards()[0].kind, Card::Employee);
}

TEST_F(Staff, ALevelUpOfferDeclinedIsGoneAndOneLeftIsKept) {
  rm.level = 10;
  // A list is put underneath first, so that the offer pushed over it has a screen to return to.
  run(GameEmployeeScene::scene(0, 0, 0));
  const int before = staff()->getCountAll();
  engine::Director::instance().pushScene(
      GameEmployeeInfoScene::scene(GameEmployeeInfoScene::kTypeHireOffer, 0, 0, 0));
  harness::stepFrames(2);
  GameEmployeeInfoScene* offer = info();
  ASSERT_NE(offer, nullptr);
  // The candidate counts as staff as soon as the offer opens. Declining therefore has to remove
  // someone, while leaving with Back keeps them.
  EXPECT_EQ(staff()->getCountAll(), before + 1);
  EXPECT_EQ(offer->offerPrice(), staff()->getHireCost() / 4);
  // Pressing Fire just asks; the removal comes with the answer, given here directly through
  // doPopupOK().
  offer->press_Fire();
  offer->doPopupOK(GameEmployeeInfoScene::kPopupFire);
  EXPECT_EQ(staff()->getCountAll(), before);

  // Gives the declined offer time to close before the second one is pushed.
  harness::stepFrames(2);
  engine::Director::instance().pushScene(
      GameEmployeeInfoScene::scene(GameEmployeeInfoScene::kTypeHireOffer, 0, 0, 0));
  harness::stepFrames(2);
  ASSERT_TRUE(harness::tapButton("press_Back"));
  EXPECT_EQ(staff()->getCountAll(), before + 1);
}

TEST_F(Staff, RenamingToNothingRestoresAndLongNamesStayWhole) {
  const int id = secretaryID();
  // A copy, because the edits below change the stored record itself.
  const std::string old = staff()->get(id)->name;
  run(GameEmployeeInfoScene::scene(GameEmployeeInfoScene::kTypeView, id, 0, 0));
  GameEmployeeInfoScene* s = info();
  ASSERT_NE(s, nullptr);
  auto* box = engine::findLayoutNode<engine::EditBox>(s, "0/30/3");
  ASSERT_NE(box, nullptr);
  // The callbacks are called by hand in the order of a real edit: begin, change, end. The empty
  // text is judged at the end, where the old name comes back.
  s->editBoxEditingDidBegin(box);
  s->editBoxTextChanged(box, "");
  s->editBoxEditingDidEnd(box);
  EXPECT_EQ(std::string(staff()->get(id)->name), old);

  std::string longName;
  for (int i = 0; i < 64; ++i) longName += "한";  // 192 bytes
  s->editBoxEditingDidBegin(box);
  s->editBoxTextChanged(box, longName);
  s->editBoxEditingDidEnd(box);
  const std::string kept = staff()->get(id)->name;
  // One byte of the array is left for the closing zero.
  EXPECT_LE(kept.size(), sizeof(_EMPLOYEE::name) - 1);
  // Each letter here takes three bytes. With room for 127 bytes, for example, 42 letters fit and
  // make 126; a plain cut at 127 would leave a remainder of 1.
  EXPECT_EQ(kept.size() % 3, 0u) << "no character is cut in half";
  EXPECT_EQ(kept, longName.substr(0, kept.size()));
}

// Needs no fixture, as the function works on the string alone. The table pairs an input with the
// expected length in bytes: 130 letters are cut to 127, while 125 letters plus a two-byte one make
// exactly 127 and stay whole.
TEST(StaffNames, FitEmployeeNameCutsAtCharacterBoundaries) {
  const struct {
    std::string in;
    size_t bytes;
  } cases[] = {
      {"Mina", 4},
      {std::string(127, 'a'), 127},
      {std::string(130, 'a'), 127},
      {std::string(126, 'a') + "é", 126},  // the two-byte letter would end past 127
      {std::string(125, 'a') + "é", 127},
  };
  // The message on failure is the byte length of the input, which helps to find the row.
  for (const auto& c : cases) EXPECT_EQ(FitEmployeeName(c.in).size(), c.bytes) << c.in.size();
}

TEST_F(Staff, SkillPopupsInfoAtTheEmployeesLevelUpgradeBelowIt) {
  rm.level = 10;
  const int id = addIdle(kWorkCaptain);
  // Points at the stored record, not at a copy: the level written below is what the screen and the
  // manager see.
  _EMPLOYEE* e = staff()->get(id);
  ASSERT_NE(e->skill[0].skillID, 0);
  // The starting point for both halves: a fresh skill stands at its employee's level, so there is
  // nothing to upgrade and a tap just informs.
  ASSERT_EQ(e->skill[0].level, e->level);
  run(GameEmployeeInfoScene::scene(GameEmployeeInfoScene::kTypeView, id, 0, 0));
  GameEmployeeInfoScene* s = info();
  ASSERT_NE(s, nullptr);
  s->tapSkill(0);
  ASSERT_NE(popup(GetLocalString(e->skill[0].arg)), nullptr) << "the information popup";
  EXPECT_EQ(popup("능력 업그레이드"), nullptr);

  // Clears the popups so far, so that the next lookup cannot find an old one.
  InitPopup();
  // Lifts the employee above the skill, which makes the skill upgradable. It goes from 1 to 2
  // below, one level for one payment.
  e->level = 3;
  const int cost = staff()->upgradeSkillCost(e, 0);
  // Ten more than the cost, so that a balance of exactly 10 afterwards proves the charge.
  SetGold(cost + 10);
  // The record was changed behind the screen's back; the row shows the price after a refresh.
  s->refresh();
  EXPECT_EQ(label(s, "0/20/0/5"), M_ItoCost(cost));
  s->tapSkill(0);
  const _POPUP* ask = popup("능력 업그레이드");
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->cost, cost);
  s->doPopupOK(GameEmployeeInfoScene::kPopupUpgradeSkill);
  EXPECT_EQ(GetGold(), 10);
  EXPECT_EQ(e->skill[0].level, 2);

  // An empty slot teaches a new skill for 20 stars; without them nothing happens.
  InitPopup();
  // One star short of the price. The question still appears, and the refusal comes when it is
  // answered.
  SetCristal(19);
  s->tapSkill(2);
  ASSERT_NE(popup("새로운 능력 교육하기"), nullptr);
  s->doPopupOK(GameEmployeeInfoScene::kPopupAddSkill);
  EXPECT_EQ(e->skill[2].skillID, 0);
  EXPECT_EQ(GetCristal(), 19);
}

// Every new skill costs its stars, whichever empty row is tapped: the third row while the
// second is empty fills the second.
TEST_F(Staff, ANewSkillFromAnyEmptyRowCostsItsStars) {
  rm.level = 10;
  const int id = addIdle(kWorkCaptain);
  _EMPLOYEE* e = staff()->get(id);
  ASSERT_NE(e->skill[0].skillID, 0);
  ASSERT_EQ(e->skill[1].skillID, 0);
  run(GameEmployeeInfoScene::scene(GameEmployeeInfoScene::kTypeView, id, 0, 0));
  GameEmployeeInfoScene* s = info();
  ASSERT_NE(s, nullptr);
  // The same third row is tapped twice. Round 0 fills skill[1], the first empty place, and round 1
  // fills skill[2].
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Refilled in both rounds, so that each must end at 30: a free second skill would leave 50.
    SetCristal(50);
    InitPopup();
    ASSERT_TRUE(harness::tapNode(engine::findLayoutNode(s, "0/20/2"))) << "the third row";
    harness::stepFrames(2);
    ASSERT_NE(popup("새로운 능력 교육하기"), nullptr);
    ASSERT_TRUE(harness::tapButton("KEY_POPUP_OK"));
    harness::stepFrames(2);
    EXPECT_EQ(GetCristal(), 50 - 20);
    EXPECT_NE(e->skill[1 + round].skillID, 0);
  }
  EXPECT_NE(e->skill[2].skillID, 0);
}

// Drawing another candidate costs what the one on screen cost: the level-up offer keeps its
// quarter price, and a star hire for a post draws again for that post.
TEST_F(Staff, AnotherCandidateCostsTheOfferPriceAndKeepsThePost) {
  rm.level = 10;
  SetGold(1000000);
  run(GameEmployeeScene::scene(0, 0, 0));
  engine::Director::instance().pushScene(
      GameEmployeeInfoScene::scene(GameEmployeeInfoScene::kTypeHireOffer, 0, 0, 0));
  harness::stepFrames(2);
  ASSERT_NE(info(), nullptr);
  // Remembered before the redraw, which must ask for this price and then show it again.
  const int offer = info()->offerPrice();
  EXPECT_EQ(offer, HireOfferPrice(staff()->getHireCost()));
  ASSERT_TRUE(harness::tapButton("press_HireNew"));
  harness::stepFrames(2);
  const _POPUP* ask = popup("직원 채용");
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->cost, offer);
  ASSERT_TRUE(harness::tapButton("KEY_POPUP_OK"));
  // The redraw may bring a new screen object, so info() is fetched again instead of keeping a
  // pointer across it.
  harness::stepFrames(3);
  EXPECT_EQ(GetGold(), 1000000 - offer);
  ASSERT_NE(info(), nullptr);
  EXPECT_EQ(info()->type(), GameEmployeeInfoScene::kTypeHireOffer);
  EXPECT_EQ(info()->offerPrice(), offer);

  // A captain drawn with stars for a ship: every redraw is a captain again.
  InitPopup();
  _SHIPDATA* ship = GetMyShipByIndex(0);
  ASSERT_NE(ship, nullptr);
  run(GameEmployeeScene::scene(GameEmployeeScene::kTabAll, 0, 0));
  // With -1 in place of an employee id the screen draws a new candidate, here for the captain's
  // post on this ship.
  engine::Director::instance().pushScene(
      GameEmployeeInfoScene::scene(GameEmployeeInfoScene::kTypeHire, -1, kWorkCaptain, ship->uid));
  harness::stepFrames(2);
  // Several redraws in a row, so that one captain drawn by luck does not hide a lost post.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NE(info(), nullptr);
    _EMPLOYEE* e = info()->employee();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->skill[0].workType, kWorkCaptain);
    EXPECT_EQ(e->workType, kWorkCaptain);
    // Gold and price are read anew in every round, since the balance falls with each redraw and
    // the price need not stay the same.
    const int gold = GetGold();
    const int price = staff()->getHireCost();
    InitPopup();
    ASSERT_TRUE(harness::tapButton("press_Hire"));
    harness::stepFrames(2);
    ASSERT_TRUE(harness::tapButton("KEY_POPUP_OK"));
    harness::stepFrames(3);
    // This is an ordinary hire, so a redraw costs the full price and not the quarter of the
    // level-up offer.
    EXPECT_EQ(GetGold(), gold - price);
  }
}

TEST_F(Staff, TheOnlySecretaryCannotRestOrBeFired) {
  const int id = secretaryID();
  run(GameEmployeeInfoScene::scene(GameEmployeeInfoScene::kTypeView, id, 0, 0));
  GameEmployeeInfoScene* s = info();
  ASSERT_NE(s, nullptr);
  s->press_Rest();
  EXPECT_NE(popup("비서"), nullptr);
  // The answer to a dismissal is sent without pressing Fire, so the handler itself must protect
  // the last secretary.
  s->doPopupOK(GameEmployeeInfoScene::kPopupFire);
  EXPECT_NE(staff()->get(id), nullptr);
  EXPECT_EQ(staff()->get(id)->workType, kWorkSecretary);
}

TEST_F(Staff, ACostumeIsBoughtForItsShownStarsAndALockedOneRefuses) {
  rm.level = 1;
  const int id = secretaryID();
  clEmployeeManager* s = staff();
  ASSERT_GT(s->getCostumeCount(), 1);
  // Looks for the first locked costume and the first unlocked one not being worn; -1 means none.
  // The unlocked one is required, the locked one is checked if the data has it.
  int open = -1, locked = -1;
  for (int i = 0; i < s->getCostumeCount(); ++i) {
    const _COSTUME* c = s->getCostumeDataByIndex(i);
    if (s->isCostumeLocked(*c)) { if (locked < 0) locked = i; }
    else if (c->id != s->get(id)->modelType && open < 0) open = i;
  }
  ASSERT_GE(open, 0);
  run(GameEmployeeScene::scene(0, 0, 0));
  engine::Director::instance().pushScene(GameEmployeeCostumeScene::scene(id));
  harness::stepFrames(2);
  auto* screen = dynamic_cast<GameEmployeeCostumeScene*>(GameScene::sharedScene());
  ASSERT_NE(screen, nullptr);
  stepUntil([screen, s] { return screen->picturesBuilt() == s->getCostumeCount(); }, 200);
  if (locked >= 0) {
    screen->showIndex(locked);
    // Gives the screen time to move to the costume before its buttons are looked at.
    harness::stepFrames(20);
    EXPECT_FALSE(visible(screen, "20/3")) << "no buy button on a locked costume";
    EXPECT_TRUE(visible(screen, "20/6"));
  }
  screen->showIndex(open);
  harness::stepFrames(20);
  EXPECT_EQ(screen->current(), open);
  const _COSTUME* c = s->getCostumeDataByIndex(open);
  EXPECT_EQ(label(screen, "20/1"), M_ItoCost(c->price));
  // Three stars more than the price, so that exactly 3 must be left.
  SetCristal(c->price + 3);
  // Noted before the purchase, because buying also puts the costume on and moves the old one to
  // prevModelType.
  const int wore = s->get(id)->modelType;
  screen->press_Select();
  const _POPUP* ask = popup(c->name);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->cost, c->price);
  // Cost type 1 goes with stars, matching the balance checked after the purchase.
  EXPECT_EQ(ask->costType, 1);
  screen->doPopupOK(GameEmployeeCostumeScene::kPopupBuy);
  EXPECT_EQ(GetCristal(), 3);
  EXPECT_EQ(s->get(id)->modelType, c->id);
  EXPECT_EQ(s->prevModelType, wore);
  EXPECT_FALSE(saves.empty());
}

TEST_F(Staff, TheLevelUpNoticesOpenTheNewCostumeAndTheHireOffer) {
  rm.level = 10;
  run(GameEmployeeScene::scene(0, 0, 0));
  // The notices reach the screens through these callbacks, so both must be bound before they are
  // called.
  const FleetView& view = GetFleetView();
  ASSERT_TRUE(view.openNewCostume);
  ASSERT_TRUE(view.openHireOffer);
  const _COSTUME* costume = staff()->getCostumeDataByIndex(1);
  ASSERT_NE(costume, nullptr);
  view.openNewCostume(*costume);
  harness::stepFrames(2);
  auto* shown = dynamic_cast<GameNewCostumeScene*>(GameScene::sharedScene());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->costumeID(), costume->id);
  EXPECT_EQ(label(shown, "2"), GetLocalString(costume->name));
  ASSERT_TRUE(harness::tapButton("press_Back"));
  harness::stepFrames(2);
  // The old pointer is just compared, not followed, since its screen may be gone after Back.
  EXPECT_NE(dynamic_cast<GameNewCostumeScene*>(GameScene::sharedScene()), shown);
  const int before = staff()->getCountAll();
  view.openHireOffer();
  harness::stepFrames(2);
  ASSERT_NE(info(), nullptr);
  EXPECT_EQ(info()->type(), GameEmployeeInfoScene::kTypeHireOffer);
  EXPECT_TRUE(info()->isState("hire new"));
  EXPECT_EQ(staff()->getCountAll(), before + 1);
}

// Looks: the list and the info screen in Korean and English, narrow and wide.
struct LookCase {
  int width;
  int language;
  // Goes into the picture's file name and into the test's name, so it has to stay plain letters,
  // digits or underscores for GoogleTest.
  const char* code;
};

// Runs the staff fixture at the width of each case; the language is set by the test body.
class StaffLooks : public Staff, public ::testing::WithParamInterface<LookCase> {
 protected:
  int width() const override { return GetParam().width; }
  // Saves the screen as, for example, staff_all_en_960.png in the fixture's folder, and again in
  // HV_SCREENSHOT_DIR when that is set. Popups are cleared first so that none covers the picture,
  // and English runs also check that no Korean label is left.
  void shot(const std::string& name) {
    InitPopup();
    harness::stepFrames(2);
    if (GetParam().language == LANG_ENGLISH) ExpectNoKoreanLabels(name);
    const std::string file = name + "_" + GetParam().code + "_" + std::to_string(GetParam().width) + ".png";
    EXPECT_TRUE(harness::saveScreenshot((dir_ / file).string()));
    if (const char* out = std::getenv("HV_SCREENSHOT_DIR"))
      harness::saveScreenshot((std::filesystem::path(out) / file).string());
  }
};

TEST_P(StaffLooks, ListAndInfo) {
  // Set before any screen opens, so that the labels are built in the right language.
  SetLocalLanguage(GetParam().language);
  rm.level = 12;
  SetGold(250000);
  SetCristal(80);
  const int captain = addIdle(kWorkCaptain);
  // One captain at work and two idle employees give the list both kinds of card to draw.
  staff()->setWork(captain, kWorkCaptain, GetMyShipByIndex(0)->uid);
  addIdle(kWorkPort);
  addIdle(kWorkEngineer);
  openList(GameEmployeeScene::kTabAll);
  shot("staff_all");
  list()->selectTab(GameEmployeeScene::kTabSecretary);
  stepUntil([this] { return list()->cardsBuilt() == int(list()->cards().size()); }, 40);
  shot("staff_secretaries");
  // Puts the captain's level above that of the skill, so that the info picture includes an upgrade
  // price.
  staff()->get(captain)->level = 4;
  engine::Director::instance().pushScene(
      GameEmployeeInfoScene::scene(GameEmployeeInfoScene::kTypeView, captain, 0, 0));
  shot("staff_info");
  engine::Director::instance().pushScene(GameEmployeeCostumeScene::scene(captain));
  harness::stepFrames(40);
  shot("staff_costumes");
}

INSTANTIATE_TEST_SUITE_P(Screens, StaffLooks,
                         ::testing::Values(LookCase{960, LANG_KOREAN, "ko"}, LookCase{960, LANG_ENGLISH, "en"},
                                           LookCase{1138, LANG_KOREAN, "ko"}, LookCase{1138, LANG_ENGLISH, "en"}),
                         [](const auto& info) {
                           // Gives names such as ko960 and en1138. Code and width together keep
                           // them unique, which GoogleTest requires.
                           return std::string(info.param.code) + std::to_string(info.param.width);
                         });

}  // namespace
