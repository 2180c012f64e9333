// The order file and the loaded goods file, in both record layouts: any body reads without
// harm, and what was read writes back and reads again to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fleet/goods.h"
#include "fleet/goods_records.h"
#include "fuzz/model2/fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpFleetFuzzWorld();
  for (bool old : {false, true}) {
    std::vector<_GOODSORDER> orders;
    if (old) ReadOldGoodsOrderBytes(data, size, &orders);
    else ReadGoodsOrderBytes(data, size, &orders);
    for (const auto& o : orders) {
      if (!GetGoodsData(o.goodsId) || o.quantity < 1) std::abort();
    }
    const std::vector<uint8_t> again = WriteGoodsOrderBytes(orders);
    std::vector<_GOODSORDER> back;
    if (!ReadGoodsOrderBytes(again.data(), again.size(), &back) || back.size() != orders.size()) std::abort();
    if (!back.empty() && std::memcmp(back.data(), orders.data(), back.size() * sizeof(_GOODSORDER)) != 0) std::abort();

    std::vector<_GOODSORDER> cargo;
    ReadMyGoodsRecords(data, size, old, &cargo);
    if (cargo.size() != orders.size()) std::abort();  // one reader behind both files
  }
  return 0;
}
