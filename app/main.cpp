// The game's entry point: reads the command line, opens the window (or runs headless), shows
// the first scene and runs frames until the window closes, the frame count is reached or the
// script ends.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/app_delegate.h"
#include "app/demo_scene.h"
#include "app/frame_log.h"
#include "app/options.h"
#include "save/save_files.h"
#include "app/session_notifications.h"
#include "app/window_settings.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/http_client.h"
#include "engine/scene.h"
#include "engine/script.h"
#include "engine/testing.h"
#include "foundation/host_bridge.h"
#include "foundation/table_check.h"
#include "world/world_files_check.h"
#include "engine/user_default.h"

namespace {

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "harbovale: %s\n", message.c_str());
  return status;
}

// Frames at the game's pace in a window, as fast as possible headless (the result is the same:
// every frame advances time by exactly one interval).
void stepFrames(int frames, bool paced, app::FrameLog& log) {
  using clock = std::chrono::steady_clock;
  engine::Director& d = engine::Director::instance();
  auto interval = std::chrono::duration<double>(engine::testing::kFrameDt);
  auto next = clock::now();
  for (int i = 0; i < frames && d.isInitialized(); ++i) {
    log.beginFrame();
    d.stepFrame(engine::testing::kFrameDt);
    log.endFrame();
    if (paced) {
      next += std::chrono::duration_cast<clock::duration>(interval);
      std::this_thread::sleep_until(next);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::LaunchOptions options;
  std::string error;
  if (!app::ParseLaunchOptions(args, &options, &error)) return fail(error, 2);
  if (options.help) {
    std::fputs(app::LaunchUsage().c_str(), stdout);
    return 0;
  }
  if (!app::ResolveLaunchPaths(&options, [](const char* n) { return std::getenv(n); }, &error))
    return fail(error, 1);

  // The script is read before the window opens, so a bad line costs no start-up.
  engine::testing::Script script;
  if (!options.script.empty() && !script.load(options.script)) return fail(script.error(), 1);

  if (options.clockStart > 0) {
    engine::Clock::holdAt(options.clockStart * 1000);
    engine::Clock::advanceWithFrames(true);
  }

  engine::FileUtils& files = engine::FileUtils::instance();
  files.setSearchPaths({options.assetsDir});
  if (!files.setWritablePath(options.dataDir))
    return fail("cannot use the data folder '" + options.dataDir + "'", 1);
  if (options.restoreBackup > 0) {
    size_t sets = ListSaveBackups().size();
    if (!RestoreSaveBackup(options.restoreBackup))
      return fail("there is no save backup " + std::to_string(options.restoreBackup) + " (" +
                      std::to_string(sets) + " kept)",
                  1);
    std::printf("harbovale: save backup %d restored\n", options.restoreBackup);
  }

  // The game does not start on a data table or world file that does not read whole.
  if (!options.demo) {
    std::string damaged;
    if (!M_CheckDataTables(&damaged) || !CheckWorldFiles(&damaged)) return fail(damaged, 1);
  }

  // Said before SDL probes for displays, which prints warnings of its own on the way.
  auto unset = [](const char* name) {
    const char* v = std::getenv(name);
    return !v || !*v;
  };
  if (!options.headless && unset("SDL_VIDEODRIVER") && unset("DISPLAY") &&
      unset("WAYLAND_DISPLAY"))
    return fail("no display to open a window on (set DISPLAY, or use --headless)", 1);

  engine::Director& director = engine::Director::instance();
  engine::DirectorConfig config;
  config.title = "Harbovale";
  config.width = options.windowWidth;
  config.height = options.windowHeight;
  config.headless = options.headless;
  if (!options.headless) {
    // A window opens as the player left it; headless runs always use the given size.
    app::WindowSettings remembered = app::LoadWindowSettings(engine::UserDefault::instance());
    if (!options.windowGiven) {
      if (remembered.geometry.width > 0) {
        config.width = remembered.geometry.width;
        config.height = remembered.geometry.height;
        config.x = remembered.geometry.x;
        config.y = remembered.geometry.y;
      } else {
        app::WindowSizeForUiScale(remembered.uiScale, 0, 0, &config.width, &config.height);
      }
    }
    config.fullscreen = remembered.fullscreen;
  }
  if (!director.init(config)) return 1;  // the director has said why, in one line
  // Nobody sits at a headless run's desktop: its notifications stay in the game and never
  // start the desktop notifier (which would only complain that there is no session).
  if (options.headless) M_SetNotificationLauncher([](const std::vector<std::string>&) { return true; });
  // Headless runs have no desktop around them to take the focus away.
  director.setIdleWhenUnfocused(!options.headless);
  director.setOnFullscreenChanged([](bool) { app::StoreWindowSettings(); });
  app::LaunchSettings settings;
  settings.offline = options.offline;
  settings.server = options.server;
  settings.editor = options.editor;
  settings.language = options.language.empty() ? -1 : app::LanguageForCode(options.language);
  app::AppDelegate delegate(settings);
  if (options.demo) {
    engine::Size design = engine::testing::designSizeForWindow(options.windowWidth,
                                                               options.windowHeight);
    director.setDesignResolutionSize(design.width, design.height);
    director.setAnimationInterval(engine::testing::kFrameDt);
    director.runWithScene(app::CreateDemoScene());
  } else {
    delegate.applicationDidFinishLaunching();
    // What the last quit left with the desktop session is the game's to show again.
    if (!options.headless) app::TakeBackSessionNotifications(app::DesktopSessionNotifier());
  }

  bool paced = !options.headless;
  app::FrameLog frameLog;
  int status = 0;
  int64_t stepped = 0;
  if (!options.script.empty()) {
    // Headless frames run far faster than replies travel: a scripted play hands each reply to
    // the game in the frame after its request, so a play against a server goes the same way
    // every time.
    if (options.headless) engine::HttpClient::instance().setSettleBeforeDispatchMs(20000);
    // Input comes from the script while it runs. Its first command already sees the scene.
    director.setPollEvents(false);
    director.stepFrame(engine::testing::kFrameDt);
    if (!script.run()) {
      std::fprintf(stderr, "harbovale: %s\n", script.error().c_str());
      status = 1;
    }
    stepped = 1 + script.framesStepped();
    director.setPollEvents(true);
  }

  bool interactive = !options.headless && options.frames < 0 && status == 0;
  if (interactive) {
    if (!options.screenshot.empty()) {
      // The window's close comes first as an event; catch the last frame before it goes.
      std::string shot = options.screenshot;
      director.setSdlEventHook([shot](const SDL_Event& e) {
        if (e.type == SDL_QUIT && !engine::Director::instance().saveScreenshot(shot))
          std::fprintf(stderr, "harbovale: cannot save the screenshot '%s'\n", shot.c_str());
        return false;
      });
    }
    director.run();
  } else {
    if (status == 0 && options.frames > stepped)
      stepFrames(int(options.frames - stepped), paced, frameLog);
    if (!options.screenshot.empty() && director.isInitialized() &&
        !director.saveScreenshot(options.screenshot)) {
      std::fprintf(stderr, "harbovale: cannot save the screenshot '%s'\n",
                   options.screenshot.c_str());
      status = 1;
    }
  }
  // The director keeps the window's last place and mode after the window is gone.
  if (!options.headless && !options.demo) {
    app::StoreWindowSettings();
    app::HandOverSessionNotifications(app::DesktopSessionNotifier());
  }
  if (director.isInitialized()) director.end();
  app::CloseAudio();
  SDL_Quit();
  return status;
}
