/*
 * Stores the program's scale bar values in the overlay state through Overlays::Update, and copies
 * the part meant for the live picture into the text block's content. Lengths and strings are
 * normalised on entry, so PutScale can copy them unchecked.
 */
#include "overlay_scale.h"

#include <cmath>

#include "overlays.h"

namespace vgrab {

// The finite test is needed for infinity, which would pass v > 0.
double SaneLength(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

void PutScale(const LiveScale& scale, TextMarkerContent& content) {
  content.bar_length = scale.video_length;
  content.bar_label = scale.video_label;
  content.calibration = scale.calibration;
  content.tick = scale.tick;
}

}  // namespace vgrab

namespace {
// Building a std::string from a null pointer is undefined, so null becomes empty text.
std::string TextOrEmpty(const char* s) { return s != nullptr ? std::string(s) : std::string(); }
}  // namespace

int32_t vgrab_set_scale(HVgrab h, double video_length, const char* video_label, int32_t still_length,
                        const char* still_label, const char* calibration) {
  if (h == nullptr) return vgrab::kEInvalidArg;
  return vgrab::Overlays::Of(h).Update([&](vgrab::OverlayState& s) {
    s.scale.video_length = vgrab::SaneLength(video_length);
    s.scale.video_label = TextOrEmpty(video_label);
    s.scale.still_length = still_length > 0 ? still_length : 0;
    s.scale.still_label = TextOrEmpty(still_label);
    s.scale.calibration = TextOrEmpty(calibration);
  });
}

int32_t vgrab_set_tick(HVgrab h, double spacing) {
  if (h == nullptr) return vgrab::kEInvalidArg;
  return vgrab::Overlays::Of(h).Update([&](vgrab::OverlayState& s) { s.scale.tick = vgrab::SaneLength(spacing); });
}
