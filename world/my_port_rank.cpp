/*
 * Counts trade volume towards gifts, records server ranks and opens the cards for rank and size
 * gains. Cards open only while no other popup is up, so both openers are meant to be called again
 * after answering false. The rest reads the legacy rank file into ports that are already owned,
 * matching its records to them by list order alone.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "economy/celebration_view.h"
#include "economy/currency.h"
#include "economy/item.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "economy/text_format.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "world/my_port.h"
#include "world/my_port_view.h"
#include "world/skill_hooks.h"

namespace {

MyPortView g_view;

}  // namespace

void SetMyPortView(MyPortView view) { g_view = std::move(view); }

void AddMyPortProfitScore(int id, int amount) {
  if (amount < 0 || !IsPortIdInRange(id) || !IsMyPort(id)) return;
  _MYPORT& p = __myPortDB[id];
  // Level 0 means the port has never traded, so the first call sets up the first goal of 500.
  if (p.tradeLevel == 0) {
    p.tradeNow = 0;
    p.giftCount = 0;
    p.tradeLevel = 1;
    p.tradeNext = 500;
  }
  // Volume earned while a gift waits is lost, not saved up for the next one.
  if (p.giftReady) return;
  p.tradeTotal = AddClamped(p.tradeTotal, amount);
  p.tradeNow = AddClamped(p.tradeNow, amount);
  if (p.tradeNow >= p.tradeNext) {
    p.giftReady = true;
    // Any excess over the goal is dropped.
    p.tradeNow = 0;
    p.giftCount = AddClamped(p.giftCount, 1);
    // Uses the level before it is raised: reaching 500 at level 1 sets the next goal to 750, then
    // level 2 sets 1000.
    p.tradeNext = AddClamped(250LL * (static_cast<int64_t>(p.tradeLevel) + 2), 0);
    p.tradeLevel = AddClamped(p.tradeLevel, 1);
  }
}

bool OpenMyPortGift(engine::Node* scene, _MYPORT* p) {
  if (!scene || !p || !p->giftReady) return false;
  p->giftCount = 0;
  p->giftReady = false;
  p->tradeNow = 0;
  // The trade level went up when the gift was earned, so the first gift opens with level 2.
  return OpenRandGiftBox(scene, p->tradeLevel);
}

void SetMyPortRank(int id, int rank, int score) {
  if (!IsPortIdInRange(id) || !IsMyPort(id)) return;
  _MYPORT& p = __myPortDB[id];
  // A smaller number is a better rank. A stored 0 means none yet, so a first positive rank sets no
  // badge.
  if (rank < p.rank) p.rankBadge = true;
  // Following a drop lets a later climb be announced: announced at 5 and fallen to 9, the port can
  // celebrate 7.
  if (rank > p.rank && p.announcedRank > 0) p.announcedRank = rank;
  p.rank = rank;
  p.score = score;
}

bool OpenRankUp(engine::Node* node, const char* name, int rank, int announced) {
  if (!node || !name || !g_view.showRankUp || !IsPopupIdle()) return false;
  // Passes for a positive rank that was never announced or beats the announced one: 3 passes
  // against 5, but 5 does not.
  if (rank <= 0 || !(announced < 1 || rank < announced)) return false;
  RankUpCard card;
  card.rank = rank;
  card.announced = announced;
  if (!std::strcmp(name, "world")) {
    card.world = true;
    card.name = GetLocalString("world");
    if (auto& f = GetModelHooks().worldRankAnnounced) f(rank);
    card.share = MakeCelebrationShare(FormatText(GetLocalString("월드 랭킹 %d 달성!!"), {rank}));
  } else {
    _MYPORT* p = GetMyPort(name);
    // GetMyPort by name matches only owned ports with a catalogue record, so db can be read below.
    if (!p) return false;
    card.name = GetLocalString(p->db->name);
    // Stored so that a caller passing this value as announced does not celebrate the same rank
    // twice.
    p->announcedRank = rank;
    p->rankBadge = true;
    card.share =
        MakeCelebrationShare(FormatText(GetLocalString("%s 항구 랭킹 %d 달성!!"), {card.name, rank}));
  }
  card.share.rewardGold = 1000;
  card.share.rewardStars = 0;
  card.secretaryModel = GetSecretaryModel();
  card.otherModel = GetOtherEmployeeModel(card.secretaryModel);
  g_view.showRankUp(node, card);
  M_PlayEffect("sound/effect/Win");
  return true;
}

bool UpdatePortSizeLevelUp(engine::Node* node) {
  // While a popup is open the queue is left untouched and the card waits for a later call.
  if (!node || __openPortSizeLevelUp.empty() || !g_view.showSizeUp || !IsPopupIdle()) return false;
  _MYPORT* p = __openPortSizeLevelUp.front();
  // Taken out before the card is shown, one port per call, in the order the upgrades finished.
  __openPortSizeLevelUp.erase(__openPortSizeLevelUp.begin());
  SizeUpCard card;
  card.portId = p->id;
  card.size = p->size;
  card.classIcon = GetPortIconName(p->db, true);
  card.level = rm.level;
  card.secretaryModel = GetSecretaryModel();
  card.otherModel = GetOtherEmployeeModel(card.secretaryModel);
  card.share = MakeCelebrationShare(FormatText(GetLocalString("레벨 %d 달성!!"), {rm.level}));
  card.share.rewardStars = M_Rand(2, 10);
  M_PlayEffect("sound/effect/Victory");
  g_view.showSizeUp(node, card);
  return true;
}

namespace {

void PutI32(uint8_t* b, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t GetI32(const uint8_t* b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

// The rank and trade block as the legacy file lays it out: eleven 4-byte cells, the two
// flags in the low byte of theirs.
void EncodeRankBlock(const _MYPORT& p, uint8_t* b) {
  // The order fixes the file offsets: cell 4, the badge, is at byte 16 and cell 10, the waiting
  // gift, at byte 40. DecodeRankBlock must use the same ones.
  const int32_t cells[11] = {p.rankExtra, p.rank,      p.score,    p.announcedRank, p.rankBadge ? 1 : 0, p.tradeLevel,
                             p.tradeTotal, p.tradeNow, p.tradeNext, p.giftCount,    p.giftReady ? 1 : 0};
  for (int i = 0; i < 11; ++i) PutI32(b + 4 * i, cells[i]);
  b[17] = b[18] = b[19] = 0;
  b[41] = b[42] = b[43] = 0;
}

void DecodeRankBlock(const uint8_t* b, _MYPORT& p) {
  p.rankExtra = GetI32(b);
  p.rank = GetI32(b + 4);
  p.score = GetI32(b + 8);
  p.announcedRank = GetI32(b + 12);
  p.rankBadge = b[16] != 0;
  p.tradeLevel = GetI32(b + 20);
  p.tradeTotal = GetI32(b + 24);
  p.tradeNow = GetI32(b + 28);
  p.tradeNext = GetI32(b + 32);
  p.giftCount = GetI32(b + 36);
  p.giftReady = b[40] != 0;
}

}  // namespace

// After the leading integer comes one length-prefixed record per owned port, without an id. The
// owned list must be loaded first and in the order of the file. On a false answer, ports read
// before the bad record keep their new values.
bool LoadMyPortRankBytes(const uint8_t* data, size_t size) {
  size_t at = 4;  // the leading integer is not used
  if (size < at) return false;
  for (_MYPORT* p : __myPortList) {
    if (size - at < 4) return false;
    const int32_t length = GetI32(data + at);
    at += 4;
    // Together with the check above this keeps at within size, so size - at cannot wrap around.
    if (length < 0 || static_cast<size_t>(length) > size - at) return false;
    uint8_t block[kMyPortRankBlockSize];
    // Filled with the current values first, so a short record changes only what it covers: 20
    // bytes update up to the badge and leave the trade fields. Bytes beyond 44 are skipped.
    EncodeRankBlock(*p, block);
    std::memcpy(block, data + at, std::min<size_t>(static_cast<size_t>(length), sizeof block));
    DecodeRankBlock(block, *p);
    at += static_cast<size_t>(length);
  }
  return true;
}

bool LoadMyPortRank() {
  QuorFile* file = M_OpenFile(kMyPortRankFile, "r", true);
  // Having no rank file is normal and counts as success; an empty or partly read one answers
  // false.
  if (!file) return true;
  const int32_t size = __fileSize;
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  const bool read = size > 0 && M_ReadFile(file, bytes.data(), size) == size;
  M_CloseFile(file);
  return read && LoadMyPortRankBytes(bytes.data(), bytes.size());
}
