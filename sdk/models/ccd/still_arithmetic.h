// The arithmetic of the CCcd still switches, as pure functions over the exposure time
// (already rounded for the light frequency) and the gain the pipeline holds:
// - CcdA24 and CcdA41 at index 0 write frame count, shutter line and gain into their
//   index-0 program's placeholders rather than through the exposure setters;
// - CcdA40 and CcdA42 take the still at unity gain with the exposure multiplied by the
//   gain, up to 60 s, and keep only the rest of the gain as analog gain.
#pragma once

#include <array>
#include <cstdint>

#include "models/common/ccd_writes.h"
#include "models/ccd/exposure_gain.h"

namespace ostrel::models::ccd {

// ---- CcdA24 and CcdA41, switch to index 0 ------------------------------------------

// The index-0 frame of 2060 lines. The placeholders carry, in the packed map, register
// 0x63 = frames + 0x1000, then 0x64 = shutter_line x 4096 and register 5 = gain_code; in
// the legacy map register 0x62 = frames, then 0x63 = shutter_line x 4096 and register 1
// = gain_code. At an exposure inside the range these are the values the exposure and
// gain setters write at index 0.
struct IndexZeroStill {
  double period = 0;          // P: 2060 lines, halved at level 1
  uint32_t frames = 0;        // n
  uint32_t remainder = 0;     // r, microseconds
  uint32_t ticks = 0;         // Gt, per line
  uint16_t shutter_line = 0;  // s = 2059 - trunc(r x 28.6364 / Gt), 0 at the least
  uint16_t gain_code = 0;     // g
};
IndexZeroStill IndexZeroStillValues(uint32_t time_us, uint16_t gain_percent, uint16_t speed_level,
                                    bool packed_afe);

// ---- CcdA40 and CcdA42, switch to still --------------------------------------------

inline constexpr uint32_t kLongestStillUs = 60000000;  // E_max
inline constexpr uint16_t kUnityGain = 100;

// The still's exposure and gain after the fold, its lines at the still index, and the
// writes after the still program: shutter line, FPGA frame length, gain code. Each is
// sent on its own and its result ignored, so a failure in one still lets the others go.
struct GainFoldStill {
  uint64_t product = 0;   // P = T x G
  uint32_t exposure = 0;  // E
  uint16_t gain = 0;      // g
  FrameLines lines{};     // h and m
  uint16_t gain_code = 0;
  std::array<CcdWrites, 3> steps{};
};
GainFoldStill GainFoldStillValues(uint32_t time_us, uint16_t gain_percent, uint16_t speed_level,
                                  uint8_t index);

// The wait before each still frame (interruptible by the capture's stop event): 250 ms
// at the fast levels, 450 ms at level 0.
uint32_t StillGrabWaitMs(uint16_t speed_level);

}  // namespace ostrel::models::ccd
