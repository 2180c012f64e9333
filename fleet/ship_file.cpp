/*
 * Moves the fleet between _myShipList and its two stored forms, the "Ships" array of the save
 * document and a list of raw records of kShipRecordSize bytes. Both readers pass each ship through
 * Sanitize and then Keep, so the catalogue has to be loaded first: a ship whose model GetShipData
 * cannot find is dropped. The document reader starts from the catalogue row and recomputes the
 * upgraded values, while the record reader takes the stored values and refreshes only sizeLevel.
 * Either load ends with the starter ships when no stored ship was accepted.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "economy/json_read.h"
#include "fleet/fleet_math.h"
#include "fleet/record_file.h"
#include "fleet/ship.h"

namespace {

// Stored bytes may fill a text array to its end without a terminator. Overwriting the last byte
// makes later strcmp and "%s" reads stop inside the array.
template <size_t N>
void Terminate(char (&text)[N]) {
  text[N - 1] = 0;
}

// The position of a key is the array index it is stored under, so reordering these tables would
// move values between slots in existing saves.
const char* const kCapacityKeys[kShipCapacityTypes] = {"cp0", "cp1", "cp2", "cp3", "cp4", "cp5"};
const char* const kLevelKeys[kShipUpgradeSlots] = {"up0", "up1", "up2", "up3", "up4", "up5", "up6", "up7"};
const char* const kFinishKeys[kShipUpgradeSlots] = {"ups0", "ups1", "ups2", "ups3", "ups4", "ups5", "ups6", "ups7"};

// Brings a stored ship inside the ranges the rules rely on.
void Sanitize(_SHIPDATA& s) {
  Terminate(s.name);
  Terminate(s.category);
  Terminate(s.image);
  Terminate(s.description);
  Terminate(s.catalogue31);
  // Reserved bytes are zeroed so that old contents are not carried into the next record file.
  std::memset(s.reserved3000, 0, sizeof s.reserved3000);
  std::memset(s.reserved3460, 0, sizeof s.reserved3460);
  s.speed = FiniteOrZero(s.speed);
  s.normalSpeed = FiniteOrZero(s.normalSpeed);
  s.wearDistance = FiniteOrZero(s.wearDistance);
  s.durability = FiniteOrZero(s.durability);
  s.damage = FiniteOrZero(s.damage);
  s.wear = FiniteOrZero(s.wear);
  // CanUpgradeShipSlot reads the levels without clamping them, so the range 0..20 has to hold from
  // here on.
  for (auto& level : s.upgradeLevel) level = std::clamp(level, 0, kShipUpgradeMaxLevel);
}

// Ships whose model left the catalogue, and a second ship with a taken uid, are dropped.
bool Keep(const std::vector<_SHIPDATA>& fleet, const _SHIPDATA& s) {
  // A uid of 0 marks a catalogue row and, in rm.myShipID, no current ship, so no fleet ship may
  // carry it. Among ships with the same uid the first one read wins.
  if (s.shipId <= 0 || s.uid <= 0 || !GetShipData(s.shipId)) return false;
  return std::none_of(fleet.begin(), fleet.end(), [&](const _SHIPDATA& o) { return o.uid == s.uid; });
}

// A missing or non-numeric member gives 0.0; whole numbers are accepted as well as fractions.
double Number(const rapidjson::Value& o, const char* key) {
  auto it = o.FindMember(key);
  return it != o.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : 0.0;
}

}  // namespace

void SaveMyShipJson(rapidjson::Document& doc) {
  // Members can only be added to an object, so a document of another kind is replaced by an empty
  // one.
  if (!doc.IsObject()) doc.SetObject();
  auto& a = doc.GetAllocator();
  rapidjson::Value list(rapidjson::kArrayType);
  for (const auto& s : _myShipList) {
    rapidjson::Value o(rapidjson::kObjectType);
    o.AddMember("did", s.shipId, a);
    // StringRef stores the pointer without copying the key, which works because the key tables
    // live as long as the program.
    for (int t = 0; t < kShipCapacityTypes; ++t) o.AddMember(rapidjson::StringRef(kCapacityKeys[t]), s.capacity[t], a);
    o.AddMember("tcp", s.totalCapacity, a);
    o.AddMember("dis", s.distance, a);
    o.AddMember("dim", s.range, a);
    o.AddMember("lck", s.luck, a);
    o.AddMember("uid", s.uid, a);
    o.AddMember("cpo", s.portId, a);
    o.AddMember("spo", s.startPortId, a);
    o.AddMember("fpo", s.finishPortId, a);
    o.AddMember("apo", s.arrivalPortId, a);
    o.AddMember("tpc", s.voyageGold, a);
    o.AddMember("tps", s.voyageStar, a);
    o.AddMember("tds", s.voyageMiles, a);
    o.AddMember("cco", s.collectedGold, a);
    o.AddMember("cst", s.collectedStar, a);
    o.AddMember("lev", s.level, a);
    for (int i = 0; i < kShipUpgradeSlots; ++i) o.AddMember(rapidjson::StringRef(kLevelKeys[i]), s.upgradeLevel[i], a);
    // The name is copied into the document's allocator, so the document stays valid when
    // _myShipList changes or is cleared.
    o.AddMember("nam", rapidjson::Value(s.name, a), a);
    o.AddMember("msp", static_cast<double>(s.speed), a);
    o.AddMember("nmsp", static_cast<double>(s.normalSpeed), a);
    o.AddMember("dur", static_cast<double>(s.durability), a);
    o.AddMember("durD", static_cast<double>(s.damage), a);
    o.AddMember("durS", static_cast<double>(s.wear), a);
    o.AddMember("sts", static_cast<int64_t>(s.sts), a);
    o.AddMember("fts", static_cast<int64_t>(s.fts), a);
    o.AddMember("frs", static_cast<int64_t>(s.offerTime), a);
    o.AddMember("bts", static_cast<int64_t>(s.bts), a);
    for (int i = 0; i < kShipUpgradeSlots; ++i) {
      o.AddMember(rapidjson::StringRef(kFinishKeys[i]), static_cast<int64_t>(s.upgradeFinishTime[i]), a);
    }
    list.PushBack(o, a);
  }
  // AddMember does not replace an equal key. Without this removal a second save into the same
  // document would leave two "Ships" members, and a lookup would find the old one.
  doc.RemoveMember("Ships");
  doc.AddMember("Ships", list, a);
}

void LoadMyShipJson(const rapidjson::Document& doc) {
  if (!doc.IsObject()) return;
  auto it = doc.FindMember("Ships");
  // Without a usable section the present fleet is left untouched. An empty array does count as a
  // section: it clears the fleet and leads to the starter ships.
  if (it == doc.MemberEnd() || !it->value.IsArray()) return;
  _myShipList.clear();
  for (const auto& o : it->value.GetArray()) {
    if (!JsonHas(o, "did")) continue;
    const _SHIPDATA* model = GetShipData(JsonInt(o, "did"));
    if (!model) continue;
    // The catalogue row fills in what the section does not store, such as the picture, the costs
    // and wearDistance.
    _SHIPDATA s = *model;
    auto name = o.FindMember("nam");
    // A name longer than 255 bytes is cut to leave room for the terminator. Passing it through
    // "%s" keeps percent signs in a player's name from acting as format codes.
    if (name != o.MemberEnd() && name->value.IsString()) std::snprintf(s.name, sizeof s.name, "%s", name->value.GetString());
    for (int t = 0; t < kShipCapacityTypes; ++t) {
      if (JsonHas(o, kCapacityKeys[t])) s.capacity[t] = JsonInt(o, kCapacityKeys[t]);
    }
    if (JsonHas(o, "tcp")) s.totalCapacity = JsonInt(o, "tcp");
    s.distance = JsonInt(o, "dis");
    s.range = JsonInt(o, "dim");
    s.luck = JsonInt(o, "lck");
    s.uid = JsonInt(o, "uid");
    s.portId = JsonInt(o, "cpo");
    s.startPortId = JsonInt(o, "spo");
    s.finishPortId = JsonInt(o, "fpo");
    s.arrivalPortId = JsonInt(o, "apo");
    s.voyageGold = JsonInt(o, "tpc");
    s.voyageStar = JsonInt(o, "tps");
    s.voyageMiles = JsonInt(o, "tds");
    s.collectedGold = JsonInt(o, "cco");
    s.collectedStar = JsonInt(o, "cst");
    s.level = JsonInt(o, "lev");
    for (int i = 0; i < kShipUpgradeSlots; ++i) s.upgradeLevel[i] = JsonInt(o, kLevelKeys[i]);
    s.speed = DocFloat(Number(o, "msp"));
    s.normalSpeed = DocFloat(Number(o, "nmsp"));
    s.durability = DocFloat(Number(o, "dur"));
    s.damage = DocFloat(Number(o, "durD"));
    s.wear = DocFloat(Number(o, "durS"));
    s.sts = static_cast<int32_t>(JsonInt64(o, "sts"));
    s.fts = static_cast<int32_t>(JsonInt64(o, "fts"));
    s.offerTime = static_cast<int32_t>(JsonInt64(o, "frs"));
    s.bts = static_cast<int32_t>(JsonInt64(o, "bts"));
    for (int i = 0; i < kShipUpgradeSlots; ++i) s.upgradeFinishTime[i] = static_cast<int32_t>(JsonInt64(o, kFinishKeys[i]));
    s.sizeLevel = model->sizeLevel;
    Sanitize(s);
    if (!Keep(_myShipList, s)) continue;
    // Runs after Sanitize because it works from the levels. It replaces the stored speed, range,
    // luck, durability and capacities by catalogue values plus upgrades, so a changed catalogue
    // reaches old ships; damage and wear stay as stored.
    UpdateShipData(&s);
    _myShipList.push_back(s);
  }
  if (_myShipList.empty()) AddStarterShips();
  // The sorted view holds copies, so it is rebuilt here or it would still show the fleet from
  // before the load.
  SetSortShipList(1, true);
}

std::vector<uint8_t> WriteMyShipBytes(const std::vector<_SHIPDATA>& ships) {
  return WriteRecordList(ships.data(), ships.size(), kShipRecordSize);
}

// Ships are appended to *out as they are accepted and are not taken back when the result is false.
bool ReadMyShipBytes(const uint8_t* data, size_t size, std::vector<_SHIPDATA>* out) {
  return ReadRecordList(data, size, kShipRecordSize, [&](const uint8_t* p) {
    _SHIPDATA s;
    // The record is copied out rather than cast in place, since p need not be aligned for
    // _SHIPDATA.
    std::memcpy(&s, p, sizeof s);
    Sanitize(s);
    if (!Keep(*out, s)) return;
    // The lookup cannot be null here, as Keep has just found the model.
    s.sizeLevel = GetShipData(s.shipId)->sizeLevel;
    out->push_back(s);
  });
}

bool SaveMyShip() { return WriteRecordFile(kMyShipFile, WriteMyShipBytes(_myShipList)); }

bool LoadMyShip() {
  _myShipList.clear();
  _mySortShipList.clear();
  std::vector<uint8_t> bytes;
  const RecordFileState state = ReadRecordFile(kMyShipFile, &bytes);
  // A missing file counts as intact, as on a first start, and its bytes are not parsed. False
  // reports damage only: the fleet is still filled, with the accepted ships or the starters.
  const bool intact = state != RecordFileState::kDamaged &&
                      (state == RecordFileState::kMissing || ReadMyShipBytes(bytes.data(), bytes.size(), &_myShipList));
  if (_myShipList.empty()) AddStarterShips();
  return intact;
}
