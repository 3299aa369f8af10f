#include "models/cmos_b/gain_to_code2_a014.h"

#include "models/frame/frame_math.h"

namespace ostrel::models::cmos_b {

uint16_t GainToCode2A014(uint32_t gain_percent) {
  const uint32_t g = uint32_t(GainFloor(double(gain_percent)));
  const uint32_t v = g * 105 / 100;
  if (v < 127) return uint16_t(0x1000 + v);
  if (v < 254) return uint16_t(0x2000 + v / 2);
  if (v < 381) return uint16_t(0x3000 + v / 3);
  if (v < 508) return uint16_t(0x4000 + v / 4);
  return 0x007F;
}

}  // namespace ostrel::models::cmos_b
