/*
 * Computes exposure, frame length, gain, line length, temperature and guide-pulse values from a
 * CmosRow of constants. The line length feeds the exposure lines, those feed the frame length, and
 * the resulting LineTiming becomes register pairs. The functions keep no state.
 */
#include "models/common/family_c_timing.h"

#include <cmath>

#include "models/frame/gain_codes.h"

namespace ostrel {

uint32_t CmosExposureLines(const CmosRow& row, uint32_t t, uint32_t line_length) {
  if (line_length == 0) return 1;
  uint64_t n = 0;
  if (row.integer_lines) {
    n = (uint64_t(t) * uint64_t(row.clock_per_us) + line_length / 2) / line_length;
  } else {
    const double lines = std::trunc(double(t) * row.clock_per_us / line_length + 0.5);
    // The range test precedes the cast, which would be undefined for a double beyond 64 bits; 0
    // then becomes 1 below.
    n = lines >= 4294967296.0 ? 0 : uint64_t(lines);
  }
  return n == 0 || n > 0xFFFFFFFFu ? 1 : uint32_t(n);
}

LineTiming CmosFrameLength(const CmosRow& row, uint32_t lines, uint32_t height) {
  if (lines == 0) lines = 1;
  // For kRowC1 at height 1200 the limit is 1310. 1309 lines give a frame of 1320 and shutter 11;
  // 1310 lines also give 1320, with shutter 10, so the branches join smoothly.
  if (uint64_t(lines) < uint64_t(height) + row.short_limit) {
    const uint32_t v = height + row.frame_pad;
    return {lines, v, v - lines};
  }
  const uint64_t v = uint64_t(lines) + row.long_pad;
  return {lines, uint32_t(v > 0xFFFFFFFFu ? 0xFFFFFFFFu : v), row.long_pad};
}

FpgaPairs CmosFrameLengthPairs(const CmosRow& row, const LineTiming& timing) {
  FpgaPairs pairs;
  SensorPair(pairs, row.hold_reg, 1);
  const uint32_t s = timing.shutter;
  SensorPair(pairs, row.shutter_reg, uint8_t(s));
  SensorPair(pairs, uint16_t(row.shutter_reg + 1), uint8_t(s >> 8));
  if (row.shutter_bytes == 3) SensorPair(pairs, uint16_t(row.shutter_reg + 2), uint8_t((s >> 16) & 0x0F));
  // The frame length goes straight to FPGA registers, inside the sensor hold.
  pairs.insert(pairs.end(), {0x4000, uint16_t(timing.frame_length >> 16), 0x5000, uint16_t(timing.frame_length & 0xFFFF)});
  SensorPair(pairs, row.hold_reg, 0);
  return pairs;
}

FpgaPairs CmosGainPairs(const CmosRow& row, uint32_t gain_percent) {
  const uint16_t g = GainSteps(gain_percent, kSteps01dB);
  FpgaPairs pairs;
  SensorPair(pairs, row.hold_reg, 1);
  SensorPair(pairs, 0x0404, uint8_t(g & 0xFF));
  // Only bit 8 is kept, so the gain code has nine bits.
  SensorPair(pairs, 0x0405, uint8_t((g >> 8) & 1));
  SensorPair(pairs, row.hold_reg, 0);
  return pairs;
}

uint32_t CmosLineLength(const CmosRow& row, uint16_t level, bool high_depth) {
  const uint32_t l = row.line_length[level < 3 ? level : 3];
  return high_depth ? l * 2 : l;
}

int16_t CmosTemperatureTenths(uint16_t high, uint8_t low) {
  const double raw = double(uint32_t(high) * 256 + low);
  // High 2 and low 188 make raw 700, or 33.512 degrees, giving 335.
  return int16_t(std::trunc((246.312 - raw * 0.304) * 10.0));
}

GuideRequest GuidePulseRequest(uint32_t direction, uint32_t duration_ms, bool half_ms_units) {
  const uint32_t t = half_ms_units ? duration_ms * 2 : duration_ms;
  // The duration is value x 30 + index: 100 ms in half-milliseconds is 200, sent as 6 and 20.
  return {uint8_t(0x82 + direction), uint16_t(t / 30), uint16_t(t % 30)};
}

}  // namespace ostrel
