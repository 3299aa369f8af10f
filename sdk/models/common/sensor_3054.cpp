/*
 * Turns shutter, gain and window values into register write lists laid out by the sensor row;
 * nothing is sent here. Shutter and gain bytes sit between hold 1 and hold 0, while the window
 * list carries no hold of its own.
 */
#include "models/common/sensor_3054.h"

namespace ostrel::models {

HwList ShutterList3054(uint32_t shutter, const SensorRow3054& s) {
  HwList l;
  l.Fpga(s.hold, 1).Fpga(s.shutter, shutter & 0xFF).Fpga(uint16_t(s.shutter + 1), (shutter >> 8) & 0xFF);
  // Bits outside the mask are dropped silently: 0x3ABCD with the default mask 1 writes 0xCD, 0xAB,
  // 1.
  return l.Fpga(uint16_t(s.shutter + 2), (shutter >> 16) & s.shutter_high).Fpga(s.hold, 0);
}

uint16_t GainCode3054(uint32_t gain_percent, const SensorRow3054& s) {
  // Truncates, not rounds: by default 200 % gives 200 x log10(2) = 60.2, so 60.
  return uint16_t(int32_t(s.gain_steps * GainLawValue(s.gain_law, double(gain_percent))));
}

HwList GainList3054(uint32_t gain_percent, const SensorRow3054& s) {
  const uint16_t code = GainCode3054(gain_percent, s);
  HwList l;
  l.Fpga(s.hold, 1).Fpga(s.gain, code & 0xFF).Fpga(uint16_t(s.gain + 1), (code >> 8) & s.gain_high);
  return l.Fpga(s.hold, 0);
}

HwList SensorWindow3054(uint32_t w, uint32_t h, uint32_t x, uint32_t y, const SensorRow3054& s) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  HwList l;
  const auto split = [&l](uint16_t reg, uint32_t v, uint32_t high) {
    l.Fpga(reg, v & 0xFF).Fpga(uint16_t(reg + 1), (v >> 8) & high);
  };
  const uint32_t yh = s.window_yh_high, xw = s.window_xw_high;
  if (s.window_x_first) {
    split(s.window_x, x, xw), split(s.window_y, y, yh);
    // The pad goes on before the split so its carry reaches the high byte: 1280 + 16 = 0x510
    // writes 0x10, 5.
    split(s.window_w, w + s.window_pad, xw), split(s.window_h, h + s.window_pad, yh);
  } else {
    split(s.window_y, y, yh), split(s.window_h, h + s.window_pad, yh);
    split(s.window_x, x, xw), split(s.window_w, w + s.window_pad, xw);
  }
  return l;
}

}  // namespace ostrel::models
