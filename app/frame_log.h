#pragma once
// A record of each frame for the start-up benchmark, kept only when HV_FRAME_LOG names a file:
// one line a frame with its wall and CPU time, the process's CPU time so far, the time since
// the process started, whether the logo or the title ran a loading step in it, and the screen
// running after it.
#include <cstdio>

namespace app {

class FrameLog {
 public:
  FrameLog();  // opens $HV_FRAME_LOG when it is set
  ~FrameLog();
  bool active() const { return file_ != nullptr; }
  void beginFrame();
  void endFrame();

 private:
  std::FILE* file_ = nullptr;
  double wall0_ = 0, cpu0_ = 0;
  double processStart_ = -1;  // seconds since boot
  int frame_ = 0;
  int step_ = -1;
  bool titleLoading_ = false;
};

}  // namespace app
