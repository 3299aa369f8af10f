#include "models/cmos_b/model_c312_arithmetic.h"

#include <algorithm>

namespace ostrel::models::cmos_b {

namespace {

// Gain codes of steps 0-80 (three percent of q apart).
constexpr uint16_t kGainC312[81] = {
    0,   35,  68,  101, 132, 162, 192, 220, 247, 274, 299, 324, 347, 370, 393, 414, 435,
    455, 474, 493, 511, 528, 545, 561, 577, 592, 607, 621, 635, 648, 661, 673, 685, 696,
    708, 718, 729, 739, 748, 758, 767, 776, 784, 792, 800, 808, 815, 822, 829, 836, 842,
    848, 854, 860, 865, 871, 876, 881, 886, 891, 895, 899, 904, 908, 912, 916, 919, 923,
    926, 930, 933, 936, 939, 942, 945, 947, 950, 952, 955, 957, 959,
};
// The last step whose code fits 16 bits: 1024 x 143 - 15425 = 0xFFBF.
constexpr uint32_t kTopGainStepC312 = 143;

}  // namespace

ExposureC312 ExposureOfC312(KindC312 kind, bool usb3, uint8_t index, uint32_t time_us, uint32_t line) {
  ExposureC312 e{.line = line};
  double k = 27.0;
  uint32_t m = 1;
  if (kind == KindC312::kF312) {
    k = index == 2 ? 21.3 : 48.0;
    m = index == 1 ? 2 : (index == 2 ? 3 : 1);
  } else {
    if (index == 0 && usb3) k = 107.9;
    if (index == 1) m = 2;
    if (index == 2) k = 11.97;
  }
  // F312 scales in integers: t x k + 1424 truncated, then m x m in 32 bits.
  const double x = kind == KindC312::kF312 ? double(uint32_t(double(time_us) * k + 1424.0) * m * m)
                                           : (double(time_us) * k + 1424.0) * m * m;
  // A line length of 0 runs at the longest one rather than dividing by it.
  const double lines = line == 0 ? double(0x20000) : x / line;
  if (lines > double(0x1FFFF)) {
    e.lines = uint32_t(x / kLongestLineC312);
    e.line = kLongestLineC312;
  } else {
    e.lines = uint32_t(lines);
  }
  if (e.lines < kShortestFrameC312) {
    e.frame = kShortestFrameC312;
    e.start = kShortestFrameC312 - e.lines;
  } else {
    e.frame = std::min<uint32_t>(e.lines, 0x1FFFF);
    e.start = 0;
  }
  return e;
}

HwList ExposureListC312(const ExposureC312& e, uint32_t written) {
  HwList list;
  if (e.line != written) list.Sensor(0x07, e.line & 0xFF).Sensor(0x08, e.line >> 8);
  list.Sensor(0x09, e.frame & 0xFF).Sensor(0x0A, (e.frame >> 8) & 0xFF).Sensor(0x0B, (e.frame >> 16) & 1);
  list.Sensor(0x0C, e.start & 0xFF).Sensor(0x0D, (e.start >> 8) & 0xFF);
  return list;
}

// Table then 1024 x b - 15425, the same law as Ua37's but held at its top step, where Ua37's
// wraps.
uint16_t GainCodeC312(uint16_t percent) {
  const uint32_t q = uint32_t(std::max<uint16_t>(percent, 100)) * 13 / 10;
  const uint32_t b = (q - 100) / 3;
  if (b <= 80) return kGainC312[b];
  // Past step 143 (407 %) the upper bits would wrap out of 16 bits and the gain fall back
  // towards unity: the top code holds instead.
  return uint16_t(1024 * std::min(b, kTopGainStepC312) - 15425);
}

HwList GainListC312(uint16_t percent) {
  const uint16_t code = GainCodeC312(percent);
  HwList list;
  return list.Sensor(0x05, code & 0xFF).Sensor(0x06, (code >> 8) & 3).Sensor(0x61, code >> 10);
}

uint32_t SpeedLineC312(KindC312 kind, uint16_t level) {
  if (level == 0) return kLevel0LineC312;
  if (level == 1) return 2986;
  if (level == 2) return 2488;
  return kind == KindC312::kF312 ? kLevel0LineC312 : 2488;
}

HwList LineListC312(uint32_t line) {
  HwList list;
  return list.Sensor(0x07, line & 0xFF).Sensor(0x08, line >> 8);
}

HwList ReadoutModeListC312(KindC312 kind, bool usb3, uint8_t index) {
  static constexpr uint16_t kModeOfIndexC312[3] = {0x00, 0x12, 0x24};
  HwList list;
  const uint8_t last = kind == KindC312::kF312 ? 2 : 1;
  if (index > last) {
    // C312 writes 0x04 at every index; the others nothing past their last.
    if (kind == KindC312::kC312) list.Sensor(0x04, 0x09);
    return list;
  }
  list.Fpga(kModeRegC312, index).Wait(10).Sensor(0x02, kModeOfIndexC312[index]);
  uint16_t r04 = 0x09;
  if (index == 0 && kind == KindC312::kF312) r04 = 0x12;
  if (index == 0 && kind == KindC312::k3314 && !usb3) r04 = 0x12;
  return list.Sensor(0x04, r04);
}

uint32_t StillExposureC312(uint32_t e, uint8_t from, uint8_t to) {
  const uint32_t p = uint32_t(from) + 1;
  const uint32_t r = uint32_t(to) + 1;
  return e * p * p / (r * r);
}

}  // namespace ostrel::models::cmos_b
