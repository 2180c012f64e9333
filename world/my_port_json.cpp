/*
 * Converts the owned ports and the sold ids to and from two arrays of the save document. Loading
 * rebuilds the slots and the owned list from scratch, links each port to its catalogue record
 * again and finally brings the sizes of both into line. The catalogue must therefore be loaded
 * first. The queue of level-up cards is not saved.
 */
#include <algorithm>

#include "economy/json_read.h"
#include "world/my_port.h"

void SaveMyPortListJson(rapidjson::Document& doc) {
  if (!doc.IsObject()) doc.SetObject();
  auto& alloc = doc.GetAllocator();
  rapidjson::Value ports(rapidjson::kArrayType);
  for (const _MYPORT* p : __myPortList) {
    rapidjson::Value o(rapidjson::kObjectType);
    o.AddMember("pot", p->id, alloc);
    o.AddMember("ref", static_cast<int64_t>(p->nextRefresh), alloc);
    o.AddMember("ulv", p->orderLevel, alloc);
    o.AddMember("ads", static_cast<int64_t>(p->adEnd), alloc);
    o.AddMember("usv", p->size, alloc);
    o.AddMember("uss", static_cast<int64_t>(p->sizeUpgradeEnd), alloc);
    o.AddMember("prk", p->rankExtra, alloc);
    o.AddMember("rnk", p->rank, alloc);
    o.AddMember("scr", p->score, alloc);
    o.AddMember("lrk", p->announcedRank, alloc);
    o.AddMember("bag", p->rankBadge, alloc);
    o.AddMember("lev", p->tradeLevel, alloc);
    o.AddMember("tpf", static_cast<int64_t>(p->tradeTotal), alloc);
    o.AddMember("cpf", static_cast<int64_t>(p->tradeNow), alloc);
    o.AddMember("npf", static_cast<int64_t>(p->tradeNext), alloc);
    o.AddMember("gfc", p->giftCount, alloc);
    o.AddMember("isl", p->giftReady, alloc);
    // PushBack moves the object into the array and leaves it null, so each pass builds a new one.
    // The array order keeps the opening order.
    ports.PushBack(o, alloc);
  }
  rapidjson::Value sold(rapidjson::kArrayType);
  for (int32_t id : __myPortSoldList) sold.PushBack(id, alloc);
  // AddMember does not replace an existing key, so saving twice into one document would leave
  // duplicates without these removals.
  doc.RemoveMember("ports");
  doc.RemoveMember("soldPorts");
  doc.AddMember("ports", ports, alloc);
  doc.AddMember("soldPorts", sold, alloc);
}

namespace {

// 64-bit members of the document hold 32-bit fields.
int32_t Narrow(const rapidjson::Value& o, const char* key, int32_t current) {
  return JsonHas(o, key) ? static_cast<int32_t>(JsonInt64(o, key)) : current;
}

int32_t Int(const rapidjson::Value& o, const char* key, int32_t current) {
  return JsonHas(o, key) ? JsonInt(o, key) : current;
}

}  // namespace

void LoadMyPortListJson(const rapidjson::Document& doc) {
  if (!doc.IsObject()) return;
  auto ports = doc.FindMember("ports");
  // Checked before InitMyPortList, so a document without a ports array leaves the current ports
  // alone.
  if (ports == doc.MemberEnd() || !ports->value.IsArray()) return;
  InitMyPortList();
  for (const auto& o : ports->value.GetArray()) {
    const int64_t id = JsonInt64(o, "pot");
    // A port outside the table, or listed twice, would corrupt the owned list.
    if (!o.IsObject() || id <= 0 || id >= kPortSlots || IsMyPort(static_cast<int>(id))) continue;
    _MYPORT& p = __myPortDB[id];
    // Starts from zeros, which then serve as the defaults for missing keys.
    p = _MYPORT{};
    p.id = static_cast<int32_t>(id);
    p.nextRefresh = Narrow(o, "ref", p.nextRefresh);
    // Out-of-range levels are pulled in: 7 becomes 3 and -1 becomes 0.
    p.orderLevel = std::clamp(Int(o, "ulv", p.orderLevel), 0, GetPortOrderMaxLevel());
    p.adEnd = Narrow(o, "ads", p.adEnd);
    // Size 0 is let through here; UpdateMyPortToDBAll later replaces it with the catalogue size.
    p.size = std::clamp(Int(o, "usv", p.size), 0, GetPortSizeMaxLevel());
    p.sizeUpgradeEnd = Narrow(o, "uss", p.sizeUpgradeEnd);
    p.rankExtra = Int(o, "prk", p.rankExtra);
    p.rank = Int(o, "rnk", p.rank);
    p.score = Int(o, "scr", p.score);
    p.announcedRank = Int(o, "lrk", p.announcedRank);
    p.rankBadge = JsonBool(o, "bag", p.rankBadge);
    p.tradeLevel = Int(o, "lev", p.tradeLevel);
    p.tradeTotal = Narrow(o, "tpf", p.tradeTotal);
    p.tradeNow = Narrow(o, "cpf", p.tradeNow);
    p.tradeNext = Narrow(o, "npf", p.tradeNext);
    p.giftCount = Int(o, "gfc", p.giftCount);
    p.giftReady = JsonBool(o, "isl", p.giftReady);
    p.db = GetPortData(p.id);
    __myPortList.push_back(&p);
  }
  auto sold = doc.FindMember("soldPorts");
  // Read after the ports because AddMyPortSold detects duplicates only when the owned list is not
  // empty.
  if (sold != doc.MemberEnd() && sold->value.IsArray()) {
    for (const auto& v : sold->value.GetArray()) {
      if (v.IsInt()) AddMyPortSold(v.GetInt());
    }
  }
  // Needs every db pointer in place: it copies saved sizes to the catalogue.
  UpdateMyPortToDBAll();
}
