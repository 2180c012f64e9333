#pragma once
// The director: the window, the frame loop, the view mapping of design space onto the window,
// the scene stack, and the per-frame services (scheduler, actions, input).
//
// One frame (stepFrame): apply a pending scene change, poll and dispatch input, run the
// scheduler, step the actions, apply a scene change requested during the frame, draw the
// running scene and the notification node, present. Tests step frames with a fixed dt.
//
// Design resolution: the game picks a design size with the window's aspect; the engine scales it
// to fill the window without borders (cropping evenly if the aspect differs).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scheduler.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class Node;
class Scene;

// Where a window sits and how big it is when it is not full screen (screen coordinates).
struct WindowGeometry {
  static constexpr int kCentred = -100000;  // x or y: centred on the first display
  int x = kCentred;
  int y = kCentred;
  int width = 0;
  int height = 0;
};

struct DirectorConfig {
  std::string title;  // the window title, given by the caller
  int width = 1138;   // window size in screen coordinates
  int height = 640;
  int x = WindowGeometry::kCentred;  // a position off every display is centred instead
  int y = WindowGeometry::kCentred;
  bool headless = false;   // offscreen video driver and the software renderer
  bool resizable = true;
  bool fullscreen = false;
  bool vsync = false;
};

class Director {
 public:
  static Director& instance();

  // Opens the window and the renderer. Headless uses SDL's offscreen driver and the software
  // renderer; a window uses an accelerated renderer when there is one. False, with one line on
  // stderr, when no display can be opened.
  bool init(const DirectorConfig& config);
  bool isInitialized() const { return window_ != nullptr; }
  bool isHeadless() const { return headless_; }
  // Tears everything down: scenes, listeners, timers, textures on the device, the window.
  // Called from inside a frame it takes effect at the end of that frame. run() returns after it.
  void end();

  // The real loop: frames at the animation interval until end() or the window is closed.
  void run();
  // Exactly one frame with the given frame time.
  void stepFrame(float dt);
  // Whether stepFrame polls SDL events (harnesses that inject input turn it off).
  void setPollEvents(bool poll) { pollEvents_ = poll; }
  bool isPollingEvents() const { return pollEvents_; }
  uint64_t getTotalFrames() const { return frames_; }
  float getDeltaTime() const { return lastDt_; }

  void setAnimationInterval(double seconds);
  double getAnimationInterval() const { return interval_; }
  // Background: run() stops stepping frames (events are still polled) until started again.
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }

  // Minimised / restored window (also sent as kEventComeToBackground/Foreground).
  void setOnEnterBackground(std::function<void()> fn) { onBackground_ = std::move(fn); }
  void setOnEnterForeground(std::function<void()> fn) { onForeground_ = std::move(fn); }
  void setOnResize(std::function<void(int w, int h)> fn) { onResize_ = std::move(fn); }

  // --- view --------------------------------------------------------------------------------
  void setDesignResolutionSize(float width, float height);
  Size getDesignResolutionSize() const { return design_; }
  Size getWinSize() const { return design_; }
  // Drawable size of the window in pixels.
  Size getFrameSize() const;
  // Changes the window size (screen coordinates).
  void setFrameSize(int width, int height);
  // The part of design space that is on screen, and where it starts.
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  float getViewScale() const { return mapping_.scale; }
  const ViewMapping& viewMapping() const { return mapping_; }
  // Window coordinates (screen coordinates, y down, as SDL reports the mouse) to design space.
  Vec2 convertToGL(Vec2 windowPoint) const;
  Vec2 convertToUI(Vec2 designPoint) const;

  void toggleFullscreen();
  void setFullscreen(bool on);
  bool isFullscreen() const { return fullscreen_; }
  // The window's place and size the last time it was not full screen.
  WindowGeometry windowedGeometry() const { return windowed_; }
  // Told after every change of full screen (F11, Alt+Enter, setFullscreen).
  void setOnFullscreenChanged(std::function<void(bool)> fn) { onFullscreen_ = std::move(fn); }
  // Whether losing the keyboard focus stops the frames like minimising does (on by default).
  void setIdleWhenUnfocused(bool idle) { idleUnfocused_ = idle; }
  void setWindowTitle(const std::string& title);
  void setClearColor(Color4B c) { clearColor_ = c; }
  // Shows frame rate and draw calls in the window title once a second.
  void setDisplayStats(bool on) { displayStats_ = on; }
  // Off: frames update the scenes but draw nothing (tools that read only the node tree;
  // a screenshot still draws its frame).
  void setDrawFrames(bool on) { drawFrames_ = on; }
  bool isDisplayStats() const { return displayStats_; }

  // --- scenes ------------------------------------------------------------------------------
  // Changes take effect before the next draw: the old scene exits before the new one enters.
  void runWithScene(RefPtr<Scene> scene);
  void pushScene(RefPtr<Scene> scene);    // the current one exits but stays on the stack
  void popScene();                        // the one below enters again; ignored at the last one
  void popToRootScene();
  void replaceScene(RefPtr<Scene> scene);
  Scene* getRunningScene() const { return running_.get(); }
  size_t getSceneStackDepth() const { return stack_.size(); }
  // Drawn over every scene (popups and toasts that outlive a scene change).
  void setNotificationNode(RefPtr<Node> node);
  Node* getNotificationNode() const { return notification_.get(); }

  // --- services ----------------------------------------------------------------------------
  Scheduler& getScheduler() { return *scheduler_; }
  ActionManager& getActionManager() { return *actions_; }
  EventDispatcher& getEventDispatcher() { return *events_; }
  Renderer* getRenderer() { return renderer_.get(); }
  SDL_Window* sdlWindow() const { return window_; }
  SDL_Renderer* sdlRenderer() const { return sdlRenderer_; }
  const FrameStats& frameStats() const { return lastStats_; }

  // SDL text input (IME) for edit boxes; rect is the edited area in design space.
  void startTextInput(const Rect& rect);
  void stopTextInput();
  bool isTextInputActive() const { return textInput_; }

  // Redraws the current state and writes it as PNG. False when there is no renderer or the
  // file cannot be written.
  bool saveScreenshot(const std::string& pngPath);
  // Raw SDL events before the engine handles them; return true to consume one.
  void setSdlEventHook(std::function<bool(const SDL_Event&)> fn) { sdlHook_ = std::move(fn); }

 private:
  Director();
  ~Director();
  void applySceneChange();
  void updateViewMapping();
  void drawScene();
  void pollAndDispatch();
  void handleEvent(const SDL_Event& e);
  void teardown();
  void updateStatsTitle(float dt);

  struct Input;  // SDL event translation state (mouse as touch, Ctrl+drag pinch, fingers)
  std::unique_ptr<Input> input_;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actions_;
  std::unique_ptr<EventDispatcher> events_;
  std::string title_;
  bool headless_ = false;
  bool fullscreen_ = false;
  bool sdlInitialised_ = false;

  Size design_{960, 640};
  ViewMapping mapping_;
  Color4B clearColor_{0, 0, 0, 255};

  std::vector<RefPtr<Scene>> stack_;
  RefPtr<Scene> running_;
  bool sceneChangePending_ = false;
  RefPtr<Node> notification_;

  double interval_ = 1.0 / 60;
  bool animating_ = true;
  bool pollEvents_ = true;
  bool inFrame_ = false;
  bool endRequested_ = false;
  bool quit_ = false;
  bool minimised_ = false;
  bool unfocused_ = false;
  bool idleUnfocused_ = true;
  WindowGeometry windowed_;
  void recordWindowed();
  void setBackground(bool minimised, bool unfocused);
  bool textInput_ = false;
  bool displayStats_ = false;
  bool drawFrames_ = true;
  double statsTime_ = 0;
  int statsFrames_ = 0;
  uint64_t frames_ = 0;
  float lastDt_ = 0;
  FrameStats lastStats_;

  std::function<void()> onBackground_, onForeground_;
  std::function<void(int, int)> onResize_;
  std::function<void(bool)> onFullscreen_;
  std::function<bool(const SDL_Event&)> sdlHook_;
};

}  // namespace engine
