/*
 * Saves, loads and deletes the cargo in __myGoodsList, through the save document or record files.
 * LoadMyGoodsLoad clears the list, then tries the current file and turns to the old one only when
 * the current one is missing; a damaged file ends the load with false.
 */
#include "fleet/cargo.h"
#include "fleet/goods_records.h"
#include "fleet/record_file.h"
#include "foundation/data_file.h"

void SaveMyGoodsLoadJson(rapidjson::Document& doc) { SaveMyGoodsRecordsJson(doc, __myGoodsList); }

void LoadMyGoodsLoadJson(const rapidjson::Document& doc) { LoadMyGoodsRecordsJson(doc, &__myGoodsList); }

bool SaveMyGoodsLoad() { return WriteRecordFile(kMyGoodsFile, WriteGoodsOrderBytes(__myGoodsList)); }

bool LoadMyGoodsLoad() {
  __myGoodsList.clear();
  std::vector<uint8_t> bytes;
  switch (ReadRecordFile(kMyGoodsFile, &bytes)) {
    case RecordFileState::kRead: return ReadMyGoodsRecords(bytes.data(), bytes.size(), false, &__myGoodsList);
    case RecordFileState::kDamaged: return false;
    case RecordFileState::kMissing: break;
  }
  switch (ReadRecordFile(kOldMyGoodsFile, &bytes)) {
    case RecordFileState::kRead: return ReadMyGoodsRecords(bytes.data(), bytes.size(), true, &__myGoodsList);
    case RecordFileState::kDamaged: return false;
    case RecordFileState::kMissing: return true;
  }
  return true;
}

void DelMyGoodsLoad() {
  // Both files must go, or LoadMyGoodsLoad would fall back to the old one and bring its cargo
  // back.
  M_DeleteFile(kMyGoodsFile);
  M_DeleteFile(kOldMyGoodsFile);
  __myGoodsList.clear();
}
