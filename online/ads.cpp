#include "online/ads.h"

#include <unistd.h>


#include "economy/currency.h"
#include "economy/play_record.h"
#include "save/save_document.h"
#include "economy/text_format.h"
#include "engine/director.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "online/online_settings.h"
#include "online/online_view.h"
#include "online/quor_network.h"
#include "online/server_content.h"

// ---- banner and rewarded videos ----

ADManager* ADManager::share() {
  // The hooks that init installs call share() again, so none may run before init returns:
  // re-entering the initializer of a local static is undefined.
  static ADManager* instance = [] {
    auto* a = new ADManager();
    a->init();
    return a;
  }();
  return instance;
}

bool ADManager::init() {
  cachBanner();
  showingBanner = false;
  rewardAmount = 0;
  presenting = false;
  rewardSuccess = false;
  M_AD_Init();
  HostBridgeHooks& host = M_GetHostBridgeHooks();
  host.doReward = [] { ADManager::share()->doReward(); };
  host.setRewardSuccess = [](bool flag) { ADManager::share()->setRewardSuccess(flag); };
  host.playVideo = [] { SponsorPanel::instance().start(); };
  // The sponsor panel needs nothing from outside, so a "video" is ready whenever the screens
  // can draw the panel (and so let the player close it).
  host.isVideoPlayable = [] { return static_cast<bool>(GetOnlineView().showSponsorPanel); };
  return true;
}

void ADManager::showBanner() {
  if (!isAvailableBanner()) return;
  showingBanner = true;
}

void ADManager::hideBanner() {
  cachBanner();
  showingBanner = false;
}

// Our banner draws the ads of the server list; there is nothing to fetch ahead.
void ADManager::cachBanner() {}

// Scales the banner to the frame's width, then converts frame pixels to design units. A 320 by 50
// banner in a 960 by 640 frame with design height 320 grows to 960 by 150, gets 4 more pixels of
// height, and is halved to 480 by 77. A width or frame size of zero or less gives 0 by 0.
engine::Size BannerSizeFor(float bw, float bh, float frameW, float frameH, float designH) {
  engine::Size size(0, 0);
  if (bw <= 0 || frameW <= 0 || frameH <= 0) return size;
  float w = bw * (frameW / bw);
  float h = bh * (frameW / bw);
  if (h > 0) h += 4;
  w *= designH / frameH;
  h *= designH / frameH;
  return engine::Size(w, h);
}

engine::Size ADManager::getBannerSize() const {
  engine::Director& director = engine::Director::instance();
  const engine::Size frame = director.getFrameSize();
  // The desktop banner is a strip across the whole window, 50 pixels high (a smart banner),
  // not a 320-pixel picture blown up to the window's width.
  return BannerSizeFor(frame.width, kBannerHeightPx, frame.width, frame.height,
                       director.getDesignResolutionSize().height);
}

clAdInfo* ADManager::getBannerAd() const {
  const int count = M_Ad_GetCount();
  if (count == 0) return nullptr;
  // The clock picks the ad, so it stays the same for kBannerTurnSec seconds. A negative remainder
  // is lifted back into range below: with 3 ads, -1 becomes 2.
  const int turn = static_cast<int>((M_GetCurrentTimeSec() / kBannerTurnSec) % count);
  return M_Ad_GetByIndex(turn < 0 ? turn + count : turn);
}

void ADManager::clickBanner() {
  clAdInfo* ad = getBannerAd();
  if (!ad) return;
  QuorNetwork::share()->clickAdList(ad->ID);
  if (ad->linkURL.rfind("http://", 0) == 0 || ad->linkURL.rfind("https://", 0) == 0) M_OpenURL(ad->linkURL.c_str());
}

void ADManager::showADMovie(int amount) {
  // Must be set before M_AD_Play, because doReward reads it when the video reports back. A
  // positive amount is gold to pay; -1 only raises rewardSuccess.
  rewardAmount = amount;
  rewardSuccess = false;
  presenting = false;
  showingBanner = false;
  M_AD_Play();
}

bool ADManager::isADMovie() const { return M_AD_isPlayable(); }

int ADManager::getADMovieState() const { return M_AD_GetState(); }

void ADManager::doReward() {
  if (rewardAmount == -1) {
    rewardSuccess = true;
    return;
  }
  if (rewardAmount <= 0) return;
  const int amount = rewardAmount;
  // Cleared before anything else runs, so a second report pays nothing.
  rewardAmount = 0;
  AddGold(amount, "Show AD");
  M_PlayEffect("sound/effect/buy");
  OnlineOpenPopup(GetLocalString("축하드립니다!"),
                  FormatText(GetLocalString("%d 골드를 축하금으로 지급받았습니다."), {amount}), 0, nullptr);
  Save(false);
}

void ADManager::setUserID(const std::string& id) { M_AD_SetUserID(id.c_str()); }

void ADManager::adViewWillPresentScreen(const std::string&) {
  presenting = true;
  engine::Director::instance().stopAnimation();
}

void ADManager::adViewDidDismissScreen(const std::string&) {
  // Pays a reward still pending at dismissal; if it was already paid, the amount is 0 and nothing
  // happens.
  doReward();
  presenting = false;
  engine::Director::instance().startAnimation();
  M_ResumeSound();
}

// ---- the sponsor panel ----

SponsorPanel& SponsorPanel::instance() {
  static SponsorPanel panel;
  return panel;
}

void SponsorPanel::reset() { *this = SponsorPanel(); }

void SponsorPanel::start() {
  if (running) return;
  running = true;
  ended = false;
  startedMs = M_GetCurrentTime();
  // Sponsors take turns, one a minute.
  const int count = M_Ad_GetCount();
  clAdInfo* ad = count > 0 ? M_Ad_GetByIndex(static_cast<int>((startedMs / 60000) % count)) : nullptr;
  // The ID is kept instead of the pointer, and sponsor() looks the ad up each time. Zero means no
  // sponsor.
  sponsorNo = ad ? ad->ID : 0;
  if (ad) QuorNetwork::share()->showAdList(ad->ID);
  Host_onADOpend();
  Host_onADStared();
  if (auto& show = GetOnlineView().showSponsorPanel) show();
}

void SponsorPanel::update() {
  if (!running || ended) return;
  if (M_GetCurrentTime() - startedMs < kDurationMs) return;
  // Set before the reports, so a nested or later update cannot report the same reward twice. The
  // panel stays running until close.
  ended = true;
  Host_onADReward(1);
  Host_onADEnded();
}

void SponsorPanel::close() {
  if (!running) return;
  update();  // a panel closed right at its end still counts as watched
  running = false;
  // Closed too early: no reward was reported, so the bridge's reward state is reset before the
  // closing report.
  if (!ended) M_AD_ResetRewared();
  Host_onADClosed();
}

void SponsorPanel::pressSponsor() {
  clAdInfo* ad = sponsor();
  if (!ad) return;
  QuorNetwork::share()->clickAdList(ad->ID);
  if (ad->linkURL.rfind("http://", 0) == 0 || ad->linkURL.rfind("https://", 0) == 0) M_OpenURL(ad->linkURL.c_str());
}

int SponsorPanel::remainingSec() const {
  if (!running) return 0;
  const int64_t left = kDurationMs - (M_GetCurrentTime() - startedMs);
  // Rounds up, so 1 ms left shows as 1 second and 1001 ms as 2. Zero appears only once update may
  // end the video.
  return left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
}

clAdInfo* SponsorPanel::sponsor() const { return sponsorNo ? M_Ad_Get(sponsorNo) : nullptr; }

// ---- store review ----

void M_Review_Open(engine::Node* target) {
  if (rm.isReview) return;
  const int32_t now = M_GetCurrentTimeSec();
  // Calls before reviewSec are not even counted. The 15th counted call asks, then the count
  // restarts and the next 86400 seconds are skipped, until M_Review_OK ends the asking for good.
  if (now < rm.reviewSec) return;
  rm.reviewCount += 1;
  if (rm.reviewCount < 15) return;
  rm.reviewCount = 0;
  rm.reviewSec = now + 86400;
  OnlineOpenPopup(GetLocalString("Review"), GetLocalString("Review text"), kReviewPopupType, target);
}

void M_Review_OK() {
  rm.isReview = 1;
  Save(false);
  const std::string& url = GetOnlineSettings().reviewURL;
  if (!url.empty()) M_OpenURL(url.c_str());
}

// ---- game service ----

namespace {

struct GameServices {
  bool built = false;
  bool authorized = false;
  GPGManager::IdentitySource source = nullptr;
  void (*callback)() = nullptr;
};

GameServices g_gpg;
bool g_signedIn = false;
std::string g_playerID;
std::string g_playerName;

// The player fetched after a successful sign-in.
void OnPlayerFetched(const std::string& id, const std::string& name) {
  g_playerID = id;
  g_playerName = name;
  QuorNetwork* net = QuorNetwork::share();
  if (net->getCloudID().empty()) net->setCloudID(id);
  if (net->userName.empty() || net->userName == net->getUniqID()) net->setUserName(name);
}

void OnAuthorizationFinished(bool success) {
  g_signedIn = false;
  if (success) {
    std::string id, name;
    if (g_gpg.source && g_gpg.source(&id, &name)) {
      g_signedIn = true;
      OnPlayerFetched(id, name);
    }
  }
  // Updated before the callback, which reads it to set the connection state. Success without an
  // identity from the source counts as not signed in.
  g_gpg.authorized = g_signedIn;
  if (g_gpg.callback) g_gpg.callback();
}

}  // namespace

// The desktop has no platform game service. An identity made from the machine and the login
// name would make every data folder of one user the same player, and put the login name on the
// boards: the account is the player (its cloud id comes from the server, the name is chosen).
bool DesktopIdentity(std::string*, std::string*) { return false; }

void GPGManager::Init(IdentitySource source) {
  // The first source wins until Reset, so a different one must be given before QuorGPG is first
  // used.
  if (g_gpg.built) return;
  g_gpg.built = true;
  g_gpg.source = source ? source : DesktopIdentity;
}

bool GPGManager::HasGameServices() { return g_gpg.built; }
bool GPGManager::IsAuthorized() { return g_gpg.authorized; }

void GPGManager::SignIn() {
  if (g_gpg.built && !g_gpg.authorized) OnAuthorizationFinished(true);
}

void GPGManager::setCallback(void (*fn)()) { g_gpg.callback = fn; }

void GPGManager::Reset() {
  g_gpg = GameServices();
  g_signedIn = false;
  g_playerID.clear();
  g_playerName.clear();
}

QuorGPG* QuorGPG::share() {
  static QuorGPG* instance = [] {
    auto* q = new QuorGPG();
    q->init();
    return q;
  }();
  return instance;
}

bool QuorGPG::init() {
  state = 0;
  InitGPG();
  return true;
}

void QuorGPG::InitGPG() {
  // The callback uses share(), which is still being built here. That works because Init only
  // stores the source and does not sign in.
  GPGManager::setCallback([] { QuorGPG::share()->updateConnectionStatus(); });
  GPGManager::Init();
  if (g_signedIn) updateConnectionStatus();
}

bool QuorGPG::connect() {
  state = 0;
  if (!GPGManager::HasGameServices()) {
    state = 4;
    return false;
  }
  if (!g_signedIn || !GPGManager::IsAuthorized()) GPGManager::SignIn();
  updateConnectionStatus();
  // True means only that the service exists; state tells whether sign-in worked, 3 for authorized
  // and 4 for not.
  return true;
}

void QuorGPG::updateConnectionStatus() {
  if (!GPGManager::HasGameServices()) {
    state = 0;
    return;
  }
  state = GPGManager::IsAuthorized() ? 3 : 4;
}

bool QuorGPG::isConnect() const { return g_signedIn; }
std::string QuorGPG::getPlayerID() const { return g_playerID; }
std::string QuorGPG::getPlayerName() const { return g_playerName; }
