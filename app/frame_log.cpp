/*
 * Times each frame by reading the clocks on both sides of it and writes the differences as one
 * line of text. beginFrame stores the clocks and the start-up step, and endFrame compares them
 * with fresh values, so the two must be called in pairs around the frame. When no log file is
 * open, both return at once and cost almost nothing.
 */
#include "app/frame_log.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>

#include "screens/common/game_scene.h"
#include "screens/start/logo_scene.h"
#include "screens/start/title_scene.h"

namespace app {

namespace {

// Counts from boot, the same origin as the start time in /proc/self/stat, so the two can be
// subtracted.
double boottime() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double cputime() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// When the kernel started this process, in seconds since boot.
double processStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The second field is the program name in parentheses, which may itself hold spaces or a ')', so
  // counting starts after the last one. Skipping two characters lands on field 3.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  // Reads past fields 3 to 21, leaving field 22, the start time in clock ticks. At 100 ticks a
  // second, 12345 becomes 123.45 seconds.
  for (int i = 3; i < 22 && rest >> field; ++i) {
  }
  long long ticks = 0;
  if (!(rest >> ticks)) return -1;
  return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace

FrameLog::FrameLog() {
  const char* path = std::getenv("HV_FRAME_LOG");
  if (!path || !*path) return;
  // Mode "w" empties an existing file, so each run starts a new log. If opening fails, file_ stays
  // null and logging is off.
  file_ = std::fopen(path, "w");
  processStart_ = processStart();
  if (file_)
    std::fputs("# frame wall_ms cpu_ms process_cpu_ms since_start_ms loading screen\n", file_);
}

FrameLog::~FrameLog() {
  if (file_) std::fclose(file_);
}

namespace {
// The logo's step, or 100 + the title's; -1 on other screens.
int startStep(bool* titleLoading) {
  GameScene* screen = GameScene::sharedScene();
  *titleLoading = false;
  if (auto* logo = dynamic_cast<GameLogoScene*>(screen)) return logo->step();
  if (auto* title = dynamic_cast<GameTitleScene*>(screen)) {
    *titleLoading = title->isLoading();
    // The offset keeps the two screens apart: going from logo step 3 to title step 3 reads as 3 to
    // 103, which endFrame sees as a change.
    return 100 + title->step();
  }
  return -1;
}
}  // namespace

void FrameLog::beginFrame() {
  if (!file_) return;
  step_ = startStep(&titleLoading_);
  wall0_ = boottime();
  cpu0_ = cputime();
}

void FrameLog::endFrame() {
  if (!file_) return;
  // Both clocks are read before anything else, so the screen lookup and the printing are not
  // charged to this frame.
  const double wall = boottime(), cpu = cputime();
  GameScene* screen = GameScene::sharedScene();
  bool after = false;
  // A loading frame runs a step of the logo or the title (the first frame always does).
  const bool loading = frame_ == 0 || titleLoading_ || startStep(&after) != step_;
  std::fprintf(file_, "%d %.3f %.3f %.3f %.3f %d %s\n", frame_++, (wall - wall0_) * 1000,
               (cpu - cpu0_) * 1000, cpu * 1000,
               processStart_ > 0 ? (wall - processStart_) * 1000 : -1.0, loading ? 1 : 0,
               screen ? typeid(*screen).name() : "-");
}

}  // namespace app
