/*
 * Turns a picture size and a window area into one ratio from a fixed table. CalcFitZoom takes
 * margin and caption off the area, asks FitLadder about width and height separately and keeps the
 * smaller zoom. FitLadder compares cross products in 64 bits, so no rounding decides a rung.
 */
#include "fit_zoom.h"

#include <array>

namespace kestrix {
namespace {

// Rung: the first with space_factor x b >= length_factor x a decides.
struct Rung {
  int64_t space_factor;
  int64_t length_factor;
  FitRatio ratio;
};
// Ordered from least to greatest reduction: the search stops at the first rung that passes, so a
// rung out of order could give a needlessly small zoom.
constexpr std::array<Rung, 16> kLadder{{
    {1, 1, {1, 1}},
    {10, 9, {10, 9}},
    {5, 4, {5, 4}},
    {4, 3, {4, 3}},
    {10, 7, {10, 7}},
    {3, 2, {3, 2}},
    {10, 6, {10, 6}},
    {100, 55, {100, 55}},
    {2, 1, {2, 1}},
    {100, 45, {100, 45}},
    {10, 4, {10, 4}},
    {3, 1, {3, 1}},
    {10, 3, {10, 3}},
    {4, 1, {4, 1}},
    {5, 1, {5, 1}},
    {100, 15, {100, 15}},
}};

}  // namespace

FitRatio FitLadder(int64_t a, int64_t b, bool allow_twentieth) {
  if (allow_twentieth) {
    if (a > 20 * b) return {20, 1};
    if (a > 10 * b) return {10, 1};
  }
  for (const Rung& rung : kLadder) {
    if (rung.space_factor * b >= rung.length_factor * a) return rung.ratio;
  }
  // Lengths beyond the last rung end here however long they are: 5000 into 100 also gets 1/10.
  return {10, 1};
}

FitRatio CalcFitZoom(const FitArea& area, int picture_width, int picture_height, bool allow_twentieth) {
  int64_t width = area.client_width;
  int64_t height = area.client_height;
  if (width <= 0 || height <= 0) {
    width = area.fallback_width;
    height = area.fallback_height;
  }
  // 28 pixels at 96 DPI, rounded down: 144 DPI gives 42. The caption height is taken off as given,
  // unscaled.
  const int64_t margin = int64_t(28) * area.dpi / 96;
  width -= margin;
  height -= margin + area.caption_height;
  if (width <= 0 || height <= 0) return {1, 1};
  const FitRatio by_width = FitLadder(picture_width, width, allow_twentieth);
  const FitRatio by_height = FitLadder(picture_height, height, allow_twentieth);
  // numerator / denominator compared crosswise; equal ratios take the height's.
  const bool width_smaller = int64_t(by_width.numerator) * by_height.denominator <
                             int64_t(by_height.numerator) * by_width.denominator;
  return width_smaller ? by_width : by_height;
}

}  // namespace kestrix
