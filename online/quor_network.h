#pragma once
// The game server client: finds the server, sends every command as a JSON POST with the
// common fields, keeps a state per command for the screens to poll and hands each reply to
// the handler of its command. Replies arrive on the game thread (engine HTTP client).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/node.h"
#include "engine/texture.h"
#include "online/online_records.h"

namespace engine {
struct HttpResponse;
}

constexpr const char* kNetRecordFile = "com.quorvix.harbovale.net.red";
// The account secret lives beside the record, so the record keeps its layout.
constexpr const char* kNetSecretFile = "com.quorvix.harbovale.net.key";
constexpr const char* kAppID = "102";
constexpr int kNetRecordBlockSize = 2180;
constexpr int kUniqIDSize = 128;
constexpr int kPictureURLSize = 2052;

extern int64_t __pingMSec;
extern bool __isPostToken;

// One entry of the mail send log: when mail last went to that player.
struct _MAILSENDLOG {
  std::string uniqid;  // at most 63 bytes are stored
  int32_t sec = 0;
};

// One player card read from the server.
struct _NETUSERDATA {
  std::string uniqid;
  int32_t level = 0;
  int32_t gold = 0;
  int32_t modelType = 0;
  std::vector<int32_t> ports;
  std::vector<int32_t> ships;
  std::string pictureURL;
  engine::RefPtr<engine::Texture2D> picture;
};

struct _UPDATEDATA {
  int32_t updateState = 0;  // 0 none, 1 requested, 2 reply received
  bool isUpdate = false;
  int32_t updateType = 0;
  std::string updateMessage;
  std::string updateInfo;
  std::string updateURL;
};

// A reply handler: true when the command was its own.
using ReplyHandler = std::function<bool(const std::string& cmd, int result, const rapidjson::Document& doc)>;

class QuorNetwork : public engine::Node {
 public:
  static QuorNetwork* share();
  ~QuorNetwork() override = default;

  virtual void onHttpRequestCompleted(const engine::HttpResponse& response);

  bool init() override;
  void load();
  void save();

  // Discovery, ping, sending.
  void requestIP();
  void pingCheck();
  void pingResult();
  void requestPost(const std::string& cmd);
  void requestPost(const std::string& cmd, rapidjson::Document& doc);
  void requestPost(const std::string& uniqid, const std::string& cmd, rapidjson::Document& doc);
  void post(const std::string& url, rapidjson::Document& doc, const std::string& tag);
  void get(const std::string& url, const std::string& tag);

  void setState(const std::string& cmd, int value);
  int getState(const std::string& cmd) const;
  int getState() const { return lastState; }

  static std::string getServerURL() { return _serverIP; }
  void setUniqID(const std::string& id);
  std::string getUniqID() const { return uniqID; }
  void setUserName(const std::string& name) { userName = name; }
  // The public name (getPublicName): never empty once the account is known.
  std::string getUserName() const { return getPublicName(); }
  void setCloudID(const std::string& id) { cloudID = id; }
  std::string getCloudID() const { return cloudID; }
  std::string getPictureURL() const { return pictureURL; }
  void setPictureURL(const std::string& url);
  std::string getSecret() const { return secret; }

  void setToken(const std::string& value);
  void postToken();
  void openTerm();
  void openFAQ();

  // Handlers of the other command families, offered each reply after this Part's own.
  void addReplyHandler(ReplyHandler handler);
  // The mail send log kept in the record file.
  const std::vector<_MAILSENDLOG>& getMailSendLog() const { return mailSendLog; }
  void setMailSendLog(std::vector<_MAILSENDLOG> log) { mailSendLog = std::move(log); }
  // Reported when the server names a newer version (the host's update check).
  std::function<void(int code, const std::string& name, const std::string& info,
                     const std::string& url, int type)> onCheckUpdate;

  // ---- account and cloud save ----
  void requestUniqID();
  void login();
  void requestUpdate();
  void saveUserAppInfo(int level, int stars, int gold, int ports, int ships);
  void uploadSaveFile(const std::string& keyword, const std::string& cloud, int version,
                      const rapidjson::Document& payload);
  void downloadSaveFile(const std::string& keyword, const std::string& cloud, int version);
  bool saveDownloadSaveDataToFile();
  void saveUserData(const std::string& keyword, const std::string& uniqid, const rapidjson::Document& card);
  void loadUserData(const std::string& keyword, const std::string& uniqid);
  void bindSNS(int socialType, const std::string& snsID);
  int getUploadSaveDataVersion() const { return uploadedVersion; }
  int getDownloadSaveDataVersion() const { return downloadVersion; }
  _NETUSERDATA* getUserSaveData(const std::string& uniqid);
  _NETUSERDATA* getUserSaveDataByPort(const std::string& uniqid, int portID);
  void addUserSaveData(_NETUSERDATA card);
  void loadUserDataImage(const std::string& url, const std::string& uniqid);
  const _UPDATEDATA& getUpateData() const { return update; }
  bool isUpdate() const { return update.isUpdate; }
  int getUpdateState() const { return update.updateState; }

  // ---- server content and logs (server_content.cpp) ----
  void requestNoticeList();
  void postNoticeLog(int noticeNo);
  void requestAdList();
  void showAdList(int adID);
  void clickAdList(int adID);
  void requestGiftList();  // at most once a minute
  void postGiftLog(int giftNo);
  void requestCouponList();
  void requestCheckCoupon(const std::string& code);
  void postCouponLog(int couponNo);
  void requestMailList();  // at most once a minute
  void checkMail(int mailNo);
  void sendMail(const std::string& receiver, const std::string& title, const std::string& message,
                int itemID, int itemCount);
  void postCurrencyLog(const std::string& type, const std::string& label, int value, int total, int level);

  _COUPONDATA* getCouponData(int no);
  _COUPONDATA* getCouponDataByIndex(int i);
  int getCouponDataCount() const { return static_cast<int>(couponList.size()); }
  _MAILDATA* getMail(int no);
  _MAILDATA* getMailByIndex(int i);
  int getMailCount() const { return static_cast<int>(mailList.size()); }
  void addMail(const _MAILDATA& mail);  // skips a number already there
  void removeMail(int no);              // and tells the server it was collected
  void setMailSendLog(const std::string& receiver, int32_t sec);
  int32_t getMailSendLog(const std::string& receiver) const;  // 0 when never mailed
  bool canMailSend(const std::string& receiver) const;
  bool canMailSendAnyone() const;

  int32_t couponItemID = 0;
  int32_t couponItemCount = 0;
  std::string couponMessage;
  int32_t mailListTime = 0;
  int32_t giftListTime = 0;
  std::vector<_COUPONDATA> couponList;
  std::vector<_MAILDATA> mailList;

  // ---- the account's own cloud id, names and moving to another computer (account_transfer.cpp) ----
  // The public name shown on the boards and the talk board: the one the player chose, or a
  // default made from the account id (never the operating system's login name).
  std::string getPublicName() const;
  // Asks the server for a transfer code for this account (transferCode... when it arrives).
  void requestTransferCode();
  // On a new computer: takes the account of `account` with its transfer code. On success the
  // account, a secret of its own and the account's cloud id are kept (transferUseState 2).
  void useTransferCode(const std::string& account, const std::string& code);

  std::string transferCode;          // "ABCD-EFGH" of the last code made here
  int32_t transferCodeExpires = 0;   // seconds since 1970
  int32_t transferUseState = 0;      // 0 none, 1 sent, 2 account taken, 3 refused
  std::string transferUseMessage;    // why it was refused (the server's words)
  bool movedAway = false;            // the server refused this install after its code was used
  bool accountRenewed = false;       // "unknown account": a new account was made in this run

  // ---- talk and friends (talk.cpp) ----
  void requestTalkList(int type, int rangeMin, int rangeMax);
  void postTalk(const std::string& text);
  void postAnnounce(const std::string& text);
  void verifyFriends();
  _TALKDATA* getTalkDataByIndex(int i);
  int getTalkDataSize() const { return static_cast<int>(talkList.size()); }
  void addFriendData(const _FRIENDDATA& data);
  _FRIENDDATA* getFriendData(const std::string& uniqid);
  _FRIENDDATA* getFriendDataByIndex(int i);
  int getFriendDataSize() const { return static_cast<int>(friendList.size()); }
  void setFriendData(const std::string& socialID, engine::RefPtr<engine::Texture2D> image);
  void removeFriendDataAll();

  std::vector<_TALKDATA> talkList;
  std::vector<_FRIENDDATA> friendList;
  bool talkPosted = false;
  int32_t talkPostWait = 0;

  int32_t lastState = 0;
  int32_t loginResult = 0;
  bool isServerReady = false;
  std::string uniqID;
  std::string pictureURL;
  std::map<std::string, int32_t> requestStates;
  std::string userName;
  std::string cloudID;
  bool isLogin = false;
  std::string token;
  std::string visitedUniqID;
  std::string secret;

  int32_t downloadState = 0;
  int32_t downloadVersion = 0;
  std::string downloadData;
  int32_t downloadSaveTime = 0;
  int32_t downloadLevel = 0;
  int32_t downloadEXP = 0;
  int32_t pendingUploadVersion = 0;
  int32_t uploadedVersion = 0;
  _UPDATEDATA update;
  std::vector<_NETUSERDATA> userSaveData;

  static std::string _serverIP;

 protected:
  QuorNetwork() = default;

 private:
  void dispatch(const std::string& tag, const std::string& body);
  void appendCommonFields(rapidjson::Document& doc, const std::string& cmd, const std::string& uniqid);
  void onDiscovery(const std::string& body);
  bool handleAccount(const std::string& cmd, int result, const rapidjson::Document& doc);
  bool handleSaveTransfer(const std::string& cmd, int result, const rapidjson::Document& doc);
  bool handlePlayerData(const std::string& cmd, int result, const rapidjson::Document& doc);
  void saveSecret();
  void loadSecret();
  // Clears the content, talk and friend state and installs their reply handlers.
  void initContent();
  bool handleContent(const std::string& cmd, int result, const rapidjson::Document& doc);
  bool handleTalk(const std::string& cmd, int result, const rapidjson::Document& doc);

  // account_transfer.cpp
  void loadAccountRecord();
  void saveAccountRecord();
  bool handleAccountTransfer(const std::string& cmd, int result, const rapidjson::Document& doc);
  std::string ownCloudID;         // the account's cloud id, as the server gave it
  int32_t codeIssuedUntil = 0;    // a transfer code made here may still be used until then

  std::vector<_MAILSENDLOG> mailSendLog;
  std::vector<ReplyHandler> handlers;
};

// Parses a reply body the way the client does ('@' stands for a quote). False when it is not
// a JSON object.
bool ParseServerReply(const std::string& body, rapidjson::Document* doc);

// A list of ids as the server takes it: the text of a JSON object from positions "0", "1",
// ... to the ids (at most 1,000).
std::string FriendListText(const std::vector<std::string>& ids);
