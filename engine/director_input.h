#pragma once
// Director-internal: state of the translation from SDL input to engine events.
#include <SDL.h>

#include <map>

#include "engine/director.h"

namespace engine {

struct Director::Input {
  bool mouseDown = false;   // left button held: touch 0 is down
  bool pinch = false;       // Ctrl+drag: touches 0 and 1 mirrored around the press point
  Vec2 pinchCentre;
  std::map<SDL_FingerID, int> fingers;  // SDL finger -> our touch id
  std::map<SDL_FingerID, Vec2> fingerPos;
};

// Half the distance between the two touches when a Ctrl+drag pinch starts, in design units.
constexpr float kPinchHalfSpan = 60;

}  // namespace engine
