// The live scale bar the program computes from its calibration (vgrab_set_scale) and
// the spacing of the bar's ticks (vgrab_set_tick), both in picture pixels.
#pragma once

#include <string>

#include "overlay_marker.h"

namespace vgrab {

struct LiveScale {
  double video_length = 0;  // 0: no bar
  std::string video_label;
  int32_t still_length = 0;  // kept for the program's own stills; not drawn on the video
  std::string still_label;
  std::string calibration;
  double tick = 0;
};

// Bar lengths and spacings the program may hand in: not finite or negative is none.
double SaneLength(double v);

// The text block's bar from the scale.
void PutScale(const LiveScale& scale, TextMarkerContent& content);

}  // namespace vgrab
