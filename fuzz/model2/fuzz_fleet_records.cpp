// The fleet record file and the voyage files (the newer and the older layout): any body
// reads without harm, kept ships are sane, and voyages rebuilt from it keep their invariants.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "fuzz/model2/fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpFleetFuzzWorld();
  std::vector<_SHIPDATA> ships;
  ReadMyShipBytes(data, size, &ships);
  for (const auto& s : ships) {
    if (s.uid <= 0 || !GetShipData(s.shipId) || !std::isfinite(s.speed) || !(s.damage >= 0)) std::abort();
    for (int level : s.upgradeLevel) {
      if (level < 0 || level > kShipUpgradeMaxLevel) std::abort();
    }
  }
  const std::vector<uint8_t> again = WriteMyShipBytes(ships);
  std::vector<_SHIPDATA> back;
  if (!ReadMyShipBytes(again.data(), again.size(), &back) || back.size() != ships.size()) std::abort();

  for (bool old : {false, true}) {
    InitSailingShipData();
    ReadSailingShipBytes(data, size, old);
    for (const clSailingShipData* v : __sailingShipList) {
      if (v->ports.empty() || v->ports.back() != v->finishPortId || v->totalSeconds > kVoyageMaxSeconds) std::abort();
      if (v->arriveSeconds.size() != v->ports.size()) std::abort();
    }
    const size_t count = __sailingShipList.size();
    const std::vector<uint8_t> voyages = WriteSailingShipBytes();
    InitSailingShipData();
    if (!ReadSailingShipBytes(voyages.data(), voyages.size(), false) || __sailingShipList.size() != count) std::abort();
    // Advancing them must be safe whatever their start times say.
    for (clSailingShipData* v : __sailingShipList) v->updateSec();
  }
  InitSailingShipData();
  return 0;
}
