// The desktop host: build and system facts, desktop notifications, links and the ad state.
#include "foundation/host_bridge.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/open_url.h"

#ifndef HV_VERSION_NAME
// Used when the build defines no version name.
#define HV_VERSION_NAME ""
#endif
#ifndef HV_VERSION_CODE
#define HV_VERSION_CODE 0
#endif

// Shared by the M_AD_ functions and the Host_onAD callbacks. The state is 0 when play is
// requested, 1 opened, 2 started, 3 closed, 4 ended and 5 failed.
_ADSTATE _adState;

namespace {

// The locale as the user set it: LC_ALL overrides LC_MESSAGES, which overrides LANG.
std::string LocaleName() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // A variable that is set but empty counts as unset, so the next one is tried.
    if (v && *v) return v;
  }
  return "";
}

// "ko_KR.UTF-8@x" -> part 0 "ko", part 1 "kr"; "" when the part is missing or not letters.
std::string LocalePart(int part) {
  const std::string name = LocaleName();
  const size_t end = name.find_first_of(".@");
  const std::string base = name.substr(0, end);
  const size_t underscore = base.find('_');
  // Without an underscore, part 0 is the whole base and part 1 is empty.
  std::string text = part == 0 ? base.substr(0, underscore)
                               : (underscore == std::string::npos ? "" : base.substr(underscore + 1));
  // Two or three letters are accepted. This turns away "C" as too short and "POSIX" as too long,
  // and the callers then use their defaults.
  if (text.size() < 2 || text.size() > 3) return "";
  for (char& c : text) {
    // The cast is needed because isalpha and tolower are undefined for negative char values.
    if (!std::isalpha(static_cast<unsigned char>(c))) return "";
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// Printable ASCII only, trimmed, at most 64 characters: these texts go to the server.
std::string CleanFact(const std::string& raw) {
  std::string out;
  // The limit applies before trimming, so leading spaces use it up: 3 spaces and 70 letters come
  // out as 61 letters.
  for (char c : raw)
    if (c >= 32 && c < 127 && out.size() < 64) out.push_back(c);
  const size_t first = out.find_first_not_of(' ');
  // A text of nothing but spaces must leave here, as substr would throw on npos.
  if (first == std::string::npos) return "";
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// A file that cannot be opened gives "", which lets callers move on to their next source.
std::string FirstLineOf(const char* path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  return line;
}

struct PendingNotice {
  int id;
  // An absolute time on the engine clock, not a delay.
  int64_t dueMs;
  std::string title;
  std::string message;
};

// Holds at most one notice per id, because M_LocalNoticification cancels the id before adding.
std::vector<PendingNotice> s_notices;
std::string s_adUserId;

// When bound, these take the place of s_pushFlag. Bind both or neither, otherwise the switch is
// written in one place and read from another.
std::function<bool()> s_getPush;
std::function<void(bool)> s_setPush;
bool s_pushFlag = true;

NotificationLauncher s_notifyLauncher;

void ShowNotice(const PendingNotice& notice) {
  // Texts are passed as arguments, never through a shell; "--" keeps a text that starts
  // with '-' from being read as an option.
  std::vector<std::string> argv = {"notify-send", "--app-name=Harbovale Tycoon", "--",
                                   notice.title, notice.message};
  if (s_notifyLauncher)
    s_notifyLauncher(argv);
  else
    engine::spawnDetached(argv);
}

}  // namespace

// ---- device and build facts ----

const char* M_GetVersion() { return HV_VERSION_NAME; }
int M_GetVersionCode() { return HV_VERSION_CODE; }
const char* M_GetPackageName() { return "com.quorvix.harbovale"; }

// The static string keeps the returned pointer valid, but the next call rewrites it, so copy the
// text to keep it.
const char* M_GetLocalCode() {
  static std::string code;
  code = LocalePart(1);
  if (code.empty()) code = "kr";
  return code.c_str();
}

const char* M_GetLanguageCode() {
  static std::string code;
  code = LocalePart(0);
  if (code.empty()) code = "en";  // the "C" and "POSIX" locales
  return code.c_str();
}

const char* M_GetDeviceOS() { return "linux"; }

// Tries the product name the kernel reports, then system and machine such as "Linux x86_64", then
// a fixed text, so the result is never empty.
const char* M_GetDeviceModel() {
  static std::string model;
  model = CleanFact(FirstLineOf("/sys/devices/virtual/dmi/id/product_name"));
  if (model.empty()) {
    struct utsname u;
    if (::uname(&u) == 0) model = CleanFact(std::string(u.sysname) + " " + u.machine);
  }
  if (model.empty()) model = "phoneModel";
  return model.c_str();
}

// Goes through TZ, /etc/timezone and the /etc/localtime link, each one only if those before it
// gave no usable text, and ends at "UTC".
const char* M_GetTimeZone() {
  static std::string zone;
  const char* tz = std::getenv("TZ");
  // A leading colon is allowed in TZ and is dropped: ":Europe/Paris" gives "Europe/Paris".
  zone = CleanFact(tz && *tz == ':' ? tz + 1 : (tz ? tz : ""));
  if (zone.empty()) zone = CleanFact(FirstLineOf("/etc/timezone"));
  if (zone.empty()) {
    char target[PATH_MAX];
    // readlink does not terminate its result, so one byte is held back for the zero written below.
    const ssize_t n = ::readlink("/etc/localtime", target, sizeof target - 1);
    if (n > 0) {
      target[n] = '\0';
      const char* at = std::strstr(target, "zoneinfo/");
      // A link to "/usr/share/zoneinfo/Asia/Seoul" gives "Asia/Seoul".
      if (at) zone = CleanFact(at + std::strlen("zoneinfo/"));
    }
  }
  if (zone.empty()) zone = "UTC";
  return zone.c_str();
}

int M_GetMarket() { return 20; }
int M_GetCurrency() { return 1; }
int M_GetDevelopPlatform() { return 2; }

// ---- local notifications ----

void M_SetNotificationLauncher(NotificationLauncher launcher) { s_notifyLauncher = std::move(launcher); }

// The game keeps the waiting notices itself, so they are shown only while it runs. A new
// notice with an id that is waiting replaces it, as a voyage reschedules its arrival.
void M_LocalNoticification(const char* title, const char* message, const char* /*okText*/,
                           const char* /*laterText*/, int delaySec, int /*arg1*/, int /*arg2*/,
                           int id) {
  // With push off the request is dropped, not kept for later.
  if (!M_Push_IsOn()) return;
  // Widened before multiplying, since a delay of 3,000,000 seconds is 3,000,000,000 ms and would
  // overflow an int. Negative delays count as 0.
  PendingNotice notice{id, engine::Clock::nowMs() + static_cast<int64_t>(std::max(delaySec, 0)) * 1000,
                       title ? title : "", message ? message : ""};
  // Done for immediate notices too, or an older one waiting under this id would still appear
  // later.
  M_CancelLocalNoticification(id);
  if (delaySec <= 0) {
    ShowNotice(notice);
    return;
  }
  s_notices.push_back(std::move(notice));
}

void M_CancelLocalNoticification(int id) {
  std::erase_if(s_notices, [id](const PendingNotice& n) { return n.id == id; });
}

void M_CancelLocalNoticificationAll() { s_notices.clear(); }

// Must be called regularly, as nothing else here shows a delayed notice.
void M_UpdateLocalNotifications() {
  if (s_notices.empty()) return;
  const int64_t now = engine::Clock::nowMs();
  std::vector<PendingNotice> due;
  std::erase_if(s_notices, [&](PendingNotice& n) {
    if (n.dueMs > now) return false;
    due.push_back(std::move(n));
    return true;
  });
  // Shown only after the queue walk has finished, so a launcher that adds or cancels notices
  // cannot disturb it.
  for (const auto& n : due) ShowNotice(n);
}

int M_GetPendingNotificationCount() { return static_cast<int>(s_notices.size()); }

std::vector<PendingLocalNotification> M_GetPendingNotifications() {
  std::vector<PendingLocalNotification> out;
  for (const auto& n : s_notices) out.push_back({n.id, n.dueMs, n.title, n.message});
  return out;
}

// ---- push switch ----

void M_SetPushFlagAccessor(std::function<bool()> get, std::function<void(bool)> set) {
  s_getPush = std::move(get);
  s_setPush = std::move(set);
}

void M_Push_On() {
  if (s_setPush)
    s_setPush(true);
  else
    s_pushFlag = true;
}

void M_Push_Off() {
  if (s_setPush)
    s_setPush(false);
  else
    s_pushFlag = false;
  // Waiting notices are lost for good; switching push on again does not bring them back.
  M_CancelLocalNoticificationAll();
}

// The bound getter is asked on every call, so a change made elsewhere takes effect at once.
bool M_Push_IsOn() { return s_getPush ? s_getPush() : s_pushFlag; }

// ---- links ----

void M_OpenURL(const char* url) { engine::openURL(url ? url : ""); }

// ---- analytics ----

void M_Analytics_init() {}
// The analytics calls have empty bodies on this host, so callers need no platform check.
void M_Analytics_login(const char*) {}
void M_Analytics_levelUp(int) {}
void M_Analytics_moneyConsum(const char*, int) {}
void M_Analytics_moneyAcquisition(const char*, int) {}
void M_Analytics_friendCount(int) {}
void M_Analytics_facebookInstall() {}
void M_Analytics_post(const char*) {}
void M_Analytics_checkSpeed(const char*, int) {}
void M_Analytics_screen(const char*) {}
void M_AnalyticsCampaign_show() {}
void M_AnalyticsCampaign_showAnimation() {}

// ---- rewarded videos ----

HostBridgeHooks& M_GetHostBridgeHooks() {
  // Built on first use, so hooks can be bound even during static initialisation. Callers get a
  // reference and fill the members in place.
  static HostBridgeHooks hooks;
  return hooks;
}

void M_AD_Init() { _adState = _ADSTATE{}; }

void M_AD_Play() {
  // Set before the hook runs, because a host that reports back at once would otherwise have its
  // state overwritten.
  _adState.state = 0;
  if (M_GetHostBridgeHooks().playVideo) M_GetHostBridgeHooks().playVideo();
}

bool M_AD_isPlayable() {
  const auto& hooks = M_GetHostBridgeHooks();
  return hooks.isVideoPlayable ? hooks.isVideoPlayable() : false;
}

int M_AD_GetState() { return _adState.state; }
void M_AD_SetUserID(const char* id) { s_adUserId = id ? id : ""; }
// Needs both the closed state and a reward noted by Host_onADReward. After Host_onADEnded the
// state is 4, and the answer is false until Host_onADClosed sets 3.
bool M_AD_isRewared() { return _adState.state == 3 && _adState.rewarded; }

// Clears the reward alone; the playback state stays as it is.
void M_AD_ResetRewared() {
  _adState.rewarded = false;
  _adState.rewardName.clear();
  _adState.rewardAmount = 0;
}

// ---- callbacks from the host ----

void Host_setToken(const char* token) {
  if (M_GetHostBridgeHooks().setToken) M_GetHostBridgeHooks().setToken(token ? token : "");
}
void M_SetToken(const char* token) { Host_setToken(token); }
void Host_addReceivePush(const char*) {}
void Host_onADOpend() { _adState.state = 1; }
void Host_onADStared() { _adState.state = 2; }
void Host_onADClosed() { _adState.state = 3; }

void Host_onADEnded() {
  // Set before the hook, so M_AD_GetState already returns 4 inside it.
  _adState.state = 4;
  if (M_GetHostBridgeHooks().doReward) M_GetHostBridgeHooks().doReward();
}

void Host_onADFailed() { _adState.state = 5; }
void Host_onADChanged() {}

// Records the reward without touching the state, so it may arrive before or after the close.
void Host_onADReward(int amount) {
  _adState.rewarded = true;
  _adState.rewardName = "item";
  _adState.rewardAmount = amount;
}

void Host_onADOfferwallAdCredited(int credits, int /*total*/, bool /*flag*/) {
  // Credits below 1 are ignored, and the hook learns only that there was a reward, not how much.
  if (credits >= 1 && M_GetHostBridgeHooks().setRewardSuccess)
    M_GetHostBridgeHooks().setRewardSuccess(true);
}

// Returns the stored id with its characters in reverse order: "abc" comes back as "cba".
std::string Host_getUserID() { return std::string(s_adUserId.rbegin(), s_adUserId.rend()); }
