/*
 * Runs the first part of the start-up behind a progress bar and opens the title once both the work
 * and the logo animation are finished. init loads the language and the first sail paths and
 * schedules stepFrame, which calls runStep until a step has to wait. step_ selects the step,
 * subStep_ marks the progress inside it and wait_ counts frames, so an online service that stays
 * silent delays the start-up only for a limited time.
 */
#include "screens/start/logo_scene.h"

#include "economy/play_record.h"
#include "engine/director.h"
#include "engine/layout_contract.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/game_hooks.h"
#include "screens/common/online_hooks.h"
#include "screens/start/title_scene.h"
#include "world/sail_path.h"

using engine::Node;
using engine::RefPtr;

namespace {

// Kept outside the class so it can be set before the screen exists; init reads it.
int g_languageOverride = -1;

const engine::LayoutContractRegistration kLogoContract({
    .file = "scenes/GameLogoScene2.ccbi",
    .owner = "GameLogoScene",
    .rootClass = "GameLogoScene",
    .nodes = {{"0", "any"}},
    .sequences = {"quorvix"},
});

}  // namespace

const char* const GameLogoScene::kPreloadEffects[29] = {
    "sound/effect/alert",     "sound/effect/button",    "sound/effect/buy",
    "sound/effect/Collect1",  "sound/effect/Collect2",  "sound/effect/Collect3",
    "sound/effect/Collect4",  "sound/effect/Collect5",  "sound/effect/Collect6",
    "sound/effect/Collect7",  "sound/effect/Collect8",  "sound/effect/Heavy1",
    "sound/effect/Heavy2",    "sound/effect/Heavy3",    "sound/effect/Heavy4",
    "sound/effect/knockknock", "sound/effect/Port05",   "sound/effect/Port06",
    "sound/effect/Port07",    "sound/effect/ship_menu", "sound/effect/ship_sail",
    "sound/effect/ShipBell",  "sound/effect/ShipHorn",  "sound/effect/TaDa",
    "sound/effect/TaDa2",     "sound/effect/upgrade0",  "sound/effect/Victory",
    "sound/effect/Victory2",  "sound/effect/Win",
};

void GameLogoScene::setLanguageOverride(int language) { g_languageOverride = language; }

RefPtr<GameLogoScene> GameLogoScene::create() {
  RefPtr<GameLogoScene> s(new GameLogoScene());
  return s->init() ? s : nullptr;
}

RefPtr<engine::Scene> GameLogoScene::scene() {
  return makeScene<GameLogoScene>("scenes/GameLogoScene2.ccbi", "GameLogoScene");
}

bool GameLogoScene::init() {
  if (!GameScene::init()) return false;
  sys.simulationRunning = false;
  rm.launchCount += 1.0;
  // The zero interval asks for a call every frame, which the wait limits rely on as they count
  // frames.
  schedule([this](float dt) { stepFrame(dt); }, 0.0f, "logoStep");
  online::HideBanner();
  LoadLocalLanguage();
  // Applied after the stored language is loaded, so the override has the last word. 0 is a valid
  // language, hence the test for 0 or more.
  if (g_languageOverride >= 0) SetLocalLanguage(g_languageOverride);
  LoadSailPathsFromResByIndex(0, 1000);
  if (const auto& f = GetGameHooks().loadOption) f();
  step_ = subStep_ = wait_ = 0;
  return true;
}

void GameLogoScene::onEnter() {
  GameScene::onEnter();
  online::HideBanner();
  if (Node* bar = getChildByTag(0)) {
    // The layout's size is the full bar; it must be saved before the width is set to 0, as
    // stepFrame scales from it.
    barFull_ = bar->getContentSize();
    bar->setContentSize(engine::Size(0, barFull_.height));
  }
}

// The animation may end while steps are still running, so the end is only noted here and
// LOGO_TITLE acts on it.
void GameLogoScene::completedAnimationSequenceNamed(const std::string& name) {
  if (name == "quorvix") logoFinished_ = true;
}

// Resetting subStep_ makes the next step begin with its set-up part. wait_ is not reset, so each
// step that counts frames clears it itself.
void GameLogoScene::advance() {
  ++step_;
  subStep_ = 0;
}

void GameLogoScene::stepFrame(float) {
  if (leaving_) return;
  // Step 3 fills 3/7 of the width and step 7 all of it. The bar is set before the steps run, so it
  // shows where the previous frame ended.
  if (Node* bar = getChildByTag(0))
    bar->setContentSize(engine::Size(float(step_) / 7.0f * barFull_.width, barFull_.height));
  // Steps that finish at once are chained in one frame: the first call runs steps 0 to 2 and goes
  // straight on to the server request.
  while (!leaving_ && runStep()) {
  }
}

bool GameLogoScene::runStep() {
  switch (step_) {
    case LOGO_SOUNDS:
      for (const char* stem : kPreloadEffects) M_PreloadEffect(stem);
      advance();
      return true;
    case LOGO_PATHS_1:
      LoadSailPathsFromResByIndex(1001, 4000);
      advance();
      return true;
    case LOGO_PATHS_2:
      LoadSailPathsFromResByIndex(4001, 6000);
      advance();
      return true;
    case LOGO_SERVER:
      if (subStep_ == 0) {
        online::RequestIP();
        wait_ = 0;
        subStep_ = 1;
      }
      {
        const int state = online::RequestState("getIP");
        // A failed request moves on just like a finished one. With a limit of 900, the 901st
        // unanswered check gives up.
        if (state == kRequestDone || state == kRequestFailed || ++wait_ > kLogoServerWaitFrames) {
          advance();
          return true;
        }
      }
      return false;
    case LOGO_GAME_CENTER:
      // No platform game centre on the desktop: nothing to wait for.
      advance();
      return true;
    case LOGO_PLAY_GAMES:
      // Both identity steps are skipped when the server is not ready.
      if (!online::IsServerReady()) {
        advance();
        return true;
      }
      if (subStep_ == 0) {
        wait_ = 0;
        // subStep_ 1 waits for the connection and 2 for the player id. A player already signed in
        // goes straight to 2, and a connection that cannot be started ends the step.
        if (online::GpgIsSignedIn()) {
          subStep_ = 2;
        } else if (online::GpgConnect()) {
          subStep_ = 1;
        } else {
          advance();
          return true;
        }
      }
      // Separate ifs, not else branches, so a subStep_ set above is handled in the same frame.
      if (subStep_ == 1) {
        const int state = online::GpgConnectionState();
        if (online::GpgIsSignedIn() || state == 3 || state == 4) subStep_ = 2;
      }
      if (subStep_ == 2) {
        const std::string id = online::GpgPlayerID();
        if (id.size() >= 2) {
          online::SetCloudID(id);
          online::SetUserName(online::GpgPlayerName());
          wait_ = 0;
          advance();
          return true;
        }
        // State 4 without a usable id ends the step at once; state 3 keeps waiting for the id
        // until the frame limit.
        if (online::GpgConnectionState() == 4) {
          advance();
          return true;
        }
      }
      // A service that never answers must not hold the start-up for ever.
      if (++wait_ > kLogoIdentityWaitFrames) {
        advance();
        return true;
      }
      return false;
    case LOGO_SOCIAL:
      if (!online::IsServerReady() || !online::FbIsLogin()) {
        advance();
        return true;
      }
      if (subStep_ == 0) {
        online::FbGetMe();
        wait_ = 0;
        subStep_ = 1;
        // Gives the frame back, so the id is first looked at in the next one.
        return false;
      }
      {
        const std::string id = online::FbUserID();
        if (id.size() >= 5) {
          // An id set by the previous step is kept, while the user name is replaced either way.
          if (online::CloudID().empty()) online::SetCloudID(id);
          online::SetUserName(online::FbUserName());
          advance();
          return true;
        }
        if (++wait_ > kLogoIdentityWaitFrames) {
          advance();
          return true;
        }
      }
      return false;
    case LOGO_TITLE:
      // Tested every frame until the logo has ended; leaving_ then keeps stepFrame from replacing
      // the scene again.
      if (logoFinished_) {
        leaving_ = true;
        engine::Director::instance().replaceScene(GameTitleScene::scene(true));
      }
      return false;
    default:
      return false;
  }
}
