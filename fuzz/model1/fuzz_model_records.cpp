// The player's record files and save sections: finance records, news, the legacy port rank
// file, the binary play record, and the "ports" / "Records" members of the save document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <rapidjson/document.h>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/play_record.h"
#include "world/my_port.h"
#include "world/news.h"

namespace {

void Once() {
  static bool done = false;
  if (done) return;
  done = true;
  // A small catalogue so that owned ports have records to point at.
  for (int id = 1; id < 20; ++id) {
    __portDB[id].id = id;
    __portDB[id].size = 1 + id % 4;
    __portDBList.push_back(&__portDB[id]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Once();
  std::vector<_DATARECORD> records;
  ReadDataRecordBytes(data, size, &records);
  const std::vector<uint8_t> again = WriteDataRecordBytes(records);
  std::vector<_DATARECORD> back;
  if (!ReadDataRecordBytes(again.data(), again.size(), &back) || back.size() != records.size()) std::abort();

  ReadMyNewsBytes(data, size);
  const std::vector<uint8_t> news = WriteMyNewsBytes();
  const int total = GetMyNewsTotal();
  if (!ReadMyNewsBytes(news.data(), news.size()) || GetMyNewsTotal() != total) std::abort();
  InitMyNews();

  InitMyPortList();
  for (int id = 1; id < 6; ++id) AddMyPort(id);
  LoadMyPortRankBytes(data, size);

  if (size >= static_cast<size_t>(kPlayRecordSize) && SetPlayRecordBytes(data, kPlayRecordSize)) {
    GetGold();
    GetCristal();
    GetExpressPass();
    GetHeart();
    GetShipSlotCount();
  }
  ClearPlayRecord();

  rapidjson::Document doc;
  doc.Parse(reinterpret_cast<const char*>(data), size);
  if (!doc.HasParseError()) {
    LoadMyPortListJson(doc);
    LoadSaveDataRecordJson(doc);
    rapidjson::Document out;
    out.SetObject();
    SaveMyPortListJson(out);
    SaveDataRecordJson(out);
  }
  InitMyPortList();
  InitDataRecord();
  return 0;
}
