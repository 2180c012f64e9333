#include "screens/online/online_play.h"

#include "economy/data_record.h"
#include "economy/item.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "foundation/data_file.h"
#include "online/quor_network.h"
#include "online/rank.h"
#include "online/server_content.h"
#include "online/social.h"
#include "screens/common/game_hooks.h"
#include "screens/common/online_hooks.h"
#include "screens/common/popup.h"

namespace online_play {
namespace {

// The gift claimed on the server and not yet paid.
struct GiftClaim {
  bool waiting = false;
  int itemID = 0;
  int itemCount = 0;
};
GiftClaim g_claim;

QuorNetwork* Net() { return QuorNetwork::share(); }

// Written once the player was asked for a name on this data folder.
constexpr const char* kNameAskedFile = "com.quorvix.harbovale.net.named";

std::string ScoreName() {
  const std::string name = Net()->getUserName();
  return name.empty() ? Net()->getUniqID() : name;
}

}  // namespace

// The hooks are bound only in an online run: tests of the screens and --offline never create
// the service singletons through here.
bool IsOnline() { return online::IsServerReady() && online::IsLogin(); }

void WorldMapOpened() {
  if (!IsOnline()) return;
  Net()->requestGiftList();
  Net()->requestMailList();
}

void PortScreenOpened(int) {
  if (!IsOnline()) return;
  Net()->requestMailList();
}

void AskPublicNameOnce() {
  if (!IsOnline() || IsTutorialStepRunning() || !IsPopupQueueIdle() || FBManager::share()->isLoggedIn()) return;
  if (M_GetFileSize(kNameAskedFile) > 0) return;
  QuorFile* file = M_OpenFile(kNameAskedFile, "w+", true);
  if (!file) return;
  M_WriteFileInt(file, 1);
  M_CloseFile(file);
  FBManager::share()->login();  // the name dialog, with the default name to keep or change
}

int ServerGiftCount() { return IsOnline() && !g_claim.waiting ? M_Gift_GetCount() : 0; }

void TakeServerGift() {
  if (!IsOnline() || g_claim.waiting) return;
  clGiftInfo* gift = M_Gift_GetLast();
  if (!gift) return;
  g_claim = {true, gift->itemID, gift->itemCount};
  M_Gift_RemoveLast();  // sends the claim ("gift/setLog") and drops the gift from the list
}

void UpdateGiftClaim(engine::Node* scene) {
  if (!g_claim.waiting) return;
  const int state = Net()->getState("gift/setLog");
  if (state != kRequestDone && state != kRequestFailed) return;
  const GiftClaim claim = g_claim;
  g_claim = GiftClaim();
  // Refused: taken before (on this account, maybe from another computer) or withdrawn.
  if (state == kRequestDone) OpenGiftBox(scene, claim.itemID, claim.itemCount, "선물 받기", "Server Gift");
}

void PostWorldScore(int64_t totalIncome, int level) {
  if (!IsOnline()) return;
  QuorRank::share()->setScore("World", totalIncome, level, ScoreName());
}

void PostPortIncome(int portId, int income) {
  if (!IsOnline() || portId <= 0 || income == 0) return;
  QuorRank* rank = QuorRank::share();
  rank->addScore(std::to_string(portId), income, rm.level, ScoreName());
  const int grade = GetGrade(GetDataRecord_TotalIncomeCoin());
  if (grade >= 0)
    if (const char* keyword = GetGradeKeyword(grade); keyword && *keyword)
      rank->addScore(keyword, income, rm.level, ScoreName());
}

bool WorldRankBadge() { return IsOnline() && QuorRank::share()->worldRecord.badge; }

bool PortHasRankEvent(int portId) {
  return IsOnline() && QuorRank::share()->getEventList(std::to_string(portId)) != nullptr;
}

void Announce(const std::string& text) {
  if (IsOnline() && !text.empty()) Net()->postAnnounce(text);
}

std::string VisitedPlayer() {
  if (!IsOnline()) return "";
  const std::string& id = Net()->visitedUniqID;
  return id == Net()->getUniqID() ? std::string() : id;
}

bool VisitedPlayerOwnsPort(int portId) {
  const std::string id = VisitedPlayer();
  return !id.empty() && Net()->getUserSaveDataByPort(id, portId) != nullptr;
}

int VisitedPlayerModel() {
  const std::string id = VisitedPlayer();
  const _NETUSERDATA* card = id.empty() ? nullptr : Net()->getUserSaveData(id);
  return card ? card->modelType : 0;
}

}  // namespace online_play
