#include "engine/director.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>

#include "engine/clock.h"
#include "engine/director_input.h"
#include "engine/font_cache.h"
#include "engine/label.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/texture.h"

namespace engine {

Director& Director::instance() {
  // Never destroyed: nodes released during process exit still reach the services.
  static auto* d = new Director();
  return *d;
}

Director::Director()
    : input_(std::make_unique<Input>()),
      scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      events_(std::make_unique<EventDispatcher>()) {}

Director::~Director() = default;

bool Director::init(const DirectorConfig& config) {
  if (window_) return true;
  headless_ = config.headless;
  // Must be in place before SDL_Init picks a video driver. Without headless, the environment
  // (SDL_VIDEODRIVER) decides as usual.
  if (headless_) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // The software renderer draws into the window's own surface. Left on, SDL would present that
    // surface through a second, OpenGL renderer, which headless means a software OpenGL: tens of
    // megabytes and milliseconds a frame for a picture nobody sees.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Nobody listens to a headless run; without this ALSA complains about missing cards.
    if (!SDL_getenv("SDL_AUDIODRIVER")) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  } else {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  }
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // real touches arrive as touches only
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "error: cannot open a display: %s\n", SDL_GetError());
    return false;
  }
  sdlInitialised_ = true;
  if (!headless_) {
    // Without a display SDL quietly falls back to drawing nowhere; a window nobody sees would
    // run forever. That is only right when the environment asked for it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    std::string name = driver ? driver : "";
    if ((name == "offscreen" || name == "dummy") && !(asked && name == asked)) {
      std::fprintf(stderr, "error: cannot open a display (no X11 or Wayland display found)\n");
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      sdlInitialised_ = false;
      return false;
    }
  }
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (config.fullscreen && !headless_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (config.x != WindowGeometry::kCentred && config.y != WindowGeometry::kCentred && !headless_) {
    // A remembered place counts only while some display still shows the window's title bar.
    SDL_Point corner{config.x + 40, config.y + 10};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect bounds;
      if (SDL_GetDisplayUsableBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
        x = config.x;
        y = config.y;
        break;
      }
    }
  }
  window_ = SDL_CreateWindow(config.title.c_str(), x, y, std::max(1, config.width),
                             std::max(1, config.height), flags);
  if (!window_) {
    std::fprintf(stderr, "error: cannot open a window: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sdlInitialised_ = false;
    return false;
  }
  if (!headless_) {
    Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (config.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, rflags);
  }
  if (!sdlRenderer_)
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (!sdlRenderer_) {
    std::fprintf(stderr, "error: cannot create a renderer: %s\n", SDL_GetError());
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sdlInitialised_ = false;
    return false;
  }
  if (!TTF_WasInit()) TTF_Init();
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  SDL_StopTextInput();  // on until an edit box asks for it
  Renderer::bumpGeneration();
  renderer_ = std::make_unique<Renderer>(sdlRenderer_);
  title_ = config.title;
  fullscreen_ = config.fullscreen && !headless_;
  frames_ = 0;
  quit_ = endRequested_ = minimised_ = unfocused_ = textInput_ = false;
  windowed_ = WindowGeometry();
  windowed_.width = std::max(1, config.width);
  windowed_.height = std::max(1, config.height);
  if (!fullscreen_) recordWindowed();
  animating_ = true;
  *input_ = Input();
  updateViewMapping();
  return true;
}

void Director::end() {
  // Inside a frame, stepFrame and the handlers it called still use the scenes and the renderer, so
  // only a flag is set and stepFrame tears down at its end.
  if (inFrame_) {
    endRequested_ = true;
    return;
  }
  teardown();
}

void Director::teardown() {
  // Makes run leave its loop.
  quit_ = true;
  sceneChangePending_ = false;
  // The local reference keeps the scene alive through its own exit calls, while running_ is
  // already null for anyone who asks.
  RefPtr<Scene> running = running_;
  running_ = nullptr;
  if (running) {
    running->onExitTransitionDidStart();
    running->onExit();
    running->cleanup();
  }
  // Scenes below the top have already exited, so they only need cleanup; the running one had its
  // cleanup just above.
  for (auto& s : stack_)
    if (s != running) s->cleanup();
  stack_.clear();
  if (RefPtr<Node> n = notification_) {
    notification_ = nullptr;
    if (n->isRunning()) n->onExit();
    n->cleanup();
  }
  // Comes after the exit calls, so nodes can still unregister their own listeners, timers and
  // actions; this drops whatever remains.
  events_->cancelAllTouches();
  events_->removeAllEventListeners();
  scheduler_->unscheduleAll();
  actions_->removeAllActions();
  *input_ = Input();
  if (textInput_) SDL_StopTextInput();
  textInput_ = false;
  if (sdlRenderer_) {
    // Destroying the SDL renderer frees its textures too, so the cache has to let go of them
    // first, and the wrapper goes before the renderer it draws with.
    TextureCache::instance().releaseDeviceTextures();
    renderer_.reset();
    SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ = nullptr;
  }
  // Whatever still holds an SDL texture of that renderer now knows it is gone.
  Renderer::bumpGeneration();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (sdlInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  sdlInitialised_ = false;
}

// Zero or a negative interval falls back to 60 frames a second.
void Director::setAnimationInterval(double s) { interval_ = s > 0 ? s : 1.0 / 60; }

void Director::run() {
  const double freq = double(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  quit_ = false;
  while (window_ && !quit_) {
    if (!animating_) {
      // In the background: no frames and no busy loop; the process sleeps until the desktop
      // has something for the window (a restore, the focus, a close).
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 1000)) {
        if (!(sdlHook_ && sdlHook_(e))) handleEvent(e);
        pollAndDispatch();
      }
      applySceneChange();
      if (animating_ && window_ && !quit_ && renderer_) {
        // Back in front: show the current state at once rather than at the next frame.
        drawScene();
        SDL_RenderPresent(sdlRenderer_);
      }
      last = SDL_GetPerformanceCounter();
      continue;
    }
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = double(now - last) / freq;
    if (dt < interval_) {
      double wait = (interval_ - dt) * 1000.0;
      if (wait > 1.5) SDL_Delay(Uint32(wait - 1));
      continue;
    }
    last = now;
    // A stall (a dragged window, a breakpoint) must not make every action jump.
    stepFrame(float(std::min(dt, 0.25)));
  }
}

void Director::stepFrame(float dt) {
  inFrame_ = true;
  lastDt_ = dt;
  Clock::frameStepped(dt);
  applySceneChange();
  if (pollEvents_ && window_) pollAndDispatch();
  scheduler_->update(dt);
  actions_->update(dt);
  applySceneChange();
  if (renderer_ && drawFrames_ && !endRequested_) {
    drawScene();
    SDL_RenderPresent(sdlRenderer_);
    lastStats_ = renderer_->stats();
  }
  ++frames_;
  if (displayStats_) updateStatsTitle(dt);
  inFrame_ = false;
  if (endRequested_) {
    endRequested_ = false;
    teardown();
  }
}

void Director::drawScene() {
  updateViewMapping();
  // The label counter is a running total, so the frame's share is a difference: 40 before and 43
  // after gives 3.
  uint64_t before = Label::rasterizationCount();
  renderer_->beginFrame(mapping_, clearColor_);
  if (running_) running_->visit(*renderer_, AffineTransform::identity(), 255, Color3B::WHITE);
  if (notification_) notification_->visit(*renderer_, AffineTransform::identity(), 255, Color3B::WHITE);
  renderer_->stats().labelRasterizations = int(Label::rasterizationCount() - before);
}

void Director::updateStatsTitle(float dt) {
  statsTime_ += dt;
  ++statsFrames_;
  // The rate is an average over at least a second, 60 frames in 1.0 s giving 60 fps, while draws
  // and culled come from the last frame alone.
  if (statsTime_ < 1.0 || !window_) return;
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s  [%.0f fps, %d draws, %d culled]", title_.c_str(),
                statsFrames_ / statsTime_, lastStats_.drawCalls, lastStats_.culled);
  SDL_SetWindowTitle(window_, buf);
  statsTime_ = 0;
  statsFrames_ = 0;
}

// --- view --------------------------------------------------------------------------------------

void Director::updateViewMapping() {
  // Without a renderer the design size stands in for the output, which gives a scale of 1.
  int pw = int(design_.width), ph = int(design_.height);
  if (sdlRenderer_) SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
  float dw = std::max(1.0f, design_.width), dh = std::max(1.0f, design_.height);
  // The larger ratio wins and the other axis is cropped. A 960x640 design on 1920x1080 pixels has
  // ratios 2 and 1.6875, so scale is 2 and originY is (1080 - 1280) / 2 = -100: 100 pixels are
  // lost at the top and at the bottom.
  float scale = std::max(float(pw) / dw, float(ph) / dh);  // fill without borders
  if (scale <= 0) scale = 1;
  mapping_.scale = scale;
  mapping_.originX = (float(pw) - dw * scale) * 0.5f;
  mapping_.originY = (float(ph) - dh * scale) * 0.5f;
  mapping_.targetWidth = pw;
  mapping_.targetHeight = ph;
}

void Director::setDesignResolutionSize(float w, float h) {
  // A size that is not positive is ignored and the previous design size stays.
  if (w > 0 && h > 0) design_ = Size(w, h);
  updateViewMapping();
}

Size Director::getFrameSize() const {
  return Size(float(mapping_.targetWidth), float(mapping_.targetHeight));
}

void Director::setFrameSize(int w, int h) {
  if (window_ && w > 0 && h > 0) SDL_SetWindowSize(window_, w, h);
  updateViewMapping();
}

Size Director::getVisibleSize() const {
  // For a 960x640 design on 1920x1080 this gives 960x540, and getVisibleOrigin then gives (0, 50).
  return Size(std::min(design_.width, float(mapping_.targetWidth) / mapping_.scale),
              std::min(design_.height, float(mapping_.targetHeight) / mapping_.scale));
}

Vec2 Director::getVisibleOrigin() const {
  Size v = getVisibleSize();
  return Vec2((design_.width - v.width) * 0.5f, (design_.height - v.height) * 0.5f);
}

namespace {
// Screen coordinates (what SDL reports for the mouse) to drawable pixels; they differ on
// high-density displays.
float pixelRatio(SDL_Window* w, SDL_Renderer* r) {
  if (!w || !r) return 1;
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GetRendererOutputSize(r, &pw, &ph);
  return ww > 0 ? float(pw) / float(ww) : 1.0f;
}
}  // namespace

Vec2 Director::convertToGL(Vec2 p) const {
  float k = pixelRatio(window_, sdlRenderer_);
  float px = p.x * k, py = p.y * k;
  // Undoes the mapping and flips y, which runs down in the window and up in the design. At scale 2
  // with originY -100 and 1080 pixels of height, window point (960, 540) becomes (480, 320), the
  // design's centre.
  return Vec2((px - mapping_.originX) / mapping_.scale,
              (float(mapping_.targetHeight) - py - mapping_.originY) / mapping_.scale);
}

Vec2 Director::convertToUI(Vec2 d) const {
  float k = pixelRatio(window_, sdlRenderer_);
  float px = mapping_.originX + d.x * mapping_.scale;
  float py = float(mapping_.targetHeight) - (mapping_.originY + d.y * mapping_.scale);
  return Vec2(px / k, py / k);
}

void Director::toggleFullscreen() { setFullscreen(!fullscreen_); }

void Director::setFullscreen(bool on) {
  if (!window_ || headless_ || on == fullscreen_) return;
  if (on) recordWindowed();
  fullscreen_ = on;
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  updateViewMapping();
  if (onFullscreen_) onFullscreen_(on);
}

void Director::recordWindowed() {
  if (!window_ || fullscreen_) return;
  Uint32 flags = SDL_GetWindowFlags(window_);
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w > 0 && h > 0) {
    windowed_.width = w;
    windowed_.height = h;
  }
  if (!headless_) SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
}

void Director::setWindowTitle(const std::string& title) {
  title_ = title;
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

// --- scenes ------------------------------------------------------------------------------------

void Director::runWithScene(RefPtr<Scene> scene) {
  if (!scene) return;
  if (stack_.empty())
    pushScene(scene);
  else
    replaceScene(scene);
}

void Director::pushScene(RefPtr<Scene> scene) {
  if (!scene) return;
  // A scene that is already on the stack is not pushed again.
  if (std::find(stack_.begin(), stack_.end(), scene) != stack_.end()) return;
  stack_.push_back(scene);
  sceneChangePending_ = true;
}

void Director::popScene() {
  if (stack_.size() <= 1) return;
  // If the popped scene is on screen, running_ keeps it alive until applySceneChange has sent its
  // exit and cleanup.
  stack_.pop_back();
  sceneChangePending_ = true;
}

void Director::popToRootScene() {
  while (stack_.size() > 1) {
    RefPtr<Scene> s = stack_.back();
    stack_.pop_back();
    // Scenes below the top already left the screen; only the running one exits at the change.
    if (s != running_) s->cleanup();
  }
  sceneChangePending_ = true;
}

void Director::replaceScene(RefPtr<Scene> scene) {
  if (!scene) return;
  if (stack_.empty()) {
    pushScene(scene);
    return;
  }
  RefPtr<Scene> old = stack_.back();
  stack_.back() = scene;
  // The running scene is cleaned up later, after its exit, and a scene replaced by itself keeps
  // its state. Any other scene at the top is cleaned up here.
  if (old != running_ && old != scene) old->cleanup();
  sceneChangePending_ = true;
}

void Director::applySceneChange() {
  if (!sceneChangePending_) return;
  sceneChangePending_ = false;
  RefPtr<Scene> next = stack_.empty() ? nullptr : stack_.back();
  if (next == running_) return;
  RefPtr<Scene> old = running_;
  if (old) {
    old->onExitTransitionDidStart();
    old->onExit();
    if (std::find(stack_.begin(), stack_.end(), old) == stack_.end()) old->cleanup();
  }
  running_ = next;
  if (next) {
    next->onEnter();
    next->onEnterTransitionDidFinish();
  }
  // Pictures only the screen that left was showing (a harbour, a route map) go with it; the
  // new screen has taken what it shares with the old one by now.
  if (old) {
    old = nullptr;  // a replaced scene is freed here, with its sprites
    TextureCache::instance().removeUnusedTextures();
  }
}

void Director::setNotificationNode(RefPtr<Node> node) {
  // Setting the same node again must not send it through exit, cleanup and enter.
  if (notification_ == node) return;
  if (notification_) {
    if (notification_->isRunning()) notification_->onExit();
    notification_->cleanup();
  }
  notification_ = node;
  if (node) {
    node->onEnter();
    node->onEnterTransitionDidFinish();
  }
}

// --- screenshots -------------------------------------------------------------------------------

bool Director::saveScreenshot(const std::string& path) {
  if (!renderer_) return false;
  // The back buffer's content is undefined after a present, so the picture is drawn afresh and
  // read before anything is presented. drawScene also refreshes the target size used below.
  drawScene();
  int w = mapping_.targetWidth, h = mapping_.targetHeight;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  bool ok = SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels,
                                 s->pitch) == 0 &&
            IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) std::fprintf(stderr, "engine: cannot save screenshot '%s': %s\n", path.c_str(), SDL_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace engine
