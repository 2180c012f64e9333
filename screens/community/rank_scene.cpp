/*
 * Shows a leaderboard whose data sits in the shared QuorRank object: the screen sends requests and
 * polls the lists thirty times a second instead of waiting for replies. scene() puts the board's
 * key and kind into two globals, which onEnter() reads to ask for the first rows. From then on
 * update() copies the list sizes and has setList() add rows to the visible page, while
 * updateList() fills in pictures and port counts that arrive later. Picking a grade changes the
 * key and resets the board, so the same loop builds it again.
 */
#include "screens/community/rank_scene.h"

#include <algorithm>
#include <cstdlib>

#include "economy/data_record.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout_contract.h"
#include "engine/layout_reader.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "online/rank.h"
#include "screens/common/toast.h"
#include "screens/start/logo_scene.h"
#include "screens/community/community_hooks.h"
#include "screens/community/community_ui.h"
#include "screens/community/offline_note.h"
#include "staff/employee.h"
#include "world/port_db.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;
using community::SetLabel;
using community::SetVisible;

// The key sent with the list requests: "World", a grade's keyword or a port id as text.
// resetList() also parses it for the title, so a port must be stored as its number to have its
// name shown.
std::string __keyworkd = "World";
// 0 for a grade league, 1 for the all-time board or a port. It decides the starting page and
// whether resetList() fills in the league texts.
int32_t __rankType = 1;

namespace {

// Both layouts share one list of nodes because the code addresses them by the same tag paths. For
// a page the first number is the page itself: "2/10/31" is child 31 of node 10 on page 2.
const engine::LayoutContract RankContract(const char* file) {
  return {
      .file = file,
      .owner = "GameRankScene",
      .rootClass = "GameRankScene",
      .nodes = {{"0/0", "scroll"}, {"1/0", "scroll"}, {"1/11", "any"}, {"0/10/10", "label"},
                {"0/10/20/0", "label"}, {"0/10/2/0/0", "label"}, {"0/10/2/0/1", "label"},
                {"0/10/2/0/2", "label"}, {"0/10/2/0/3", "label"}, {"0/10/2/0/5", "any"},
                {"0/10/2/0/10/0", "label"}, {"0/10/4/1", "any"}, {"2/10/30", "label"},
                {"2/10/31", "label"}, {"2/60/0/0", "label"}, {"2/60/4/1", "label"},
                {"2/60/0/10", "any"}, {"2/60/0/11", "any"}, {"2/50", "any"}, {"10", "any"}},
      .callbacks = {"press_Back", "press_Tab_World", "press_Tab_Friend", "press_Tab_Grade",
                    "press_Rank", "press_Facebook", "press_Invite"},
      .sequences = {"loading"},
  };
}
const engine::LayoutContractRegistration kRankContract(RankContract("scenes/GameRankScene.ccbi"));
const engine::LayoutContractRegistration kPortRankContract(RankContract("scenes/GamePortRankScene.ccbi"));
// setList() runs "my rank list" on the player's own row and "rank" on the others, so a row layout
// needs both sequences.
const engine::LayoutContractRegistration kRankRowContract({
    .file = "scenes/UIListRankNode.ccbi",
    .owner = "GameRankScene",
    .nodes = {{"0/0", "label"}, {"0/1", "label"}, {"0/2", "label"}, {"0/3", "label"},
              {"0/4", "sprite"}, {"0/5", "any"}, {"0/10/0", "label"}, {"0/10/1", "any"}, {"0/10/2", "any"}},
    .sequences = {"rank", "my rank list"},
});
// Unlike the board's row, this one lists no 0/4 sprite and no reward marks under 0/10. On this
// page 0/10/0 carries the friend's port count instead of a reward.
const engine::LayoutContractRegistration kRankFriendRowContract({
    .file = "scenes/UIListRankFriendNode.ccbi",
    .owner = "GameRankScene",
    .nodes = {{"0/0", "label"}, {"0/1", "label"}, {"0/2", "label"}, {"0/3", "label"},
              {"0/5", "any"}, {"0/10/0", "label"}},
    .sequences = {"rank", "my rank list"},
});

// Vertical distance between rows, and also the least height onEnter() leaves a list.
constexpr float kRowGap = 60;

QuorRank* Rank() { return QuorRank::share(); }

// Rows carry their list index as tag, so a touched row leads back to its entry through here. The
// callers test the result for null.
_RANKUSER* Entry(int page, int i) {
  return page == 0 ? Rank()->getRankListByIndex(i) : Rank()->getFriendRankListByIndex(i);
}

}  // namespace

RefPtr<GameRankScene> GameRankScene::create() {
  RefPtr<GameRankScene> s(new GameRankScene());
  return s->init() ? s : nullptr;
}

// The argument "World" selects the player's own grade league, while the key "World" belongs to the
// "Top" board. The two must not be confused.
RefPtr<engine::Scene> GameRankScene::scene(const std::string& keyword) {
  const char* file = "scenes/GamePortRankScene.ccbi";
  if (keyword == "World") {
    __rankType = 0;
    __keyworkd = GetGradeKeyword(rm.grade);
    file = "scenes/GameRankScene.ccbi";
  } else if (keyword == "Top") {
    __rankType = 1;
    __keyworkd = "World";
  } else {
    __rankType = 1;
    __keyworkd = keyword;
    // A port name is replaced by its id; a keyword that gives no positive id is kept as it is.
    if (const int id = GetPortDataRank(keyword.c_str()); id > 0) __keyworkd = std::to_string(id);
  }
  for (const char* sheet : {"textures/ui.plist", "textures/flags.plist", "textures/secretaryFace.plist"})
    M_AddSpriteFramesWithFile(sheet);
  return makeScene<GameRankScene>(file, "GameRankScene");
}

RefPtr<engine::Scene> GameRankScene::sceneForArg(int arg) {
  if (arg == 0) return scene("World");
  if (arg == kRankArgTop) return scene("Top");
  // An id without port data falls back to the "Top" board.
  const _PORTDB* db = GetPortData(arg);
  if (!db) return scene("Top");
  __rankType = 1;
  RefPtr<engine::Scene> s = scene(db->name);
  // The id is known here, so it replaces whatever the lookup by name gave. Setting it after
  // scene() is still in time, because the key is first read in onEnter().
  __keyworkd = std::to_string(arg);
  return s;
}

bool GameRankScene::init() {
  if (!GameScene::init()) return false;
  auto page = [this](int p) {
    return [this, p](Node*, int) {
      M_PlayEffect("sound/effect/button");
      // Without a page 2 the tab is ignored, since switching would make updateList() hide the
      // other pages with nothing to show in their place.
      if (p == 2 && !pageNode(2)) return;
      currentPage_ = p;
    };
  };
  bindLayoutCallback("press_Tab_World", page(0));
  bindLayoutCallback("press_Tab_Friend", page(1));
  bindLayoutCallback("press_Tab_Grade", page(2));
  // The button's tag is the grade. A call without a sender becomes -1, which pressRank() turns
  // down.
  bindLayoutCallback("press_Rank", [this](Node* s, int) { pressRank(s ? s->getTag() : -1); });
  bindLayoutCallback("press_Facebook", [this](Node*, int) {
    M_PlayEffect("sound/effect/button");
    if (isTouchEnabled()) community::ToggleSocialLogin();
  });
  bindLayoutCallback("press_Invite", [](Node*, int) {
    M_PlayEffect("sound/effect/button");
    if (const auto& f = GetCommunityHooks().socialInvite) f();
  });
  bindLayoutCallback("press_Shop", [](Node*, int) { M_PlayEffect("sound/effect/button"); });
  schedule([this](float dt) { update(dt); }, 1.0f / 30, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  setUpDone_ = false;
  Rank()->worldRecord.badge = false;
  selectedGrade_ = rm.grade;
  friendsRefetched_ = false;
  // Kept so that update() reacts only to a sign-in that happens while this screen exists, not to
  // one made before.
  wasSignedIn_ = community::SocialIsLogin();
  return true;
}

Node* GameRankScene::pageNode(int page) const { return const_cast<GameRankScene*>(this)->getChildByTag(page); }

// The list is child 0 of its page. The result is null when the page is absent or that child is no
// scroll view.
engine::ScrollView* GameRankScene::listOf(int page) const {
  Node* p = pageNode(page);
  return p ? dynamic_cast<engine::ScrollView*>(p->getChildByTag(0)) : nullptr;
}

// The layout changes and first requests run on the first entry only: the banner shifts are
// relative to the current positions, so a second run would push the pages down again. The row
// listeners are renewed on every entry.
void GameRankScene::onEnter() {
  GameScene::onEnter();
  community::ShowResources(getChildByTag(10), true);
  if (!setUpDone_) {
    setUpDone_ = true;
    const float banner = getBannerHeight();
    for (int i = 0; i < 3; ++i) {
      Node* p = pageNode(i);
      if (!p) continue;
      p->setPositionY(p->getPositionY() - banner);
      if (engine::ScrollView* view = listOf(i)) {
        // The page drops by the banner's height and its list gets shorter by the same amount. A
        // list 500 high with a banner of 50 gives 450, which setList() then uses as the least
        // content height.
        viewHeight_ = std::max(kRowGap, view->getViewSize().height - banner);
        view->setViewSize(engine::Size(view->getViewSize().width, viewHeight_));
      }
      // Raised by as much as its page was lowered, so node 50 keeps its place on the screen.
      if (Node* fixed = p->getChildByTag(50)) fixed->setPositionY(fixed->getPositionY() + banner);
    }
    if (Node* hint = engine::findLayoutNode(this, "1/11")) hint->setPositionY(hint->getPositionY() - banner / 2);
    // Looked up before any row is built, because showReward() shows nothing while boardEvent_ is
    // null.
    boardEvent_ = Rank()->getEventList(__keyworkd);
    resetList(0);
    resetList(1);
    resetList(2);
    Rank()->requestList(__keyworkd, "0", 0, 20);
    Rank()->requestFriendsList(__keyworkd, 0, 20);
    // A league opens on the grade page if the layout has one; every other board opens on page 0.
    currentPage_ = __rankType == 0 && pageNode(2) ? 2 : 0;
    secondsOnScreen_ = 0;
    if (const _EMPLOYEE* secretary = clEmployeeManager::share()->getByWork(1, 1)) {
      const std::string file = "textures/secrytary/style_" + std::to_string(secretary->modelType) + ".png";
      // The holder is emptied only once the picture file is known to exist, so otherwise it keeps
      // what the layout put there.
      if (Node* holder = engine::findLayoutNode(this, "2/50"); holder && engine::FileUtils::instance().isFileExist(file)) {
        holder->removeAllChildren();
        if (RefPtr<engine::Sprite> pic = engine::Sprite::create(file)) {
          pic->setScale(0.6f);
          holder->addChild(pic);
        }
      }
    }
    updateList();
  }
  for (int i = 0; i < 2; ++i) {
    // The old listener goes first, so that entering again does not leave two on the same list.
    community::StopListening(rowTouches_[i]);
    rowTouches_[i] = community::ListenToList(this, listOf(i));
  }
}

void GameRankScene::update(float) {
  QuorRank* rank = Rank();
  pages_[currentPage_].myRank = rank->listRecord.rank;
  pages_[0].rowCount = rank->getRankListSize();
  pages_[1].rowCount = rank->getFriendRankListSize();
  // One row per tick spreads out the cost of loading row layouts: twenty rows take twenty ticks,
  // about two thirds of a second. A hidden board waits until its tab is opened.
  if (currentPage_ < 2 && pages_[currentPage_].rowsBuilt < pages_[currentPage_].rowCount) setList(currentPage_);
  updateList();
  for (int page = 0; page < 2; ++page) ShowOfflineNote(listOf(page));
  const bool hint = QuorNetwork::share()->getFriendDataSize() == 0 && !community::SocialIsLogin();
  SetVisible(this, "1/11", hint);
  if (community::SocialIsLogin() && !wasSignedIn_) {
    // Signing in while the board is up starts the game over with the social account.
    wasSignedIn_ = true;
    engine::Director& director = engine::Director::instance();
    // Popping to the root first means that the replacement takes the place of the root scene,
    // leaving none of the old game's scenes underneath.
    director.popToRootScene();
    director.replaceScene(GameLogoScene::scene());
  }
}

// The friends page shows the place among friends, but the reward is looked up by the place on the
// whole board on both pages. A place below 1 is shown as "-".
void GameRankScene::fillOwnBlock(int page) {
  Node* block = engine::findLayoutNode(pageNode(page), "10/2/0");
  if (!block) return;
  QuorRank* rank = Rank();
  const int place = page == 1 ? rank->listRecord.friendRank : rank->listRecord.rank;
  SetLabel(block, "0", place > 0 ? std::to_string(place) : "-");
  SetLabel(block, "1", QuorNetwork::share()->getUserName());
  SetLabel(block, "2", M_ItoCost(rank->listRecord.score));
  SetLabel(block, "3", std::string(GetLocalString("LEVEL")) + " " + std::to_string(rm.level));
  if (!community::SetFrame(block, "4", std::string(M_GetLocalCode()) + ".png")) SetVisible(block, "4", false);
  showReward(block->getChildByTag(10), rank->listRecord.rank);
}

// Hides the mark first, so a place without a reward, or a board without an event, ends up with
// none. Items 201 and 200 each have their own child; another item shows just its count.
void GameRankScene::showReward(Node* mark, int place) {
  if (!mark) return;
  mark->setVisible(false);
  const _RANKEVENTREWARD* reward = boardEvent_ ? Rank()->getEventListReward(boardEvent_, place) : nullptr;
  if (!reward) return;
  mark->setVisible(true);
  SetVisible(mark, "1", reward->reward_item == 201);
  SetVisible(mark, "2", reward->reward_item == 200);
  SetLabel(mark, "0", M_ItoCost(reward->item_count));
}

// Adds at most one row per call and keeps its position in pages_[page]. A nextIndex of 0 means a
// fresh start, which empties the view, sizes it and fills the player's own block before the first
// row.
void GameRankScene::setList(int page) {
  engine::ScrollView* view = listOf(page);
  PageState& st = pages_[page];
  if (!view) return;
  const float width = view->getViewSize().width;
  if (st.nextIndex == 0) {
    // The height is set only at the start, so eight spare rows leave room for the gap and the rows
    // requested later around the player. With 20 entries it is 28 * 60 + 20 = 1700, and the first
    // row sits at 1660.
    const float height = std::max(viewHeight_, (st.rowCount + 8) * kRowGap + 20);
    st.nextRowY = height - 40;
    extraRequested_ = false;
    community::EmptyList(view);
    view->setContainerSize(engine::Size(width, height));
    view->setContentOffset(view->minContainerOffset());
    fillOwnBlock(page);
  }
  if (st.nextIndex < st.rowCount) {
    const int i = st.nextIndex;
    if (const _RANKUSER* e = Entry(page, i)) {
      RefPtr<Node> row = M_MakeCCBI(page == 0 ? "scenes/UIListRankNode.ccbi" : "scenes/UIListRankFriendNode.ccbi");
      if (row) {
        row->setPosition(Vec2(width / 2, st.nextRowY - i * kRowGap));
        row->setTag(i);
        // The test for an empty id keeps entries without one from matching a player who has no id
        // either.
        const bool mine = !e->uniqid.empty() && e->uniqid == QuorNetwork::share()->getUniqID();
        // An entry without a rank of its own is numbered by its position, so index 0 shows 1.
        SetLabel(row.get(), "0/0", std::to_string(e->rank < 1 ? i + 1 : e->rank));
        SetLabel(row.get(), "0/1", mine && community::SocialIsLogin() ? QuorNetwork::share()->getUserName() : e->name);
        SetLabel(row.get(), "0/2", M_ItoCost(e->score));
        SetLabel(row.get(), "0/3", std::string(GetLocalString("LEVEL")) + " " + std::to_string(mine ? rm.level : e->level));
        M_RunAnimationCCBI(row.get(), mine ? "my rank list" : "rank");
        if (!community::SetFrame(row.get(), "0/4", e->country + ".png")) SetVisible(row.get(), "0/4", false);
        SetVisible(row.get(), "0/10", false);
        if (page == 0) {
          showReward(engine::findLayoutNode(row.get(), "0/10"), e->rank < 1 ? i + 1 : e->rank);
          Node* holder = engine::findLayoutNode(row.get(), "0/5");
          // The entry's picture takes precedence; the drawn face stands in only when there is none
          // and the model type is positive.
          if (e->picture) {
            community::AddCirclePicture(holder, e->picture);
          } else if (e->modelType > 0 && holder) {
            if (RefPtr<engine::Sprite> face = M_MakeSprite("face_style_" + std::to_string(e->modelType) + ".png")) {
              face->setScale(0.45f);
              face->setPosition(Vec2(25.5f, 25.5f));
              holder->addChild(face);
            }
          }
        } else {
          // This only asks for the friend's data. updateList() shows the port count once the
          // answer is there.
          QuorNetwork::share()->loadUserData("port_ship", e->uniqid);
          if (const _FRIENDDATA* fr = QuorNetwork::share()->getFriendData(e->uniqid); fr && fr->picture)
            community::AddCirclePicture(engine::findLayoutNode(row.get(), "0/5"), fr->picture);
        }
        view->getContainer()->addChild(row);
      }
    }
    // Counted even when the entry or its layout is missing, so one hole leaves an empty place
    // instead of stopping the rows after it. After index 19 the base moves down by 60: from 1660
    // it becomes 1600, which puts row 20 at 400 rather than 460.
    st.nextIndex += 1;
    st.rowsBuilt += 1;
    // One empty row between the top 20 and the rows around the player.
    if (i == 19) st.nextRowY -= kRowGap;
  }
  // A player outside the top 20 gets a second request for the ranks nearby, once per fill. Rank
  // 100 asks from 96 to 102; rank 22 asks from 21 to 27, as the lower limit keeps the top 20 from
  // being requested twice.
  if (page == 0 && st.rowCount == 20 && pages_[0].myRank > 20 && !extraRequested_) {
    extraRequested_ = true;
    const int from = std::max(21, pages_[0].myRank - 4);
    Rank()->requestAddList(__keyworkd, "0", from, from + 6);
  }
  countdown_ = Rank()->remainingTime;
}

// Runs every tick and must stay repeatable: it shows the current page and adds to finished rows
// only what they still lack.
void GameRankScene::updateList() {
  for (int i = 0; i < 3; ++i)
    if (Node* p = pageNode(i)) p->setVisible(i == currentPage_);
  for (int page = 0; page < 2; ++page) {
    engine::ScrollView* view = listOf(page);
    if (!view || !view->getContainer() || page != currentPage_) continue;
    for (const auto& row : view->getContainer()->getChildren()) {
      if (page == 0) {
        Node* holder = engine::findLayoutNode(row.get(), "0/5");
        const _RANKUSER* e = Rank()->getRankListByIndex(row->getTag());
        // Only an empty holder receives a picture, so repeated ticks do not stack sprites and a
        // drawn face stays.
        if (holder && holder->getChildrenCount() == 0 && e && e->picture) community::AddCirclePicture(holder, e->picture);
      } else if (row->getTag() > 0) {
        Node* mark = engine::findLayoutNode(row.get(), "0/10");
        const _RANKUSER* e = Rank()->getFriendRankListByIndex(row->getTag());
        // A mark that is already visible has its count, so the row is skipped on later ticks.
        if (mark && !mark->isVisible() && e)
          if (const _NETUSERDATA* card = QuorNetwork::share()->getUserSaveData(e->uniqid)) {
            mark->setVisible(true);
            SetLabel(mark, "0", std::to_string(card->ports.size()));
          }
      }
    }
  }
  const bool hintNow = community::IsVisible(this, "1/11");
  // Asks for the friends again at most once, after the hint gave way to a signed-in account with
  // friends. Setting nextIndex back to 0 makes setList() clear the old rows before it adds new
  // ones.
  if (currentPage_ == 1 && !friendsRefetched_ && hintWasVisible_ && community::SocialIsLogin() &&
      QuorNetwork::share()->getFriendDataSize() > 0) {
    friendsRefetched_ = true;
    Rank()->requestFriendsList(__keyworkd, 0, 20);
    pages_[1].rowsBuilt = pages_[1].nextIndex = 0;
  }
  hintWasVisible_ = hintNow;
}

// Forgets a page's building progress and writes its heading. On a board that is no league, page 2
// is left at that, since its texts are about grades.
void GameRankScene::resetList(int page) {
  pages_[page] = PageState();
  if (page < 2) community::EmptyList(listOf(page));
  Node* p = pageNode(page);
  if (!p || (page == 2 && __rankType == 1)) return;
  // The grade page explains the leagues; the player's own row belongs to the boards.
  if (page == 2) SetVisible(p, "10/2", false);
  countdown_ = Rank()->remainingTime;
  SetVisible(p, "10/20", countdown_ >= 1);
  if (countdown_ >= 1) SetLabel(p, "10/20/0", M_GetTimeString(countdown_));
  if (__rankType == 1) {
    // A key that is not a number parses as 0 and gets the world title, while "12" gets the name of
    // port 12 if it has data.
    const int port = std::atoi(__keyworkd.c_str());
    if (const _PORTDB* db = port > 0 ? GetPortData(port) : nullptr)
      SetLabel(p, "10/10", GetLocalString(db->name));
    else SetLabel(p, "10/10", GetLocalString("월드"));
    return;
  }
  std::string title = GetLocalString("월드");
  // Grade 0 adds nothing to the title. The title follows the picked grade, whereas the marks and
  // texts below describe the player's own grade.
  if (selectedGrade_ > 0) title += std::string(" ") + GetGradeStr(selectedGrade_);
  SetLabel(p, "10/10", title);
  for (int i = 1; i <= 4; ++i) SetVisible(p, "10/4/" + std::to_string(i), i == rm.grade);
  // Grades above 3 have no next grade to name, so only the lower ones get the text with the income
  // limit and the grade that follows.
  if (rm.grade > 3) {
    SetLabel(p, "10/30", std::string(GetLocalString("월드")) + " " + GetGradeStr(rm.grade));
  } else {
    SetLabel(p, "10/30", community::FillText(GetLocalString("랭킹 등급 설명"),
                                             {M_ItoCost(GetGradeMaxCoin(rm.grade)), GetGradeStr(rm.grade + 1)}));
  }
  SetLabel(p, "10/31", M_ItoCost(long(GetDataRecord_TotalIncomeCoin())));
  for (int i = 0; i <= 4; ++i) {
    const std::string row = "60/" + std::to_string(i);
    SetLabel(p, row + "/0", GetGradeStr(i));
    SetLabel(p, row + "/1", std::string(M_ItoCost(GetGradeMinCoin(i))) + "+");
    SetVisible(p, row + "/10", i == rm.grade);
    SetVisible(p, row + "/11", i == rm.grade);
  }
}

void GameRankScene::timerSec(float) {
  AddPlaySeconds(1.0);
  PlayBGM();
  for (int i = 0; i < 3; ++i) {
    Node* p = pageNode(i);
    if (!p) continue;
    // Shown before it is lowered: a remaining time of 3 appears as 3, 2 and 1, and the next tick
    // hides it. setList() sets the value again with each row it handles.
    SetVisible(p, "10/20", countdown_ >= 1);
    if (countdown_ >= 1) SetLabel(p, "10/20/0", M_GetTimeString(countdown_));
  }
  countdown_ = std::max(0, countdown_ - 1);
  ++secondsOnScreen_;
}

void GameRankScene::pressRank(int grade) {
  // While the loading sequence runs, a new pick is held off for the first three seconds; after
  // that it is accepted even if loading has not ended.
  if (isState("loading") && secondsOnScreen_ < 3) {
    OpenToast("Please wait");
    return;
  }
  M_PlayEffect("sound/effect/button");
  if (grade < 0 || grade == selectedGrade_) return;
  // The grade and key must change before the calls below, because the request, the event lookup
  // and the title all read them.
  selectedGrade_ = grade;
  __keyworkd = GetGradeKeyword(grade);
  Rank()->requestList(__keyworkd, "0", 0, 20);
  boardEvent_ = Rank()->getEventList(__keyworkd);
  resetList(0);
  secondsOnScreen_ = 0;
}

// Serves both as press feedback and as selection: each call rescales all rows, and only the final
// one with ended set can choose a player.
void GameRankScene::touchRows(bool ended) {
  if (currentPage_ > 1) return;
  engine::ScrollView* view = listOf(currentPage_);
  if (!view || !view->getContainer()) return;
  const Vec2 inView = view->convertToNodeSpace(touchState().touchPos);
  // Rows scrolled out of sight still have boxes in the container, so the touch must also lie
  // within the visible part of the list.
  const bool inside = engine::Rect(Vec2(), view->getViewSize()).containsPoint(inView);
  const Vec2 p = view->getContainer()->convertToNodeSpace(touchState().touchPos);
  Node* hit = nullptr;
  for (const auto& row : view->getContainer()->getChildren()) {
    const bool under = inside && !hit && row->getBoundingBox().containsPoint(p);
    row->setScale(under && !ended ? 0.99f : 1.0f);
    if (under) hit = row.get();
  }
  // Only a tap selects, so letting go after dragging the list opens nothing.
  if (!ended || !hit || touchState().gesture != GESTURE_TAP) return;
  const _RANKUSER* e = Entry(currentPage_, hit->getTag());
  if (!e) return;
  QuorNetwork* net = QuorNetwork::share();
  // Data that is already present is not requested again. The id is stored before the scene is
  // popped, so the screen underneath can find it.
  if (!net->getUserSaveData(e->uniqid)) net->loadUserData("port_ship", e->uniqid);
  net->visitedUniqID = e->uniqid;
  press_Back(this, 0);
}

void GameRankScene::onTouchesBegan(const std::vector<engine::Touch*>& t, engine::Event* e) {
  if (isState("next")) return;
  // The base class handles the touch first, because touchRows() reads the position and gesture
  // from touchState().
  GameScene::onTouchesBegan(t, e);
  touchRows(false);
}
void GameRankScene::onTouchesMoved(const std::vector<engine::Touch*>& t, engine::Event* e) {
  if (isState("next")) return;
  GameScene::onTouchesMoved(t, e);
  touchRows(false);
}
void GameRankScene::onTouchesEnded(const std::vector<engine::Touch*>& t, engine::Event* e) {
  if (isState("next")) return;
  GameScene::onTouchesEnded(t, e);
  touchRows(true);
}

void GameRankScene::press_Back(Node*, int) {
  M_PlayEffect("sound/effect/button");
  // The row listeners are removed before the scene is popped, so no further touch reaches a list
  // that is going away.
  for (auto& l : rowTouches_) community::StopListening(l);
  engine::Director::instance().popScene();
}

void GameRankScene::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  if (key == engine::KeyCode::Back) press_Back(this, 1);
  else GameScene::onKeyReleased(key, event);
}
