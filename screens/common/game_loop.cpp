#include "screens/common/game_loop.h"

#include "economy/item.h"
#include "economy/progression.h"
#include "fleet/game_tick.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "foundation/host_bridge.h"
#include "screens/common/away_ledger_panel.h"
#include "staff/skill_db.h"
#include "world/humor.h"
#include "world/news.h"
#include "world/port_db.h"

void LoadGameDataAll() {
  LoadLevelData();
  LoadPortData();
  LoadPortDistData();
  // The port limit counts the start ports, so a loaded game needs their table too.
  LoadStartPortData();
  LoadShipData();
  LoadGoodsData();
  LoadNewsData();
  LoadHumorData();
  LoadItemData();
  LoadSkillDB();
}

void M_Update() {
  // Delayed desktop notifications fall due between ticks; showing them is not game state.
  M_UpdateLocalNotifications();
}

void M_UpdateSec() {
  UpdatePlayDataSec();
  // After the tick that caught up with the time away: its ledger, when it is worth showing.
  UpdateAwayLedgerPanel();
}
