#pragma once
// The online services as the start-up sequence uses them: the game server client, the ranking
// client, the social login, the play-games identity and the ad banner. The online layer fills
// these in; while a service is unbound the sequence takes its offline path at once (a request
// that cannot be sent counts as failed, no server address is known, nobody is logged in).
#include <functional>
#include <string>

// Request states of the server client, per command name.
constexpr int kRequestNone = 0;
constexpr int kRequestSent = 1;
constexpr int kRequestDone = 2;
constexpr int kRequestFailed = 3;

struct OnlineHooks {
  // Creates the service singletons (QuorNetwork, FBManager, ADManager, QuorRank).
  std::function<void()> createServices;

  // --- game server client ---
  std::function<void()> requestIP;                      // finds the server address ("getIP")
  std::function<int(const char* command)> requestState;  // state of the named request
  std::function<int()> lastState;                        // state of the most recent command
  std::function<bool()> isServerReady;                   // a server address is known
  std::function<void()> clearServerReady;                // offline until the next start
  std::function<std::string()> cloudID;
  std::function<void(const std::string&)> setCloudID;
  std::function<std::string()> userName;
  std::function<void(const std::string&)> setUserName;
  std::function<std::string()> uniqueID;

  // Version check ("app/checkUpdate"): whether the answer demands an update, and the update
  // record (message, info text, address, type; type 20 cannot be skipped).
  std::function<void()> requestUpdate;
  std::function<bool()> updateDemanded;
  std::function<bool()> isUpdate;
  std::function<std::string()> updateMessage;
  std::function<std::string()> updateInfo;
  std::function<std::string()> updateURL;
  std::function<int()> updateType;

  // Cloud save download.
  std::function<void(const std::string& cloudId)> downloadSaveFile;
  std::function<int()> downloadState;
  std::function<int()> downloadVersion;
  std::function<int()> downloadLevel;
  std::function<bool()> saveDownloadSaveDataToFile;

  // Login ("user/login").
  std::function<void()> login;
  std::function<void()> requestUniqID;
  std::function<bool()> isLogin;
  std::function<void()> postToken;

  // Content.
  std::function<void()> requestNoticeList;
  std::function<void()> requestAdList;
  std::function<void()> requestEventListAll;  // ranking events

  // Social login.
  std::function<bool()> fbIsLogin;
  std::function<void()> fbGetMe;
  std::function<std::string()> fbUserID;
  std::function<std::string()> fbUserName;
  std::function<void()> fbGetFriends;
  std::function<void()> fbLogin;
  // Shares a popup's title, message, link and picture; the rewards are granted on success.
  std::function<void(const std::string& title, const std::string& message,
                     const std::string& link, const std::string& picture, int gold, int stars)>
      fbDoShare;

  // Play-games identity: connection states 3 and 4 are final (4 = failed).
  std::function<bool()> gpgIsSignedIn;
  std::function<bool()> gpgConnect;
  std::function<int()> gpgConnectionState;
  std::function<std::string()> gpgPlayerID;
  std::function<std::string()> gpgPlayerName;

  // Ad banner.
  std::function<void()> showBanner;
  std::function<void()> hideBanner;
  std::function<float()> bannerHeight;
  std::function<void(const std::string&)> setAdUserID;
};

OnlineHooks& GetOnlineHooks();
void ResetOnlineHooks();

// The calls the screens make, each with its offline answer while unbound.
namespace online {
void CreateServices();
void RequestIP();
int RequestState(const char* command);  // kRequestFailed while unbound
int LastState();                        // kRequestFailed while unbound
bool IsServerReady();
void ClearServerReady();
std::string CloudID();
void SetCloudID(const std::string& id);
std::string UserName();
void SetUserName(const std::string& name);
std::string UniqueID();
void RequestUpdate();
bool UpdateDemanded();
bool IsUpdate();
std::string UpdateMessage();
std::string UpdateInfo();
std::string UpdateURL();
int UpdateType();
void DownloadSaveFile(const std::string& cloudId);
int DownloadState();
int DownloadVersion();
int DownloadLevel();
bool SaveDownloadSaveDataToFile();
void Login();
void RequestUniqID();
bool IsLogin();
void PostToken();
void RequestNoticeList();
void RequestAdList();
void RequestEventListAll();
bool FbIsLogin();
void FbGetMe();
std::string FbUserID();
std::string FbUserName();
void FbGetFriends();
void FbLogin();
void FbDoShare(const std::string& title, const std::string& message, const std::string& link,
               const std::string& picture, int gold, int stars);
bool GpgIsSignedIn();
bool GpgConnect();
int GpgConnectionState();
std::string GpgPlayerID();
std::string GpgPlayerName();
void ShowBanner();
void HideBanner();
float BannerHeight();
void SetAdUserID(const std::string& id);
}  // namespace online
