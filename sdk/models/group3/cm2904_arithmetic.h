// CM2904's arithmetic, which CM2905 and the bodies of the bridged boards share:
// exposure, gain, frame timing, window, frame-rate bounds, sequencer entries, black
// level and the readout tables, as register lists (no device).
#pragma once

#include <cstdint>
#include <span>

#include "models/frame/hw_list.h"

namespace ostrel::models::group3 {

// ---- Arithmetic ----------------------------------------------------------------------

// Sensor register `reg` of page `page` through its bridge register.
constexpr HwTriple Cm2904Page(uint8_t page, uint8_t reg, uint8_t data) {
  return {kTargetFpga, uint16_t(0x1000 + page), uint16_t(reg << 8 | data)};
}

struct Cm2904ExposureInputs {
  uint32_t line_length = 0;    // H, ticks of 72 MHz; 0 (not yet set) gives no lines
  uint32_t precise = 0;        // P, 0.1 frames per second; 0 (not yet set): the minimum frame
  uint32_t min_frame = 0;      // F = window height + 56
  uint32_t window_height = 0;
  uint8_t resolution = 0;      // 0 full, 1 2 x 2, 2 3 x 3
  bool low_noise = false;
};
struct Cm2904ExposureResult {
  uint64_t ticks = 0;  // E, I/O ticks of 50 MHz
  uint32_t lines = 0;  // L
  uint32_t frame = 0;  // V
  uint32_t span = 0;   // T, lines from shutter to readout
  uint32_t shutter = 0;  // S, the sensor's shutter register
  HwList list;
};
// Where the bridged boards differ in the exposure burst.
struct BridgedExposureForm {
  uint8_t shutter_reg = 0x18;     // page 0 shutter low byte; the high bits follow
  uint32_t frame_add = 56;        // 0xEC66 = window height + this
  uint16_t third_lines = 1442;    // 0xEC66 in the 3 x 3 readout (0: as the others)
  bool even_third = true;         // the 3 x 3 readout takes an even frame length
  bool span_full_only = false;    // the span T is 1 outside full resolution
};
inline constexpr BridgedExposureForm kCm2904Exposure{};
Cm2904ExposureResult BridgedExposure(const BridgedExposureForm& form, const Cm2904ExposureInputs& in,
                                     uint32_t time_us);
inline Cm2904ExposureResult Cm2904Exposure(const Cm2904ExposureInputs& in, uint32_t time_us) {
  return BridgedExposure(kCm2904Exposure, in, time_us);
}

// The six page-0 triples of the 12-bit inverse gain code c: the code twice from `code_reg`,
// the stage (0x10 from code 3580 on, + `cg`) and the level (4, 2 from 2043, 0).
HwList BridgedGainList(uint8_t code_reg, uint8_t stage_reg, uint8_t level_reg, uint16_t percent, uint8_t cg);
inline HwList Cm2904GainList(uint16_t percent, bool cg) {
  return BridgedGainList(0x30, 0x2F, 0x4F, percent, cg ? 1 : 0);
}

// Base line length at 100 % bandwidth by connection, readout, depth and low noise.
uint32_t Cm2904BaseLine(bool usb3, uint8_t resolution, bool deep, bool low_noise, uint32_t window_width);
// The line length at bandwidth B: even, at most 65534.
uint32_t Cm2904LineLength(uint32_t base, uint32_t bandwidth);

// The sensor window of readout `resolution` (14 triples at full resolution, else 10).
HwList Cm2904WindowList(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool low_noise);

// Frame-rate bounds in 0.1 frames per second (0 where a divisor is 0).
uint32_t Cm2904MaxPrecise(uint32_t min_frame, uint32_t line_length);
uint32_t Cm2904MinPrecise(uint32_t base_line);

// Frames per trigger as the camera counts them: every frame twice in the long-exposure
// set-up, less one.
uint32_t Cm2904TriggerFrames(uint16_t count, bool long_exposure);

// A sequencer entry's exposure and gain.
HwList Cm2904SequencerExposure(const Cm2904ExposureInputs& in, uint32_t index, uint32_t time_us);
HwList Cm2904SequencerGain(uint32_t index, uint16_t percent);

// The black level on page 0 from `first_reg`: deep levels as they are, 8-bit levels
// behind 0x80.
HwList BridgedBlackLevelList(uint8_t first_reg, uint16_t level, bool deep);
inline HwList Cm2904BlackLevelList(uint16_t level, bool deep) {
  return BridgedBlackLevelList(0x42, level, deep);
}

// The sensor start table, the readout tables and the long-exposure switch tables.
std::span<const HwTriple> Cm2904ModeTable(uint8_t resolution, bool deep, bool low_noise);

}  // namespace ostrel::models::group3
