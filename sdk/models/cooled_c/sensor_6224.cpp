#include "models/cooled_c/sensor_6224.h"

#include <algorithm>

#include "models/cooled_a/cooled_model.h"
#include "models/frame/frame_math.h"

namespace ostrel::models::cooled_c {

uint32_t BaseLine6224(bool usb3, uint8_t mode, bool deep, bool low_noise, uint32_t width) {
  const uint8_t m = std::min<uint8_t>(mode, 2);
  if (!usb3) {
    constexpr uint32_t kUsb2[3][2] = {{14400, 28800}, {4712, 9424}, {2952, 5904}};
    return kUsb2[m][deep ? 1 : 0];
  }
  if (m == 1) return deep ? 1200 : 906;
  if (m == 2) return deep ? 790 : 454;
  if (deep) return low_noise ? 5000 : 2500;
  return std::max<uint32_t>(uint32_t(double(width & 0xFFFF) / 6224.0 * 1200.0), 450);
}

uint16_t GainCode6224(uint32_t gain_percent) {
  return uint16_t(4095 - GainQuotient(409500, gain_percent));
}

uint16_t RangeWord6224(uint32_t gain_percent, bool high_conversion_gain, bool conversion_bit) {
  const uint16_t code = GainCode6224(gain_percent);
  const uint16_t d = code >= 3580 ? 0x410 : code >= 2043 ? 0x200 : 0;
  return uint16_t(d + (conversion_bit && high_conversion_gain ? 1 : 0));
}

HwList BlackLevelList6224C(uint16_t level, bool deep) {
  const uint16_t b = deep ? level : uint16_t(level << 8);
  HwList l;
  for (const uint16_t reg : {uint16_t(0x0042), uint16_t(0x0044)}) {
    cooled_a::SensorByte(l, reg, b & 0xFF);
    cooled_a::SensorByte(l, uint16_t(reg + 1), b >> 8);
  }
  return l;
}

HwList SequencerRows6224(uint32_t step, uint32_t time_us, const cooled_b::Exposure6224Inputs& in, Step6224 form) {
  cooled_b::Exposure6224Inputs e = in;
  if (form == Step6224::kColour) e.precise = 0;  // the minimum frame
  const cooled_b::Exposure6224 x = cooled_b::ExposureOf6224(time_us, e);
  const uint64_t line = in.line_period;
  // The product in 64 bits: line x shutter x 50 wraps 32 bits at long lines.
  const uint64_t f = form == Step6224::kMonochrome ? line * x.margin * 50 / 72 : line * x.shutter;
  const uint32_t shutter_time = uint32_t(std::min<uint64_t>(f, 0xFFFFFFFFu));
  HwList l;
  l.Fpga(0xEC52, step);
  l.Fpga(0xEC44, uint32_t(x.ticks >> 32) & 0xFFFF).Fpga(0xEC45, uint32_t(x.ticks >> 16) & 0xFFFF);
  l.Fpga(0xEC46, uint32_t(x.ticks) & 0xFFFF).Fpga(0xEC48, x.shutter);
  l.Fpga(0xEC49, x.frame >> 16).Fpga(0xEC4A, x.frame & 0xFFFF);
  return l.Fpga(0xEC40, shutter_time >> 16).Fpga(0xEC41, shutter_time & 0xFFFF);
}

}  // namespace ostrel::models::cooled_c
