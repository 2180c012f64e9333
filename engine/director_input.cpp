// The director's translation of SDL events into engine input: the left mouse button is touch 0,
// Ctrl+drag makes a two-finger pinch, real touch screens and touch pads give one touch per
// finger, keys map onto our key codes.
#include <SDL.h>

#include <set>

#include "engine/director.h"
#include "engine/director_input.h"

namespace engine {

namespace {

KeyCode mapKey(SDL_Keycode k) {
  // The letters, digits and F keys map by offset, so both enums must keep each run contiguous and
  // in order: SDLK_c is two past SDLK_a and gives the code two past KeyCode::A.
  if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Num0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_ESCAPE: case SDLK_AC_BACK: return KeyCode::Back;
    case SDLK_MENU: case SDLK_APPLICATION: return KeyCode::Menu;
    case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Enter;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_UP: return KeyCode::Up;
    case SDLK_DOWN: return KeyCode::Down;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return KeyCode::Shift;
    case SDLK_LCTRL: case SDLK_RCTRL: return KeyCode::Ctrl;
    case SDLK_LALT: case SDLK_RALT: return KeyCode::Alt;
    case SDLK_PLUS: case SDLK_KP_PLUS: case SDLK_EQUALS: return KeyCode::Plus;
    case SDLK_MINUS: case SDLK_KP_MINUS: return KeyCode::Minus;
    case SDLK_QUESTION: case SDLK_SLASH: return KeyCode::Question;  // "?" is Shift+/ on most layouts
    default: return KeyCode::Other;
  }
}

// Side buttons come out as None, yet the mouse event carrying them is still dispatched.
MouseButton mapButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return MouseButton::None;
  }
}

}  // namespace

void Director::pollAndDispatch() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // The hook sees each event before the engine does; returning true drops it entirely, so a
    // consumed finger or button press never reaches the touch state below.
    if (sdlHook_ && sdlHook_(e)) continue;
    handleEvent(e);
  }
}

void Director::handleEvent(const SDL_Event& e) {
  EventDispatcher& ev = *events_;
  Input& in = *input_;
  // Builds touches 0 and 1 mirrored around the press point. Pressed at (500, 300) they start at x
  // 560 and 440; dragging 40 right moves them to 600 and 400, so their distance grows from 120 to
  // 200. Dragging left brings them together.
  auto pinchPoints = [&](Vec2 mouse) {
    Vec2 v = mouse - in.pinchCentre + Vec2(kPinchHalfSpan, 0);
    return std::vector<std::pair<int, Vec2>>{{0, in.pinchCentre + v}, {1, in.pinchCentre - v}};
  };
  // Each helper changes one of the two flags and passes the other through as it stands, so
  // regaining focus cannot cancel a minimise.
  auto background = [&](bool entering) { setBackground(entering, unfocused_); };
  auto focus = [&](bool lost) {
    if (idleUnfocused_) setBackground(minimised_, lost);
  };

  switch (e.type) {
    case SDL_QUIT:
      end();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      background(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      background(false);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: background(true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED: background(false); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focus(true); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focus(false); break;
        case SDL_WINDOWEVENT_MOVED: recordWindowed(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          recordWindowed();
          // The mapping is refreshed first, because the resize callback is given its target size
          // and listeners may convert points with it.
          updateViewMapping();
          if (onResize_) onResize_(mapping_.targetWidth, mapping_.targetHeight);
          ev.dispatchCustomEvent(kEventWindowResized);
          break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
      // Key repeats are excluded here, so holding the key does not flip the window back and forth.
      if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                            ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                             (e.key.keysym.mod & KMOD_ALT)))) {
        // Full screen is the window's business; the scene does not see these keys as Enter.
        toggleFullscreen();
        break;
      }
      ev.dispatchKey(mapKey(e.key.keysym.sym), true, e.key.repeat != 0);
      break;
    case SDL_KEYUP:
      ev.dispatchKey(mapKey(e.key.keysym.sym), false, false);
      break;
    case SDL_TEXTINPUT: {
      // Committed text is passed with the flag false; the IME's text in progress, below, is passed
      // with true and its cursor start.
      EventTextInput t(e.text.text, false, 0);
      ev.dispatchTextInput(t);
      break;
    }
    case SDL_TEXTEDITING: {
      EventTextInput t(e.edit.text, true, e.edit.start);
      ev.dispatchTextInput(t);
      break;
    }
    case SDL_MOUSEBUTTONDOWN: {
      // SDL can synthesise mouse events from touches. The finger cases already handle those, so
      // without this check one tap would arrive twice.
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      Vec2 p = convertToGL(Vec2(float(e.button.x), float(e.button.y)));
      EventMouse m(EventMouse::MouseType::Down, p, mapButton(e.button.button));
      ev.dispatchMouse(m);
      // Every button reaches the mouse listeners, but only the left one acts as a touch, and a
      // second press without a release must not begin touch 0 again.
      if (e.button.button != SDL_BUTTON_LEFT || in.mouseDown) break;
      in.mouseDown = true;
      // Ctrl is sampled only at the press. Letting go of it mid-drag keeps the pinch going, so
      // both touches that began also get their end.
      in.pinch = (SDL_GetModState() & KMOD_CTRL) != 0;
      if (in.pinch) {
        in.pinchCentre = p;
        ev.dispatchTouches(TouchPhase::Began, pinchPoints(p));
      } else {
        ev.dispatchTouch(TouchPhase::Began, 0, p);
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      Vec2 p = convertToGL(Vec2(float(e.motion.x), float(e.motion.y)));
      // When several buttons are held, left wins over right and right over middle.
      MouseButton held = (e.motion.state & SDL_BUTTON_LMASK)   ? MouseButton::Left
                         : (e.motion.state & SDL_BUTTON_RMASK) ? MouseButton::Right
                         : (e.motion.state & SDL_BUTTON_MMASK) ? MouseButton::Middle
                                                               : MouseButton::None;
      EventMouse m(EventMouse::MouseType::Move, p, held);
      ev.dispatchMouse(m);
      if (!in.mouseDown) break;
      if (in.pinch)
        ev.dispatchTouches(TouchPhase::Moved, pinchPoints(p));
      else
        ev.dispatchTouch(TouchPhase::Moved, 0, p);
      break;
    }
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      Vec2 p = convertToGL(Vec2(float(e.button.x), float(e.button.y)));
      EventMouse m(EventMouse::MouseType::Up, p, mapButton(e.button.button));
      ev.dispatchMouse(m);
      // A release whose press was not taken as a touch ends nothing.
      if (e.button.button != SDL_BUTTON_LEFT || !in.mouseDown) break;
      if (in.pinch)
        ev.dispatchTouches(TouchPhase::Ended, pinchPoints(p));
      else
        ev.dispatchTouch(TouchPhase::Ended, 0, p);
      // Cleared only after the dispatch above, which needs the pinch flag to know whether one
      // touch or two must end.
      in.mouseDown = in.pinch = false;
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      EventMouse m(EventMouse::MouseType::Scroll, convertToGL(Vec2(float(mx), float(my))),
                   MouseButton::None);
      // With flipped scrolling SDL reports both axes reversed, so a preciseY of 1.5 is passed on
      // as -1.5.
      float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      m.setScroll(e.wheel.preciseX * flip, e.wheel.preciseY * flip);
      ev.dispatchMouse(m);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int ww = 1, wh = 1;
      if (window_) SDL_GetWindowSize(window_, &ww, &wh);
      Vec2 win;
      SDL_TouchDeviceType type = SDL_GetTouchDeviceType(e.tfinger.touchId);
      if (type != SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE && type != SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) {
        // Finger coordinates run from 0 to 1 across the window: in a 1138 by 640 window, (0.5,
        // 0.25) becomes (569, 160).
        win = Vec2(e.tfinger.x * float(ww), e.tfinger.y * float(wh));
      } else {
        // A touch pad: fingers spread around the pointer, as if the pad lay under it.
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        // Both axes use half the window height, so equal pad fractions move equally far. At height
        // 640 a finger at x 0.75 lands 80 to the right of the pointer.
        win = Vec2(float(mx) + (e.tfinger.x - 0.5f) * float(wh) * 0.5f,
                   float(my) + (e.tfinger.y - 0.5f) * float(wh) * 0.5f);
      }
      Vec2 p = convertToGL(win);
      SDL_FingerID f = e.tfinger.fingerId;
      if (e.type == SDL_FINGERDOWN) {
        // A new finger takes the lowest free id. While the mouse is down 0 and 1 are both
        // reserved, pinch or not, so the first finger gets 2. Once a finger lifts, its id can be
        // reused.
        std::set<int> used;
        if (in.mouseDown) used.insert({0, 1});
        for (const auto& [k, id] : in.fingers) used.insert(id);
        int id = 0;
        while (used.count(id)) ++id;
        in.fingers[f] = id;
        ev.dispatchTouch(TouchPhase::Began, id, p);
      } else {
        auto it = in.fingers.find(f);
        // A move or lift from a finger whose press was not recorded is ignored.
        if (it == in.fingers.end()) break;
        ev.dispatchTouch(e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, it->second, p);
        // Erased after the dispatch, which still reads the id through the iterator.
        if (e.type == SDL_FINGERUP) in.fingers.erase(it);
      }
      break;
    }
    // SDL's multi-gesture events are computed from the same finger events, which already give
    // our listeners both touches; handling them too would pinch twice.
    default:
      break;
  }
}

// Minimised or without the keyboard focus the game is in the background: no frames, music
// paused. It comes back when it is neither.
void Director::setBackground(bool minimised, bool unfocused) {
  // Only a change of the combined state is announced. Losing focus and then minimising notifies
  // once, and restoring the window without focus stays silent until focus returns too.
  bool was = minimised_ || unfocused_;
  minimised_ = minimised;
  unfocused_ = unfocused;
  bool now = minimised_ || unfocused_;
  if (now == was) return;
  // The owner's callback runs before listeners get the matching event.
  if (now && onBackground_) onBackground_();
  if (!now && onForeground_) onForeground_();
  events_->dispatchCustomEvent(now ? kEventComeToBackground : kEventComeToForeground);
}

void Director::startTextInput(const Rect& rect) {
  // Design space has y up and the window has y down, so the top left corner is min x with max y.
  // Taking the corners this way keeps the width and height positive.
  Vec2 a = convertToUI(Vec2(rect.getMinX(), rect.getMaxY()));
  Vec2 b = convertToUI(Vec2(rect.getMaxX(), rect.getMinY()));
  SDL_Rect r{int(a.x), int(a.y), int(b.x - a.x), int(b.y - a.y)};
  // The area is set before input starts, so the IME already knows where to place its window.
  SDL_SetTextInputRect(&r);
  SDL_StartTextInput();
  textInput_ = true;
}

void Director::stopTextInput() {
  SDL_StopTextInput();
  textInput_ = false;
}

}  // namespace engine
