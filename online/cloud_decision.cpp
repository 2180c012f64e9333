/*
 * Settles at start-up whether the save on disk or the downloaded cloud copy goes on, and links the
 * save code to the game server client. ApplyCloudStep gathers facts from the disk and from the
 * client's download members, lets DecideCloudSave choose, and goes on to write only when the
 * choice is the cloud copy. DecideCloudSave works from its arguments alone and changes nothing.
 * BindSaveServerLink fills in the hooks through which the save code reaches the client.
 */
#include "online/cloud_decision.h"

#include <algorithm>

#include "economy/play_record.h"
#include "online/quor_network.h"
#include "save/save_files.h"

CloudChoice DecideCloudSave(const SaveSetSummary& local, int32_t floor, const CloudCopyFacts& cloud) {
  // A damaged save is neither replaced nor sent: the player chooses what becomes of it.
  if (local.present && !local.whole) return CloudChoice::kKeepLocal;
  const bool cloudUsable = cloud.valid && !cloud.deleted && cloud.version > 0;
  if (!local.present) {
    // Nothing here to lose; but a deleted save's old cloud copy stays deleted.
    return cloudUsable && cloud.version >= floor ? CloudChoice::kTakeCloud : CloudChoice::kKeepLocal;
  }
  if (!cloudUsable) return CloudChoice::kKeepLocalAndUpload;
  // The floor lifts a local version that lies below it. With local version 4, floor 7 and a cloud
  // copy at 6, the local save counts as 7, so it stays and is uploaded.
  const int32_t localVersion = std::max(local.version, floor);
  if (cloud.version > localVersion ||
      (cloud.version == localVersion && cloud.saveTime > local.saveTime))
    return CloudChoice::kTakeCloud;
  // The same save on both sides needs no upload; anything saved here since does.
  if (cloud.version == localVersion && cloud.saveTime == local.saveTime) return CloudChoice::kKeepLocal;
  return CloudChoice::kKeepLocalAndUpload;
}

CloudStepResult ApplyCloudStep(bool downloadReplied) {
  QuorNetwork* net = QuorNetwork::share();
  CloudStepResult out;
  out.replaced = ReadLiveSaveSummary();
  CloudCopyFacts cloud;
  if (downloadReplied && net->downloadState == 2 && !net->downloadData.empty()) {
    rapidjson::Document doc;
    doc.Parse(net->downloadData.data(), net->downloadData.size());
    if (!doc.HasParseError() && doc.IsObject()) {
      cloud.valid = true;
      cloud.deleted = IsDeletedSaveDocument(doc);
      // The higher number counts: a download version of 5 with "ver" 7 in the document gives 7.
      cloud.version = std::max(net->downloadVersion, getJsonInt(doc, "ver"));
      cloud.saveTime = net->downloadSaveTime;
      out.cloud.present = out.cloud.whole = true;
      out.cloud.version = cloud.version;
      out.cloud.saveTime = cloud.saveTime;
      out.cloud.level = getJsonInt(doc, "level");
      out.cloud.gold = static_cast<int32_t>(std::clamp<int64_t>(getJsonLong(doc, "coin"), INT32_MIN, INT32_MAX));
    }
  }
  out.choice = DecideCloudSave(out.replaced, ReadSaveVersionFloor(), cloud);
  if (out.choice != CloudChoice::kTakeCloud) return out;
  // The first document ended with its block, so the same bytes are parsed again. kTakeCloud needs
  // cloud.valid, so they have already parsed as an object once.
  rapidjson::Document doc;
  doc.Parse(net->downloadData.data(), net->downloadData.size());
  if (!TakeSaveDocument(doc, cloud.version)) {
    // The cloud copy was not taken, so the choice falls back to the local save, which is uploaded
    // only if there is one.
    out.choice = out.replaced.present ? CloudChoice::kKeepLocalAndUpload : CloudChoice::kKeepLocal;
    return out;
  }
  out.taken = true;
  return out;
}

bool UndoCloudCopy() { return RestoreSaveBackupAndLoad(1); }

// Each hook looks up the client when it is called, so binding does not create the client.
void BindSaveServerLink() {
  SaveServerLink& link = GetSaveServerLink();
  link.uniqueID = [] { return QuorNetwork::share()->getUniqID(); };
  link.setUniqueIDAndSave = [](const std::string& id) {
    QuorNetwork* net = QuorNetwork::share();
    // The kept secret belongs to the kept id; another id from a document could never log in.
    if (!net->getSecret().empty() && !net->getUniqID().empty() && net->getUniqID() != id) return;
    // setUniqID changes only the member in memory; save() is what puts the new id in the record
    // file.
    net->setUniqID(id);
    net->save();
  };
  link.cloudID = [] { return QuorNetwork::share()->getCloudID(); };
  link.pictureURL = [] { return QuorNetwork::share()->getPictureURL(); };
  link.saveUserAppInfo = [](int level, int stars, int gold, int ports, int ships) {
    QuorNetwork::share()->saveUserAppInfo(level, stars, gold, ports, ships);
  };
  link.uploadSaveFile = [](const std::string& keyword, const std::string& cloud, int version,
                           const rapidjson::Document& payload) {
    QuorNetwork::share()->uploadSaveFile(keyword, cloud, version, payload);
  };
  link.saveUserData = [](const std::string& keyword, const std::string& uniqid, const rapidjson::Document& card) {
    QuorNetwork::share()->saveUserData(keyword, uniqid, card);
  };
  link.downloadSaveFile = [](const std::string& keyword, const std::string& cloud, int version) {
    QuorNetwork::share()->downloadSaveFile(keyword, cloud, version);
  };
}
