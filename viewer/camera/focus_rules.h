// The arithmetic of the focus dialogs, apart from their widgets: the motor's step
// buttons, and the mapping between motor positions and focus distances (steps and
// micrometres). Ranges come from the camera and may be empty or inverted: a range
// that cannot scale gives no distance and no step.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kestrix::camera {

// The position after a step button: position + step kept within lowest..highest;
// nothing when the position would not change or the range is inverted.
std::optional<int32_t> StepMotorTarget(int32_t position, int32_t step, int32_t lowest, int32_t highest);

// Positions lowest..highest against distances dmin..dmax (micrometres).
struct FocusScale {
  int32_t lowest = 0, highest = 0;
  int32_t dmin = 0, dmax = 0;
  // A scale needs two different ends on both sides; otherwise no distance exists.
  bool Valid() const { return highest > lowest && dmax > dmin; }
};

// The distance shown for a position (linear between the ends, below 5 um shown as
// 0), or nothing without a valid scale.
std::optional<double> FocusDistanceUm(const FocusScale& scale, int32_t position);
// "%.2fmm" of that distance; empty without a valid scale.
QString FocusDistanceText(const FocusScale& scale, int32_t position);

// Whole micrometres of a position (the entry dialog's starting value) and the
// position of a typed distance, each clamped to the ends and rounded to nearest;
// nothing without a valid scale.
std::optional<int32_t> DistanceOfPosition(const FocusScale& scale, int32_t position);
std::optional<int32_t> PositionOfDistance(const FocusScale& scale, int32_t distance);

}  // namespace kestrix::camera
