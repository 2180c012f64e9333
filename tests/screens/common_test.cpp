// The scene framework headless: the gesture recogniser, the popup queue (order, expiry,
// pausing, answers), toasts and live notices.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/testing.h"
#include "foundation/helpers.h"
#include "screens/common/celebrations.h"
#include "screens/common/game_scene.h"
#include "screens/common/gesture.h"
#include "screens/common/live_notice.h"
#include "screens/common/placeholder_scene.h"
#include "screens/common/popup.h"
#include "screens/common/popup_scene.h"
#include "screens/common/toast.h"
#include "tests/screens/screen_fixture.h"

namespace {

namespace harness = engine::testing;
using engine::Vec2;

// ---- gestures ----

struct Stroke {
  // Printed when a case fails, since all cases share the same expectations.
  const char* name;
  std::vector<Vec2> points;  // down at the first, moves through the rest, up at the last
  int gesture;
};

// Plays a whole stroke into a fresh recogniser. Each touch is a pair of the current and the
// previous position; at the first and last event both are the same. The stroke needs at least one
// point, and with exactly one there are no moves, which makes a tap in place.
GestureState play(const Stroke& s) {
  GestureState g;
  g.began({{s.points.front(), s.points.front()}});
  for (size_t i = 1; i < s.points.size(); ++i) g.moved({{s.points[i], s.points[i - 1]}});
  g.ended({{s.points.back(), s.points.back()}});
  return g;
}

TEST(Gesture, StrokesAreRecognised) {
  // The y axis points up, so going from y 100 to 130 is a swipe up. The wobble strays at most 5
  // units from its start and is still a tap, while the swipes travel 30 or more mainly along one
  // axis. The diagonal has equal parts of both, so it is a drag.
  const Stroke cases[] = {
      {"tap in place", {{100, 100}}, GESTURE_TAP},
      {"tap with a small wobble", {{100, 100}, {104, 103}, {102, 101}}, GESTURE_TAP},
      {"swipe up", {{100, 100}, {101, 130}}, GESTURE_SWIPE_UP},
      {"swipe down", {{100, 100}, {99, 60}}, GESTURE_SWIPE_DOWN},
      {"swipe right", {{100, 100}, {140, 102}}, GESTURE_SWIPE_RIGHT},
      {"swipe left", {{100, 100}, {60, 98}}, GESTURE_SWIPE_LEFT},
      {"diagonal drag", {{100, 100}, {140, 140}}, GESTURE_DRAG},
  };
  for (const Stroke& s : cases) {
    GestureState g = play(s);
    EXPECT_EQ(g.gesture, s.gesture) << s.name;
    EXPECT_EQ(g.touchPhase, TOUCH_ENDED) << s.name;
    EXPECT_EQ(g.touchPos, s.points.back()) << s.name;
  }
}

TEST(Gesture, PinchScalesAndIsNoTap) {
  GestureState g;
  // The fingers land 100 units apart, which becomes the base that later distances are divided by.
  g.began({{{100, 100}, {100, 100}}, {{200, 100}, {200, 100}}});
  EXPECT_FLOAT_EQ(g.pinchStartDistance, 100);
  // The fingers move to x 75 and 225, so the distance is 150 and the factor 150 / 100 = 1.5.
  g.moved({{{75, 100}, {100, 100}}, {{225, 100}, {200, 100}}});
  EXPECT_EQ(g.gesture, GESTURE_PINCH);
  EXPECT_FLOAT_EQ(g.pinchScale, 1.5f);
  // Two fingers on one spot give no factor: the last one stays.
  g.moved({{{150, 100}, {150, 100}}, {{150, 100}, {150, 100}}});
  EXPECT_FLOAT_EQ(g.pinchScale, 1.5f);
  g.ended({{{150, 100}, {150, 100}}, {{150, 100}, {150, 100}}});
  // The fingers lift from the very spot of their last move, which must not turn the pinch into a
  // tap.
  EXPECT_NE(g.gesture, GESTURE_TAP);
}

TEST(Gesture, ANewTouchClearsTheLastGesture) {
  // The same recogniser is used again with a finished swipe in it; began has to clear the gesture
  // and take the new start point.
  GestureState g = play({"", {{10, 10}, {80, 12}}, GESTURE_SWIPE_RIGHT});
  g.began({{{300, 300}, {300, 300}}});
  EXPECT_EQ(g.gesture, GESTURE_NONE);
  EXPECT_EQ(g.touchStart, Vec2(300, 300));
}

// ---- popups ----

// A screen that counts the answers it receives.
class AnswerScene : public GameScene {
 public:
  static engine::RefPtr<AnswerScene> create() {
    engine::RefPtr<AnswerScene> s(new AnswerScene());
    return s->init() ? s : nullptr;
  }
  // The key of the answered popup arrives as the type. Keeping the keys in a list shows the order
  // of the answers as well as a doubled or missing one.
  void doPopupOK(int type) override { oks.push_back(type); }
  void doPopupNO(int type) override { nos.push_back(type); }
  std::vector<int> oks, nos;
};

// Runs an AnswerScene under each popup test. Opening a popup only queues it; the screen's frame
// timer puts it up, which is why the tests step frames between opening or tapping and looking at
// the result.
class Popups : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    engine::RefPtr<engine::Scene> scene = GameScene::makeScene<AnswerScene>(
        "scenes/GamePlaceholderScene.ccbi", "GamePlaceholderScene", &screen);
    ASSERT_NE(screen, nullptr);
    engine::Director::instance().runWithScene(scene);
    harness::stepFrames(2);
  }

  // Returns an empty string when no popup is up and "?" when one is up without a title label, so a
  // failed comparison tells the two apart.
  std::string shownTitle() const {
    PopupScene* p = PopupScene::sharedScene();
    if (!p) return "";
    auto* l = engine::findLayoutNode<engine::Label>(p, "0/1");
    return l ? l->getString() : "?";
  }

  // A plain pointer into the running scene. Once a test replaces that scene it must not be
  // followed any more.
  AnswerScene* screen = nullptr;
};

TEST_F(Popups, QueuedPopupsShowOneAfterAnother) {
  OpenPopup("first", "one", nullptr, 0, -1);
  // This one has an icon and the others have none (-1). The title is found at the same node either
  // way.
  OpenPopup("second", "two", nullptr, 0, 2);
  OpenPopup("third", "three", nullptr, 0, -1);
  harness::stepFrames(2);
  std::vector<std::string> seen;
  // A popup leaves the queue when it is closed, not when it is shown, so the sizes seen are 3, 2
  // and 1.
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(PopupScene::sharedScene(), nullptr) << "popup " << i;
    seen.push_back(shownTitle());
    // Only one at a time, and the queue still holds the one on screen.
    EXPECT_EQ(__popUpList.size(), size_t(3 - i));
    ASSERT_TRUE(harness::tapButton("KEY_POPUP_CLOSE"));
    harness::stepFrames(2);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_TRUE(IsPopupQueueIdle());
}

TEST_F(Popups, AnUntitledPopupNamesItselfInItsTitleBar) {
  // The language is global, so it is put back at the end for the tests that follow.
  const int language = GetLocalLanguage();
  SetLocalLanguage(LANG_ENGLISH);
  // The text is a key that gets looked up, and the empty title is replaced by a translated
  // default.
  OpenPopup("", "IAP_Success", nullptr, 0, -1);  // what a finished purchase says
  harness::stepFrames(2);
  EXPECT_EQ(shownTitle(), "Notice");
  auto* text = engine::findLayoutNode<engine::Label>(PopupScene::sharedScene(), "0/2/9");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getString(), "Purchase complete.");
  SetLocalLanguage(language);
}

TEST_F(Popups, ShareSendsTheSharesOwnTitleAndMessage) {
  struct Sent {
    std::string title, message, link;
    int gold = 0;
  };
  std::vector<Sent> sent;
  // The hooks are shared by the whole program. The replacement below refers to the local list of
  // sent shares, so the old hooks must be back before this test returns.
  OnlineHooks saved = GetOnlineHooks();
  GetOnlineHooks().fbIsLogin = [] { return true; };
  GetOnlineHooks().fbDoShare = [&sent](const std::string& title, const std::string& message,
                                               const std::string& link, const std::string&, int gold, int) {
    sent.push_back({title, message, link, gold});
  };
  const int language = GetLocalLanguage();
  SetLocalLanguage(LANG_ENGLISH);
  _POPUPSHARE share{};
  CopyPopupText(share.title, "Harbovale Tycoon, shared");
  CopyPopupText(share.message, "A new port");
  CopyPopupText(share.link, "https://example.invalid/");
  share.rewardGold = 300;
  // The popup's own title and text differ from those of the share, so sending the wrong pair would
  // show.
  OpenSharePopup("새로운 항구 오픈!", "the popup's own text", share, nullptr);
  // Without texts of its own the share sends the popup's, translated.
  _POPUPSHARE bare{};
  OpenSharePopup("새로운 항구 오픈!", "plain", bare, nullptr);
  // One popup per pass: tapping Share also finishes the popup, and the next pass finds the second
  // one.
  for (int i = 0; i < 2; ++i) {
    harness::stepFrames(2);
    ASSERT_NE(PopupScene::sharedScene(), nullptr);
    ASSERT_TRUE(harness::tapButton("KEY_POPUP_SHARE"));
  }
  GetOnlineHooks() = saved;
  SetLocalLanguage(language);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].title, "Harbovale Tycoon, shared");
  EXPECT_EQ(sent[0].message, "A new port");
  EXPECT_EQ(sent[0].link, "https://example.invalid/");
  EXPECT_EQ(sent[0].gold, 300);
  EXPECT_EQ(sent[1].title, GetLocalStringIn("새로운 항구 오픈!", LANG_ENGLISH));
  // Without this check the line before would also pass if the lookup merely handed back the Korean
  // text.
  EXPECT_NE(sent[1].title, "새로운 항구 오픈!");
  EXPECT_EQ(sent[1].message, "plain");
}

TEST_F(Popups, NoticesDoNotAnswerAndQuestionsDo) {
  // With OpenPopup, key 0 makes a notice, which closes without an answer; the keys 7 and 8 make
  // questions. No target is given, and the answers still reach the running screen.
  OpenPopup("notice", "ok closes", nullptr, 0, -1);
  OpenPopup("notice", "back closes", nullptr, 0, -1);
  OpenPopup("question", "yes", nullptr, 7, -1);
  OpenPopup("question", "no", nullptr, 8, -1);
  harness::stepFrames(2);
  ASSERT_TRUE(harness::tapButton("KEY_POPUP_CLOSE"));
  harness::stepFrames(2);
  // Back closes a notice silently, but on the question further down it counts as No.
  harness::pressBack();
  harness::stepFrames(2);
  EXPECT_TRUE(screen->oks.empty());
  EXPECT_TRUE(screen->nos.empty());
  // A question shows OK and Cancel and no lone close button.
  PopupScene* p = PopupScene::sharedScene();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(engine::findLayoutNode(p, "0/40")->isVisible());
  EXPECT_TRUE(engine::findLayoutNode(p, "0/41")->isVisible());
  EXPECT_TRUE(engine::findLayoutNode(p, "0/42")->isVisible());
  ASSERT_TRUE(harness::tapButton("KEY_POPUP_OK"));
  harness::stepFrames(2);
  harness::pressBack();
  harness::stepFrames(2);
  // Key 7 was answered with the OK button and key 8 with Back; each must land in its own list and
  // nowhere else.
  EXPECT_EQ(screen->oks, std::vector<int>{7});
  EXPECT_EQ(screen->nos, std::vector<int>{8});
  EXPECT_TRUE(IsPopupQueueIdle());
}

// Enter confirms the popup in front: a question is answered yes, a notice closes; the screen
// beneath does not hear the key.
TEST_F(Popups, EnterConfirmsTheFrontPopup) {
  // The question is queued first, so the first Enter answers it and the second closes the notice
  // behind it.
  OpenPopup("question", "yes", nullptr, 7, -1);
  OpenPopup("notice", "enter closes", nullptr, 0, -1);
  harness::stepFrames(2);
  harness::pressKey(engine::KeyCode::Enter);
  harness::stepFrames(2);
  EXPECT_EQ(screen->oks, std::vector<int>{7});
  ASSERT_NE(PopupScene::sharedScene(), nullptr);
  EXPECT_EQ(shownTitle(), "notice");
  harness::pressKey(engine::KeyCode::Enter);
  harness::stepFrames(2);
  EXPECT_TRUE(IsPopupQueueIdle());
  EXPECT_TRUE(screen->nos.empty());
}

TEST_F(Popups, ALimitedRequestExpiresUnshownBehindAnotherPopup) {
  OpenPopup("blocking", "stays", nullptr, 0, -1);
  // The limit is a point in time, not a duration. It lies 5 seconds ahead, and the 6000 ms added
  // below pass it while the blocking popup is still up.
  OpenPopupLimitSec("timed", "never seen", M_GetCurrentTimeSec() + 5);
  harness::stepFrames(2);
  EXPECT_EQ(shownTitle(), "blocking");
  harness::advanceClockMs(6000);
  harness::stepFrames(2);
  // The expired request is dropped while it waits; the one entry left is the popup on screen.
  ASSERT_EQ(__popUpList.size(), 1u);
  ASSERT_TRUE(harness::tapButton("KEY_POPUP_CLOSE"));
  harness::stepFrames(3);
  EXPECT_EQ(PopupScene::sharedScene(), nullptr);
  EXPECT_TRUE(__popUpList.empty());
}

TEST_F(Popups, AShownLimitedPopupCountsDownAndClosesItself) {
  OpenPopupLimitSec("timed", "countdown", M_GetCurrentTimeSec() + 3);
  harness::stepFrames(2);
  PopupScene* p = PopupScene::sharedScene();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(engine::findLayoutNode(p, "0/20")->isVisible());
  EXPECT_GT(p->remainingSec(), 0);
  // The popup has 3 seconds and the clock jumps 4, so it has to close without a tap and leave the
  // queue as well.
  harness::advanceClockMs(4000);
  harness::stepFrames(3);
  EXPECT_EQ(PopupScene::sharedScene(), nullptr);
  EXPECT_TRUE(__popUpList.empty());
}

TEST_F(Popups, PausedRequestsWaitForResume) {
  // Pausing holds back the showing, not the queueing: both requests are stored, and after the
  // resume they come up in the order they were made.
  PausePopup();
  OpenPopup("a", "", nullptr, 0, -1);
  OpenPopup("b", "", nullptr, 0, -1);
  harness::stepFrames(5);
  EXPECT_EQ(PopupScene::sharedScene(), nullptr);
  EXPECT_EQ(__popUpList.size(), 2u);
  ResumePopup();
  harness::stepFrames(2);
  EXPECT_EQ(shownTitle(), "a");
}

TEST_F(Popups, PriceAndIconPanelsFollowTheRequest) {
  // The arguments after the target are the key 3, the kind of currency and the price. Kind 1 shows
  // the mark with tag 11 and hides the one with tag 10.
  OpenPopupCost("buy", "pay?", nullptr, 3, 1, 1500);
  harness::stepFrames(2);
  PopupScene* p = PopupScene::sharedScene();
  ASSERT_NE(p, nullptr);
  engine::Node* price = engine::findLayoutNode(p, "0/30");
  ASSERT_TRUE(price && price->isVisible());
  EXPECT_FALSE(price->getChildByTag(10)->isVisible());
  EXPECT_TRUE(price->getChildByTag(11)->isVisible());
  EXPECT_FALSE(engine::findLayoutNode(p, "0/3")->isVisible()) << "no icon: plain panel";
  ASSERT_TRUE(harness::tapButton("KEY_POPUP_OK"));
  harness::stepFrames(2);
  OpenPopup("framed", "with an icon", nullptr, 0, 3);
  harness::stepFrames(2);
  // The first popup has been closed, so the pointer is fetched again instead of reusing the old
  // one.
  p = PopupScene::sharedScene();
  ASSERT_NE(p, nullptr);
  // A request with an icon uses panel 0/3 in place of the plain 0/2, and of the marks 0 to 4 just
  // the one matching the icon number is visible.
  EXPECT_TRUE(engine::findLayoutNode(p, "0/3")->isVisible());
  EXPECT_FALSE(engine::findLayoutNode(p, "0/2")->isVisible());
  for (int i = 0; i <= 4; ++i)
    EXPECT_EQ(engine::findLayoutNode(p, "0/3/" + std::to_string(i))->isVisible(), i == 3) << i;
  // This request has no price, so the price row of the popup before it must not carry over.
  EXPECT_FALSE(engine::findLayoutNode(p, "0/30")->isVisible());
}

TEST_F(Popups, ARequestForALeavingScreenShowsOnTheNextOne) {
  // The request names the current screen as its target, and the pause keeps it queued until that
  // screen has been replaced.
  OpenPopup("later", "", screen, 5, -1);
  PausePopup();
  harness::stepFrames(1);
  AnswerScene* next = nullptr;
  engine::Director::instance().replaceScene(GameScene::makeScene<AnswerScene>(
      "scenes/GamePlaceholderScene.ccbi", "GamePlaceholderScene", &next));
  harness::stepFrames(2);
  ResumePopup();
  harness::stepFrames(2);
  ASSERT_NE(PopupScene::sharedScene(), nullptr);
  // From here on the old screen may be gone, so the test looks only at the new one. The popup must
  // be attached to it, and the answer must go there and not to the target named in the request.
  EXPECT_EQ(GameScene::screenOf(PopupScene::sharedScene()->getParent()), next);
  ASSERT_TRUE(harness::tapButton("KEY_POPUP_OK"));
  harness::stepFrames(2);
  EXPECT_EQ(next->oks, std::vector<int>{5});
}

// ---- toasts and live notices ----

TEST_F(Popups, AToastRemovesItselfAfterItsAnimation) {
  ToastScene* toast = OpenToast("저장되었습니다.");
  ASSERT_NE(toast, nullptr);
  // The toast takes itself off the screen, which may drop the last reference. Holding one here
  // keeps the object valid for the getParent call at the end.
  engine::RefPtr<ToastScene> keep(toast);
  harness::stepFrames(10);
  EXPECT_TRUE(toast->isRunning());
  auto* label = engine::findLayoutNode<engine::Label>(toast, "#0/#0");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "저장되었습니다.");
  // Ten frames in, the toast is still running; after 100 in all it must be gone.
  harness::stepFrames(90);
  EXPECT_EQ(toast->getParent(), nullptr);
}

TEST_F(Popups, LiveNoticesWaitForPopupsAndRemoveThemselves) {
  OpenPopup("first", "", nullptr, 0, -1);
  clPopupManager::share()->popup(2, "배가 도착했습니다.", "", 11);
  clPopupManager::share()->popup(2, "dropped by key", "", 12);
  // The last argument of popup is a key by which a waiting notice can be withdrawn before it is
  // shown.
  clPopupManager::share()->removePopup(12);
  harness::stepFrames(2);
  clPopupManager::share()->updatePopup(screen);
  EXPECT_FALSE(__isLivePopupScene) << "a waiting popup holds the notice back";
  ASSERT_TRUE(harness::tapButton("KEY_POPUP_CLOSE"));
  harness::stepFrames(2);
  // With the popup closed, the same call now puts the notice up.
  clPopupManager::share()->updatePopup(screen);
  harness::stepFrames(1);
  EXPECT_TRUE(__isLivePopupScene);
  // Unlike the popup queue, this one gives up its entry on showing: the first notice is on screen
  // and the second was withdrawn, so nothing is left.
  EXPECT_TRUE(clPopupManager::share()->queue().empty());
  harness::stepFrames(130);
  EXPECT_FALSE(__isLivePopupScene);
}

// ---- celebrations ----

TEST_F(Popups, CelebrationsShowTheirCardsAndHoldTheQueue) {
  LevelUpCard level;
  level.level = 12;
  level.gold = 1500;
  level.stars = 3;
  level.secretaryModel = 4;
  // A celebration is itself the shared popup scene. It takes the one place on screen, so queued
  // popups wait behind it.
  PopupScene* p = ShowLevelUp(screen, level);
  ASSERT_NE(p, nullptr);
  harness::stepFrames(2);
  std::string text;
  ASSERT_TRUE(harness::readText(engine::findLayoutNode(p, "5/3"), &text));
  EXPECT_EQ(text, "12");
  ASSERT_TRUE(harness::readText(engine::findLayoutNode(p, "5/1"), &text));
  // The gold is written with thousands marks, unlike the amount on the gift card tested below.
  EXPECT_EQ(text, "1,500");
  // A queued popup waits while the celebration is up.
  OpenPopup("after", "", nullptr, 0, -1);
  harness::stepFrames(3);
  EXPECT_EQ(PopupScene::sharedScene(), p);
  ASSERT_TRUE(harness::tapButton("KEY_LEVELUP_OK"));
  harness::stepFrames(3);
  // The celebration answers with key 0, whereas a notice opened with key 0 gives no answer at all.
  EXPECT_EQ(screen->oks, std::vector<int>{0}) << "the level-up answers its screen";
  ASSERT_NE(PopupScene::sharedScene(), nullptr);
  EXPECT_EQ(shownTitle(), "after");
}

TEST_F(Popups, GradeUpShowsOnlyItsBadgeAndTheGiftCardOnlyItsPile) {
  GradeUpCard grade;
  grade.grade = 3;
  grade.gradeText = "B";
  PopupScene* g = ShowGradeUp(screen, grade);
  ASSERT_NE(g, nullptr);
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(engine::findLayoutNode(g, "4/" + std::to_string(i))->isVisible(), i == 3) << i;
  ASSERT_TRUE(harness::tapButton("KEY_GRADEUP_OK"));
  harness::stepFrames(2);

  // Runs through the three piles a card can show. The caption is set for icon 10 alone, so its
  // node must be hidden for the other two.
  for (int icon : {1, 10, 20}) {
    GiftCard gift;
    gift.itemId = 77;
    gift.typeText = "선물";
    gift.amount = 2500;
    gift.icon = icon;
    gift.caption = icon == 10 ? "보상" : "";
    PopupScene* c = ShowGiftCard(screen, gift);
    ASSERT_NE(c, nullptr);
    engine::Node* face = engine::findLayoutNode(c, "#0/#0");
    ASSERT_NE(face, nullptr);
    for (int tag : {1, 10, 20})
      EXPECT_EQ(face->getChildByTag(10)->getChildByTag(tag)->isVisible(), tag == icon) << icon;
    EXPECT_EQ(face->getChildByTag(20)->isVisible(), icon == 10);
    std::string amount;
    ASSERT_TRUE(harness::readText(face->getChildByTag(2), &amount));
    // the count as it stands: no thousands marks
    EXPECT_EQ(amount, "x2500");
    // The item id travels as the key of the popup request.
    EXPECT_EQ(c->request().key, 77);
    harness::stepFrames(20);  // the card has turned in
    ASSERT_TRUE(harness::tapButton("press_GiftBox_OK"));
    harness::stepFrames(2);
    EXPECT_EQ(PopupScene::sharedScene(), nullptr);
  }
  // The single 0 comes from the grade-up. The three gift cards were closed with their own button
  // and added no answer.
  EXPECT_TRUE(screen->oks.size() == 1 && screen->oks[0] == 0);
}

TEST_F(Popups, RankUpHidesThePortNameForTheWorld) {
  for (bool world : {false, true}) {
    RankUpCard card;
    card.world = world;
    card.name = "Busan";
    card.rank = 3;
    card.announced = 0;
    PopupScene* p = ShowRankUp(screen, card);
    ASSERT_NE(p, nullptr);
    // The name belongs to a port ranking, so it is hidden when the card is about the world, even
    // though the card still carries one.
    EXPECT_EQ(engine::findLayoutNode(p, "5/1")->isVisible(), !world);
    std::string before;
    ASSERT_TRUE(harness::readText(engine::findLayoutNode(p, "5/3"), &before));
    // An announced rank of 0 means there was none before, and a dash is drawn in place of a
    // number.
    EXPECT_EQ(before, "-") << "nothing announced before";
    harness::stepFrames(2);
    ASSERT_TRUE(harness::tapButton("KEY_GRADEUP_OK"));
    harness::stepFrames(2);
  }
  SizeUpCard size;
  size.level = 9;
  size.classIcon = "icon_port_class2.png";
  ASSERT_NE(ShowSizeUp(screen, size), nullptr);
}

// ---- drawing ----

// The colour at a design point of a saved frame (960 x 640 window: one pixel a unit).
struct Frame {
  // Stays null when the picture cannot be loaded or converted, so check it before calling at().
  // The surface is freed with the Frame, which is therefore built in place and not copied.
  SDL_Surface* s = nullptr;
  explicit Frame(const std::string& png) {
    if (SDL_Surface* raw = IMG_Load(png.c_str())) {
      // Converting gives one 32-bit word per pixel with red, green and blue at fixed places,
      // whatever format the file has. The reads in at() and brightness() depend on that.
      s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Frame() {
    if (s) SDL_FreeSurface(s);
  }
  uint32_t at(Vec2 p) const {
    // Picture rows count down from the top while design units count up from the bottom: in a frame
    // 640 high, y 600 is row 39.
    const int x = int(p.x), y = s->h - 1 - int(p.y);
    // The pitch is the row length in bytes, hence the division by 4 to step in pixels. The mask
    // drops the alpha byte, so colours compare by red, green and blue alone.
    return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] & 0xffffff;
  }
  // The sum runs from 0 to 765, so the limit of 600 used below means an average of 200 per
  // channel.
  static int brightness(uint32_t c) { return int((c >> 16) & 255) + int((c >> 8) & 255) + int(c & 255); }
};

// Draws the popup, a toast and a live notice over a screen, checks that each shows where the
// layout puts it, and keeps the pictures in $HV_SCREENSHOT_DIR when that is set.
TEST_F(Popups, PopupToastAndNoticeAreDrawnWhereTheLayoutsPutThem) {
  const char* keep = std::getenv("HV_SCREENSHOT_DIR");
  if (const char* lang = std::getenv("HV_SCREENSHOT_LANG"); lang && std::string(lang) == "en")
    SetLocalLanguage(LANG_ENGLISH);
  // Without the variable the pictures go to the fixture's own folder.
  const std::string out = keep ? std::string(keep) + "/" : dir_.string() + "/";
  const std::string suffix = GetLocalLanguage() == LANG_KOREAN ? "-ko.png" : "-en.png";
  auto* title = engine::findLayoutNode<engine::Label>(screen, "0/1");
  ASSERT_NE(title, nullptr);
  title->setString("Harbovale");
  harness::stepFrames(1);
  // The bare screen is the reference: the later pictures are compared with it at the same points,
  // so it must be taken before anything is opened.
  ASSERT_TRUE(harness::saveScreenshot(out + "bare.png"));
  Frame bare(out + "bare.png");
  ASSERT_NE(bare.s, nullptr);

  OpenPopupCost("알림", "저장되었습니다.", nullptr, 3, 0, 12500);
  harness::stepFrames(12);
  ASSERT_TRUE(harness::saveScreenshot(out + "popup" + suffix));
  {
    Frame f(out + "popup" + suffix);
    ASSERT_NE(f.s, nullptr);
    // The paper panel right of centre is light; the dimmed screen at the left edge is darker.
    EXPECT_GT(Frame::brightness(f.at(Vec2(scrCx + 250, scrCy + 60))), 600);
    // Compared with the bare screen and not with a fixed value, so the check holds whatever colour
    // the background has there.
    EXPECT_LT(Frame::brightness(f.at(Vec2(5, 600))), Frame::brightness(bare.at(Vec2(5, 600))));
  }
  // The popup is closed first, because a change in the toast picture has to come from the toast.
  ASSERT_TRUE(harness::tapButton("KEY_POPUP_OK"));
  harness::stepFrames(2);

  ASSERT_NE(OpenToast("저장되었습니다."), nullptr);
  harness::stepFrames(20);
  ASSERT_TRUE(harness::saveScreenshot(out + "toast" + suffix));
  {
    Frame f(out + "toast" + suffix);
    ASSERT_NE(f.s, nullptr);
    EXPECT_NE(f.at(Vec2(scrCx - 250, 120)), bare.at(Vec2(scrCx - 250, 120))) << "toast panel";
  }
  // With the 20 frames before the picture this makes 100, enough for the toast to leave before the
  // notice is drawn.
  harness::stepFrames(80);

  clPopupManager::share()->popup(3, "저장되었습니다.", "ui_gift.png", 1);
  clPopupManager::share()->updatePopup(screen);
  harness::stepFrames(20);
  ASSERT_TRUE(harness::saveScreenshot(out + "notice" + suffix));
  {
    Frame f(out + "notice" + suffix);
    ASSERT_NE(f.s, nullptr);
    // Two points are compared, one on the bar to the right and one on the figure to the left, so a
    // missing part is told from a missing notice.
    EXPECT_NE(f.at(Vec2(scrCx + 200, 70)), bare.at(Vec2(scrCx + 200, 70))) << "notice bar";
    EXPECT_NE(f.at(Vec2(scrCx - 220, 80)), bare.at(Vec2(scrCx - 220, 80))) << "secretary";
  }
  // The notice gets 140 frames in all, so it has left before the level-up picture is taken.
  harness::stepFrames(120);

  LevelUpCard level;
  level.level = 12;
  level.gold = 1500;
  level.stars = 3;
  level.secretaryModel = 1;
  level.otherModel = 7;
  ASSERT_NE(ShowLevelUp(screen, level), nullptr);
  harness::stepFrames(40);
  ASSERT_TRUE(harness::saveScreenshot(out + "levelup" + suffix));
  {
    Frame f(out + "levelup" + suffix);
    ASSERT_NE(f.s, nullptr);
    EXPECT_GT(Frame::brightness(f.at(Vec2(scrCx + 150, scrCy + 40))), 600) << "panel";
  }
}

// ---- scene base ----

TEST_F(Popups, PauseStopsTheScreensTimersAndResumeRestartsThem) {
  // This stops the screen's own timers, while PausePopup holds the queue. The popup request is
  // accepted all the same and waits for the frame timer to run again.
  screen->doPause();
  EXPECT_TRUE(screen->isScenePaused());
  OpenPopup("while paused", "", nullptr, 0, -1);
  harness::stepFrames(3);
  EXPECT_EQ(PopupScene::sharedScene(), nullptr) << "the frame timer is paused";
  screen->doResume();
  harness::stepFrames(2);
  EXPECT_NE(PopupScene::sharedScene(), nullptr);
}

TEST(ScrollBar, ThumbIsTheShareInView) {
  EXPECT_FLOAT_EQ(GameScene::ScrollThumbHeight(400, 3), 400);    // all rows fit
  // Ten rows make 800 units, so a row is 80 high. The 400 in view are half of that, and the thumb
  // gets half of the 400 track: 200. Three rows need 240 and fit, so the thumb fills the track.
  EXPECT_FLOAT_EQ(GameScene::ScrollThumbHeight(400, 10), 200);   // 800 of content
  // A negative row count is treated like content that fits.
  EXPECT_FLOAT_EQ(GameScene::ScrollThumbHeight(400, -2), 400);
  // A track without height gives a thumb of 0.
  EXPECT_FLOAT_EQ(GameScene::ScrollThumbHeight(0, 10), 0);
}

}  // namespace
