#include "view/view_file_commands.h"

#include "view/point_conversions.h"
#include "view/scope_view.h"

namespace kestrix {

namespace {

constexpr ZoomRatio kZoomSteps[] = {
    {1, 20}, {1, 10}, {1, 8}, {1, 5},  {1, 4},  {3, 10}, {1, 3},  {4, 10}, {1, 2},  {6, 10},
    {2, 3},  {7, 10}, {3, 4}, {4, 5},  {9, 10}, {1, 1},  {3, 2},  {2, 1},  {3, 1},  {4, 1},
    {5, 1},  {6, 1},  {7, 1}, {8, 1},  {10, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1},
};
static_assert(std::size(kZoomSteps) == 30);

// a < b for positive ratios, by cross products.
bool Less(ZoomRatio a, ZoomRatio b) {
  return int64_t(a.numerator) * b.denominator < int64_t(b.numerator) * a.denominator;
}

bool CanStep(const CScopeView& v) {
  if (!IsLiveKind(v.Kind())) return v.HasImage();
  const auto& engine = v.Services().live.engine;
  HVgrab h = engine ? engine(&v) : nullptr;
  return h && vgrab_fsource(h) != 0;
}

}  // namespace

std::span<const ZoomRatio> ZoomStepTable() { return kZoomSteps; }

std::optional<ZoomRatio> NextZoomStep(ZoomRatio current, int direction) {
  if (current.denominator <= 0 || current.numerator <= 0) return std::nullopt;
  if (direction > 0) {
    for (const ZoomRatio r : kZoomSteps)
      if (Less(current, r)) return r;
  } else {
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
      if (Less(*it, current)) return *it;
  }
  return std::nullopt;
}

void ZoomStep(CScopeView& v, int direction) {
  if (!CanStep(v)) return;
  const std::optional<ZoomRatio> next = NextZoomStep(v.Zoom(), direction);
  if (!next) return;
  ViewPoint centre;
  const bool onPicture = GetCentreImagePoint(v, centre);
  v.SetZoom(next->numerator, next->denominator);
  if (onPicture) ScrollToImagePoint(v, centre);
}

std::optional<bool> ZoomStepEnabled(const CScopeView& v, int command) {
  if (command != kCmdZoomStepIn && command != kCmdZoomStepOut) return std::nullopt;
  return CanStep(v);
}

bool RunZoomStep(CScopeView& v, int command) {
  if (command != kCmdZoomStepIn && command != kCmdZoomStepOut) return false;
  ZoomStep(v, command == kCmdZoomStepIn ? 1 : -1);
  return true;
}

}  // namespace kestrix
