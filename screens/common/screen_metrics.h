#pragma once
// The design-space window: the design-resolution rule and the four screen metrics every screen
// lays itself out by.
#include "engine/geometry.h"

extern float scrWidth;
extern float scrHeight;
extern float scrCx;  // scrWidth * 0.5
extern float scrCy;  // scrHeight * 0.5

// The design size for a frame of fw x fh: landscape always (a portrait frame is turned), the
// base height kept on screens wider than w:h, the base width kept otherwise.
engine::Size DesignSizeForFrame(float fw, float fh, float w, float h);
// Applies the rule to the director's window with the base size w x h.
void setResolutionSize(float w, float h);
// Reads the visible design size into the screen metrics.
void M_InitDesignResolutionSize();
