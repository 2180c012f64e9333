#pragma once
// Ads, the store review and the game service of the desktop game.
//
// The banner shows our own ads from the server's ad list. A rewarded "video" is a short
// full-screen sponsor panel with a countdown (SponsorPanel) that reports the host callbacks
// opened, started, ended and closed in that order; closing it early skips "ended", so no
// reward is paid. The store review opens the address of the "review_url" setting. The game
// service signs in as the desktop user.
#include <cstdint>
#include <string>

#include "engine/geometry.h"
#include "online/online_records.h"

namespace engine {
class Node;
}

class ADManager {
 public:
  static ADManager* share();
  bool init();

  void showBanner();
  void hideBanner();
  void cachBanner();
  bool isAvailableBanner() const { return true; }
  bool isShowingBanner() const { return showingBanner; }
  // The banner's size in design units, spanning the window's width.
  engine::Size getBannerSize() const;
  // The ad the banner shows now (they take turns every kBannerTurnSec), or null without ads.
  clAdInfo* getBannerAd() const;
  // The player clicked the banner: open the ad's link and tell the server.
  void clickBanner();

  void showADMovie(int amount);
  bool isADMovie() const;
  int getADMovieState() const;
  void doReward();
  bool isRewardSuccess() const { return rewardSuccess; }
  void setRewardSuccess(bool flag) { rewardSuccess = flag; }
  void setUserID(const std::string& id);

  // What the banner service reports when an ad covers the game and when it is gone.
  void adViewWillPresentScreen(const std::string& name);
  void adViewDidDismissScreen(const std::string& name);

  bool showingBanner = false;
  int32_t rewardAmount = 0;  // -1 report success only, 0 nothing, > 0 that much gold
  bool presenting = false;
  bool rewardSuccess = false;

 private:
  ADManager() = default;
};

constexpr int kBannerWidthPx = 320;
constexpr int kBannerHeightPx = 50;
constexpr int kBannerTurnSec = 10;

// The banner's size in design units for a banner of bw x bh pixels in a frame of frameW x
// frameH pixels and a design height of designH.
engine::Size BannerSizeFor(float bw, float bh, float frameW, float frameH, float designH);

// The rewarded video of the desktop: a sponsor panel, one of our ads, with a countdown.
class SponsorPanel {
 public:
  static SponsorPanel& instance();

  // Opens the panel (reports opened, then started) and asks the screens to draw it.
  void start();
  // Called every frame by the panel: once the countdown is over it reports ended (the reward).
  void update();
  // The player closed the panel: reports closed; before the end that means no reward.
  void close();
  // The player clicked the sponsor: its link opens and the click is logged.
  void pressSponsor();

  bool isRunning() const { return running; }
  bool hasEnded() const { return ended; }
  int remainingSec() const;  // whole seconds left, rounded up
  clAdInfo* sponsor() const;
  void reset();

  static constexpr int kDurationMs = 5000;

 private:
  bool running = false;
  bool ended = false;
  int64_t startedMs = 0;
  int32_t sponsorNo = 0;
};

// Store review: asks now and then (the 15th port-screen entry after the review time).
void M_Review_Open(engine::Node* target);
void M_Review_OK();
constexpr int kReviewPopupType = 8888;

// The game service: the signed-in player is the desktop user.
class QuorGPG {
 public:
  static QuorGPG* share();
  bool init();
  void InitGPG();
  bool connect();
  void updateConnectionStatus();
  bool isConnect() const;
  int getState() const { return state; }
  std::string getPlayerID() const;
  std::string getPlayerName() const;

  int32_t state = 0;  // 0 no result yet, 3 authorized, 4 not authorized or no service

 private:
  QuorGPG() = default;
};

// The desktop's game service: one object, built once.
class GPGManager {
 public:
  // The identity of the desktop user ("id", "name"), or false when there is none.
  using IdentitySource = bool (*)(std::string* id, std::string* name);
  static void Init(IdentitySource source = nullptr);
  static bool HasGameServices();
  static bool IsAuthorized();
  static void SignIn();
  static void setCallback(void (*fn)());
  // Forgets the object (tests).
  static void Reset();
};

// The game service's identity source on the desktop: there is none (false), so the account
// made with the game server is the player.
bool DesktopIdentity(std::string* id, std::string* name);
