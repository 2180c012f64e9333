#pragma once
// The ad banner across the top of the window while a screen shows it (ADManager::showBanner):
// our own ads from the server's list, taking turns, sized as ADManager::getBannerSize says so
// that the screens that move their top bars below it line up with it. A click opens the ad.
#include "engine/layout_reader.h"
#include "engine/node.h"

constexpr const char* kAdBannerFile = "scenes/UIAdBanner.ccbi";

class OnlineAdBanner : public engine::Node, public engine::LayoutOwner {
 public:
  static engine::RefPtr<OnlineAdBanner> create();
  bool init() override;
  void onEnter() override;
  void update(float dt) override;

  void press_Banner(engine::Node* sender, int event);

  // The number of the ad on show (0 for the game's own card).
  int shownAd() const { return shownAd_; }

 protected:
  OnlineAdBanner() = default;

 private:
  void layoutFor(engine::Size size);
  void showAd();

  engine::Size laidOut_;
  int shownAd_ = -1;
  bool pictureShown_ = false;
};

// Puts the banner into the overlay layer (once); it shows and hides itself from then on.
OnlineAdBanner* InstallAdBanner();
OnlineAdBanner* SharedAdBanner();
