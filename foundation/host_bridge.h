#pragma once
// The bridge to the host of the game: device facts, local notifications, links, ads and
// analytics. On the desktop the host is this process: facts come from the build and the
// system, notifications go to the desktop's notifier.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- device and build facts ----
const char* M_GetVersion();      // version name of the build
int M_GetVersionCode();          // version number; stamps save files
const char* M_GetPackageName();  // "com.quorvix.harbovale"
const char* M_GetLocalCode();    // country code, lower case ("kr")
const char* M_GetLanguageCode(); // device language code ("ko")
const char* M_GetDeviceOS();     // "linux"
const char* M_GetDeviceModel();
const char* M_GetTimeZone();
int M_GetMarket();           // 20
int M_GetCurrency();         // 1
int M_GetDevelopPlatform();  // 2

// ---- local notifications (only while push is on) ----
void M_LocalNoticification(const char* title, const char* message, const char* okText,
                           const char* laterText, int delaySec, int arg1, int arg2, int id);
void M_CancelLocalNoticification(int id);
void M_CancelLocalNoticificationAll();
// Shows the delayed notifications that are due; the frame loop calls it.
void M_UpdateLocalNotifications();
// Notifications waiting for their time.
int M_GetPendingNotificationCount();
struct PendingLocalNotification {
  int id;
  int64_t dueMs;  // engine clock, milliseconds since the epoch
  std::string title;
  std::string message;
};
// The waiting notifications in the order they were scheduled (the desktop hands them to the
// user's session when the game quits).
std::vector<PendingLocalNotification> M_GetPendingNotifications();
// Starts the desktop notifier from an argument vector; tests replace it, an empty one
// restores notify-send.
using NotificationLauncher = std::function<bool(const std::vector<std::string>& argv)>;
void M_SetNotificationLauncher(NotificationLauncher launcher);

// ---- push switch: the flag lives in the play record ----
void M_Push_On();
void M_Push_Off();  // also cancels every local notification
bool M_Push_IsOn();
// The model binds the play record's push flag here; unbound, a flag of our own (on) is used.
void M_SetPushFlagAccessor(std::function<bool()> get, std::function<void(bool)> set);

// ---- links ----
void M_OpenURL(const char* url);

// ---- analytics: no analytics on the desktop ----
void M_Analytics_init();
void M_Analytics_login(const char* userId);
void M_Analytics_levelUp(int level);
void M_Analytics_moneyConsum(const char* item, int amount);
void M_Analytics_moneyAcquisition(const char* item, int amount);
void M_Analytics_friendCount(int count);
void M_Analytics_facebookInstall();
void M_Analytics_post(const char* what);
void M_Analytics_checkSpeed(const char* what, int ms);
void M_Analytics_screen(const char* name);
void M_AnalyticsCampaign_show();
void M_AnalyticsCampaign_showAnimation();

// ---- rewarded videos ----
struct _ADSTATE {
  int32_t state = 0;  // 0 idle/playing, 1 opened, 2 started, 3 closed, 4 ended, 5 failed
  bool rewarded = false;
  std::string rewardName;
  int32_t rewardAmount = 0;
};
extern _ADSTATE _adState;

void M_AD_Init();        // clears _adState
void M_AD_Play();        // state := 0, asks the host to play a video
bool M_AD_isPlayable();  // the host has a video ready
int M_AD_GetState();
void M_AD_SetUserID(const char* id);
bool M_AD_isRewared();   // state 3 with a pending reward
void M_AD_ResetRewared();

// What the ad service and the server client install so that host events reach them.
struct HostBridgeHooks {
  std::function<void(const char*)> setToken;        // server client: push token
  std::function<void()> doReward;                   // ad manager: a video ended
  std::function<void(bool)> setRewardSuccess;       // ad manager: offer-wall credit
  std::function<void()> playVideo;                  // the video player (in-game stand-in)
  std::function<bool()> isVideoPlayable;
};
HostBridgeHooks& M_GetHostBridgeHooks();

// ---- callbacks from the host (entry-point tails) ----
void M_SetToken(const char* token);  // same as Host_setToken
void Host_setToken(const char* token);
void Host_addReceivePush(const char* text);
void Host_onADOpend();
void Host_onADStared();
void Host_onADClosed();
void Host_onADEnded();
void Host_onADFailed();
void Host_onADChanged();
void Host_onADReward(int amount);
void Host_onADOfferwallAdCredited(int credits, int total, bool flag);
std::string Host_getUserID();  // the id given to M_AD_SetUserID, reversed
