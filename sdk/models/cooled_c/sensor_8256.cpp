#include "models/cooled_c/sensor_8256.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "models/cooled_b/family_8256.h"
#include "models/frame/roi_align.h"
#include "models/group2/cm2805_driver.h"

namespace ostrel::models::cooled_c {

namespace {

constexpr bool Earlier(Gen8256 gen) { return gen == Gen8256::kEarlier; }

// Frame length, output rows and margin of a mode for a window of `h` rows.
struct ModeFrame {
  uint32_t vmax, rows, margin;
};
ModeFrame ModeFrameOf(Gen8256 gen, uint8_t mode, uint32_t h) {
  if (Earlier(gen)) {
    if (mode == 1) return {h / 2 + 100, h / 2, 12};
    if (mode == 2 || mode == 3) return {1200, 1080, 12};
    return {h + 172, h, 12};
  }
  switch (mode) {
    case 1:
    case 3:
    case 5:
      return {h / 2 + 100, h / 2, 8};
    case 6:
    case 7:
      return {1200, 1080, 8};
    default:
      return {h + 100, h, 12};
  }
}

HwList& Words32(HwList& l, uint16_t high_reg, uint16_t low_reg, uint32_t value) {
  return l.Fpga(high_reg, value >> 16).Fpga(low_reg, value & 0xFFFF);
}

// The trigger block's registers of one generation.
struct ExposureRegs {
  uint16_t vmax_high, vmax_low, ticks_low, shutter_high, shutter_low, frame_mid;
};
constexpr ExposureRegs kExposureRegs[2] = {{0x4000, 0x5000, 0xEC09, 0xEC2A, 0xEC2B, 0xEC29},
                                           {0x0500, 0x0600, 0xEC10, 0xEC30, 0xEC31, 0xEC0C}};

struct SequencerRegs {
  uint16_t ticks_top, ticks_high, ticks_low, shs, vmax_high, vmax_low, shutter_high, shutter_low;
};
constexpr SequencerRegs kSequencerRegs[2] = {{0xEC41, 0xEC46, 0xEC42, 0xEC43, 0xEC45, 0xEC44, 0xEC38, 0xEC39},
                                             {0xEC44, 0xEC45, 0xEC46, 0xEC48, 0xEC49, 0xEC4A, 0xEC40, 0xEC41}};

// The fourth generation's line lengths: [level][USB 3, USB 2][mode] = {8 bits, high depth}.
using FourthLines = std::array<uint16_t, 2>;
constexpr FourthLines kFourthLines[3][2][8] = {
    {{{4000, 8000}, {2400, 4800}, {4000, 8000}, {2200, 4400}, {4000, 8000}, {2640, 5280}, {1440, 1440}, {1040, 1040}},
     {{40000, 60000}, {24000, 48000}, {40000, 60000}, {22000, 44000}, {40000, 60000}, {26400, 52800}, {4920, 9840},
      {2240, 4480}}},
    {{{2340, 4680}, {1596, 3192}, {2340, 4680}, {1464, 2928}, {2340, 4680}, {1756, 3512}, {958, 958}, {692, 692}},
     {{23400, 46800}, {15960, 31920}, {23400, 46800}, {14640, 29280}, {23400, 46800}, {17560, 35120}, {3272, 6544},
      {1500, 3000}}},
    {{{1048, 2096}, {1130, 2260}, {1048, 1600}, {1060, 2120}, {1048, 1500}, {1172, 2344}, {650, 650}, {475, 500}},
     {{11700, 23400}, {12000, 24000}, {10500, 21000}, {11000, 22000}, {12000, 24000}, {13200, 26400}, {2460, 4920},
      {1120, 2240}}},
};
constexpr uint32_t kFourthOtherLine = 1030;

// The six sensor line registers of a value under the hold.
HwList& SensorLineRows(HwList& l, uint32_t v) {
  l.Sensor(0x302B, 1);
  for (const uint16_t reg : {uint16_t(0x3084), uint16_t(0x3086), uint16_t(0x30AC)})
    l.Sensor(reg, v & 0xFF).Sensor(uint16_t(reg + 1), v >> 8);
  return l.Sensor(0x302B, 0);
}

// The fourth generation's crop modes: xs = x + xs_add, xe = xs + w + xe_add,
// ys = (y >> y_shift) + y_add, V = (v_height - h) / v_div, then p, h + a, h + b and the
// camera's x and y start.
struct CropForm {
  uint32_t xs_add, xe_add, y_shift, y_add;
  int32_t v_height, v_div;
  uint8_t p;
  uint32_t a, b;
  uint16_t fpga_x, fpga_y;
};
constexpr CropForm kFourthCrops[6] = {
    {96, 88, 3, 0, 5616, 8, 0x10, 62, 46, 14, 31}, {48, 88, 2, 1, 2808, 4, 0x08, 24, 16, 7, 16},
    {96, 88, 3, 0, 5556, 8, 0x20, 48, 16, 13, 31}, {48, 88, 2, 0, 2778, 4, 0x10, 32, 16, 7, 17},
    {96, 80, 3, 0, 4320, 8, 0x20, 48, 16, 17, 31}, {48, 80, 2, 0, 2160, 4, 0x08, 24, 16, 7, 9},
};

}  // namespace

// ---- Trigger count -----------------------------------------------------------------------

uint32_t TriggerCountCode8256(uint32_t count, bool global_reset) { return global_reset ? 2 * count - 1 : count; }

HwList TriggerCountList8256(Gen8256 gen, uint32_t count, bool global_reset) {
  const uint32_t e = TriggerCountCode8256(count, global_reset);
  HwList l;
  return l.Fpga(Earlier(gen) ? 0xEC0C : 0xEC0E, e >> 16).Fpga(0xEC03, e & 0xFFFF);
}

// ---- Exposure ----------------------------------------------------------------------------

Exposure8256C ExposureOf8256C(Gen8256 gen, uint32_t time_us, uint32_t line_length, uint32_t window_height,
                              uint8_t mode, bool global_reset, bool sequencer_form) {
  Exposure8256C e;
  const ModeFrame f = ModeFrameOf(gen, mode, window_height);
  e.rows = f.rows;
  if (Earlier(gen)) {
    // The group-B board's first firmware counts the same lines and frame.
    const cooled_b::Exposure8256 b = cooled_b::ExposureOf8256(time_us, line_length, window_height, mode, false);
    e.ticks = uint64_t(time_us) * 20;
    e.lines = b.lines;
    e.vmax = b.vmax;
    e.shs = b.shs;
    if (global_reset && !sequencer_form && uint64_t(e.lines) + f.margin < f.vmax) e.shs = f.margin;
    return e;
  }
  e.ticks = uint64_t(double(time_us) * 50.0);
  // A line length of 0, or a count past 32 bits, counts no lines: the minimum.
  const double q = line_length == 0 ? 0.0 : double(time_us) * 50.0 / line_length + 0.5;
  e.lines = std::max<uint32_t>(q > double(UINT32_MAX) ? 0 : uint32_t(q), 4);
  if (uint64_t(e.lines) + f.margin < f.vmax) {
    e.vmax = f.vmax;
    e.shs = global_reset ? f.margin : f.vmax - e.lines;
  } else {
    e.vmax = e.lines >= 0xFFFFFFF3u ? 0xFFFFFFFFu : e.lines + f.margin;
    e.shs = f.margin;
  }
  return e;
}

HwList Shutter8256(uint32_t shs) {
  HwList l(kTargetSensor20);
  return l.Sensor(0x302B, 1).Sensor(0x302C, shs & 0xFF).Sensor(0x302D, (shs >> 8) & 0xFF).Sensor(0x302B, 0);
}

HwList ExposureFpga8256(Gen8256 gen, const Exposure8256C& e, uint32_t line_length) {
  const ExposureRegs& r = kExposureRegs[Earlier(gen) ? 0 : 1];
  const uint32_t shutter = line_length * e.shs;  // the camera's 32-bit product
  const uint64_t frame = uint64_t(line_length) * (Earlier(gen) ? e.vmax : e.rows);
  HwList l(kTargetSensor20);
  Words32(l, r.vmax_high, r.vmax_low, e.vmax);
  l.Fpga(0xEC05, e.ticks >> 32).Fpga(0xEC06, (e.ticks >> 16) & 0xFFFF).Fpga(r.ticks_low, e.ticks & 0xFFFF);
  Words32(l, r.shutter_high, r.shutter_low, shutter);
  l.Fpga(0xEC24, frame >> 32).Fpga(r.frame_mid, (frame >> 16) & 0xFFFF).Fpga(0xEC25, frame & 0xFFFF);
  Words32(l, 0xEC62, 0xEC63, e.lines);
  Words32(l, 0xEC64, 0xEC65, e.shs);
  return l.Fpga(0xEC66, e.rows & 0xFFFF);
}

HwList SequencerExposure8256(Gen8256 gen, uint32_t step, const Exposure8256C& e, uint32_t line_length) {
  const SequencerRegs& r = kSequencerRegs[Earlier(gen) ? 0 : 1];
  const uint32_t shutter = line_length * e.shs;
  HwList l(kTargetSensor20);
  l.Fpga(0xEC52, step);
  l.Fpga(r.ticks_top, e.ticks >> 32).Fpga(r.ticks_high, (e.ticks >> 16) & 0xFFFF).Fpga(r.ticks_low, e.ticks & 0xFFFF);
  l.Fpga(r.shs, e.shs);
  Words32(l, r.vmax_high, r.vmax_low, e.vmax);
  return Words32(l, r.shutter_high, r.shutter_low, shutter);
}

// ---- Gain --------------------------------------------------------------------------------

uint16_t GainCode8256Earlier(uint32_t gain_percent, uint8_t mode) {
  const double x = std::clamp(double(gain_percent) * 0.01 * (mode == 0 ? 4 : 1), 1.0, 160.0);
  uint32_t range = 0;
  double m = x;
  if (x >= 80) {
    range = 0x1800, m = x / 8;
  } else if (x >= 40) {
    range = 0x1000, m = x / 4;
  } else if (x >= 20) {
    range = 0x0800, m = x / 2;
  }
  return uint16_t(range + (uint32_t(std::trunc(2048.0 - 2048.0 / m)) & 0x7FF));
}

uint16_t GainCode8256Fourth(uint32_t gain_percent) {
  return group2::EightModeGainCode(uint16_t(std::min<uint32_t>(gain_percent, 0xFFFF)));
}

uint16_t GainCode8256(Gen8256 gen, uint32_t gain_percent, uint8_t mode) {
  return Earlier(gen) ? GainCode8256Earlier(gain_percent, mode) : GainCode8256Fourth(gain_percent);
}

HwList GainList8256(Gen8256 gen, uint16_t code) {
  HwList l(kTargetSensor20);
  l.Sensor(0x302B, 1).Sensor(0x300A, code & 0xFF).Sensor(0x300B, (code >> 8) & 7);
  if (Earlier(gen)) l.Sensor(0x3012, (code >> 11) & 0x1F);
  return l.Sensor(0x302B, 0);
}

// ---- Line length -------------------------------------------------------------------------

uint32_t LineLength8256C(Gen8256 gen, uint16_t level, uint8_t mode, bool deep, bool usb3) {
  if (Earlier(gen)) return cooled_b::LineLength8256(level, mode, deep, usb3, false);
  if (level > 2) return kFourthOtherLine;
  return kFourthLines[level][usb3 ? 0 : 1][std::min<uint8_t>(mode, 7)][deep ? 1 : 0];
}

HwList LineLengthList8256Fourth(uint32_t line_length) {
  HwList l(kTargetSensor20);
  l.Fpga(0x0700, line_length);
  return SensorLineRows(l, line_length);
}

HwList SensorLineList8256Earlier(uint8_t mode, bool deep) {
  HwList l(kTargetSensor20);
  return SensorLineRows(l, cooled_b::SensorLine8256(mode, deep));
}

// ---- Window and region -------------------------------------------------------------------

HwList WindowList8256Fourth(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l(kTargetSensor20);
  if (mode >= 6) {
    return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, (x >> 2) + (mode == 6 ? 2 : 1)).Fpga(0x0B00, y + 8);
  }
  const CropForm& c = kFourthCrops[mode];
  const uint32_t xs = x + c.xs_add, xe = xs + w + c.xe_add, ys = (y >> c.y_shift) + c.y_add;
  const uint32_t v = uint32_t((c.v_height - int32_t(h)) / c.v_div);  // signed: a window past the mode wraps
  l.Sensor(0x3034, 0).Sensor(0x3035, 1);
  l.SensorSplit(0x3036, xs, 0x3F).SensorSplit(0x3038, xe, 0x3F);
  l.Sensor(0x30DD, 1).Sensor(0x30E0, ys & 0xFF).Sensor(0x30E1, ys >> 8);
  l.SensorSplit(0x30DE, v, 0x3F).Sensor(0x30E2, 0).Sensor(0x312F, c.p);
  l.SensorSplit(0x3130, h + c.a, 0x1F).SensorSplit(0x3132, h + c.b, 0x1F);
  return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, c.fpga_x).Fpga(0x0B00, c.fpga_y);
}

RoiRect AlignRoi8256C(Gen8256 gen, const RoiRect& rect, int32_t width, int32_t height) {
  const bool earlier = Earlier(gen);
  return AlignRegion(rect,
                     {.column_step = earlier ? 8 : 16, .row_step = 4, .min_width = earlier ? 120 : 128, .min_height = 64},
                     width, height);
}

}  // namespace ostrel::models::cooled_c
