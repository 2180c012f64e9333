/*
 * Converts order records to bytes and JSON and back, both for the orders waiting at ports and for
 * the goods loaded on ships. Whatever the source, a record read back passes through Accept, which
 * checks it against the goods catalogue and the ids already in the list, so the catalogue has to
 * be loaded first. For the waiting orders, the record file should be read before the JSON section,
 * because the section lacks the fees and takes them from the list already in memory.
 */
#include <algorithm>
#include <cstring>

#include "economy/json_read.h"
#include "fleet/goods.h"
#include "fleet/goods_records.h"
#include "fleet/record_file.h"
#include "world/int_stream.h"

namespace {

int32_t At(const uint8_t* p, size_t offset) {
  int32_t v = 0;
  IntReader(p + offset, 4).read(&v);
  return v;
}

// The older 820-byte record keeps its fields at scattered offsets.
_GOODSORDER FromOldRecord(const uint8_t* p) {
  // Goods type, base price and stars have no place in the old record; Accept fills them from the
  // catalogue. The last field read, at 816, ends exactly at the record's 820 bytes.
  _GOODSORDER o = MakeEmptyGoodsOrder();
  o.goodsId = At(p, 0);
  o.uniqId = At(p, 792);
  o.shipUid = At(p, 796);
  o.portId = At(p, 800);
  o.finishPortId = At(p, 804);
  o.transCost = At(p, 808);
  o.profit = At(p, 812);
  o.quantity = At(p, 816);
  return o;
}

bool Known(const std::vector<_GOODSORDER>& list, int uniqId) {
  return std::any_of(list.begin(), list.end(), [&](const _GOODSORDER& o) { return o.uniqId == uniqId; });
}

// Goods that left the catalogue, and a second record with a taken id, are dropped; the
// catalogue's goods fields win over stored ones.
bool Accept(std::vector<_GOODSORDER>& list, _GOODSORDER o) {
  const _GOODSDATA* g = GetGoodsData(o.goodsId);
  if (!g || Known(list, o.uniqId)) return false;
  o.goodsType = g->type;
  o.basePrice = g->basePrice;
  o.star = g->star;
  if (o.quantity <= 0) o.quantity = 1;
  o.canLoad = o.canLoad ? 1 : 0;
  // The files hold the record as it lies in memory, so stray padding bytes would be written out
  // again with the next save.
  std::memset(o.padding, 0, sizeof o.padding);
  list.push_back(o);
  return true;
}

// Appends to out without clearing it. A record that Accept drops does not count as damage: its
// result is ignored, and the answer is ReadRecordList's alone.
bool ReadRecords(const uint8_t* data, size_t size, int recordSize, bool old, std::vector<_GOODSORDER>* out) {
  return ReadRecordList(data, size, recordSize, [&](const uint8_t* p) {
    if (old) {
      Accept(*out, FromOldRecord(p));
    } else {
      _GOODSORDER o;
      // Copied rather than cast, because a record inside the byte buffer need not be aligned for
      // int32 access.
      std::memcpy(&o, p, sizeof o);
      Accept(*out, o);
    }
  });
}

}  // namespace

std::vector<uint8_t> WriteGoodsOrderBytes(const std::vector<_GOODSORDER>& orders) {
  return WriteRecordList(orders.data(), orders.size(), kGoodsOrderSize);
}

bool ReadGoodsOrderBytes(const uint8_t* data, size_t size, std::vector<_GOODSORDER>* out) {
  return ReadRecords(data, size, kGoodsOrderSize, false, out);
}

bool ReadOldGoodsOrderBytes(const uint8_t* data, size_t size, std::vector<_GOODSORDER>* out) {
  return ReadRecords(data, size, kOldGoodsOrderSize, true, out);
}

bool SaveGoodsOrderList() { return WriteRecordFile(kGoodsOrderFile, WriteGoodsOrderBytes(__goodsOrderList)); }

// The old file is consulted only when the new one is missing. A damaged new file gives false at
// once, with no fallback to older orders. With neither file present the list is empty and the
// answer is true.
bool LoadGoodsOrderList() {
  __goodsOrderList.clear();
  std::vector<uint8_t> bytes;
  switch (ReadRecordFile(kGoodsOrderFile, &bytes)) {
    case RecordFileState::kRead: return ReadGoodsOrderBytes(bytes.data(), bytes.size(), &__goodsOrderList);
    case RecordFileState::kDamaged: return false;
    case RecordFileState::kMissing: break;
  }
  switch (ReadRecordFile(kOldGoodsOrderFile, &bytes)) {
    case RecordFileState::kRead: return ReadOldGoodsOrderBytes(bytes.data(), bytes.size(), &__goodsOrderList);
    case RecordFileState::kDamaged: return false;
    case RecordFileState::kMissing: return true;
  }
  return true;
}

void SaveGoodsOrderListJson(rapidjson::Document& doc) {
  if (!doc.IsObject()) doc.SetObject();
  auto& a = doc.GetAllocator();
  rapidjson::Value list(rapidjson::kArrayType);
  for (const auto& o : __goodsOrderList) {
    rapidjson::Value v(rapidjson::kObjectType);
    v.AddMember("0", o.goodsId, a);
    v.AddMember("1", o.uniqId, a);
    v.AddMember("2", o.shipUid, a);
    v.AddMember("3", o.portId, a);
    v.AddMember("4", o.finishPortId, a);
    v.AddMember("5", o.quantity, a);
    list.PushBack(v, a);
  }
  // AddMember does not look for an existing key, so without this removal a second save into the
  // same document would hold two "GOrder" members.
  doc.RemoveMember("GOrder");
  doc.AddMember("GOrder", list, a);
}

void LoadGoodsOrderListJson(const rapidjson::Document& doc) {
  if (!doc.IsObject()) return;
  auto it = doc.FindMember("GOrder");
  if (it == doc.MemberEnd() || !it->value.IsArray()) return;
  // The fees the record file kept; the section itself does not carry them.
  std::vector<std::pair<int32_t, int32_t>> fees;
  for (const _GOODSORDER& o : __goodsOrderList) fees.emplace_back(o.uniqId, o.transCost);
  __goodsOrderList.clear();
  // The sorted view holds copies of orders, which would outlive the list they were taken from.
  __goodsOrderSortList.clear();
  for (const auto& v : it->value.GetArray()) {
    _GOODSORDER o = MakeEmptyGoodsOrder();
    o.goodsId = JsonInt(v, "0");
    o.uniqId = JsonInt(v, "1");
    o.shipUid = JsonInt(v, "2");
    o.portId = JsonInt(v, "3");
    o.finishPortId = JsonInt(v, "4");
    o.quantity = JsonInt(v, "5");
    // Without the record file's fee it is worked out again, as the cargo screen does, so that
    // an offer made before that screen opens pays what the order is worth.
    if (!Accept(__goodsOrderList, o)) continue;
    _GOODSORDER& added = __goodsOrderList.back();
    // Fees are matched by order id: if order 7 had a fee of 1200 in memory, the reloaded order 7
    // gets 1200 again. Star goods without a kept fee stay at 0.
    auto kept = std::find_if(fees.begin(), fees.end(), [&](const auto& f) { return f.first == added.uniqId; });
    if (kept != fees.end()) added.transCost = kept->second;
    else if (added.star <= 0) GetGoodsOrderTransCost(&added);
  }
}

// ---- the loaded goods' files and section share the order record ----

namespace {

// StringRef stores the pointer without copying the text, so the keys must outlive every document
// built with them; string literals do.
constexpr const char* kGoodsKeys[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};

}  // namespace

bool ReadMyGoodsRecords(const uint8_t* data, size_t size, bool old, std::vector<_GOODSORDER>* out) {
  return ReadRecords(data, size, old ? kOldGoodsOrderSize : kGoodsOrderSize, old, out);
}

void SaveMyGoodsRecordsJson(rapidjson::Document& doc, const std::vector<_GOODSORDER>& list) {
  if (!doc.IsObject()) doc.SetObject();
  auto& a = doc.GetAllocator();
  rapidjson::Value array(rapidjson::kArrayType);
  for (const auto& g : list) {
    // The position here is the key in the section, and LoadMyGoodsRecordsJson must read in the
    // same order. The keys differ from "GOrder": "5" is the fee here but the quantity there.
    const int32_t fields[9] = {g.goodsId, g.uniqId, g.shipUid, g.portId, g.finishPortId,
                               g.transCost, g.bonusStar, g.profit, g.quantity};
    rapidjson::Value v(rapidjson::kObjectType);
    for (int i = 0; i < 9; ++i) v.AddMember(rapidjson::StringRef(kGoodsKeys[i]), fields[i], a);
    array.PushBack(v, a);
  }
  doc.RemoveMember("Goods");
  doc.AddMember("Goods", array, a);
}

// False means there was no usable section, and the list is left as it was. An empty array is a
// valid section: it empties the list and gives true.
bool LoadMyGoodsRecordsJson(const rapidjson::Document& doc, std::vector<_GOODSORDER>* list) {
  if (!doc.IsObject()) return false;
  auto it = doc.FindMember("Goods");
  if (it == doc.MemberEnd() || !it->value.IsArray()) return false;
  list->clear();
  for (const auto& v : it->value.GetArray()) {
    _GOODSORDER g = MakeEmptyGoodsOrder();
    g.goodsId = JsonInt(v, "0");
    g.uniqId = JsonInt(v, "1");
    g.shipUid = JsonInt(v, "2");
    g.portId = JsonInt(v, "3");
    g.finishPortId = JsonInt(v, "4");
    g.transCost = JsonInt(v, "5");
    g.bonusStar = JsonInt(v, "6");
    g.profit = JsonInt(v, "7");
    g.quantity = JsonInt(v, "8");
    Accept(*list, g);
  }
  return true;
}
