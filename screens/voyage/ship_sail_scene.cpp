/*
 * Runs the sailing screen for one ship, from entry until a port, world or new sailing scene
 * replaces it. onEnter fixes the ship and builds sea and ship picture; after that three timers do
 * the work: a frame tick for motion, ad rewards and the time shop, a second tick for remaining
 * time, arrival and new objects, and a quarter-second tick for waves. The name of the running
 * layout sequence doubles as the screen's state, and the leaving states block input until
 * completedAnimationSequenceNamed swaps the scene. In the time shop, selected_ is the number of
 * tokens chosen, shown_ counts towards it and preview_ is shown_ in seconds. Both tokens and a
 * rewarded video end in ShortenSailingShipData, and refreshTime then notices an arrival.
 */
#include "screens/voyage/ship_sail_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/sprite.h"
#include "fleet/fleet_math.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/game_hooks.h"
#include "screens/common/online_hooks.h"
#include "screens/common/placeholder_scene.h"
#include "screens/common/screen_metrics.h"
#include "screens/common/screen_registry.h"
#include "screens/voyage/voyage_common.h"
#include "staff/employee.h"
#include "world/port_db.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {

constexpr const char* kLayout = "scenes/GameShipSailScene.ccbi";
// The grid has one column and one row more than these counts and starts one tile before the
// origin: 5 by 4 tiles, with left edges from -512 to 1536. The wrap in update relies on the same
// three numbers.
constexpr float kWaterTile = 512;
constexpr int kWaterCols = 4;
constexpr int kWaterRows = 3;
// How far the sea may be dragged: the water tiles reach one tile beyond the screen.
constexpr float kSeaPanLimit = 240;
// The sea drifts towards the upper right: the ship heads to the lower left.
const Vec2 kSeaDrift(0.9f, 0.55f);
// Parts of the ship picture that make the hull's waves.
constexpr int kBowTag = 2001;
constexpr int kSternTag = 1000;

// Plays a one-shot effect layout at a point of a parent and removes it when its sequence is over.
void PlayEffectAt(Node* parent, const std::string& file, const std::string& sequence, Vec2 at, float scale,
                  float rotation, float seconds, int z) {
  RefPtr<Node> fx = M_MakeCCBI(file);
  if (!parent || !fx) return;
  fx->setPosition(at);
  fx->setScale(scale);
  fx->setRotation(rotation);
  parent->addChild(fx, z);
  if (!sequence.empty()) M_RunAnimationCCBI(fx.get(), sequence);
  // The removal is timed by the caller's seconds, not by the sequence itself, so a value shorter
  // than the sequence cuts the effect off.
  fx->runAction(engine::Sequence::create({engine::DelayTime::create(seconds), engine::RemoveSelf::create()}));
}
// The whole path of a floating object, covered in its travel time, so a shorter time means a
// faster object. Its slope, 1480/2400 or about 0.62, nearly matches the 0.55/0.9 of kSeaDrift,
// which makes objects seem carried by the water.
const Vec2 kObjectTravel(2400, 1480);
// The bar pictures are stretched to the panel by the layout; progress scales that stretch.
constexpr float kBarScale = 2.5f;

// Lists what the code expects of the layout. Each node path is a chain of child tags from the
// scene root, the same strings that the lookups below use, so a changed tag has to be changed in
// both places.
const engine::LayoutContractRegistration kSailContract({
    .file = kLayout,
    .owner = "GameShipSailScene",
    .rootClass = "GameShipSailScene",
    .nodes = {{"1/0", "node"},
              {"1/5", "node"},
              {"1/6", "node"},
              {"0/10/0", "text"},
              {"0/10/1", "text"},
              {"0/10/2", "text"},
              {"0/10/4", "text"},
              {"0/10/3/0", "sprite"},
              {"0/10/3/1", "sprite"},
              {"0/10/12", "sprite"},
              {"0/10/13", "sprite"},
              {"0/10/20/10/0", "text"},
              {"0/11/0", "text"},
              {"0/11/1", "text"},
              {"0/11/2", "text"},
              {"0/11/3", "text"},
              {"5/0", "text"},
              {"5/1", "text"},
              {"20", "node"},
              {"20/0/21", "text"},
              {"20/0/22", "text"},
              {"20/0/23", "text"},
              {"20/4", "sprite"},
              {"20/0/7", "button"},
              {"20/0/24", "text"}},
    .callbacks = {"press_Back", "press_Shop", "press_ShipList", "press_Load", "press_ShipInfo",
                  "press_Finish", "press_Play", "press_FinishOK", "press_AddToken", "press_None",
                  "press_Prev", "press_Next", "press_FreeTime"},
    .sequences = {"sailing", "sailing time", "arrive", "close", "next"},
});

// A plain pointer that owns nothing. onEnter sets it; onExit and the destructor clear it just when
// it still points to their own object, so a newer sailing screen that has already registered
// itself is not lost.
GameShipSailScene* g_shared = nullptr;

// True while one of the three leaving sequences plays. Handlers that could start another sequence
// or pay out objects test it first, since a second runState would disturb the scene change under
// way.
bool Blocked(const GameShipSailScene* s) { return s->isState("arrive") || s->isState("close") || s->isState("next"); }

}  // namespace

std::string PassTokenBadgeText(int tokens) {
  // A count that does not fit is capped as "99+": a leading plus would read as tokens to gain.
  return tokens > 99 ? "99+" : std::to_string(tokens);
}


// A failed init gives null, and the RefPtr releases the unfinished object.
RefPtr<GameShipSailScene> GameShipSailScene::create() {
  RefPtr<GameShipSailScene> s(new GameShipSailScene());
  return s->init() ? s : nullptr;
}

RefPtr<engine::Scene> GameShipSailScene::scene() {
  // The sheets go in before the layout is loaded, so that the sprite frames are there when its
  // nodes are built.
  AddVoyageSheets();
  return GameScene::makeScene<GameShipSailScene>(kLayout, "GameShipSailScene");
}

GameShipSailScene* GameShipSailScene::sharedScene() { return g_shared; }

GameShipSailScene::~GameShipSailScene() {
  if (g_shared == this) g_shared = nullptr;
}

bool GameShipSailScene::init() {
  if (!GameScene::init()) return false;
  bindLayoutCallback("press_Finish", [this](Node* s, int e) { press_Finish(s, e); });
  bindLayoutCallback("press_Play", [this](Node* s, int e) { press_Play(s, e); });
  bindLayoutCallback("press_FinishOK", [this](Node* s, int e) { press_FinishOK(s, e); });
  bindLayoutCallback("press_Prev", [this](Node* s, int e) { press_Prev(s, e); });
  bindLayoutCallback("press_Next", [this](Node* s, int e) { press_Next(s, e); });
  bindLayoutCallback("press_FreeTime", [this](Node* s, int e) { press_FreeTime(s, e); });
  bindLayoutCallback("press_Shop", [](Node*, int) {
    M_PlayEffect("sound/effect/button");
    PushVoyageScreen("GameCommunityScene", 0);
  });
  bindLayoutCallback("press_AddToken", [](Node*, int) {
    M_PlayEffect("sound/effect/button");
    OpenVoyageShop(kShopPageToken);
  });
  bindLayoutCallback("press_ShipList", [](Node*, int) {
    M_PlayEffect("sound/effect/button");
    PushVoyageScreen("GameShipListScene", 0);
  });
  bindLayoutCallback("press_Load", [](Node*, int) {
    M_PlayEffect("sound/effect/button");
    PushVoyageScreen("GameShipLoadListScene", rm.myShipID);
  });
  bindLayoutCallback("press_ShipInfo", [](Node*, int) {
    M_PlayEffect("sound/effect/button");
    PushVoyageScreen("GameShipInfoScene", rm.myShipID);
  });
  bindLayoutCallback("press_None", [this](Node*, int) { preview_ = 0; });
  bindLayoutCallback("press_UI", [](Node*, int) {});
  bindLayoutCallback("press_BuyTime", [](Node*, int) { M_PlayEffect("sound/effect/button"); });
  // Interval 0 means once a frame. The one-second tick drives arrival and spawning, and waveTimer
  // counts its quarter-second ticks in effectCounter_.
  schedule([this](float dt) { update(dt); }, 0.0f, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  schedule([this](float dt) { waveTimer(dt); }, 0.25f, "waveTimer");
  return true;
}

// Looked up on each call instead of being kept, because the record can go away while the screen is
// open. Callers must test for null, which refreshTime takes as the end of the voyage.
clSailingShipData* GameShipSailScene::voyage() const {
  return GetSailingShipData(kVoyageKindPlayer, screenShip_);
}

void GameShipSailScene::onEnter() {
  GameScene::onEnter();
  g_shared = this;
  // onEnter runs again when a screen pushed over this one closes. The set-up below must happen
  // once, or the sea tiles and the ship picture would be added a second time.
  if (screenShip_ != 0) return;
  M_Analytics_screen("Ship sailing");
  // A copy of its own, so the screen stays with this ship when rm.myShipID changes, as switchShip
  // does before the scene is replaced.
  screenShip_ = rm.myShipID;
  const _SHIPDATA* ship = GetMyShip(screenShip_);
  // The ports are remembered for later: finishPort_ serves refreshTime when the ship can no longer
  // be found, and startPort_ is where the world map opens for a ship still at sea. The voyage
  // record is preferred over the ship's own fields.
  if (const clSailingShipData* v = voyage()) {
    startPort_ = v->startPortId;
    finishPort_ = v->finishPortId;
  } else if (ship) {
    startPort_ = ship->startPortId;
    finishPort_ = ship->finishPortId;
  }
  // The sea: tiles 512 apart, wide enough to cover the screen while they drift.
  if (Node* water = engine::findLayoutNode(this, "1/5")) {
    for (int r = 0; r < kWaterRows + 1; ++r)
      for (int c = 0; c < kWaterCols + 1; ++c) {
        RefPtr<engine::Sprite> tile = engine::Sprite::create("textures/water_tile.png");
        if (!tile) continue;
        // With the anchor in the lower left corner a tile's position is its corner, which the grid
        // and wrap arithmetic assume.
        tile->setAnchorPoint(Vec2(0, 0));
        tile->setPosition(Vec2(kWaterTile * float(c - 1), kWaterTile * float(r - 1)));
        water->addChild(tile);
      }
  }
  if (Node* holder = engine::findLayoutNode(this, "1/0")) {
    holder->setPosition(Vec2(scrCx, scrCy - 30));
    if (ship) {
      const std::string image = std::string("textures/ships/") + ship->image;
      // Without a picture the holder stays empty; waveTimer then finds no hull points and draws
      // just the crests of the open sea.
      if (M_IsResData(image.c_str())) {
        RefPtr<engine::Sprite> picture = engine::Sprite::create(image);
        if (picture) {
          const float w = picture->getContentSize().width;
          // The wanted width on screen is 1.8 times imageWidth, or 360 when none is given. With
          // imageWidth 200 that is 360, so a picture 720 wide is scaled to 0.5, while one 300 wide
          // keeps scale 1 because pictures are not enlarged.
          const float width = ship->imageWidth > 0 ? float(ship->imageWidth) * 1.8f : 360.0f;
          if (w > 0) picture->setScale(std::min(1.0f, width / w));
          holder->addChild(picture, 1);
          // Where the hull meets the water: the bow (2001) throws spray, the stern (1000) leaves
          // the wake. The pictures show the ship heading down and to the left.
          const engine::Size size = picture->getContentSize();
          for (const auto& [tag, at] : {std::pair{kBowTag, Vec2(0.06f, 0.26f)}, std::pair{kSternTag, Vec2(0.9f, 0.5f)}}) {
            RefPtr<Node> part = Node::create();
            part->setPosition(Vec2(size.width * at.x, size.height * at.y));
            // The empty marker nodes are children of the picture, so they follow its scale and its
            // bobbing. waveTimer finds them again by tag.
            picture->addChild(part, 0, tag);
          }
          // The two moves cancel out, so the ship bobs by 8 points every 3.2 seconds without
          // creeping away.
          picture->runAction(engine::RepeatForever::create(engine::Sequence::create(
              {engine::MoveBy::create(1.6f, Vec2(0, 8)), engine::MoveBy::create(1.6f, Vec2(0, -8))})));
        }
      }
    }
  }
  // The expected gold and stars are written once here, while the collected amounts are rewritten
  // by each full refreshTime.
  if (ship) {
    SetVoyageLabel(this, "0/11/0", M_ItoCost(ship->voyageGold));
    SetVoyageLabel(this, "0/11/1", M_ItoCost(ship->voyageStar));
  }
  showPassTokens();
  // Stopped before it is started again below, so a loop that is still playing is not doubled.
  StopLoopEffect("sound/effect/ship_sail");
  RunTutorialStep(this, 5);
  PlayLoopEffect("sound/effect/ship_sail");
  online::ShowBanner();
  // Worked out here too, so the offer is right before the first second tick.
  if (ship) freeVideo_ = ship->offerTime <= M_GetCurrentTimeSec() && M_AD_isPlayable();
  // The state has to be set before refreshTime, which may move straight on to "arrive". The other
  // way round, "sailing" would replace the arrival.
  runState("sailing");
  refreshTime();
}

void GameShipSailScene::onExit() {
  if (g_shared == this) g_shared = nullptr;
  StopLoopEffect("sound/effect/ship_sail");
  GameScene::onExit();
}

void GameShipSailScene::refreshTime() {
  // arrived_ is a latch: once set, later calls do nothing, so the arrival sequence is started
  // once.
  if (arrived_) return;
  _SHIPDATA* ship = GetMyShip(screenShip_);
  const clSailingShipData* v = voyage();
  // A ship at sea has portId 0. A missing voyage record, a missing ship or a port already set each
  // count as arrival. The clock reaching zero is not tested here; the time just stays at 0 until
  // one of these holds.
  if (!v || !ship || ship->portId != 0) {
    // The voyage is over: the ship lies in its final port.
    arrived_ = true;
    if (ship) {
      // The record can be gone before the ship has been given its port, so the port is filled in
      // here. rm.portRank carries it to the "arrive" branch that opens the port screen.
      if (ship->portId == 0) ship->portId = ship->finishPortId;
      rm.portRank = ship->portId;
    } else if (finishPort_ != 0) {
      rm.portRank = finishPort_;
    }
    setTouchEnabledAll(false);
    runState("arrive");
    return;
  }
  const int now = M_GetCurrentTimeSec();
  remaining_ = std::max(0, v->startTime + v->totalSeconds - now);
  // At least 1, so a voyage of zero length does not divide by zero. Example: start 1000, length
  // 600 and now 1150 leave 450 seconds, done is 0.25 and the bar's scale is 2.5 * 0.25 = 0.625.
  const float total = float(std::max(1, v->totalSeconds));
  SetVoyageLabel(this, "0/10/0", GetLocalString(ship->name));
  SetVoyageLabel(this, "0/10/2", VoyagePortName(v->finishPortId));
  SetVoyageLabel(this, "0/10/4", VoyagePortName(v->startPortId));
  auto* left = engine::findLayoutNode<engine::Label>(this, "0/10/1");
  const float done = std::clamp(float(now - v->startTime) / total, 0.0f, 1.0f);
  if (Node* bar = engine::findLayoutNode(this, "0/10/3/0")) bar->setScaleX(kBarScale * done);
  Node* previewBar = engine::findLayoutNode(this, "0/10/3/1");
  // The preview adds the seconds about to be bought to those already sailed. With 150 of 600
  // seconds done and preview_ at 120, the second bar stands at 270/600 = 0.45 and the time reads
  // 330 seconds.
  if (preview_ >= 1) {
    if (previewBar) {
      previewBar->setVisible(true);
      previewBar->setScaleX(kBarScale * std::clamp(float(preview_ + now - v->startTime) / total, 0.0f, 1.0f));
    }
    if (left) {
      left->setString(M_GetTimeString(std::max(0, remaining_ - preview_)));
      left->setColor(engine::Color3B(255, 220, 60));
    }
  } else {
    if (previewBar) previewBar->setVisible(false);
    if (left) {
      left->setString(M_GetTimeString(remaining_));
      left->setColor(engine::Color3B(255, 255, 255));
    }
  }
  if (auto* icon = engine::findLayoutNode<engine::Sprite>(this, "0/10/12"))
    icon->setSpriteFrame(GetPortIconName(GetPortData(v->startPortId), false));
  if (auto* icon = engine::findLayoutNode<engine::Sprite>(this, "0/10/13"))
    icon->setSpriteFrame(GetPortIconName(GetPortData(v->finishPortId), false));
  SetVoyageLabel(this, "0/11/2", M_ItoCost(ship->collectedGold));
  SetVoyageLabel(this, "0/11/3", M_ItoCost(ship->collectedStar));
}

// Runs each frame in the two sailing states. It settles the chosen token count, moves the
// displayed count one step and derives the preview from it.
void GameShipSailScene::updateTimeShop() {
  const clSailingShipData* v = voyage();
  if (!v) return;
  const int x = v->totalSeconds - (M_GetCurrentTimeSec() - v->startTime);
  // Auto mode takes enough tokens to cover the rest of the voyage: 150 seconds left give 2.5 + 1,
  // cut to 3. An exact multiple gets one extra, so 120 seconds also give 3.
  if (auto_) selected_ = TruncD(double(x) / kSecondsPerToken + 1);
  // A hand-made choice that covers the remaining time turns auto mode on, after which the count
  // follows the clock down. With 150 seconds left, choosing 3 tokens (180 seconds) does this.
  if (x <= kSecondsPerToken * selected_) auto_ = true;
  selected_ = std::clamp(selected_, 0, std::max(0, GetPassToken()));
  // One step a frame makes the number run up or down. Payment uses selected_, so confirming before
  // the count has caught up still spends the full choice.
  if (shown_ < selected_) ++shown_;
  else if (shown_ > selected_) --shown_;
  // Outside the shop the preview is 0, which makes refreshTime draw the plain remaining time.
  preview_ = isState("sailing time") ? shown_ * kSecondsPerToken : 0;
  SetVoyageLabel(this, "20/0/22", M_ItoCost(GetPassToken() - shown_));
  SetVoyageLabel(this, "20/0/23", std::to_string(shown_));
  SetVoyageLabel(this, "20/0/21", M_GetTimeString(std::max(0, x - preview_)));
  SetVoyageVisible(this, "20/4", auto_);
  SetVoyageVisible(this, "20/0/7", freeVideo_);
  if (const _SHIPDATA* ship = GetMyShip(screenShip_)) {
    // Seconds until the next free video. The countdown is visible while no video is on offer and
    // time is left to wait.
    const int wait = ship->offerTime - M_GetCurrentTimeSec();
    SetVoyageVisible(this, "20/0/24", !freeVideo_ && wait > 0);
    if (wait > 0) SetVoyageLabel(this, "20/0/24", M_GetTimeString(wait));
  }
}

// Polled from update, because the reward is read as a flag. Both our own pending mark and the ad's
// flag must be set, and both are cleared first so one video pays once.
void GameShipSailScene::checkVideoReward() {
  if (!videoPending_ || !M_AD_isRewared()) return;
  videoPending_ = false;
  M_AD_ResetRewared();
  // Uses the time previewed at this moment, so it has to come before closeTimeShop, which sets
  // preview_ to 0.
  ShortenSailingShipData(kVoyageKindPlayer, screenShip_, preview_);
  M_CancelLocalNoticification(screenShip_);
  CallSave(true);
  closeTimeShop();
}

void GameShipSailScene::press_FreeTime(Node*, int) {
  M_PlayEffect("sound/effect/button");
  _SHIPDATA* ship = GetMyShip(screenShip_);
  const clSailingShipData* v = voyage();
  // Every condition is tested before anything changes, so a refused press does not use up the
  // offer.
  if (!freeVideo_ || !ship || !v || !M_AD_isPlayable()) return;
  // One free video per voyage span.
  ship->offerTime = M_GetCurrentTimeSec() + v->totalSeconds;
  freeVideo_ = false;
  // Clearing the old reward flag first keeps an earlier video from paying for this one.
  // videoPending_ is set before playback starts, so a reward that comes at once is still noticed.
  M_AD_ResetRewared();
  videoPending_ = true;
  M_AD_Play();
}

void GameShipSailScene::update(float) {
  checkVideoReward();
  SetVoyageLabel(this, "5/0", M_ItoCost(GetGold()));
  SetVoyageLabel(this, "5/1", M_ItoCost(GetCristal()));
  if (Node* water = engine::findLayoutNode(this, "1/5")) {
    for (const auto& tile : water->getChildren()) {
      // The step is per frame, not per second: 1.8 to the right and 1.1 up.
      Vec2 p = tile->getPosition() + kSeaDrift * 2.0f;
      // A tile that leaves on the right jumps back by the whole grid width of five tiles: from
      // 2048 to 2048 - 2560 = -512. Subtracting, instead of setting a fixed place, keeps the
      // overshoot and so leaves no seam.
      if (p.x >= kWaterTile * float(kWaterCols)) p.x -= kWaterTile * float(kWaterCols + 1);
      if (p.y >= kWaterTile * float(kWaterRows)) p.y -= kWaterTile * float(kWaterRows + 1);
      tile->setPosition(p);
    }
  }
  if (isState("sailing") || isState("sailing time")) updateTimeShop();
  if (isState("sailing time")) RunTutorialStep(this, 7);
  // An object worth nothing has its picture hidden, while its holder travels on until its own
  // action removes it.
  for (const auto& o : objects_)
    if (o.holder && o.value < 1)
      if (Node* look = o.holder->getChildByTag(10)) look->setVisible(false);
}

// Play time and music go on during the leaving sequences; the rest of the tick does not.
void GameShipSailScene::timerSec(float) {
  AddPlaySeconds(1.0);
  PlayBGM();
  if (Blocked(this)) return;
  refreshTime();
  // refreshTime may just have started the arrival, and then nothing more should be spawned.
  if (arrived_) return;
  if (const _SHIPDATA* ship = GetMyShip(screenShip_))
    freeVideo_ = ship->offerTime <= M_GetCurrentTimeSec() && M_AD_isPlayable() && !videoPending_;
  --spawnCountdown_;
  // The countdown starts at 3, so the first object comes on the third tick; after that the gap is
  // 1 to 9 seconds. More than 10 touch releases since the last spawn bring the next one on the
  // following tick.
  if (spawnCountdown_ < 1 || tapCount_ > 10) {
    spawnTimed();
    tapCount_ = 0;
    spawnCountdown_ = M_Rand(0, 10);
  }
}

void GameShipSailScene::spawnTimed() {
  const _SHIPDATA* ship = GetMyShip(screenShip_);
  if (!ship) return;
  ++rm.sailItemCount;
  bool gold = true;
  // The count lives in rm, so it carries on from one sailing screen to the next. The first 240
  // objects after a star are gold. From the 241st on, r is 0 to 99 and luck 9 wins on 0 to 9, a
  // chance of 10 in 100; a star starts the count again.
  if (rm.sailItemCount > kSailGoldObjectsBeforeStar) {
    const int r = M_Rand(0, 100);
    if (ship->luck >= r) {
      gold = false;
      rm.sailItemCount = 0;
    }
  }
  if (!gold) {
    spawnObject(1, -1, 1);
    return;
  }
  // The upper bound of M_Rand is excluded: luck 10 gives 1 to 14. Each crew post with skill v then
  // adds 0 to v - 1. The loop needs the post constants from captain to engineer to be consecutive.
  int value = M_Rand(1, ship->luck + 5);
  for (int w = kWorkCaptain; w <= kWorkEngineer; ++w) {
    const int v = int(GetMyShipCrewSkill(ship, w, "행운"));
    if (v > 0) value += M_Rand(0, v);
  }
  spawnObject(2, M_Rand(0, kSailObjectLooks), value);
}

void GameShipSailScene::showPassTokens() {
  const int tokens = GetPassToken();
  SetVoyageVisible(this, "0/10/20", tokens > 0);
  SetVoyageLabel(this, "0/10/20/10/0", PassTokenBadgeText(tokens));
}

// Returns null when the layer is missing. The pointer leads into objects_, so it holds just until
// the next object is added or removed.
SailObject* GameShipSailScene::spawnObject(int kind, int look, int value) {
  Node* layer = engine::findLayoutNode(this, "1/6");
  if (!layer) return nullptr;
  SailObject o;
  o.kind = kind;
  o.look = look;
  o.value = kind == 2 && look == kSailObjectNoGoldLook ? 0 : value;
  float travel = float(M_Rand(8, 16));  // 8 to 15 whole seconds
  // The double look turns a value of 7 into 14 but crosses in 4 seconds instead of 8 to 15.
  if (kind == 2 && look == kSailObjectDoubleLook) {
    o.value *= 2;
    travel = 4;
  }
  o.travel = travel;
  o.holder = Node::create();
  const std::string frame = kind == 1 ? "seaobj_star.png" : "seaobj_obj_" + std::to_string(std::clamp(look, 0, 5)) + ".png";
  if (RefPtr<engine::Sprite> picture = engine::Sprite::createWithSpriteFrameName(frame)) {
    // Tag 10 is how update and takeObjectsAt find the picture inside the holder. A holder without
    // one cannot be tapped.
    picture->setTag(10);
    picture->setScale(0.8f);
    o.holder->addChild(picture);
  }
  // Half of the objects start at the left edge at a height of 0 to 599, the others 300 to 799
  // below the layer's origin. From both places the path leads up and to the right.
  const Vec2 from = M_Rand(0, 2) == 0 ? Vec2(0, float(M_Rand(0, 600))) : Vec2(100, -float(M_Rand(300, 800)));
  o.holder->setPosition(from);
  layer->addChild(o.holder);
  // The callback finds its entry by holder pointer, because positions in objects_ shift as others
  // are erased. A counted reference in the callback would make the node keep itself alive through
  // its own action. The layer still holds the node after the erase, so removeFromParent has a
  // valid object.
  Node* holder = o.holder.get();
  holder->runAction(engine::Sequence::create(
      {engine::MoveBy::create(travel, kObjectTravel), engine::CallFunc::create([this, holder] {
         objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                       [holder](const SailObject& x) { return x.holder.get() == holder; }),
                        objects_.end());
         holder->removeFromParent();
       })}));
  objects_.push_back(std::move(o));
  return &objects_.back();
}

void GameShipSailScene::takeObjectsAt(Vec2 at, int* goldOut, int* starsOut) {
  int goldSum = 0, starSum = 0;
  _SHIPDATA* ship = GetMyShip(screenShip_);
  // The loop does not stop at the first hit, so one touch can take several overlapping objects.
  // Entries stay in the list, which keeps the iteration valid.
  for (SailObject& o : objects_) {
    if (o.taken || o.value < 1 || !o.holder) continue;
    Node* look = o.holder->getChildByTag(10);
    if (!look || !look->isVisible()) continue;
    Node* parent = look->getParent();
    // The picture's box is in its parent's coordinates, so the screen point is converted to that
    // space first.
    if (!look->getBoundingBox().containsPoint(parent->convertToNodeSpace(at))) continue;
    o.taken = true;
    int d = o.value;
    if (o.kind == 1) {
      AddCristal(d, "Sail star");
      if (ship) ship->collectedStar += d;
      starSum += d;
    } else {
      const float v = clEmployeeManager::share()->getSkillCategoryTotalArg(kWorkSecretary, "행운");
      // The secretary's bonus is a percentage capped at 50, with the fraction dropped. A value of
      // 10 becomes 13 at 30 percent and 15 at 80 percent.
      if (v != 0) d += TruncD(double(d) * std::min(double(v), 50.0) / 100.0);
      AddGold(d, "Sail gold");
      if (ship) ship->collectedGold += d;
      goldSum += d;
    }
    // The coin effect where the object was: a coin jumps out of the water with the amount.
    const std::string amount = std::string("+") + M_ItoCost(d);
    // Gold gets the coin layout, with the amount in its child with tag 1. Stars, and gold whose
    // layout fails to load, get the rising text below instead.
    if (RefPtr<Node> coin = M_MakeCCBI(o.kind == 1 ? "objects/ObjStar.ccbi" : "objects/fx_coin.ccbi"); coin && o.kind != 1) {
      if (auto* label = dynamic_cast<engine::LabelProtocol*>(coin->getChildByTag(1))) label->setString(amount);
      coin->setPosition(o.holder->getPosition());
      // Added beside the holder and not inside it, so the coin stays where the tap was while the
      // holder drifts on.
      o.holder->getParent()->addChild(coin, 5);
      coin->runAction(engine::Sequence::create({engine::DelayTime::create(1.05f), engine::RemoveSelf::create()}));
    } else if (RefPtr<engine::Label> text = engine::Label::create(amount, "", 30)) {
      text->setColor(engine::Color3B(255, 230, 90));
      text->enableOutline(engine::Color4B(27, 42, 74, 255), 2);
      text->setPosition(o.holder->getPosition());
      o.holder->getParent()->addChild(text, 5);
      text->runAction(engine::Sequence::create({engine::Spawn::create({engine::MoveBy::create(0.8f, Vec2(0, 60)),
                                                                      engine::FadeOut::create(0.8f)}),
                                                engine::RemoveSelf::create()}));
    }
    // Zero makes update hide the picture and bars the object from paying again.
    o.value = 0;
    M_PlayEffect("sound/effect/buy");
  }
  if (goldOut) *goldOut = goldSum;
  if (starsOut) *starsOut = starSum;
}

void GameShipSailScene::waveTimer(float) {
  Node* holder = engine::findLayoutNode(this, "1/0");
  Node* picture = nullptr;
  // The ship picture is recognised by its bow marker, since it has no tag of its own.
  if (holder)
    for (const auto& child : holder->getChildren())
      if (child->getChildByTag(kBowTag)) picture = child.get();
  const float shipScale = picture ? picture->getScale() : 1.0f;
  // Where a part of the ship lies in the holder's space.
  auto partAt = [&](int tag) { return holder->convertToNodeSpace(picture->getChildByTag(tag)->convertToWorldSpace(Vec2(0, 0))); };
  // Every third tick is 0.75 seconds and every fourth, used for the wake, is one second.
  if (effectCounter_ % 3 == 0) {
    // A crest of the open sea somewhere round the ship, drifting with the water.
    if (Node* water = engine::findLayoutNode(this, "1/6")) {
      const Vec2 at(float(M_Rand(0, int(scrWidth))), float(M_Rand(0, int(scrHeight))));
      // The crest is drawn at a scale from 0.375 to 1.5. Order -1 puts it behind the floating
      // objects, which share this layer.
      PlayEffectAt(water, "ships/Sip_wave_4.ccbi", "wave" + std::to_string(M_Rand(0, 4)), at,
                   1.5f / float(M_Rand(1, 5)), 0.0f, 2.5f, -1);
    }
    if (picture) PlayEffectAt(holder, "ships/Sip_wave_3.ccbi", "", partAt(kBowTag), 0.6f * shipScale * 2.0f, -30.0f, 1.3f, 2);
  }
  // The wake has order 0, below the picture at 1, while the bow spray at 2 lies over it.
  if (effectCounter_ % 4 == 0 && picture)
    PlayEffectAt(holder, "ships/Sip_wave_2.ccbi", "", partAt(kSternTag), 1.5f * shipScale, 0.0f, 2.1f, 0);
  effectCounter_ = effectCounter_ >= 60 ? 0 : effectCounter_ + 1;
}

void GameShipSailScene::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) {
  if (Blocked(this)) return;
  GameScene::onTouchesBegan(touches, event);
  // Objects are paid when a finger comes down, and each finger can take its own.
  for (const engine::Touch* t : touches)
    if (t) takeObjectsAt(t->getLocation(), nullptr, nullptr);
}

void GameShipSailScene::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) {
  if (Blocked(this)) return;
  GameScene::onTouchesMoved(touches, event);
  // Dragging looks around the ship a little; the sea always covers the screen.
  Node* sea = engine::findLayoutNode(this, "1");
  if (!sea || touches.empty() || !touches[0] || isState("sailing time")) return;
  // Node 1 is the parent of sea, ship and floating objects, so they move together.
  Vec2 p = sea->getPosition() + touches[0]->getDelta();
  p.x = std::clamp(p.x, -kSeaPanLimit, kSeaPanLimit);
  p.y = std::clamp(p.y, -kSeaPanLimit, kSeaPanLimit);
  sea->setPosition(p);
}

void GameShipSailScene::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) {
  if (Blocked(this)) return;
  GameScene::onTouchesEnded(touches, event);
  // Ends of drags count as well. timerSec reads the total and resets it with each spawn.
  ++tapCount_;
}

void GameShipSailScene::press_Finish(Node*, int) {
  if (Blocked(this)) return;
  M_PlayEffect("sound/effect/button");
  // The shop opens in auto mode with the display at 0, so the number visibly runs up to the
  // suggested amount.
  auto_ = true;
  selected_ = 0;
  shown_ = 0;
  runState("sailing time");
}

void GameShipSailScene::playTokens(int tag) {
  switch (tag) {
    case 1: selected_ += 1; break;
    case 2: selected_ += 10; break;
    // Returns early, because the lines after the switch turn auto mode off for the other buttons.
    case 3: auto_ = true; return;
    case 11: selected_ -= 1; break;
    case 12: selected_ -= 10; break;
    case 13: selected_ = 0; break;
    default: return;
  }
  auto_ = false;
  // Holding 5 tokens, a step from 3 by +10 ends at 5. The inner max keeps the upper bound from
  // falling below the lower one, which std::clamp does not allow.
  selected_ = std::clamp(selected_, 0, std::max(0, GetPassToken()));
}

void GameShipSailScene::press_Play(Node* sender, int) {
  M_PlayEffect("sound/effect/button");
  if (sender) playTokens(sender->getTag());
}

void GameShipSailScene::press_FinishOK(Node*, int) {
  M_PlayEffect("sound/effect/button");
  // Limited again to the tokens held now. With none to spend the shop stays open and nothing is
  // saved.
  const int n = std::min(selected_, GetPassToken());
  if (n <= 0) return;
  // The tokens go and the time is shortened before the save, so the saved game holds both. Three
  // tokens take off 180 seconds.
  AddPassToken(-n, "Use Pass Token");
  ShortenSailingShipData(kVoyageKindPlayer, screenShip_, kSecondsPerToken * n);
  CallSave(true);
  showPassTokens();
  closeTimeShop();
}

void GameShipSailScene::closeTimeShop() {
  selected_ = 0;
  shown_ = 0;
  auto_ = false;
  preview_ = 0;
  // The state comes before refreshTime, as in onEnter: if the shortened voyage is already over,
  // refreshTime starts the arrival from here.
  runState("sailing");
  refreshTime();
}

void GameShipSailScene::switchShip(_SHIPDATA* ship) {
  // The previous or next ship may be this same one, and then nothing happens.
  if (Blocked(this) || !ship || ship->uid == screenShip_) return;
  M_PlayEffect("sound/effect/button");
  // The choice is stored now, but the scene changes when the "next" sequence ends and reads it
  // back through GetCurrentMyShip.
  rm.myShipID = ship->uid;
  rm.portRank = ship->portId;
  CallSave(false);
  setTouchEnabledAll(false);
  runState("next");
}

void GameShipSailScene::press_Prev(Node*, int) { switchShip(GetMyShipPrev()); }
void GameShipSailScene::press_Next(Node*, int) { switchShip(GetMyShipNext()); }

void GameShipSailScene::press_Back(Node*, int) {
  if (Blocked(this)) return;
  M_PlayEffect("sound/effect/button");
  // In the time shop, back closes just the shop and spends nothing.
  if (isState("sailing time")) {
    closeTimeShop();
    return;
  }
  setTouchEnabledAll(false);
  runState("close");
}

// Carries out the scene change that an earlier step prepared. Other sequence names, such as
// "sailing", fall through without effect.
void GameShipSailScene::completedAnimationSequenceNamed(const std::string& name) {
  engine::Director& director = engine::Director::instance();
  if (name == "arrive") {
    director.replaceScene(MakePortScene(rm.portRank));
  } else if (name == "close") {
    const _SHIPDATA* ship = GetMyShip(screenShip_);
    // A ship that has reached port in the meantime opens the map there, one still at sea at its
    // starting port.
    director.replaceScene(MakeWorldScene(ship && ship->portId ? ship->portId : startPort_));
  } else if (name == "next") {
    const _SHIPDATA* ship = GetCurrentMyShip();
    if (ship && ship->portId != 0) director.replaceScene(MakePortScene(ship->portId));
    else director.replaceScene(scene());
  }
}
