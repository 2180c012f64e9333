#include "app/app_delegate.h"

#include "app/bind_online.h"
#include "app/key_shortcuts.h"
#include "app/window_settings.h"

#include "economy/celebration_view.h"
#include "economy/play_record.h"
#include "save/save_document.h"
#include "screens/start/save_choice.h"
#include "editor/editor.h"
#include "engine/audio_engine.h"
#include "engine/director.h"
#include "engine/http_client.h"
#include "engine/layout_reader.h"
#include "fleet/fleet_view.h"
#include "fleet/game_tick.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "online/online_settings.h"
#include "screens/all_screens.h"
#include "screens/common/celebrations.h"
#include "screens/common/game_hooks.h"
#include "screens/common/live_notice.h"
#include "screens/common/online_hooks.h"
#include "screens/common/popup.h"
#include "screens/common/popup_scene.h"
#include "screens/common/resource_bar_ui.h"
#include "screens/common/screen_metrics.h"
#include "screens/common/toast.h"
#include "screens/community/community_desktop_options.h"
#include "screens/map/map_objects.h"
#include "screens/tutorial/tutorial.h"
#include "screens/start/logo_scene.h"
#include "staff/employee.h"
#include "staff/staff_view.h"
#include "world/news_view.h"

namespace app {

namespace {

// The frame interval the game runs at: 30 frames a second, as a single-precision constant.
constexpr float kAnimationInterval = 1.0f / 30.0f;

// Sheets every screen draws from.
const char* const kSheets[] = {"textures/numbers.plist", "textures/ui.plist",
                               "textures/icons.plist", "textures/worldmapUI.plist"};

// The owner of the frame duties in the director's scheduler.
int g_frameDuties = 0;

}  // namespace

void ScheduleFrameDuties() {
  // Server answers are handed to their handlers on the game thread, before the screens poll
  // the request states in their own updates.
  engine::Director::instance().getScheduler().scheduleUpdate(
      [](float) { engine::HttpClient::instance().dispatchCompleted(); }, &g_frameDuties, -100,
      false);
}

void CloseAudio() { engine::AudioEngine::instance().close(); }

int LanguageForCode(const std::string& code) {
  static const struct {
    const char* code;
    int language;
  } kCodes[] = {{"en", LANG_ENGLISH}, {"ko", LANG_KOREAN},  {"cn", LANG_CHINESE},
                {"zh", LANG_CHINESE}, {"ja", LANG_JAPANESE}, {"ru", LANG_RUSSIAN},
                {"fr", LANG_FRENCH},  {"de", LANG_GERMAN},  {"es", LANG_SPANISH},
                {"pt", LANG_PORTUGUESE}};
  for (const auto& c : kCodes)
    if (code == c.code) return c.language;
  return -1;
}

void BindGameUnits(const LaunchSettings& settings) {
  RegisterAllScreens();
  BindTutorial();
  SetEditorEnabled(settings.editor);
  RegisterEditorScreens();
  BindPlayRecordHooks();
  BindFleetHooks();
  BindSaveDocument();
  BindSaveFailureNotice();
  // The title reads the local save through these; a new game is saved by StartGame.
  GameHooks& hooks = GetGameHooks();
  hooks.load = [] { Load(); };
  hooks.isSaveFile = [] { return IsSaveFile(); };
  hooks.getSaveDataVersion = [] { return GetSaveDataVersion(); };
  // The celebrations and the news toast wait for and use the popup layer.
  CelebrationView view = GetCelebrationView();
  view.isPopupIdle = [] { return IsPopupQueueIdle(); };
  SetCelebrationView(std::move(view));
  BindCelebrationViews();
  // Every screen with the resource bar layout shows the player's numbers through this.
  BindResourceBarView();
  // A news line would cover the tutorial step's buttons; the news screen still lists it.
  SetNewsToastView([](const char* text) {
    if (!IsTutorialStepRunning()) OpenToast(text);
  });
  FleetView fleet = GetFleetView();
  fleet.arrivalPopup = [](int face, const std::string& message, const std::string& image, int uid) {
    clPopupManager::share()->popup(face, message.c_str(), image.c_str(), uid);
  };
  fleet.popup = [](const std::string& title, const std::string& text, int face) {
    OpenPopup(face, title.c_str(), text.c_str(), nullptr, 0, -1);
  };
  fleet.timedPopup = [](const std::string& title, const std::string& text, int32_t endTime) {
    OpenPopupLimitSec(title.c_str(), text.c_str(), endTime);
  };
  SetFleetView(std::move(fleet));
  SetStaffView({[](const std::string& title, const std::string& text) {
    OpenPopup(title.c_str(), text.c_str(), nullptr, 0, -1);
  }});

  // The options page changes the window through the launch layer, which stores it.
  DesktopOptionHooks& desktop = GetDesktopOptionHooks();
  desktop.canChangeWindow = [] {
    engine::Director& d = engine::Director::instance();
    return d.isInitialized() && !d.isHeadless();
  };
  desktop.isFullscreen = [] { return IsFullscreenMode(); };
  desktop.setFullscreen = [](bool on) { SetFullscreenMode(on); };
  desktop.uiScale = [] { return GetUiScale(); };
  desktop.setUiScale = [](int percent) { SetUiScale(percent); };
  desktop.uiScaleMin = kUiScaleMin;
  desktop.uiScaleMax = kUiScaleMax;
  desktop.uiScaleStep = kUiScaleStep;

  engine::LayoutLoaderRegistry& loaders = engine::LayoutLoaderRegistry::global();
  loaders.add(kPopupSceneClass, engine::LayoutLoaderFor<PopupScene>::loader());
  loaders.add("ToastScene", engine::LayoutLoaderFor<ToastScene>::loader());
  loaders.add("GameLiveNoticeScene", engine::LayoutLoaderFor<GameLiveNoticeScene>::loader());
  RegisterMapObjectLoaders();

  // The online layer binds GetOnlineHooks() here once it is built; offline (or without it)
  // every request fails at once and the start-up runs its offline path.
  SetOnlineServerOverride(settings.server);
  SetOnlineOffline(settings.offline);
  BindOnlineUnits();
  if (settings.offline) ResetOnlineHooks();
  GameLogoScene::setLanguageOverride(settings.language);
}

AppDelegate::AppDelegate(LaunchSettings settings) : settings_(std::move(settings)) {}

bool AppDelegate::applicationDidFinishLaunching() {
  engine::Director& director = engine::Director::instance();
  director.setDisplayStats(false);
  M_SetAnimationIntervalHook(
      [](double seconds) { engine::Director::instance().setAnimationInterval(seconds); });
  M_SetAnimationInterval(kAnimationInterval);
  setResolutionSize(960, 640);
  director.setOnEnterBackground([this] { applicationDidEnterBackground(); });
  director.setOnEnterForeground([this] { applicationWillEnterForeground(); });
  director.setOnResize([this](int, int) { applicationDidResize(); });

  BindGameUnits(settings_);
  ScheduleFrameDuties();
  InstallKeyShortcuts();
  M_Init();
  M_Analytics_init();
  director.runWithScene(GameLogoScene::scene());
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  engine::Director::instance().stopAnimation();
  M_PauseBGM();
}

void AppDelegate::applicationWillEnterForeground() {
  engine::Director::instance().startAnimation();
  M_ResumeBGM();
}

void AppDelegate::applicationDidResize() {
  setResolutionSize(960, 640);
  M_InitDesignResolutionSize();
}

}  // namespace app

void M_Init() {
  M_InitDesignResolutionSize();
  M_InitQuorFileSystem();
  online::CreateServices();
  clEmployeeManager::share()->init();
  // No platform game centre on the desktop (M_ConnectGameCenter has nothing to connect).
  online::GpgConnect();
  for (const char* sheet : app::kSheets) M_AddSpriteFramesWithFile(sheet);
  M_SeedRand(static_cast<uint32_t>(M_GetCurrentTimeSec()));
}
