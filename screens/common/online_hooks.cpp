/*
 * Lets the screens call online services through one table of hooks that may be bound or not. Each
 * function in namespace online forwards to one hook; callIf drops the call when the hook is
 * unbound, and callOr returns a fallback instead. The fallbacks describe a game without a
 * connection: failed requests, nobody logged in, empty names. Whoever provides a service binds it
 * through GetOnlineHooks, and calls made before that are not kept for later.
 */
#include "screens/common/online_hooks.h"

namespace {

OnlineHooks g_online;

// R comes from the fallback's type, and the hook's result is converted to it; that is why
// BannerHeight passes 0.0f, as a plain 0 would cut 50.5 to 50.
template <class R, class F, class... A>
R callOr(const F& f, R fallback, A&&... args) {
  return f ? f(std::forward<A>(args)...) : fallback;
}

template <class F, class... A>
void callIf(const F& f, A&&... args) {
  if (f) f(std::forward<A>(args)...);
}

}  // namespace

OnlineHooks& GetOnlineHooks() { return g_online; }

// Assigns into the same object, so references from GetOnlineHooks stay valid but show the fresh
// table.
void ResetOnlineHooks() { g_online = OnlineHooks(); }

namespace online {

void CreateServices() { callIf(g_online.createServices); }
void RequestIP() { callIf(g_online.requestIP); }
// A request nobody can send has failed; the sequence then goes on offline.
int RequestState(const char* command) {
  return callOr(g_online.requestState, kRequestFailed, command);
}
// The same value as RequestState, so a sequence that asks later also learns of the failure.
int LastState() { return callOr(g_online.lastState, kRequestFailed); }
bool IsServerReady() { return callOr(g_online.isServerReady, false); }
void ClearServerReady() { callIf(g_online.clearServerReady); }
std::string CloudID() { return callOr(g_online.cloudID, std::string()); }
// Unbound, the id is not stored anywhere and CloudID stays empty.
void SetCloudID(const std::string& id) { callIf(g_online.setCloudID, id); }
std::string UserName() { return callOr(g_online.userName, std::string()); }
void SetUserName(const std::string& name) { callIf(g_online.setUserName, name); }
std::string UniqueID() { return callOr(g_online.uniqueID, std::string()); }
void RequestUpdate() { callIf(g_online.requestUpdate); }
bool UpdateDemanded() { return callOr(g_online.updateDemanded, false); }
bool IsUpdate() { return callOr(g_online.isUpdate, false); }
std::string UpdateMessage() { return callOr(g_online.updateMessage, std::string()); }
std::string UpdateInfo() { return callOr(g_online.updateInfo, std::string()); }
std::string UpdateURL() { return callOr(g_online.updateURL, std::string()); }
int UpdateType() { return callOr(g_online.updateType, 0); }
void DownloadSaveFile(const std::string& cloudId) { callIf(g_online.downloadSaveFile, cloudId); }
// Unlike LastState the fallback is kRequestNone, so code waiting for a finished download does not
// see a failure when unbound.
int DownloadState() { return callOr(g_online.downloadState, kRequestNone); }
int DownloadVersion() { return callOr(g_online.downloadVersion, 0); }
int DownloadLevel() { return callOr(g_online.downloadLevel, 0); }
// False also covers the unbound case, where no file was written.
bool SaveDownloadSaveDataToFile() { return callOr(g_online.saveDownloadSaveDataToFile, false); }
void Login() { callIf(g_online.login); }
void RequestUniqID() { callIf(g_online.requestUniqID); }
bool IsLogin() { return callOr(g_online.isLogin, false); }
void PostToken() { callIf(g_online.postToken); }
void RequestNoticeList() { callIf(g_online.requestNoticeList); }
void RequestAdList() { callIf(g_online.requestAdList); }
void RequestEventListAll() { callIf(g_online.requestEventListAll); }
bool FbIsLogin() { return callOr(g_online.fbIsLogin, false); }
void FbGetMe() { callIf(g_online.fbGetMe); }
std::string FbUserID() { return callOr(g_online.fbUserID, std::string()); }
std::string FbUserName() { return callOr(g_online.fbUserName, std::string()); }
void FbGetFriends() { callIf(g_online.fbGetFriends); }
void FbLogin() { callIf(g_online.fbLogin); }
void FbDoShare(const std::string& title, const std::string& message, const std::string& link,
               const std::string& picture, int gold, int stars) {
  callIf(g_online.fbDoShare, title, message, link, picture, gold, stars);
}
bool GpgIsSignedIn() { return callOr(g_online.gpgIsSignedIn, false); }
bool GpgConnect() { return callOr(g_online.gpgConnect, false); }
// Unbound, the service has failed for good (state 4).
int GpgConnectionState() { return callOr(g_online.gpgConnectionState, 4); }
std::string GpgPlayerID() { return callOr(g_online.gpgPlayerID, std::string()); }
std::string GpgPlayerName() { return callOr(g_online.gpgPlayerName, std::string()); }
void ShowBanner() { callIf(g_online.showBanner); }
void HideBanner() { callIf(g_online.hideBanner); }
// 0 leaves the scroll track of GameScene unshifted.
float BannerHeight() { return callOr(g_online.bannerHeight, 0.0f); }
void SetAdUserID(const std::string& id) { callIf(g_online.setAdUserID, id); }

}  // namespace online
