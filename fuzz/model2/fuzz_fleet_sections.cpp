// The fleet's and the staff's members of the save document ("GOrder", "Goods", "Ships",
// "sail", "emmag", "emlist"): any document loads without harm and saves again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <rapidjson/document.h>

#include "fleet/cargo.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "fuzz/model2/fuzz_setup.h"
#include "staff/employee.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpFleetFuzzWorld();
  rapidjson::Document doc;
  doc.Parse(reinterpret_cast<const char*>(data), size);
  if (doc.HasParseError()) return 0;
  const std::vector<_SHIPDATA> fleet = _myShipList;
  LoadGoodsOrderListJson(doc);
  LoadMyGoodsLoadJson(doc);
  LoadMyShipJson(doc);
  if (_myShipList.empty()) std::abort();  // the starter fleet at least
  LoadSailingShipDatasJson(doc);
  clEmployeeManager::share()->loadJson(doc);
  for (clSailingShipData* v : __sailingShipList) v->updateSec();

  rapidjson::Document out;
  out.SetObject();
  SaveGoodsOrderListJson(out);
  SaveMyGoodsLoadJson(out);
  SaveMyShipJson(out);
  SaveSailingShipDatasJson(out);
  clEmployeeManager::share()->saveJson(out);
  if (!out.HasMember("GOrder") || !out.HasMember("Ships") || !out.HasMember("emlist")) std::abort();

  InitGoodsOrderList();
  InitMyGoodsList();
  InitSailingShipData();
  _myShipList = fleet;
  clEmployeeManager::share()->removeEmployeeAll();
  return 0;
}
