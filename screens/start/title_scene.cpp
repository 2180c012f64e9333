/*
 * Drives the title screen's start-up and the hand-over to the next scene. update() runs each
 * frame: while loading_ is set it calls runLoadingStep(), which works through step_ and may hold
 * on a request or a popup; the popup answers in doPopupOK and doPopupNO move it on. After the last
 * step the layout sequences act as states: "title update", "title wait" or "title", then "close".
 * The end of "close" calls leave(), which replaces the scene once, guarded by leaving_. The steps
 * meet the save through sys.gameLoaded and sys.saveDamaged.
 */
#include "screens/online/account_options.h"
#include "screens/start/title_scene.h"

#include <algorithm>
#include <cstdio>

#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "economy/text_format.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/texture.h"
#include "foundation/host_bridge.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/game_hooks.h"
#include "screens/common/game_loop.h"
#include "screens/common/online_hooks.h"
#include "screens/common/placeholder_scene.h"
#include "screens/common/popup.h"
#include "online/cloud_decision.h"
#include "save/save_document.h"
#include "screens/start/logo_scene.h"
#include "screens/start/save_choice.h"
#include "screens/start/update_scene.h"
#include "screens/world/start_port_scene.h"
#include "world/sail_path.h"
#include "world/world_port.h"

using engine::Node;
using engine::RefPtr;

// Written by scene(), read when the title enters, and cleared as soon as "close" starts.
bool __isFirstStart = false;

namespace {

// The node paths are those onEnter() and update() look up, and the sequences are the state names
// given to runState() and isState(). A rename in the layout has to be made here and in those
// calls.
const engine::LayoutContractRegistration kTitleContract({
    .file = "scenes/GameTitleScene.ccbi",
    .owner = "GameTitleScene",
    .rootClass = "GameTitleScene",
    .nodes = {{"0", "any"}, {"0/1", "label"}, {"0/2", "any"}, {"0/3", "label"}, {"1000", "any"}},
    .callbacks = {"KEY_NEXT", "press_Retry"},
    .sequences = {"title update", "title wait", "title", "close"},
});

// Without a hook, or with a negative count from it, there are 0 notices, so callers need only test
// for more than 0.
int noticeCount() {
  const auto& f = GetGameHooks().noticeCount;
  return f ? std::max(0, f()) : 0;
}

void callLoad() {
  if (const auto& f = GetGameHooks().load) f();
}

}  // namespace

bool OpenServerURL(const std::string& url) {
  // The address comes from the server; only a web page may be opened with it.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
  // Spaces, control characters and DEL are refused. The cast matters where char is signed: a UTF-8
  // byte such as 0xC3 would otherwise compare as -61 and be refused too.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  M_OpenURL(url.c_str());
  return true;
}

RefPtr<GameTitleScene> GameTitleScene::create() {
  RefPtr<GameTitleScene> s(new GameTitleScene());
  return s->init() ? s : nullptr;
}

// The flag must be stored before the scene enters, because onEnter() decides from it whether the
// loading steps run.
RefPtr<engine::Scene> GameTitleScene::scene(bool firstStart) {
  __isFirstStart = firstStart;
  return makeScene<GameTitleScene>("scenes/GameTitleScene.ccbi", "GameTitleScene");
}

bool GameTitleScene::init() {
  if (!GameScene::init()) return false;
  sys.simulationRunning = false;
  bindLayoutCallback("KEY_NEXT", [this](Node* s, int e) { KEY_NEXT(s, e); });
  bindLayoutCallback("press_Retry", [this](Node* s, int e) { press_Retry(s, e); });
  bindLayoutCallback("press_Moregames", [this](Node* s, int e) { press_Moregames(s, e); });
  scheduleUpdate();
  AddTitleTransferButton(this);
  schedule([](float) { PlayBGM(); }, 1.0f, "titleSec");
  online::HideBanner();
  step_ = 0;
  // Keeps KEY_NEXT() from starting "close" until onEnter() has chosen between loading and waiting.
  loading_ = true;
  subStep_ = 0;
  wait_ = 0;
  M_PlayBGM("sound/music/Atlantis", true);
  return true;
}

void GameTitleScene::onEnter() {
  GameScene::onEnter();
  if (Node* hidden = getChildByTag(1000)) hidden->setVisible(false);
  if (auto* maker = engine::findLayoutNode<engine::Label>(this, "0/1"))
    maker->setString(FormatText(GetLocalString("QUORVIX  ver %s"), {M_GetVersion()}));
  if (Node* korean = engine::findLayoutNode(this, "0/2"))
    korean->setVisible(GetLocalLanguage() == LANG_KOREAN);
  if (__isFirstStart) {
    loading_ = true;
    M_Analytics_checkSpeed("START_LOADING", 1);
  } else {
    loading_ = false;
    runState("title wait");
  }
}

// Counts from 1 and stops at the step count: step_ 0 gives (1/8), while steps 7 and 8 both give
// (8/8).
std::string GameTitleScene::statusText() const {
  char text[256];
  std::snprintf(text, sizeof text, "%s(%d/%d)", GetLocalString("Load Game Data..."),
                std::min(step_ + 1, kTitleStepCount), kTitleStepCount);
  return text;
}

// Leaves a step with subStep_ and wait_ at 0, which the next step relies on to send its request
// first and count its own frames.
void GameTitleScene::advance() {
  ++step_;
  subStep_ = 0;
  wait_ = 0;
}

void GameTitleScene::update(float) {
  if (leaving_) return;
  if (sys.saveDamaged) {
    // The damaged set was moved aside; the player chooses a backup or a new company.
    sys.saveDamaged = false;
    // The flag in sys is cleared and this one takes over, so the popup is made once and not on
    // each frame. step_ stays at TITLE_LOAD until the player answers.
    damageChoice_ = true;
    ShowDamagedSavePopup(this, kPopupDamagedRestore, kPopupDamagedNew);
  }
  if (damageChoice_) return;
  if (auto* status = engine::findLayoutNode<engine::Label>(this, "0/3"))
    status->setString(statusText());
  UpdateTitleTransferButton(this, isState("title") && !loading_ && !sys.gameLoaded);
  if (loading_) {
    runLoadingStep();
    return;
  }
  if (isState("close")) preloadMapTile();
  // A missing overlay is the signal to go on: either the player closed it or its layout did not
  // load, so a failed overlay cannot hold the title.
  if (isState("title update") && !getChildByTag(kTitleOverlayTag)) {
    afterUpdateNotice();
  } else if (isState("title wait") && noticeCount() > 0 && !getChildByTag(kTitleOverlayTag)) {
    // With no notices the state stays in "title wait" until a tap.
    __isFirstStart = false;
    runState("close");
  }
}

void GameTitleScene::runLoadingStep() {
  switch (step_) {
    case TITLE_TABLES:
      LoadGameDataAll();
      LoadEdit();
      advance();
      break;
    case TITLE_VERSION:
      if (subStep_ == 0) {
        online::RequestUpdate();
        subStep_ = 1;
      } else if (subStep_ == 1) {
        // Sub-step 1 polls. Failure moves on at once, and so does the 901st unanswered frame,
        // since wait_ must exceed 900.
        const int state = online::RequestState("app/checkUpdate");
        if (state == kRequestDone) {
          if (online::UpdateDemanded()) {
            const std::string message = online::UpdateMessage();
            OpenPopup("UPDATE", message.c_str(), this, kPopupUpdate, -1);
            // No branch handles 2, so the step stays here: OK on the popup only opens the update
            // page, and NO ends the game.
            subStep_ = 2;  // held here behind the popup
          } else {
            advance();
          }
        } else if (state == kRequestFailed || ++wait_ > kTitleVersionWaitFrames) {
          advance();
        }
      }
      break;
    case TITLE_PATHS:
      LoadSailPathsFromResByIndex(6001, 10000);
      advance();
      break;
    case TITLE_CLOUD:
      if (subStep_ == 0) {
        const std::string cloud = online::CloudID();
        // A game already in memory is not replaced by a cloud copy.
        if (!online::IsServerReady() || sys.gameLoaded || cloud.empty()) {
          advance();
        } else {
          online::DownloadSaveFile(cloud);
          subStep_ = 1;
        }
      } else if (subStep_ == 1) {
        const bool failed = online::LastState() == kRequestFailed || online::DownloadState() == kRequestFailed;
        if (!failed && online::DownloadState() != kRequestDone) {
          // A server that never answers: keep the local save.
          if (++wait_ > kTitleCloudWaitFrames) advance();
          break;
        }
        // No cloud copy (or none this account may read): the local save goes up once loaded.
        const CloudStepResult result = ApplyCloudStep(!failed);
        uploadAfterLoad_ = result.choice == CloudChoice::kKeepLocalAndUpload;
        // The question needs two saves to choose between. Where the cloud copy replaced nothing,
        // the step goes on without asking.
        if (result.taken && result.replaced.present) {
          // Held here until the player has read what replaced what.
          ShowCloudTakenPopup(this, result, kPopupCloudTaken);
          subStep_ = 2;
        } else {
          advance();
        }
      }
      break;
    case TITLE_LOGIN:
      if (!online::IsServerReady()) {
        advance();
        break;
      }
      if (subStep_ == 0) {
        if (!online::UniqueID().empty()) online::Login();
        else online::RequestUniqID();
        subStep_ = 1;
        wait_ = 0;
      } else if (online::IsLogin()) {
        const std::string id = online::UniqueID();
        M_Analytics_login(id.c_str());
        if (online::UserName().empty()) online::SetUserName(id);
        online::SetAdUserID(id);
        advance();
      } else if (online::RequestState("user/login") == kRequestFailed ||
                 ++wait_ > kTitleLoginWaitFrames) {
        // Start-up goes on without a login. The upload in TITLE_LOAD and the wait for a tap in
        // afterUpdateNotice() both ask for this server state.
        online::ClearServerReady();
        advance();
      }
      break;
    case TITLE_LOAD:
      online::PostToken();
      callLoad();
      if (sys.saveDamaged) break;  // the damaged-save choice holds the start-up
      // Progress saved while offline (or by a save that could not send) goes up now.
      if (sys.gameLoaded && uploadAfterLoad_ && online::IsServerReady()) UploadSaveFile(true);
      uploadAfterLoad_ = false;
      if (sys.gameLoaded) CallSaveUserData(true);
      // The two counters are still 0 from the advance() that ended the login step.
      ++step_;
      break;
    case TITLE_FRIENDS:
      if (online::FbIsLogin()) online::FbGetFriends();
      advance();
      break;
    case TITLE_NOTICES:
      online::RequestNoticeList();
      ++step_;
      break;
    case TITLE_EVENTS:
      M_Analytics_checkSpeed("START_LOADING", 0);
      online::RequestEventListAll();
      // Must come before afterUpdateNotice(), whose KEY_NEXT() does nothing while loading_ is set.
      loading_ = false;
      if (online::IsUpdate()) {
        runState("title update");
        if (RefPtr<GameUpdateScene> overlay = GameUpdateScene::scene())
          addChild(overlay, 99, kTitleOverlayTag);
      } else {
        afterUpdateNotice();
      }
      break;
    default:
      loading_ = false;
      break;
  }
}

void GameTitleScene::preloadMapTile() {
  constexpr int kTileRows = 4, kTileColumns = 4;
  if (preloadedTiles_ >= kTileRows * kTileColumns) return;
  char name[64];
  // Row by row: with 6 tiles read, the next is row 1, column 2. The count ends at 16.
  std::snprintf(name, sizeof name, "textures/worldmap/worldmap_r%d_c%d.png",
                preloadedTiles_ / kTileColumns, preloadedTiles_ % kTileColumns);
  engine::TextureCache::instance().addImage(name);
  ++preloadedTiles_;
}

// Reached straight from the last step when there is no update, or from update() once the update
// overlay is gone. Notices without a hook to show them count as none.
void GameTitleScene::afterUpdateNotice() {
  const auto& makeNotice = GetGameHooks().noticeOverlay;
  if (noticeCount() > 0 && makeNotice) {
    runState("title wait");
    if (RefPtr<Node> notice = makeNotice()) addChild(notice, 99, kTitleOverlayTag);
  } else {
    runState("title");
    // A new player with the server at hand may be bringing a company from another computer:
    // the title waits for a tap, beside "I have a transfer code".
    if (!sys.gameLoaded && online::IsServerReady() && online::IsLogin()) return;
    KEY_NEXT(this, 0);
  }
}

// Only starts the sequence; the scene changes when it completes. The "close" test keeps a second
// tap from starting it again.
void GameTitleScene::KEY_NEXT(Node*, int) {
  // Not before the tables and the save are in.
  if (leaving_ || loading_ || isState("close")) return;
  __isFirstStart = false;
  runState("close");
  M_PlayEffect("sound/effect/button");
}

void GameTitleScene::press_Retry(Node*, int) {
  if (leaving_) return;
  // Set before the scene is replaced, so that update() and leave() do nothing more, even if
  // "close" completes meanwhile.
  leaving_ = true;
  engine::Director::instance().replaceScene(GameLogoScene::scene());
  M_PlayEffect("sound/effect/button");
}

void GameTitleScene::press_Moregames(Node*, int) { M_PlayEffect("sound/effect/button"); }

void GameTitleScene::press_Back(Node*, int) { M_PlayEffect("sound/effect/button"); }

void GameTitleScene::onTouchesEnded(const std::vector<engine::Touch*>& touches,
                                    engine::Event* event) {
  GameScene::onTouchesEnded(touches, event);
  // A touch on the transfer button must not also count as the tap that starts the game.
  if (!touches.empty() && TitleTransferButtonHit(this, touches.front())) return;
  if (touchState().gesture == GESTURE_TAP && (isState("title") || isState("title wait")))
    KEY_NEXT(this, 0);
}

// After a successful restore step_ is still TITLE_LOAD, so the next frame runs the load again with
// the backup in place. A failed restore asks again, with damageChoice_ still holding the steps.
void GameTitleScene::doPopupOK(int type) {
  if (type == kPopupCloudTaken) {
    advance();
  } else if (type == kPopupDamagedRestore) {
    // The newest backup that loads whole; the steps go on with it.
    if (!RestoreNewestWholeBackup()) ShowDamagedSavePopup(this, kPopupDamagedRestore, kPopupDamagedNew);
    else damageChoice_ = false;
  } else if (type == kPopupDamagedNew) {
    damageChoice_ = false;
    // Steps past TITLE_LOAD, so the load is not tried again and the start-up ends without a game
    // in memory.
    ++step_;
  } else if (type == kPopupUpdate) {
    OpenServerURL(online::UpdateURL());
  } else if (type == kPopupQuit) {
    engine::Director::instance().end();
  }
}

// The same answer differs by popup: for a restore offer NO means a new company, but where a new
// company was the offer it ends the game.
void GameTitleScene::doPopupNO(int type) {
  if (type == kPopupCloudTaken) {
    // Back to the save this computer had; it then goes up as the newer one.
    if (UndoCloudCopy()) uploadAfterLoad_ = true;
    advance();
  } else if (type == kPopupDamagedRestore) {
    // No backup: a new company, since the player asked for it.
    damageChoice_ = false;
    ++step_;
  } else if (type == kPopupDamagedNew) {
    engine::Director::instance().end();
  }
  if (type == kPopupUpdate) engine::Director::instance().end();
}

void GameTitleScene::completedAnimationSequenceNamed(const std::string& name) {
  if (name == "close") leave();
}

// Runs its body once; press_Retry() sets the same flag, so whichever comes first decides the next
// scene.
void GameTitleScene::leave() {
  if (leaving_) return;
  leaving_ = true;
  online::RequestAdList();
  engine::Director& director = engine::Director::instance();
  if (sys.gameLoaded) director.replaceScene(MakeWorldScene(rm.portRank));
  else director.replaceScene(GameStartPortScene::scene());
}
