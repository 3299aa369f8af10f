// The generic-CMOS rows C1 and C2: per-model constants and the computations of their
// exposure, frame length, gain, temperature and guide pulse. Their sensor registers
// are reached through the FPGA's sensor window: data D to sensor register A is FPGA
// register 0x1000 + (A >> 8) with value (A & 0xFF) x 256 + D.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "models/common/family_a_timing.h"
#include "models/frame/roi_align.h"

namespace ostrel {

struct CmosRow {
  uint16_t chip_id;
  double clock_per_us;       // sensor clock cycles per microsecond
  bool integer_lines;        // C1 rounds in 64-bit integers, C2 in floating point
  uint32_t width, height;    // full frame
  RoiGrid grid;
  uint32_t short_limit;      // H + this: the longest exposure inside the frame
  uint32_t frame_pad;        // V = H + this for short exposures
  uint32_t long_pad;         // V = L + this, shutter = this, for long ones
  std::array<uint32_t, 4> line_length;  // speed 0, 1, 2, any other
  uint16_t hold_reg;         // sensor register of the update hold
  uint16_t shutter_reg;      // low byte; C2 adds a third, 4-bit byte
  uint8_t shutter_bytes;
  uint16_t window_a8;        // FPGA 0xA800 with every window
  uint32_t initial_line_length;
};

inline constexpr CmosRow kRowC1 = {0x174A, 27, true, 1920, 1200, {16, 16, 368, 304}, 110, 120, 10,
                                   {2600, 2000, 1340, 2400}, 0x020C, 0x029A, 2, 0x0D, 3400};
inline constexpr CmosRow kRowC2 = {0x287A, 74.25, false, 720, 544, {16, 16, 360, 32}, 31, 46, 15,
                                   {2800, 2100, 1400, 3400}, 0x0208, 0x028D, 3, 0x10, 1400};

// Exposure lines of time t (microseconds) at `line_length`; 1 when the count is 0,
// does not fit 32 bits or the line length is 0.
uint32_t CmosExposureLines(const CmosRow& row, uint32_t t, uint32_t line_length);
// Frame length and shutter line for `lines` in a window of `height` lines.
LineTiming CmosFrameLength(const CmosRow& row, uint32_t lines, uint32_t height);

// FPGA write pairs {register, value} of the sensor window.
using FpgaPairs = std::vector<uint16_t>;
inline void SensorPair(FpgaPairs& pairs, uint16_t sensor_reg, uint8_t data) {
  pairs.insert(pairs.end(), {uint16_t(0x1000 + (sensor_reg >> 8)), uint16_t(((sensor_reg & 0xFF) << 8) | data)});
}
// The frame-length group: hold on, the shutter, FPGA 0x4000/0x5000 = V, hold off.
FpgaPairs CmosFrameLengthPairs(const CmosRow& row, const LineTiming& timing);
// The gain group (0.1 dB steps at sensor 0x0404/0x0405) between hold on and off.
FpgaPairs CmosGainPairs(const CmosRow& row, uint32_t gain_percent);
// The line length of a speed level, doubled at high depth.
uint32_t CmosLineLength(const CmosRow& row, uint16_t level, bool high_depth);

// C2's on-chip temperature from the low byte L and the high word H, in tenths of a
// degree: trunc((246.312 - raw x 0.304) x 10), raw = H x 256 + L.
int16_t CmosTemperatureTenths(uint16_t high, uint8_t low);

// A guide pulse as request 0x82 + direction: value and index from the duration (ms).
struct GuideRequest {
  uint8_t request;
  uint16_t value;
  uint16_t index;
  friend bool operator==(const GuideRequest&, const GuideRequest&) = default;
};
// C2 counts the pulse in half-milliseconds; the USB base's default in milliseconds.
GuideRequest GuidePulseRequest(uint32_t direction, uint32_t duration_ms, bool half_ms_units);

}  // namespace ostrel
