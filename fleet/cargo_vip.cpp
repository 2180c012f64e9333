/*
 * Marks waiting orders as timed VIP offers that promise extra stars and gold until they expire.
 * UpateVIPGoodsSec drives this: rm.vipGoodsSec holds the clock time of the next offer, and when it
 * is reached a random owned port and one of its orders are drawn, then expired entries are swept
 * out. An entry refers to its order by id, so lookups by port go back to the order list. Returned
 * pointers point into __vipGoodsList and last only until that list changes.
 */
#include <algorithm>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/play_record.h"
#include "economy/text_format.h"
#include "fleet/cargo.h"
#include "fleet/fleet_math.h"
#include "fleet/fleet_view.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "world/my_port.h"
#include "world/port_db.h"

std::vector<_VIPGOODSORDER> __vipGoodsList;

namespace {

constexpr int kPortAttempts = 1200;
constexpr int kOfferStep = 30;         // offers come in steps of 30 seconds
constexpr int kLongestOfferGap = 570;  // 30 x 19
constexpr int kLongestOfferMinutes = 29;

// Offers are at most this far ahead; anything later means the clock went back.
bool TooFarAhead(int32_t when, int32_t now, int limit) { return static_cast<int64_t>(when) - now > limit; }

// The order must still be waiting, and its port may hold one VIP order at a time. An entry whose
// order is gone does not block the port.
bool Qualifies(const _GOODSORDER& o) {
  return IsVIPGoodsTypeAllowed(rm.level, o.goodsType) && o.shipUid == 0 && !IsVIPGoodsInPort(o.portId);
}

void Announce(const _VIPGOODSORDER& vip, int port, int minutes) {
  M_PlayEffect("sound/effect/alert");
  const auto& show = GetFleetView().timedPopup;
  if (!show) return;
  const _PORTDB* db = GetPortData(port);
  const std::string text =
      FormatText(GetLocalString("%s 항구에서 VIP 주문이 들어왔습니다. %d분 이내에 적재후 출발하면 더 많은 이익을 얻을 수 있습니다."),
                 {GetLocalString(db ? db->name : ""), minutes});
  show(GetLocalString("VIP 주문"), text, vip.expireTime);
}

// One offer: false when the attempts ran out or a port's catalogue entry had to be attached,
// which both leave the expiry sweep for the next second.
bool Offer(int32_t now) {
  for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
    _MYPORT* p = GetMyPortByIndex(M_Rand(0, GetMyPortCount()));
    if (!p) return true;
    if (!p->db) {
      // The entry is attached only when its id matches the port's. This offer ends either way;
      // once attached, a later draw of the port gets past this step.
      _PORTDB* db = GetPortData(p->id);
      if (db && db->id == p->id) p->db = db;
      return false;
    }
    _GOODSORDER* o = GetGoodsOrderByIndex(p->id, M_Rand(0, GetGoodsOrderCount(p->id)));
    if (!o) return true;
    if (!Qualifies(*o)) continue;
    const int minutes = M_Rand(5, 30);
    // The gold bonus is three quarters of the fee, cut toward zero: a fee of 1001 gives 750. The
    // extra stars equal the order's own.
    const _VIPGOODSORDER vip{o->uniqId, AddClamped(now, 60 * minutes), o->star, TruncD(o->transCost * 0.75)};
    __vipGoodsList.push_back(vip);
    Announce(vip, o->portId, minutes);
    return true;
  }
  return false;
}

}  // namespace

void InitVIPGoods() { __vipGoodsList.clear(); }

bool IsVIPGoodsTypeAllowed(int level, int type) {
  if (level >= 35) return true;
  if (level >= 10) return type >= 0 && type <= 2;
  return type == 0 || type == 1;
}

void UpateVIPGoodsSec() {
  const int32_t now = M_GetCurrentTimeSec();
  int32_t& next = rm.vipGoodsSec;
  if (next <= 0 || TooFarAhead(next, now, kLongestOfferGap)) next = AddClamped(now, kOfferStep * M_Rand(1, 3));
  // The list may exceed a quarter of the ports by one: with 8 ports an offer still comes at 2
  // entries, making 3. With fewer than 4 ports there is one at most.
  if (now >= next && static_cast<int>(__vipGoodsList.size()) <= GetMyPortCount() / 4) {
    next = AddClamped(now, kOfferStep * M_Rand(1, 20));
    // A new company's first voyage is the guidance's: offers (and their notices) begin once a
    // ship has reached a port of call.
    if (GetDataRecordTotalCount() > 0 && !Offer(now)) return;
  }
  std::erase_if(__vipGoodsList, [&](const _VIPGOODSORDER& v) {
    return v.expireTime <= now || TooFarAhead(v.expireTime, now, 60 * kLongestOfferMinutes);
  });
}

_VIPGOODSORDER* GetVIPGoods(int uniqId) {
  for (auto& v : __vipGoodsList) {
    if (v.uniqId == uniqId) return &v;
  }
  return nullptr;
}

bool IsVIPGoods(int uniqId) { return GetVIPGoods(uniqId) != nullptr; }

bool IsVIPGoodsInPort(int port) {
  return std::any_of(__vipGoodsList.begin(), __vipGoodsList.end(), [&](const _VIPGOODSORDER& v) {
    const _GOODSORDER* o = GetGoodsOrder(v.uniqId);
    return o && o->portId == port;
  });
}

_VIPGOODSORDER* GetVIPGoodsInPort(int port, int type) {
  // Entries whose order has vanished are erased on the way, so even this lookup can invalidate
  // pointers obtained earlier.
  for (auto it = __vipGoodsList.begin(); it != __vipGoodsList.end();) {
    const _GOODSORDER* o = GetGoodsOrder(it->uniqId);
    if (!o) {
      it = __vipGoodsList.erase(it);
      continue;
    }
    if (o->portId == port && o->goodsType == type) return &*it;
    ++it;
  }
  return nullptr;
}

void DelVIPGoods(int uniqId) {
  std::erase_if(__vipGoodsList, [&](const _VIPGOODSORDER& v) { return v.uniqId == uniqId; });
}
