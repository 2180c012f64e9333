/*
 * Shows the running SponsorPanel and drives its clock. On each update the panel steps the video,
 * tries again for a picture that has not arrived and redraws the countdown; it closes itself when
 * the video has stopped running. Ending works in both directions, since leaving the screen also
 * closes a video that is still running. FitPictureInto is shared with the ad banner, which hides
 * itself while g_sponsorPanel names an open panel.
 */
#include "screens/online/sponsor_panel_view.h"

#include <algorithm>

#include "economy/text_format.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/sprite.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "online/ads.h"

using engine::Node;
using engine::RefPtr;

namespace {

OnlineSponsorPanel* g_sponsorPanel = nullptr;

const engine::LayoutContractRegistration kSponsorPanelContract({
    .file = kSponsorPanelFile,
    .owner = "OnlineSponsorPanel",
    .rootClass = "OnlineSponsorPanel",
    .nodes = {{"1", "label"}, {"2/0", "node"}, {"2/1", "node"}, {"2/5", "button"},
              {"3", "label"}, {"6/1", "any"}, {"4", "button"}},
    .callbacks = {"press_SponsorClose", "press_Sponsor"},
});

constexpr int kPictureTag = 1;

}  // namespace

// Uses the smaller of the two ratios so the whole picture fits: 800 by 600 in a box of 400 by 200
// gives min(0.5, 0.333), about 267 by 200. The old picture is removed only after the checks have
// passed, so a false result leaves the holder as it was.
bool FitPictureInto(Node* holder, engine::Texture2D* texture) {
  if (!holder || !texture) return false;
  RefPtr<engine::Sprite> picture = engine::Sprite::createWithTexture(RefPtr<engine::Texture2D>(texture));
  if (!picture) return false;
  const engine::Size box = holder->getContentSize();
  const engine::Size size = picture->getContentSize();
  if (size.width <= 0 || size.height <= 0) return false;
  const float scale = std::min(box.width / size.width, box.height / size.height);
  picture->setScale(scale);
  picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  picture->setPosition(engine::Vec2(box.width / 2, box.height / 2));
  holder->removeChildByTag(kPictureTag);
  holder->addChild(picture, 0, kPictureTag);
  return true;
}

RefPtr<OnlineSponsorPanel> OnlineSponsorPanel::create() {
  RefPtr<OnlineSponsorPanel> p(new OnlineSponsorPanel());
  return p->init() ? p : nullptr;
}

OnlineSponsorPanel::~OnlineSponsorPanel() {
  if (g_sponsorPanel == this) g_sponsorPanel = nullptr;
}

bool OnlineSponsorPanel::init() {
  if (!engine::Layer::init()) return false;
  bindLayoutCallback("press_SponsorClose", [this](Node* s, int e) { press_SponsorClose(s, e); });
  bindLayoutCallback("press_Sponsor", [this](Node* s, int e) { press_Sponsor(s, e); });
  return true;
}

void OnlineSponsorPanel::onEnter() {
  OnlineDialog::onEnter();
  g_sponsorPanel = this;
  // The same node can enter again, so the picture is looked for afresh.
  pictureShown_ = false;
  showSponsor();
  refresh();
  scheduleUpdate();
}

void OnlineSponsorPanel::onExit() {
  if (g_sponsorPanel == this) g_sponsorPanel = nullptr;
  // Taken away without the close button (the overlay torn down): the video still ends, as
  // closed, so the screen waiting for it is not left waiting.
  SponsorPanel& video = SponsorPanel::instance();
  if (video.isRunning()) video.close();
  OnlineDialog::onExit();
}

// The sponsor's picture once it has arrived; until then (or without a sponsor) the game's
// own card.
void OnlineSponsorPanel::showSponsor() {
  // Called on each update, but once a picture is in place there is nothing left to do.
  if (pictureShown_) return;
  clAdInfo* ad = SponsorPanel::instance().sponsor();
  Node* holder = engine::findLayoutNode(this, "2/0");
  if (ad && ad->pictureTexture && FitPictureInto(holder, ad->pictureTexture.get())) {
    pictureShown_ = true;
    if (Node* card = engine::findLayoutNode(this, "2/1")) card->setVisible(false);
  }
}

void OnlineSponsorPanel::refresh() {
  SponsorPanel& video = SponsorPanel::instance();
  const int left = video.remainingSec();
  if (video.hasEnded() || left <= 0) {
    setLine("3", GetLocalString("보상을 받았습니다. 창을 닫아 주세요."));
  } else {
    setLine("3", FormatText(GetLocalString("%d초 뒤에 보상을 받습니다. 지금 닫으면 보상이 없습니다."), {left}));
  }
  if (Node* bar = engine::findLayoutNode(this, "6/1")) {
    // The bar shows the share already watched: if the full time were 30 seconds, 12 left would
    // give 1 - 12/30 = 0.6. Clamping keeps an odd remainder within the range, and the floor of
    // 0.02 leaves a sliver visible at the start.
    const float done = video.hasEnded() ? 1.0f
                                        : 1.0f - float(std::clamp(left, 0, SponsorPanel::kDurationMs / 1000)) /
                                                     float(SponsorPanel::kDurationMs / 1000);
    bar->setScaleX(std::max(0.02f, done));
  }
}

void OnlineSponsorPanel::update(float) {
  if (isClosed()) return;
  SponsorPanel& video = SponsorPanel::instance();
  if (!video.isRunning()) {
    // The video was closed from elsewhere.
    close();
    return;
  }
  // The video steps first, so the picture and the countdown below show this frame's state.
  video.update();
  showSponsor();
  refresh();
}

void OnlineSponsorPanel::press_SponsorClose(Node*, int) {
  if (isClosed()) return;
  M_PlayEffect("sound/effect/button");
  RefPtr<OnlineSponsorPanel> keep(this);
  // The video ends before the panel goes. close leads to onExit, which then closes the video only
  // if it still reports that it is running.
  SponsorPanel::instance().close();
  close();
}

void OnlineSponsorPanel::press_Sponsor(Node*, int) {
  if (isClosed()) return;
  M_PlayEffect("sound/effect/button");
  SponsorPanel::instance().pressSponsor();
}

OnlineSponsorPanel* SharedSponsorPanel() {
  return g_sponsorPanel && !g_sponsorPanel->isClosed() ? g_sponsorPanel : nullptr;
}

OnlineSponsorPanel* OpenSponsorPanel() {
  // A panel that exists but is not running is not reused; a new one is loaded instead.
  if (OnlineSponsorPanel* shown = SharedSponsorPanel(); shown && shown->isRunning()) return shown;
  Node* root = OnlineOverlayRoot();
  if (!root) return nullptr;
  RefPtr<OnlineSponsorPanel> panel = LoadOnlineDialog<OnlineSponsorPanel>(kSponsorPanelFile, "OnlineSponsorPanel");
  if (!panel) return nullptr;
  root->addChild(panel, 20);
  return panel.get();
}
