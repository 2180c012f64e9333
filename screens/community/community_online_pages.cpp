// The first four pages of the community panel: the post box, friends, the talk board and the
// coupons. Lists are built one row per frame; rebuilding starts by setting a rows-built count
// back to 0.
#include <algorithm>
#include <cstring>

#include "economy/item.h"
#include "economy/play_record.h"
#include "engine/edit_box.h"
#include "engine/layout_contract.h"
#include "engine/layout_reader.h"
#include "engine/scale9_sprite.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "foundation/helpers.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "foundation/text_limits.h"
#include "online/quor_network.h"
#include "screens/community/community_hooks.h"
#include "screens/community/community_scene.h"
#include "screens/community/community_ui.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;
using community::SetLabel;
using community::SetVisible;

namespace {

// The keys are node tags joined by slashes, counted from the row's root. They are the nodes
// buildMailRow writes to or hides, so a path changed there has to change here as well.
const engine::LayoutContractRegistration kMailRowContract({
    .file = "scenes/UIListMail.ccbi",
    .owner = "GameCommunityScene",
    .nodes = {{"0/0", "label"}, {"0/1", "label"}, {"0/2", "label"}, {"0/10", "any"}, {"0/11", "any"}},
});

// "gift" is the look of a row that can be sent a gift and "wait" the look of one still in its
// waiting time. buildFriendRow, touchRows and friendsTimer switch between the two by these names.
const engine::LayoutContractRegistration kFriendRowContract({
    .file = "scenes/UIListFriend.ccbi",
    .owner = "GameCommunityScene",
    .nodes = {{"0/1", "label"}, {"0/3", "label"}, {"0/20/2", "label"}, {"0/4", "sprite"},
              {"0/5", "any"}, {"0/6", "label"}},
    .sequences = {"gift", "wait"},
});

const engine::LayoutContractRegistration kTalkRowContract({
    .file = "scenes/UIListTalk.ccbi",
    .owner = "GameCommunityScene",
    .nodes = {{"0", "label"}, {"1", "label"}, {"2", "label"}, {"4", "sprite"}, {"5", "label"}},
    .sequences = {"me", "quorvix"},
});

constexpr const char* kTalkPlaceholder = "Input your words.";
constexpr const char* kCouponPlaceholder = "Input coupon number.";
// Seconds from one gift to the next for the same friend, 8 hours. It feeds the countdown text: a
// gift sent 3600 seconds ago shows 28800 - 3600 = 25200 seconds left. Whether a gift may go out is
// asked of canMailSend instead.
constexpr int kMailGap = 28800;
constexpr int kFriendGiftItem = 202;

QuorNetwork* Net() { return QuorNetwork::share(); }

}  // namespace

// Builds the input box for both the talk page and the coupon page, so the kTalkPostChars limit
// holds for coupon numbers too. The panel becomes the box's delegate, which is why onExit has to
// clear it again. The result is null when the box can't be created, and both callers test for
// that.
RefPtr<engine::EditBox> GameCommunityScene::makeInputBox(const char* placeholder) {
  RefPtr<engine::EditBox> box = engine::EditBox::create(engine::Size(600, 40), "textures/blank.png");
  if (!box) return nullptr;
  box->setPosition(Vec2(300, 20));
  box->setAnchorPoint(Vec2(0.5f, 0.5f));
  box->setTag(101);
  box->setFont("fonts/NanumGothicExtraBold.ttf", 20);
  box->setFontColor(engine::Color3B(255, 255, 255));
  box->setPlaceHolder(GetLocalString(placeholder));
  box->setPlaceholderFontColor(engine::Color3B(255, 198, 128));
  box->setMaxCharacters(kTalkPostChars);
  box->setReturnType(engine::EditBoxReturnType::Done);
  box->setDelegate(this);
  return box;
}

// The open tab, not the box that called, decides which text is written. This holds because one
// page is on screen at a time; showing both boxes together would need a test on the box itself.
void GameCommunityScene::editBoxEditingDidBegin(engine::EditBox* box) {
  if (!box) return;
  (currentTab_ == kTabCoupon ? couponText_ : talkText_) = box->getText();
}

// Keeps a copy of the typed text as it changes, because pressTalkSend and pressCouponOK read these
// fields and not the box.
void GameCommunityScene::editBoxTextChanged(engine::EditBox*, const std::string& text) {
  (currentTab_ == kTabCoupon ? couponText_ : talkText_) = text;
}

void GameCommunityScene::emptyList(int tab) { community::EmptyList(listOf(tab)); }

// Scales the row under the touch and, on a tap, collects a mail or sends a friend a gift.
void GameCommunityScene::touchRows(int tab, bool ended) {
  if (tab != kTabPostBox && tab != kTabFriends) return;
  engine::ScrollView* view = listOf(tab);
  if (!view || !view->getContainer()) return;
  const Vec2 inView = view->convertToNodeSpace(touchState().touchPos);
  // Rows scrolled out of the view still have their place in the container, so the touch must lie
  // within the view as well before a row can be hit.
  const bool inside = engine::Rect(Vec2(), view->getViewSize()).containsPoint(inView);
  Node* container = view->getContainer();
  const Vec2 p = container->convertToNodeSpace(touchState().touchPos);
  Node* hit = nullptr;
  for (const auto& row : container->getChildren()) {
    // The first row under the touch wins. The loop still runs to the end so that rows the finger
    // has left go back to full size.
    const bool under = inside && !hit && row->getBoundingBox().containsPoint(p);
    row->setScale(under && !ended ? 0.95f : 1.0f);
    if (under) hit = row.get();
  }
  // Began and moved touches stop here after the scaling. A drag that scrolls the list ends with
  // another gesture than a tap and so collects or sends nothing.
  if (!ended || !hit || touchState().gesture != GESTURE_TAP) return;
  QuorNetwork* net = Net();
  if (tab == kTabPostBox) {
    // Mail rows carry the mail's own number as their tag, not its place in the list, so the right
    // mail is found even if the list has changed since the row was built.
    _MAILDATA* mail = net->getMail(hit->getTag());
    if (!mail || mail->itemID == 0) return;
    LoadItemData();
    const _ITEMDATA* item = GetItemData(mail->itemID);
    // Only what the gift box can grant is collected; the box grants before it shows its card,
    // so a card that cannot be drawn must not leave the mail to be collected twice.
    if (!item || (std::strcmp(item->type, "gold") != 0 && std::strcmp(item->type, "crystal") != 0 &&
                  std::strcmp(item->type, "express") != 0))
      return;
    OpenGiftBox(this, mail->itemID, mail->itemCount, nullptr, "메일 선물 받기");
    // Cleared before the removal, while the record can still be reached; with a zero item the test
    // above turns down another tap on this mail.
    mail->itemID = 0;
    net->removeMail(hit->getTag());
    emptyList(kTabPostBox);
    mailRowsBuilt_ = 0;
    return;
  }
  // Friend rows carry the index in the friend list as their tag, unlike the mail rows.
  _FRIENDDATA* fr = net->getFriendDataByIndex(hit->getTag());
  if (!fr || !net->canMailSend(fr->uniqid)) return;
  // Title and text are looked up here, so they go out in the sender's language.
  net->sendMail(fr->uniqid, GetLocalString("선물"), GetLocalString("선물이 도착하였습니다."), kFriendGiftItem, 1);
  M_RunAnimationCCBI(hit, "wait");
  net->save();
  M_PlayEffect("sound/effect/alert");
  // Building the list again gives the row its countdown, since buildFriendRow finds that
  // canMailSend now refuses this friend.
  friendRowsBuilt_ = 0;
}

// ---- post box ----

void GameCommunityScene::setUpPostBox() {
  Net()->requestMailList();
  mailRowsBuilt_ = 0;
}

void GameCommunityScene::updatePostBox() {
  // The count is read again on each call, so mails that come in after the request in setUpPostBox
  // still get their rows.
  mailCount_ = Net()->getMailCount();
  SetVisible(page(kTabPostBox), "300", mailCount_ == 0);
  if (mailRowsBuilt_ < mailCount_) buildMailRow(mailRowsBuilt_);
}

void GameCommunityScene::buildMailRow(int n) {
  engine::ScrollView* view = listOf(kTabPostBox);
  if (!view) return;
  // Each row takes 110 units, with 165 to spare and at least 450 in all. Three mails give 495, and
  // the rows stand at 440, 330 and 220, the first one highest because y grows upward.
  const float height = float(std::max(450, mailCount_ * 110 + 165));
  const float width = view->getViewSize().width;
  if (n == 0) {
    emptyList(kTabPostBox);
    view->setContainerSize(engine::Size(width, height));
    view->setContentOffset(view->minContainerOffset());
  }
  // Counted before the checks below, so a mail or layout that can't be had is passed over instead
  // of being tried again each frame and holding up the rows after it.
  ++mailRowsBuilt_;
  const _MAILDATA* mail = Net()->getMailByIndex(n);
  if (!mail) return;
  RefPtr<Node> row = M_MakeCCBI("scenes/UIListMail.ccbi");
  if (!row) return;
  row->setPosition(Vec2(width * 0.5f, height - n * 110 - 55));
  // touchRows hands this tag to getMail, so it must stay the mail number.
  row->setTag(mail->mailNo);
  SetLabel(row.get(), "0/0", mail->senderID);
  SetLabel(row.get(), "0/1", mail->senderName);
  SetLabel(row.get(), "0/2", mail->message);
  SetVisible(row.get(), "0/10", mail->itemID != 0);
  SetVisible(row.get(), "0/11", false);
  view->getContainer()->addChild(row);
}

// ---- friends ----

void GameCommunityScene::setUpFriends() {
  emptyList(kTabFriends);
  friendRowsBuilt_ = 0;
  friendCount_ = Net()->getFriendDataSize();
}

void GameCommunityScene::updateFriends() {
  QuorNetwork* net = Net();
  friendCount_ = net->getFriendDataSize();
  const bool signedIn = community::SocialIsLogin();
  SetVisible(page(kTabFriends), "200", !signedIn && friendCount_ == 0);
  // Signed out, no rows are added, and those already in the list stay as they are.
  if (!signedIn) return;
  if (friendCount_ > 0 && friendRowsBuilt_ < friendCount_) buildFriendRow(friendRowsBuilt_);
  engine::ScrollView* view = listOf(kTabFriends);
  if (!view || !view->getContainer()) return;
  // A picture may turn up after its row was built. Holders that are still empty are filled here,
  // and the child count keeps a picture from being added twice.
  for (const auto& row : view->getContainer()->getChildren()) {
    Node* holder = engine::findLayoutNode(row.get(), "0/5");
    const _FRIENDDATA* fr = net->getFriendDataByIndex(row->getTag());
    if (holder && holder->getChildrenCount() == 0 && fr && fr->picture)
      community::AddCirclePicture(holder, fr->picture);
  }
}

void GameCommunityScene::buildFriendRow(int n) {
  engine::ScrollView* view = listOf(kTabFriends);
  if (!view) return;
  QuorNetwork* net = Net();
  // Four friends give 50 + 4 * 105 = 470; the first row then stands at 420 and the next at 315.
  const int height = std::max(450, 50 + friendCount_ * 105);
  if (n == 0) {
    emptyList(kTabFriends);
    view->setContainerSize(engine::Size(view->getViewSize().width, float(height)));
    view->setContentOffset(view->minContainerOffset());
    // The height is carried from row to row instead of being worked out from n, because the
    // player's own entry gets no row and would otherwise leave a gap.
    nextFriendRowY_ = height - 50;
  }
  // Raised before the checks, so skipped entries count as built and the list moves on to the next
  // one.
  ++friendRowsBuilt_;
  const _FRIENDDATA* fr = net->getFriendDataByIndex(n);
  // The player's own entry is left out. An empty id is not compared, since it would match a player
  // who has no id either and hide a friend.
  if (!fr || (!fr->uniqid.empty() && fr->uniqid == net->getUniqID())) return;
  RefPtr<Node> row = M_MakeCCBI("scenes/UIListFriend.ccbi");
  if (!row) return;
  row->setPosition(Vec2(350, float(nextFriendRowY_)));
  row->setTag(n);
  nextFriendRowY_ -= 105;
  SetLabel(row.get(), "0/1", fr->name);
  SetLabel(row.get(), "0/3", std::string(GetLocalString("LEVEL")) + " " + std::to_string(fr->level));
  SetLabel(row.get(), "0/20/2", std::to_string(fr->number));
  if (!fr->country.empty()) community::SetFrame(row.get(), "0/4", fr->country + ".png");
  else SetVisible(row.get(), "0/4", false);
  if (fr->picture) community::AddCirclePicture(engine::findLayoutNode(row.get(), "0/5"), fr->picture);
  // The row starts in its "gift" look, which the block below replaces when the friend can't be
  // sent anything yet.
  M_RunAnimationCCBI(row.get(), "gift");
  SetVisible(row.get(), "0/6", false);
  if (!net->canMailSend(fr->uniqid)) {
    M_RunAnimationCCBI(row.get(), "wait");
    SetVisible(row.get(), "0/6", true);
    // Without a recorded sending time there is nothing to count from, so the label is left blank;
    // friendsTimer passes over such a row too.
    if (const int32_t sent = net->getMailSendLog(fr->uniqid); sent > 0)
      SetLabel(row.get(), "0/6", M_GetTimeString(sent + kMailGap - M_GetCurrentTimeSec()));
    else SetLabel(row.get(), "0/6", "");
  }
  view->getContainer()->addChild(row);
}

// Runs once a second and looks at rows whose wait label is visible. The time left is worked out
// from the clock, so missed ticks do no harm. At zero the row returns to "gift" and its label is
// hidden, which takes it out of later passes.
void GameCommunityScene::friendsTimer() {
  engine::ScrollView* view = listOf(kTabFriends);
  if (!view || !view->getContainer()) return;
  QuorNetwork* net = Net();
  for (const auto& row : view->getContainer()->getChildren()) {
    Node* wait = engine::findLayoutNode(row.get(), "0/6");
    const _FRIENDDATA* fr = net->getFriendDataByIndex(row->getTag());
    if (!wait || !wait->isVisible() || !fr) continue;
    const int32_t sent = net->getMailSendLog(fr->uniqid);
    if (sent <= 0) continue;
    const int left = sent + kMailGap - M_GetCurrentTimeSec();
    if (left > 0) {
      SetLabel(row.get(), "0/6", M_GetTimeString(left));
    } else {
      M_RunAnimationCCBI(row.get(), "gift");
      wait->setVisible(false);
    }
  }
}

// ---- talk board ----

void GameCommunityScene::setUpTalk() {
  // The same request is made here, after a post of one's own and when the countdown runs out; the
  // three calls should be changed together.
  Net()->requestTalkList(0, 0, 15);
  talkRowsBuilt_ = 0;
  emptyList(kTabTalk);
  talkCountdown_ = 30;
  Node* p = page(kTabTalk);
  SetVisible(p, "101", true);
  SetLabel(p, "101", M_GetTimeString(30));
  talkEditBox_ = makeInputBox(kTalkPlaceholder);
  if (Node* holder = p ? p->getChildByTag(10) : nullptr; holder && talkEditBox_) holder->addChild(talkEditBox_);
  // This is the flag onEnter tests. It is set halfway through that set-up, which still runs to its
  // end because the test has been made by then.
  setUpDone_ = true;
}

// Adds a row per call while posts are left to show. In the "loading" state, once the rows stand,
// the countdown is held at 30.
void GameCommunityScene::updateTalk() {
  talkCount_ = Net()->getTalkDataSize();
  if (talkRowsBuilt_ < talkCount_) buildTalkRow(talkRowsBuilt_);
  else if (isState("loading") && talkRowsBuilt_ > 0) talkCountdown_ = 30;
}

void GameCommunityScene::buildTalkRow(int n) {
  engine::ScrollView* view = listOf(kTabTalk);
  if (!view) return;
  QuorNetwork* net = Net();
  const int height = std::max(400, 50 + talkCount_ * 105);
  if (n == 0) {
    emptyList(kTabTalk);
    view->setContainerSize(engine::Size(view->getViewSize().width, float(height)));
    view->setContentOffset(view->minContainerOffset());
  }
  ++talkRowsBuilt_;
  // The thirty seconds start from the last row, not from the request, so a list still being built
  // is not asked for again too soon.
  if (talkRowsBuilt_ >= talkCount_) talkCountdown_ = 30;
  const _TALKDATA* talk = net->getTalkDataByIndex(n);
  if (!talk) return;
  RefPtr<Node> row = M_MakeCCBI("scenes/UIListTalk.ccbi");
  if (!row) return;
  // Four posts give a height of 470 and rows at 470, 365, 260 and 155.
  row->setPosition(Vec2(0, float(height - n * 105)));
  row->setTag(n);
  community::SetTalkRowTexts(row.get(), talk->userName, talk->userID, talk->content);
  SetLabel(row.get(), "5", talk->writeDate);
  if (!community::SetFrame(row.get(), "4", talk->country + ".png")) SetVisible(row.get(), "4", false);
  // When both tests hold, "quorvix" is started after "me" and so is the one that counts.
  if (!talk->userID.empty() && talk->userID == net->getUniqID()) M_RunAnimationCCBI(row.get(), "me");
  if (talk->talkType == 10) M_RunAnimationCCBI(row.get(), "quorvix");
  view->getContainer()->addChild(row);
}

// Called once a second with three cases. A post that has gone through reloads the board at once.
// With no waiting time after a post, the board's own countdown runs. Otherwise the waiting time
// goes down by one and the countdown stands still.
void GameCommunityScene::talkTimer() {
  QuorNetwork* net = Net();
  if (net->talkPosted) {
    net->talkPosted = false;
    net->requestTalkList(0, 0, 15);
    talkRowsBuilt_ = 0;
    talkCountdown_ = 30;
  } else if (net->talkPostWait < 1) {
    // From 30 the label runs from 29 to 0 and the next tick asks for the list. The countdown is
    // not reset here but by the last row in buildTalkRow, so the request is repeated each second
    // until that row is built.
    if (--talkCountdown_ < 0) {
      net->requestTalkList(0, 0, 15);
      talkRowsBuilt_ = 0;
    } else {
      SetLabel(page(kTabTalk), "101", M_GetTimeString(talkCountdown_));
    }
  } else {
    --net->talkPostWait;
  }
}

void GameCommunityScene::pressTalkSend() {
  M_PlayEffect("sound/effect/alert");
  QuorNetwork* net = Net();
  // Nothing is sent while the waiting time from an earlier post is running, nor when the text is
  // empty or still the untranslated placeholder.
  if (talkText_.empty() || talkText_ == kTalkPlaceholder || net->talkPostWait > 0) return;
  net->postTalk(talkText_);
  // The copy has to be emptied along with the box, or a second press would send the same words
  // again.
  talkText_.clear();
  if (talkEditBox_) {
    talkEditBox_->setPlaceHolder("");
    talkEditBox_->setText("");
  }
}

// ---- coupons ----

void GameCommunityScene::setUpCoupon() {
  couponIndex_ = 0;
  couponPictureShown_ = false;
  Net()->requestCouponList();
  couponEditBox_ = makeInputBox(kCouponPlaceholder);
  Node* p = page(kTabCoupon);
  if (Node* holder = p ? p->getChildByTag(10) : nullptr; holder && couponEditBox_)
    holder->addChild(couponEditBox_);
}

void GameCommunityScene::updateCoupon() {
  QuorNetwork* net = Net();
  if (net->couponItemID != 0) {
    const int item = net->couponItemID;
    // Zeroed before the gift box opens, because this runs each frame and would otherwise hand out
    // the same reward again.
    net->couponItemID = 0;
    OpenGiftBox(this, item, net->couponItemCount, net->couponMessage.c_str(), "Coupon Reward");
  }
  Node* p = page(kTabCoupon);
  if (!p) return;
  const int count = net->getCouponDataCount();
  SetVisible(p, "100", count > 1);
  SetVisible(p, "101", count > 1);
  const _COUPONDATA* coupon = net->getCouponDataByIndex(couponIndex_);
  // Without a coupon the label keeps its present text and is shown; with one it is hidden if the
  // message is empty.
  SetVisible(p, "2", coupon == nullptr || !coupon->message.empty());
  if (coupon) SetLabel(p, "2", coupon->message);
  Node* holder = p->getChildByTag(1);
  // The texture may arrive later than the coupon, so this is tried each frame. An empty holder
  // means the picture is still to be added.
  if (coupon && coupon->pictureTexture && holder && holder->getChildrenCount() == 0) {
    couponPictureShown_ = true;
    if (RefPtr<engine::Sprite> pic = engine::Sprite::createWithTexture(coupon->pictureTexture)) {
      pic->setPosition(Vec2(160, 40));
      pic->setAnchorPoint(Vec2(0.5f, 0.5f));
      holder->addChild(pic);
    }
  }
}

void GameCommunityScene::couponStep(int delta) {
  const int count = Net()->getCouponDataCount();
  if (count <= 0) return;
  // The second remainder brings negative steps back into range: with 3 coupons, going back from 0
  // gives -1 % 3 = -1, then -1 + 3 = 2.
  couponIndex_ = ((couponIndex_ + delta) % count + count) % count;
  // Emptying the holder is what makes updateCoupon put in the picture of the newly chosen coupon.
  if (Node* holder = engine::findLayoutNode(page(kTabCoupon), "1")) holder->removeAllChildren();
  couponPictureShown_ = false;
}

// Hands the number over and clears it. updateCoupon opens the gift box once couponItemID is no
// longer zero.
void GameCommunityScene::pressCouponOK() {
  if (couponText_.empty() || couponText_ == kCouponPlaceholder) return;
  Net()->requestCheckCoupon(couponText_);
  couponText_.clear();
  if (couponEditBox_) {
    couponEditBox_->setPlaceHolder("");
    couponEditBox_->setText("");
  }
}
