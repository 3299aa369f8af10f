// The zoom that fits a picture into the main frame's window area, as a ladder of
// fixed ratios (never reduced: the views show them as they stand).
#pragma once
#include <cstdint>

namespace kestrix {

struct FitRatio {
  int32_t denominator = 1;
  int32_t numerator = 1;
  friend bool operator==(const FitRatio&, const FitRatio&) = default;
};

// The ratio that fits length `a` into space `b` (b > 0); with `allow_twentieth` very
// long lengths may also get 1/20 and 1/10.
FitRatio FitLadder(int64_t a, int64_t b, bool allow_twentieth);

// What the fit is computed from: the area that holds the child frames (width or
// height not positive: unknown), the maximised-window size used instead, the screen
// DPI and the title-bar height of a child frame.
struct FitArea {
  int client_width = 0;
  int client_height = 0;
  int fallback_width = 0;
  int fallback_height = 0;
  int dpi = 96;
  int caption_height = 0;
};

FitRatio CalcFitZoom(const FitArea& area, int picture_width, int picture_height, bool allow_twentieth);

}  // namespace kestrix
