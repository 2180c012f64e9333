#include "screens/common/game_loop.h"

#include <climits>

#include "economy/item.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "screens/common/game_hooks.h"
#include "world/humor.h"
#include "world/news.h"
#include "world/port_db.h"

namespace {

void call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

void LoadGameDataAll() {
  const GameHooks& hooks = GetGameHooks();
  LoadLevelData();
  LoadPortData();
  LoadPortDistData();
  call(hooks.loadShipData);
  call(hooks.loadGoodsData);
  LoadNewsData();
  LoadHumorData();
  LoadItemData();
  call(hooks.loadSkillDB);
}

void M_Update() {
  // Delayed desktop notifications fall due between ticks; showing them is not game state.
  M_UpdateLocalNotifications();
}

void M_UpdateSec() { UpdatePlayDataSec(); }

void UpdatePlayDataSec() {
  rm.curTimeSec = M_GetCurrentTimeSec();
  if (!sys.simulationRunning) return;
  const GameHooks& hooks = GetGameHooks();
  call(hooks.updateSailingShipDatasSec);
  UpdateMyNewsSec();
  call(hooks.updateEmployeesSec);
  // The world map spawns its item once this reaches zero; it may go on below.
  if (rm.worldItemSec > INT32_MIN) --rm.worldItemSec;
  call(hooks.updateVipGoodsSec);
}
