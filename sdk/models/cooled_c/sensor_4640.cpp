#include "models/cooled_c/sensor_4640.h"

#include <cmath>

#include "models/frame/roi_align.h"

namespace ostrel::models::cooled_c {

namespace {

constexpr Mode4640 kModes4640[3] = {{4640, 3506}, {2304, 1750}, {1536, 1160}};
constexpr uint32_t kTicksPerUs4640 = 54;
constexpr uint32_t kMargin4640 = 10;

}  // namespace

Mode4640 ModeOf4640(uint8_t mode) { return kModes4640[mode < 3 ? mode : 0]; }

Exposure4640 ExposureOf4640(uint32_t time_us, uint32_t line_length, uint32_t window_height, uint8_t mode,
                            bool deep) {
  Exposure4640 e;
  uint64_t lines = 0;
  if (line_length != 0) lines = (uint64_t(time_us) * kTicksPerUs4640 + line_length / 2) / line_length;
  e.lines = lines > 0xFFFFFFFFu ? 0 : uint32_t(lines);
  if (e.lines == 0) e.lines = 1;

  uint32_t vmax = deep ? 3710 : window_height + 303;
  if (mode == 1) vmax = 2051;
  if (mode == 2) vmax = 1540;
  if (e.lines < vmax - kMargin4640) {
    e.shs = vmax - e.lines;
  } else {
    e.shs = kMargin4640;
    vmax = e.lines >= 0xFFFFFFF5u ? 0xFFFFFFFFu : e.lines + kMargin4640;
  }
  e.vmax = vmax;
  return e;
}

HwList ExposureList4640(const Exposure4640& e) {
  HwList l;
  l.Sensor(0x56, 0).Sensor(0x57, e.shs & 0x1FFF);
  return l.Fpga(0x4000, e.vmax >> 16).Fpga(0x4100, e.vmax & 0xFFFF);
}

uint16_t GainCode4640(uint32_t gain_percent, uint8_t mode, bool deep) {
  constexpr int64_t kLowest = 160, kHighest = 576;
  if (gain_percent == 0) return kLowest;
  const double db = 20.0 * std::log10(gain_percent * 0.01);
  const double k = (mode == 0 && deep) ? 3.0 : -9.0;
  // Clamped before it is taken as 16 bits: a code below 0 must not wrap to the top.
  const double code = std::trunc((db + k) / 0.09375 + 256.0);
  if (code < double(kLowest)) return kLowest;
  if (code > double(kHighest)) return kHighest;
  return uint16_t(code);
}

uint32_t LineLength4640(uint16_t level, uint8_t mode, bool deep, bool usb3) {
  // [level][USB 3, USB 2]: mode 0 at 8 bits, mode 0 at high depth, mode 1, mode 2.
  static constexpr uint32_t kLines[4][2][4] = {
      {{1980, 3960, 1800, 1800}, {11880, 19800, 10800, 5400}},
      {{1320, 2640, 1200, 1200}, {10560, 18480, 7200, 3600}},
      {{900, 1980, 900, 960}, {9240, 17160, 5400, 2700}},
      {{660, 1320, 600, 600}, {7920, 15840, 3600, 1800}},
  };
  if (level > 3) return kInitialLine4640;
  const auto& row = kLines[level][usb3 ? 0 : 1];
  if (mode == 0 || mode > 2) return row[deep ? 1 : 0];
  uint32_t v = row[mode + 1];
  if (usb3 && deep && mode == 1 && level == 3) v = 720;
  if (!usb3 && deep) v *= 2;
  return v;
}

HwList WindowList4640(uint8_t mode, bool deep, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  if (mode == 0 && !deep) {
    l.Sensor(0x218, h + 28).Sensor(0x21C, h + 29).Sensor(0x21E, h + 28);
    l.Sensor(0x2DC, y + 35).Sensor(0x2DD, y + h + 50).Sensor(0x209, h + 80).Wait(10);
    return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, (x >> 2) + 13).Fpga(0xA800, 20);
  }
  struct Fixed {
    uint16_t width4, height, x, y;
  };
  static constexpr Fixed kFixed[3] = {{1160, 3506, 13, 22}, {576, 1750, 15, 14}, {384, 1160, 15, 14}};
  const Fixed& f = kFixed[mode < 3 ? mode : 0];
  return l.Fpga(0xA200, f.width4).Fpga(0xA400, f.height).Fpga(0xA600, f.x).Fpga(0xA800, f.y);
}

HwList TransferLayout4640(uint32_t w, uint32_t h, bool deep) {
  const uint32_t blocks = deep ? w >> 8 : w >> 9;
  const uint32_t rest = deep ? (w >> 2) & 0x3F : (w >> 3) & 0x3F;
  const uint64_t frame = uint64_t(blocks + (rest != 0 ? 1 : 0)) * h;
  HwList l;
  return l.Fpga(0x5A00, rest * 256 + blocks).Fpga(0x5C00, frame & 0xFFFF).Fpga(0x5E00, (frame >> 16) & 0xFFFF);
}

RoiRect AlignRoi4640(const RoiRect& rect, uint8_t mode, bool deep) {
  const Mode4640 m = ModeOf4640(mode);
  if (deep || mode != 0) return RoiRect{0, 0, m.width, m.height};
  return AlignRegion(rect, {.column_step = 24, .row_step = 2, .min_width = 240, .min_height = 240}, m.width,
                     m.height);
}

}  // namespace ostrel::models::cooled_c
