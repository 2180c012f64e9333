/*
 * Turns the shared voyage list into two stored forms, a JSON member and a flat run of integers,
 * and rebuilds voyages from either. Both readers pass each stored voyage through Restore, then
 * look it up again and lay the saved timings over the ones just worked out. Only the JSON form
 * carries the arrival times and the number of ports reached; the integer form keeps just the total
 * time. Loading adds to the list without emptying it first.
 */
#include <algorithm>

#include "economy/json_read.h"
#include "fleet/record_file.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "world/int_stream.h"

namespace {

// Counted in bytes from the start of the record. The four bytes read there must lie within
// kShipRecordSize, the only length checked before the read.
constexpr size_t kOldStartTimeOffset = 3400;  // inside the old file's ship record

// Re-creates a stored voyage unless one with its identity exists; the travel times come out
// of the ship and crew as they are now.
void Restore(int kind, int shipKey, int start, int finish, std::vector<int32_t>& ports, int64_t startTime) {
  if (GetSailingShipData(kind, shipKey, start, finish)) return;
  SetSailingShipData(kind, shipKey, start, finish, ports, startTime);
}

// The count is checked against the bytes left before the resize, so a damaged count cannot ask for
// a huge vector and the unchecked reads in the loop cannot run dry. With 10 bytes left, at most 2
// ports are accepted.
bool ReadPorts(IntReader& in, std::vector<int32_t>* ports) {
  int32_t n = 0;
  if (!in.read(&n) || n < 0 || static_cast<size_t>(n) > in.remaining() / 4) return false;
  ports->resize(static_cast<size_t>(n));
  for (auto& p : *ports) in.read(&p);
  return true;
}

}  // namespace

void SaveSailingShipDatasJson(rapidjson::Document& doc) {
  if (!doc.IsObject()) doc.SetObject();
  auto& a = doc.GetAllocator();
  rapidjson::Value list(rapidjson::kArrayType);
  for (const clSailingShipData* v : __sailingShipList) {
    rapidjson::Value o(rapidjson::kObjectType);
    o.AddMember("who", v->kind, a);
    o.AddMember("inv", v->shipKey, a);
    o.AddMember("spo", v->startPortId, a);
    o.AddMember("fpo", v->finishPortId, a);
    o.AddMember("sst", static_cast<int64_t>(v->startTime), a);
    o.AddMember("sft", static_cast<int64_t>(v->totalSeconds), a);
    rapidjson::Value ports(rapidjson::kArrayType);
    for (int32_t p : v->ports) ports.PushBack(p, a);
    // AddMember moves the array into the object and leaves the local value null, so it must be
    // filled before this call.
    o.AddMember("pts", ports, a);
    // The timings as they were set out at departure (the crew may change later) and how many
    // ports of call lie behind: a restart neither retimes the voyage nor sails a leg twice.
    rapidjson::Value arrive(rapidjson::kArrayType);
    for (int32_t t : v->arriveSeconds) arrive.PushBack(t, a);
    o.AddMember("arr", arrive, a);
    o.AddMember("rch", static_cast<int>(v->reached.size()), a);
    list.PushBack(o, a);
  }
  // AddMember does not look for an existing name. Without the removal a second save would leave
  // two "sail" members, and the loader would find the older one.
  doc.RemoveMember("sail");
  doc.AddMember("sail", list, a);
}

void LoadSailingShipDatasJson(const rapidjson::Document& doc) {
  if (!doc.IsObject()) return;
  auto it = doc.FindMember("sail");
  if (it == doc.MemberEnd() || !it->value.IsArray()) return;
  for (const auto& o : it->value.GetArray()) {
    std::vector<int32_t> ports;
    auto pts = o.FindMember("pts");
    if (pts != o.MemberEnd() && pts->value.IsArray()) {
      for (const auto& p : pts->value.GetArray()) {
        if (p.IsInt()) ports.push_back(p.GetInt());
      }
    }
    const int64_t start = std::clamp<int64_t>(JsonInt64(o, "sst"), INT32_MIN, INT32_MAX);
    const int kind = JsonInt(o, "who"), key = JsonInt(o, "inv"), from = JsonInt(o, "spo"), to = JsonInt(o, "fpo");
    Restore(kind, key, from, to, ports, start);
    // Restore reports nothing, so this lookup tells whether there is a voyage to lay the saved
    // progress on.
    clSailingShipData* v = GetSailingShipData(kind, key, from, to);
    if (!v) continue;
    std::vector<int32_t> arrive;
    if (auto arr = o.FindMember("arr"); arr != o.MemberEnd() && arr->value.IsArray()) {
      // A bad entry becomes 0 instead of being dropped, which keeps times and ports in step. [60,
      // "x", 180] turns into [60, 0, 180], fails the order test below, and the recomputed times
      // stay.
      for (const auto& t : arr->value.GetArray()) arrive.push_back(t.IsInt() ? std::max(0, t.GetInt()) : 0);
    }
    if (arrive.size() == v->ports.size() && std::is_sorted(arrive.begin(), arrive.end()))
      v->arriveSeconds = arrive;
    // The total never ends up later than the last arrival: a stored 500 with arrivals 120 and 300
    // gives 300.
    if (auto sft = o.FindMember("sft"); sft != o.MemberEnd() && sft->value.IsInt() && sft->value.GetInt() >= 0)
      v->totalSeconds = std::min(sft->value.GetInt(), v->arriveSeconds.empty() ? 0 : v->arriveSeconds.back());
    // Clamped because it is used as an iterator offset. For ports 4, 7, 9 and a count of 2, the
    // reached list is 4, 7 and the current port is 7; a count of 0 leaves the current port alone.
    const int reached = std::clamp(JsonInt(o, "rch"), 0, static_cast<int>(v->ports.size()));
    v->reached.assign(v->ports.begin(), v->ports.begin() + reached);
    if (reached > 0) v->currentPortId = v->ports[static_cast<size_t>(reached - 1)];
  }
}

// The field order must match ReadSailingShipBytes. A voyage with two ports takes nine integers:
// six fields, the port count and the ports.
std::vector<uint8_t> WriteSailingShipBytes() {
  std::vector<uint8_t> out;
  PutInt(out, static_cast<int32_t>(__sailingShipList.size()));
  for (const clSailingShipData* v : __sailingShipList) {
    PutInt(out, v->kind);
    PutInt(out, v->shipKey);
    PutInt(out, v->startPortId);
    PutInt(out, v->finishPortId);
    PutInt(out, v->startTime);
    PutInt(out, v->totalSeconds);
    PutInt(out, static_cast<int32_t>(v->ports.size()));
    for (int32_t p : v->ports) PutInt(out, p);
  }
  return out;
}

// Stops at the first short read and returns false, but voyages restored before that point stay in
// the list.
bool ReadSailingShipBytes(const uint8_t* data, size_t size, bool old) {
  IntReader in(data, size);
  int32_t count = 0;
  if (!in.read(&count) || count < 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t kind = 0, shipKey = 0, start = 0, finish = 0, startTime = 0, total = 0;
    if (!in.read(&kind) || !in.read(&shipKey) || !in.read(&start) || !in.read(&finish)) return false;
    if (old) {
      // The old file keeps the start time inside a whole ship record.
      if (in.remaining() < static_cast<size_t>(kShipRecordSize)) return false;
      // A second reader picks out the start time without moving the main one, which then skips the
      // record whole.
      IntReader(data + in.position() + kOldStartTimeOffset, 4).read(&startTime);
      in.skip(kShipRecordSize);
    } else if (!in.read(&startTime) || !in.read(&total)) {
      return false;
    }
    std::vector<int32_t> ports;
    if (!ReadPorts(in, &ports)) return false;
    Restore(kind, shipKey, start, finish, ports, startTime);
    // A voyage shortened before the save keeps its shorter time.
    clSailingShipData* v = GetSailingShipData(kind, shipKey, start, finish);
    if (v && !old && total > 0 && total < v->totalSeconds) v->totalSeconds = total;
  }
  return true;
}

bool SaveSailingShipDatas() { return WriteRecordFile(kSailingShipFile, WriteSailingShipBytes()); }

// The old file is tried only when the new one is missing. A damaged new file fails the load
// instead of falling back, and having neither file counts as success.
bool LoadSailingShipDatas() {
  std::vector<uint8_t> bytes;
  switch (ReadRecordFile(kSailingShipFile, &bytes)) {
    case RecordFileState::kRead: return ReadSailingShipBytes(bytes.data(), bytes.size(), false);
    case RecordFileState::kDamaged: return false;
    case RecordFileState::kMissing: break;
  }
  switch (ReadRecordFile(kOldSailingShipFile, &bytes)) {
    case RecordFileState::kRead: return ReadSailingShipBytes(bytes.data(), bytes.size(), true);
    case RecordFileState::kDamaged: return false;
    case RecordFileState::kMissing: return true;
  }
  return true;
}
