/*
 * Copies the daily records to and from the "Records" array of the save document. Loading replaces
 * the list once that array is found; without it the list stays as it was and the ship check is not
 * reached. That check looks at the ship count of the moment, so ships from the document have to be
 * in place before this runs.
 */
#include "economy/data_record.h"

#include "economy/json_read.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"

void SaveDataRecordJson(rapidjson::Document& document) {
  if (!document.IsObject()) document.SetObject();
  auto& alloc = document.GetAllocator();
  rapidjson::Value records(rapidjson::kArrayType);
  for (const auto& r : __dataRecordList) {
    rapidjson::Value o(rapidjson::kObjectType);
    o.AddMember("c", r.incomeGold, alloc);
    o.AddMember("s", r.incomeStars, alloc);
    o.AddMember("l", r.miles, alloc);
    o.AddMember("t", static_cast<int64_t>(r.time), alloc);
    o.AddMember("d", static_cast<int64_t>(r.day), alloc);
    o.AddMember("f", static_cast<int64_t>(r.finance), alloc);
    o.AddMember("m", static_cast<int64_t>(r.maxGold), alloc);
    records.PushBack(o, alloc);
  }
  // AddMember does not look for an existing name, so without the removal a second save would leave
  // two "Records" members.
  document.RemoveMember("Records");
  document.AddMember("Records", records, alloc);
}

void LoadSaveDataRecordJson(const rapidjson::Document& document) {
  if (!document.IsObject()) return;
  auto it = document.FindMember("Records");
  if (it == document.MemberEnd() || !it->value.IsArray()) return;
  __dataRecordList.clear();
  for (const auto& e : it->value.GetArray()) {
    if (!e.IsObject()) continue;
    _DATARECORD r;
    r.incomeGold = JsonInt(e, "c");
    r.incomeStars = JsonInt(e, "s");
    r.miles = JsonInt(e, "l");
    r.time = JsonInt(e, "t");
    r.day = JsonInt(e, "d");
    r.finance = JsonInt(e, "f");
    r.maxGold = JsonInt(e, "m");
    __dataRecordList.push_back(r);
  }
  // A document without ships would leave the player stranded.
  if (CallGetMyShipCount() == 0) {
    CallAddMyShip(601, rm.portRank);
    CallAddMyShip(100, rm.portRank);
  }
}
