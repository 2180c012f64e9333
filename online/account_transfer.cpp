// The account's own cloud id, the public name, recovering from a refused login and moving the
// company to another computer with a transfer code.
#include <cctype>

#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "online/online_view.h"
#include "online/json_helpers.h"
#include "online/quor_network.h"

namespace {

// Beside the record and the secret, so neither changes its layout: the account's cloud id and
// until when a transfer code made here can still be used.
constexpr const char* kAccountRecordFile = "com.quorvix.harbovale.net.acct";
constexpr int32_t kMaxRecordText = 256;

// "unknown account" (the account or its secret is not known to the server).
constexpr int kUnknownAccount = -4;

}  // namespace

std::string QuorNetwork::getPublicName() const {
  if (!userName.empty() && userName != uniqID) return userName;
  if (uniqID.size() < 4) return "Captain";
  std::string tail = uniqID.substr(uniqID.size() - 4);
  for (char& c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
  return "Captain " + tail;
}

void QuorNetwork::loadAccountRecord() {
  ownCloudID.clear();
  codeIssuedUntil = 0;
  transferCode.clear();
  transferCodeExpires = 0;
  transferUseState = 0;
  transferUseMessage.clear();
  movedAway = accountRenewed = false;
  QuorFile* file = M_OpenFile(kAccountRecordFile, "rb", true);
  if (!file) return;
  const int32_t size = __fileSize;
  const int32_t len = size >= 8 ? M_ReadFileInt(file) : -1;
  if (len >= 0 && len <= kMaxRecordText && len + 8 <= size) {
    std::string id(static_cast<size_t>(len), '\0');
    if (len == 0 || M_ReadFile(file, id.data(), len) == len) {
      ownCloudID = id;
      codeIssuedUntil = M_ReadFileInt(file);
    }
  }
  M_CloseFile(file);
  // A cloud id of a platform service, when one signs in, is set later and takes its place.
  if (!ownCloudID.empty() && cloudID.empty()) cloudID = ownCloudID;
}

void QuorNetwork::saveAccountRecord() {
  QuorFile* file = M_OpenFile(kAccountRecordFile, "w+", true);
  if (!file) return;
  M_WriteFileInt(file, static_cast<int32_t>(ownCloudID.size()));
  M_WriteFile(file, ownCloudID.data(), static_cast<int32_t>(ownCloudID.size()));
  M_WriteFileInt(file, codeIssuedUntil);
  M_CloseFile(file);
}

void QuorNetwork::requestTransferCode() {
  transferCode.clear();
  transferCodeExpires = 0;
  requestPost("user/makeTransferCode");
}

void QuorNetwork::useTransferCode(const std::string& account, const std::string& code) {
  transferUseState = 1;
  transferUseMessage.clear();
  rapidjson::Document doc;
  doc.SetObject();
  auto& a = doc.GetAllocator();
  doc.AddMember("account", ConvertToJsonString(account, a), a);
  doc.AddMember("code", ConvertToJsonString(code, a), a);
  requestPost("", "user/useTransferCode", doc);
}

bool QuorNetwork::handleAccountTransfer(const std::string& cmd, int result, const rapidjson::Document& doc) {
  if (cmd == "user/login") {
    if (result >= 0) {
      // A code made here that can no longer be used: the account stays on this computer.
      if (codeIssuedUntil != 0 && M_GetCurrentTimeSec() > codeIssuedUntil) {
        codeIssuedUntil = 0;
        saveAccountRecord();
      }
      if (ownCloudID.empty()) requestPost("user/getCloudID");
      return false;  // the login handler goes on
    }
    if (result != kUnknownAccount) return false;
    if (codeIssuedUntil != 0) {
      // This install handed its company on with a transfer code, and the server ended its secret.
      movedAway = true;
      OnlineOpenPopup("", GetLocalString("이 회사는 다른 컴퓨터로 옮겨졌습니다. 이 컴퓨터에서는 오프라인으로만 플레이됩니다."));
      return false;
    }
    if (accountRenewed) return false;  // once a run
    // A new server or a wiped database: a new account, the local company stays as it is. The
    // login waits for the new id (its handler logs in again).
    accountRenewed = true;
    uniqID.clear();
    secret.clear();
    ownCloudID.clear();
    cloudID.clear();
    save();
    saveAccountRecord();
    setState(cmd, 1);
    requestUniqID();
    return true;
  }
  if (cmd == "user/getUniqID" && result < 0 && accountRenewed) {
    setState("user/login", 3);
    return false;
  }
  if (cmd == "user/getCloudID") {
    const std::string id = GetJsonString(doc, "cloud_id");
    if (result < 0 || id.size() < 5) {
      setState(cmd, 3);
      return true;
    }
    ownCloudID = id;
    // A platform service's id, where one signed in, keeps its save where it is.
    if (cloudID.empty()) cloudID = id;
    saveAccountRecord();
    return true;
  }
  if (cmd == "user/makeTransferCode") {
    const std::string code = GetJsonString(doc, "code");
    if (result < 0 || code.empty()) {
      setState(cmd, 3);
      return true;
    }
    transferCode = code;
    transferCodeExpires = static_cast<int32_t>(GetJsonLong(doc, "expires_at"));
    codeIssuedUntil = transferCodeExpires;
    saveAccountRecord();
    return true;
  }
  if (cmd == "user/useTransferCode") {
    const std::string id = GetJsonString(doc, "uniqid");
    const std::string newSecret = GetJsonString(doc, "secret");
    const std::string cloud = GetJsonString(doc, "cloud_id");
    if (result < 0 || id.empty() || newSecret.empty() || cloud.size() < 5) {
      transferUseState = 3;
      transferUseMessage = GetJsonString(doc, "result_message");
      setState(cmd, 3);
      return true;
    }
    setUniqID(id);
    secret = newSecret;
    ownCloudID = cloud;
    cloudID = cloud;
    codeIssuedUntil = 0;
    movedAway = false;
    save();
    saveAccountRecord();
    isLogin = false;
    transferUseState = 2;
    return true;
  }
  return false;
}
