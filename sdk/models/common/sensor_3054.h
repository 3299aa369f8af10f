// The colour 1280 x 960 sensor that reads 0x67 at its register 0x3054, as a row: what
// every board carrying it programs the same way (the 41-pair start table, the shutter,
// gain and window as split values at the sensor's addresses, the frame it counts the
// shutter back from). A build of the sensor differs only in data (its clock word and a
// few start rows of its own, how many high bits the split values keep, the window's
// order); the boards' clocks, line lengths and the way they reach the sensor are the
// boards' rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/hw_list.h"

namespace ostrel::models {

struct SensorPair3054 {
  uint16_t reg;
  uint16_t value;
};

// The first start table (0xFFFF pauses) with the clock word 0x2C at 0x305C / 0x305E. The
// roles of the rows beyond the identification and the clocks are the sensor maker's.
inline constexpr SensorPair3054 kStartRows3054[] = {
    {0x300F, 0x00}, {0x3012, 0x2C}, {0x3013, 0x01}, {0x3016, 0x09}, {0x301D, 0xC2}, {0x3070, 0x02},
    {0x3071, 0x01}, {0x309E, 0x22}, {0x30A5, 0xFB}, {0x30A6, 0x02}, {0x30B3, 0xFF}, {0x30B4, 0x01},
    {0x30B5, 0x42}, {0x30B8, 0x10}, {0x30C2, 0x01}, {0x310F, 0x0F}, {0x3110, 0x0E}, {0x3111, 0xE7},
    {0x3112, 0x9C}, {0x3113, 0x83}, {0x3114, 0x10}, {0x3115, 0x42}, {0x3128, 0x1E}, {0x31ED, 0x38},
    {0x320C, 0xCF}, {0x324C, 0x40}, {0x324D, 0x03}, {0x3261, 0xE0}, {0x3262, 0x02}, {0x326E, 0x2F},
    {0x326F, 0x30}, {0x3270, 0x03}, {0x3298, 0x00}, {0x329A, 0x12}, {0x329B, 0xF1}, {0x329C, 0x0C},
    {0x305C, 0x2C}, {0x305D, 0x10}, {0x305E, 0x2C}, {0x305F, 0x10}, {0xFFFF, 10}};
inline constexpr size_t kStartPairs3054 = std::size(kStartRows3054);

// What a build's start table changes: the clock word, rows with values of its own, one
// row it leaves out (0: none).
struct StartVariant3054 {
  uint16_t clock = 0x2C;
  std::span<const SensorPair3054> own{};
  uint16_t without = 0;
};

// A build's start table as the sensor write takes it: address, value, ...
struct StartTable3054 {
  std::array<uint16_t, 2 * kStartPairs3054> words{};
  size_t size = 0;
  constexpr std::span<const uint16_t> pairs() const { return {words.data(), size}; }
};

constexpr StartTable3054 MakeStartTable3054(const StartVariant3054& v) {
  StartTable3054 t;
  for (const SensorPair3054& row : kStartRows3054) {
    if (row.reg == v.without) continue;
    uint16_t value = row.reg == 0x305C || row.reg == 0x305E ? v.clock : row.value;
    for (const SensorPair3054& own : v.own) {
      if (own.reg == row.reg) value = own.value;
    }
    t.words[t.size++] = row.reg;
    t.words[t.size++] = value;
  }
  return t;
}

inline constexpr StartTable3054 kStartTable3054 = MakeStartTable3054({});

struct SensorRow3054 {
  std::span<const uint16_t> start = kStartTable3054.pairs();  // the first start table
  // Registers: the group hold around the split values, the shutter's three bytes, the
  // gain's two, and the window's y, h, x and w (low byte first, w and h + `window_pad`).
  uint16_t hold = 0x3001;
  uint16_t shutter = 0x3020;
  uint16_t gain = 0x3014;
  uint16_t window_y = 0x3038, window_h = 0x303A, window_x = 0x303C, window_w = 0x303E;
  uint32_t window_pad = 16;
  // How many high bits a build keeps of each split value, and the window's order.
  uint32_t shutter_high = 1;     // shutter bits 16 and up
  uint32_t gain_high = 3;        // gain code bits 8 and up
  uint32_t window_yh_high = 3;   // y and h + 16, bits 8 and up
  uint32_t window_xw_high = 7;   // x and w + 16
  bool window_x_first = false;   // x, y, w, h rather than y, h, x, w
  // The gain model: the code is the law's value times the steps, truncated (tenths of a
  // decibel: 200 steps a decade of the gain ratio).
  GainLaw gain_law = GainLaw::kLog10Ratio;
  double gain_steps = kSteps01dB;
  // The count-back: the frame of the full read-out is its height + `frame_pad` lines,
  // of the half-size one `half_frame`; up to `short_lines` before it the shutter counts
  // back from its last line, beyond it the shutter is `long_margin` in a frame of lines
  // + `long_margin`.
  uint32_t frame_pad = 40;
  uint32_t half_frame = 550;
  uint32_t short_lines = 7;
  uint32_t long_margin = 8;
  // The identification (`chip_id_reg` reads `chip_id`) and the full frame.
  uint16_t chip_id_reg = 0x3054;
  uint16_t chip_id = 0x67;
  uint32_t width = 1280, height = 960;
};

// The build on Ua04, its second board 10C1 and camera 1007.
inline constexpr SensorRow3054 kSensor3054{};

// The frame the shutter counts back from: the half-size read-out's at index 1, else
// the window's height + the pad.
constexpr uint32_t FrameBase3054(const SensorRow3054& s, uint8_t index, uint32_t height) {
  return index == 1 ? s.half_frame : (height & 0xFFFF) + s.frame_pad;
}

// The sensor's pairs: hold, the shutter's three bytes, release.
HwList ShutterList3054(uint32_t shutter, const SensorRow3054& s = kSensor3054);
// The gain code in the hold.
uint16_t GainCode3054(uint32_t gain_percent, const SensorRow3054& s = kSensor3054);
HwList GainList3054(uint32_t gain_percent, const SensorRow3054& s = kSensor3054);
// The window's pairs, in the build's order.
HwList SensorWindow3054(uint32_t w, uint32_t h, uint32_t x, uint32_t y, const SensorRow3054& s = kSensor3054);

}  // namespace ostrel::models
