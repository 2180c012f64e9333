/*
 * Fits the design space to the window's shape and publishes the result as four globals. Call
 * setResolutionSize() first and M_InitDesignResolutionSize() after it; until then the globals hold
 * the 960x640 defaults.
 */
#include "screens/common/screen_metrics.h"

#include <utility>

#include "engine/director.h"

float scrWidth = 960;
float scrHeight = 640;
float scrCx = 480;
float scrCy = 320;

engine::Size DesignSizeForFrame(float fw, float fh, float w, float h) {
  if (!(fw > 0) || !(fh > 0) || !(w > 0) || !(h > 0)) return engine::Size(w, h);
  if (fw < fh) std::swap(fw, fh);
  // With a 960x640 base, a 1920x1080 frame gives about 1138x640, and a 1024x768 frame gives
  // 960x720.
  if (fw / fh > w / h) return engine::Size(h * fw / fh, h);
  return engine::Size(w, w * fh / fw);
}

void setResolutionSize(float w, float h) {
  engine::Director& director = engine::Director::instance();
  engine::Size frame = director.getFrameSize();
  engine::Size design = DesignSizeForFrame(frame.width, frame.height, w, h);
  // The design size has the frame's aspect, so filling without borders crops nothing.
  director.setDesignResolutionSize(design.width, design.height);
}

void M_InitDesignResolutionSize() {
  engine::Size visible = engine::Director::instance().getVisibleSize();
  scrWidth = visible.width;
  scrHeight = visible.height;
  scrCx = scrWidth * 0.5f;
  scrCy = scrHeight * 0.5f;
}
