/*
 * Turns exposure times and gain percentages into register-write lists, and reads the sensor
 * temperature. ShutterCountBack's timing is the input of ShutterList8D, and GainTenthsDb's code
 * that of GainList0404. The list builders send nothing themselves; the temperature read alone
 * takes a port.
 */
#include "models/uncooled_a/uncooled_a_common.h"

#include "base/sensor/sensor_temperature.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::uncooled_a {

ShutterTiming ShutterCountBack(uint32_t time_us, uint32_t k, uint32_t line_length, uint32_t min_frame,
                               uint32_t margin) {
  ShutterTiming out;
  uint64_t lines = 0;
  // Half a line is added to round to the nearest: 10000 us at k 74 and line length 1000 gives 740
  // lines.
  if (line_length != 0) lines = (uint64_t(time_us) * k + line_length / 2) / line_length;
  out.lines = lines > 0xFFFFFFFFull || lines == 0 ? 1 : uint32_t(lines);
  // V0 below the margin leaves no count-back range: every exposure is a long one.
  if (min_frame > margin && out.lines < min_frame - margin) {
    out.frame = min_frame;
    // 740 lines with min_frame 1125 and margin 10 give shutter 385.
    out.shutter = min_frame - out.lines;
  } else {
    const uint64_t v = uint64_t(out.lines) + margin;
    out.frame = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(v);
    out.shutter = margin;
  }
  return out;
}

HwList ShutterList8D(const ShutterTiming& timing) {
  const uint32_t s = timing.shutter, v = timing.frame;
  HwList l;
  Hold(l, true);
  Page(l, 2, 0x8D, s & 0xFF);
  Page(l, 2, 0x8E, (s >> 8) & 0xFF);
  Page(l, 2, 0x8F, (s >> 16) & 0x0F);
  l.Fpga(0x4000, v >> 16).Fpga(0x5000, v & 0xFFFF);
  return Hold(l, false);
}

uint16_t GainTenthsDb(uint32_t gain_percent) { return GainSteps(double(gain_percent), kSteps01dB); }

HwList GainList0404(uint32_t gain_percent) {
  const uint16_t code = GainTenthsDb(gain_percent);
  HwList l;
  Hold(l, true);
  Page(l, 4, 0x04, code & 0xFF);
  // The code goes out as nine bits: 300 is sent as 0x2C, then 1.
  Page(l, 4, 0x05, (code >> 8) & 0x01);
  return Hold(l, false);
}

HRESULT GetTemperature321E(RegisterPort& port, int16_t* out) {
  if (out == nullptr) return E_POINTER;
  return ReadSensorTemperature(port, out, {0x1002, PageWord(0x1D, 1), 0x1002, PageWord(0x1D, 0), 0x321E, 0x321F});
}

}  // namespace ostrel::models::uncooled_a
