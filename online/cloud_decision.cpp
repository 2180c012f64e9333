/*
 * Decides whether a downloaded cloud save replaces the local one, carries that out, and connects
 * the save document's server hooks to the QuorNetwork client. The decision depends on its five
 * arguments alone; ApplyDownloadedCloudSave gathers them from the client and the local save. The
 * hooks reach the client only once BindSaveServerLink has run.
 */
#include "online/cloud_decision.h"

#include "economy/play_record.h"
#include "economy/save_document.h"
#include "online/quor_network.h"

bool ShouldTakeCloudSave(int D, int L, int lv, int dl, bool hasSaveFile) {
  if (D > 0 && D <= L && lv > 1 && lv > dl) return true;
  // Without a play record the answer is true whatever the versions are, even with D = 0.
  if (!hasSaveFile) return true;
  return L <= 0;
}

bool ApplyDownloadedCloudSave() {
  QuorNetwork* net = QuorNetwork::share();
  if (net->downloadState != 2) return false;
  if (!ShouldTakeCloudSave(net->downloadVersion, GetSaveDataVersion(), rm.level, net->downloadLevel, IsSaveFile())) {
    return false;
  }
  // The file is written before anything is loaded; a failed write ends here without calling Load.
  if (!net->saveDownloadSaveDataToFile()) return false;
  Load();
  return true;
}

void BindSaveServerLink() {
  SaveServerLink& link = GetSaveServerLink();
  // Each hook calls share() when it runs, so binding alone does not build the client.
  link.uniqueID = [] { return QuorNetwork::share()->getUniqID(); };
  link.setUniqueIDAndSave = [](const std::string& id) {
    QuorNetwork* net = QuorNetwork::share();
    // The kept secret belongs to the kept id; another id from a document could never log in.
    if (!net->getSecret().empty() && !net->getUniqID().empty() && net->getUniqID() != id) return;
    net->setUniqID(id);
    // save writes the id and the kept secret together.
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
