/*
 * Keeps one ad strip in the overlay and lets it decide for itself, on each update, whether and how
 * it shows. InstallAdBanner loads it from its layout and adds it once; from then on update asks
 * ADManager for the size, hides the node when there is nothing to show, and otherwise runs
 * layoutFor before showAd. That order matters: layoutFor resets shownAd_ after a size change, so
 * showAd refits the picture in the same update.
 */
#include "screens/online/ad_banner_node.h"

#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "foundation/sound.h"
#include "online/ads.h"
#include "screens/common/game_scene.h"
#include "screens/online/online_dialog.h"
#include "screens/online/sponsor_panel_view.h"

using engine::Node;
using engine::RefPtr;

namespace {

constexpr int kBannerTag = 7001;

const engine::LayoutContractRegistration kAdBannerContract({
    .file = kAdBannerFile,
    .owner = "OnlineAdBanner",
    .rootClass = "OnlineAdBanner",
    .nodes = {{"0", "color"}, {"1", "node"}, {"2", "label"}, {"4", "label"}, {"3", "button"}},
    .callbacks = {"press_Banner"},
});

}  // namespace

RefPtr<OnlineAdBanner> OnlineAdBanner::create() {
  RefPtr<OnlineAdBanner> b(new OnlineAdBanner());
  return b->init() ? b : nullptr;
}

bool OnlineAdBanner::init() {
  if (!engine::Node::init()) return false;
  bindLayoutCallback("press_Banner", [this](Node* s, int e) { press_Banner(s, e); });
  return true;
}

void OnlineAdBanner::onEnter() {
  engine::Node::onEnter();
  GameScene::translateLabelAll(this);
  scheduleUpdate();
  // Settles visibility, size and picture now instead of waiting for the first scheduled update.
  update(0);
}

void OnlineAdBanner::layoutFor(engine::Size size) {
  if (size.width == laidOut_.width && size.height == laidOut_.height) return;
  laidOut_ = size;
  setContentSize(size);
  for (int tag : {0, 1}) {
    if (Node* n = getChildByTag(tag)) n->setContentSize(size);
  }
  if (Node* n = getChildByTag(3)) {
    n->setContentSize(size);
    n->setPosition(engine::Vec2(0, 0));
  }
  if (Node* n = getChildByTag(2)) n->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  if (Node* n = getChildByTag(4)) n->setPosition(engine::Vec2(size.width - 6, size.height - 4));
  // A new size needs the picture fitted again.
  shownAd_ = -1;
}

void OnlineAdBanner::showAd() {
  clAdInfo* ad = ADManager::share()->getBannerAd();
  const int no = ad ? ad->ID : 0;
  const bool hasPicture = ad && ad->pictureTexture;
  // A picture can arrive after its ad. Ad 5 without a texture leaves pictureShown_ false; once the
  // texture is there, hasPicture differs and the same ad is built again.
  if (no == shownAd_ && hasPicture == pictureShown_) return;
  shownAd_ = no;
  Node* holder = getChildByTag(1);
  if (holder) holder->removeAllChildren();
  pictureShown_ = hasPicture && FitPictureInto(holder, ad->pictureTexture.get());
  if (Node* card = getChildByTag(2)) card->setVisible(!pictureShown_);
}

void OnlineAdBanner::update(float) {
  ADManager* ads = ADManager::share();
  const engine::Size size = ads->getBannerSize();
  // Nothing shows over the sponsor panel, and a banner of no height is none.
  const bool show = ads->isShowingBanner() && size.height > 0 && !SharedSponsorPanel();
  setVisible(show);
  // Hiding is not final: update stays scheduled and shows the node again when the conditions
  // return.
  if (!show) return;
  layoutFor(size);
  const engine::Size design = engine::Director::instance().getWinSize();
  // y counts from the bottom: a design height of 640 and a banner of 50 give 590.
  setPosition(engine::Vec2(0, design.height - size.height));
  showAd();
}

void OnlineAdBanner::press_Banner(Node*, int) {
  if (!isVisible()) return;
  M_PlayEffect("sound/effect/button");
  ADManager::share()->clickBanner();
}

// Looks the banner up by tag in the notification node, so there is no global pointer to clear when
// the node goes away.
OnlineAdBanner* SharedAdBanner() {
  Node* root = engine::Director::instance().getNotificationNode();
  return root ? dynamic_cast<OnlineAdBanner*>(root->getChildByTag(kBannerTag)) : nullptr;
}

OnlineAdBanner* InstallAdBanner() {
  if (OnlineAdBanner* shown = SharedAdBanner()) return shown;
  Node* root = OnlineOverlayRoot();
  if (!root) return nullptr;
  engine::LayoutReader reader;
  reader.addLoader("OnlineAdBanner", engine::LayoutLoaderFor<OnlineAdBanner>::loader());
  RefPtr<OnlineAdBanner> banner = engine::refCast<OnlineAdBanner>(reader.load(kAdBannerFile));
  if (!banner) return nullptr;
  root->addChild(banner, 0, kBannerTag);
  return banner.get();
}
