#pragma once
// The application delegate: what the game does when the engine has opened its window (the
// launch), when the window is minimised or restored, and when it changes size.
#include <string>

namespace app {

// What the command line tells the launch.
struct LaunchSettings {
  bool offline = false;   // no game server this time
  std::string server;     // the server's discovery document ("" = the built-in one)
  int language = -1;      // UI language number chosen on the command line, -1 none
  bool editor = false;    // offer the world editor (--editor)
};

// The UI language number of a --language code ("cn" Chinese, ...); -1 for an unknown code.
int LanguageForCode(const std::string& code);

class AppDelegate {
 public:
  explicit AppDelegate(LaunchSettings settings = LaunchSettings());

  // The launch: frame interval, design resolution, the foundation, the first scene. The
  // director must already be initialised. Returns true.
  bool applicationDidFinishLaunching();
  // Minimised: no frames run and the music pauses; restored: both go on.
  void applicationDidEnterBackground();
  void applicationWillEnterForeground();
  // The design-resolution rule again for the window's new size.
  void applicationDidResize();

  const LaunchSettings& settings() const { return settings_; }

 private:
  LaunchSettings settings_;
};

// Binds what the screens ask of the units that exist in this build (celebration gate, toasts,
// the save hooks, ...) and registers the layout loaders of the common screen classes.
void BindGameUnits(const LaunchSettings& settings);
// Work the director runs every frame whatever the scene: completed HTTP transfers.
void ScheduleFrameDuties();
// Closes the sound device; called before SDL shuts down.
void CloseAudio();

}  // namespace app

// The foundation's start-up: screen metrics, file system, the online services, the sprite
// sheets every screen uses, and the random generator's seed.
void M_Init();
