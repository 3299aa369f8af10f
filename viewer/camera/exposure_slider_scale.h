// The scales of the exposure and gain controls: every exposure slider of the pane
// that shows microseconds runs on a cube-root scale whose step is about one
// millisecond at the top, and the gain reads as a percentage, a multiple or
// decibels of the camera's unity gain.
#pragma once

#include <QString>

#include <cstdint>

namespace kestrix::camera {

struct ExposureSliderRange {
  uint32_t lo;
  uint32_t hi;
};

// The slider range for exposures min..max (microseconds). hi is at least 1 and lo
// never above hi, so a camera whose longest exposure is below a millisecond, or
// whose range is a single value, still gets a slider.
ExposureSliderRange ExposureSliderRangeOf(uint32_t min, uint32_t max);
// The slider position of an exposure, within the range.
uint32_t ExposureToSliderPos(uint32_t exposure, uint32_t min, uint32_t max);
// The exposure of a position (clamped to the range first), within min..max.
uint32_t SliderPosToExposure(uint32_t position, uint32_t min, uint32_t max);

// How the gain reads ("GainShow" of "Settings").
enum class GainShow : int { kPercent = 0, kMultiple = 1, kDecibel = 2 };
// A gain in the camera's units, `gainMin` being unity; a stored mode outside 0..2
// reads as a percentage.
QString GainText(uint16_t gain, uint16_t gainMin, int mode);

}  // namespace kestrix::camera
