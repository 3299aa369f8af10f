/*
 * Turns an exposure time, a gain or a window size into the numbers and ordered register writes for
 * camera hardware. Each exposure function converts the time to a line count, raises it to a
 * minimum, then picks a frame length and shutter line, mostly through CountBack. The list builders
 * take that LineTiming and split its values over registers, so the timing must be computed first.
 * A count of 0 stands for both no lines and a failed conversion, and the minimum then turns it
 * into the shortest exposure. Nothing is stored between calls.
 */
#include "models/common/family_a_timing.h"

#include <cmath>

#include "models/frame/gain_codes.h"

namespace ostrel {

namespace {

// Held in 64 bits so that sums and quotients can be compared with it before they are narrowed.
constexpr uint64_t kMax32 = 0xFFFFFFFFu;

// Adding 0.5 before the floor rounds to the nearest line. The range check comes before the cast
// because converting a double too large for uint32_t is undefined.
uint32_t FloorLines(uint32_t t, double k, uint32_t line_period) {
  if (line_period == 0) return 0;
  const double n = std::floor(double(t) * k / line_period + 0.5);
  return n > double(kMax32) ? 0 : uint32_t(n);
}

// The shutter counted back from the frame length, or a longer frame for long exposures.
LineTiming CountBack(uint32_t n, uint32_t v, uint32_t margin, uint32_t long_shutter) {
  // The exposure fits only if more than margin lines remain, so the shutter line here is above
  // margin. With n 111, v 3940 and margin 8 the shutter is 3829. With n 11111 the test fails and
  // the frame grows to 11119.
  if (uint64_t(n) + margin < v) return {n, v, v - n};
  const uint64_t longer = uint64_t(n) + margin;
  // The frame length saturates at the 32-bit maximum instead of wrapping to a short frame.
  return {n, uint32_t(longer > kMax32 ? kMax32 : longer), long_shutter};
}

}  // namespace

uint32_t ExposureLines(uint32_t t, double k, bool float_rounding, uint32_t line_period) {
  if (line_period == 0) return 0;
  if (float_rounding) return FloorLines(t, k, line_period);
  // Half a period is added first so that the division rounds to nearest: (1000 x 50 + 225) / 450
  // gives 111. The cast drops any fraction of k, so this path suits whole values only.
  const uint64_t n = (uint64_t(t) * uint64_t(k) + line_period / 2) / line_period;
  return n > kMax32 ? 0 : uint32_t(n);
}

LineTiming SonyExposure(const SonyExposureRule& rule, uint32_t t, uint32_t line_period, uint32_t height,
                        bool binned, bool hdr) {
  uint32_t n = ExposureLines(t, rule.k, rule.float_rounding, line_period);
  const uint32_t v = rule.v[binned ? 1 : 0][hdr ? 1 : 0].Of(height);
  // Applied after the conversion, so a zero line period or an overflow also ends up at min_lines.
  if (n < rule.min_lines) n = rule.min_lines;
  return CountBack(n, v, rule.margin, rule.long_shutter[hdr ? 1 : 0]);
}

HwList SonyExposureList(const SonyExposureRule& rule, const LineTiming& timing) {
  HwList list;
  // The frame length goes out as a high and a low 16-bit half; the lambda lets one definition
  // serve both orders.
  const auto fpga = [&] { list.Fpga(0x0500, timing.frame_length >> 16).Fpga(0x0600, timing.frame_length & 0xFFFF); };
  if (!rule.sensor_first) fpga();
  // The shutter bytes sit between the writes of 1 and 0 to 0x3001, so they belong to one held
  // update.
  list.Sensor(0x3001, 1).Sensor(0x3050, timing.shutter & 0xFF).Sensor(0x3051, timing.shutter >> 8);
  list.Sensor(0x3052, 0).Sensor(0x3001, 0);
  if (rule.sensor_first) fpga();
  return list;
}

LineTiming ExposureA2(uint32_t t, uint32_t line_period, uint8_t index, uint32_t window_width,
                      uint32_t window_height) {
  struct Row {
    uint32_t v;
    uint32_t long_shutter;
  };
  const Row rows[] = {{window_width + kA2Index0WidthPad, 12}, {window_height / 2 + 75, 5},
                      {window_height / 2 + 50, 5},           {window_height + 172, 7},
                      {1182, 7}};
  // An index above 4 uses the last row, which keeps the access inside the table.
  const Row& row = rows[index < 5 ? index : 4];
  uint32_t n = ExposureLines(t, 48, false, line_period);
  if (n < 4) n = 4;
  // Index 3 with height 1080 gives v 1252; 10000 us at period 1200 gives 400 lines, so the shutter
  // is 852.
  return CountBack(n, row.v, 12, row.long_shutter);
}

HwList ExposureA2List(const LineTiming& timing) {
  HwList list(kTargetSensor20);
  list.Sensor(0x300E, 0).Sensor(0x300F, 0).Sensor(0x302B, 1);
  list.Sensor(0x302C, timing.shutter & 0xFF).Sensor(0x302D, timing.shutter >> 8).Sensor(0x302B, 0);
  return list.Fpga(0x0500, timing.frame_length >> 16).Fpga(0x0600, timing.frame_length & 0xFFFF);
}

LineTiming ExposureA3(uint32_t t, uint32_t line_period, uint8_t index, uint32_t base) {
  uint32_t n = 0;
  // Times up to 5 us skip the subtraction, which would wrap in unsigned arithmetic, and end at one
  // line.
  if (line_period != 0 && t > 5) {
    const uint64_t q = (uint64_t(t - 5) * 50 + line_period / 2) / line_period;
    n = q > kMax32 ? 0 : uint32_t(q);
  }
  if (n == 0) n = 1;
  if (index == 0) {
    // The limit base + 44 is the frame length base + 56 less the margin of 12 used below, so the
    // two branches meet without a gap.
    if (uint64_t(n) < uint64_t(base) + 44) return {n, base + 56, base + 56 - n};
    // A v of 0 can't exceed n + margin, which forces the long-exposure branch of CountBack.
    return CountBack(n, 0, 12, 12);
  }
  // 1141 is the last count that leaves more than 14 lines in the fixed 1156-line frame.
  if (n > 1141) return CountBack(n, 0, 14, 14);
  return {n, 1156, 1156 - n};
}

LineTiming ExposureA4(uint32_t t, uint32_t line_period, uint16_t fpga_version, uint32_t height, bool binned,
                      bool hdr) {
  const double k = fpga_version >= 1064 ? 50.0 : 50.3226;
  uint32_t n = FloorLines(t, k, line_period);
  if (n == 0) n = 1;
  // Indexed by binned, then hdr, like the v table of SonyExposureRule.
  const FrameLengthRule rules[2][2] = {{{1, 120}, {2, 240}}, {{2, 240}, {4, 480}}};
  return CountBack(n, rules[binned ? 1 : 0][hdr ? 1 : 0].Of(height), 6, hdr ? 16 : 6);
}

HwList ExposureA4List(const LineTiming& timing) {
  HwList list;
  list.Fpga(0x0500, timing.frame_length >> 16).Fpga(0x0600, timing.frame_length & 0xFFFF);
  list.Sensor(0x3001, 1).Sensor(0x3050, timing.shutter & 0xFF).Sensor(0x3051, (timing.shutter >> 8) & 0xFF);
  // The third write carries shutter bits 16 to 19, so 20 bits in total reach the sensor.
  return list.Sensor(0x3052, (timing.shutter >> 16) & 0x0F).Sensor(0x3001, 0);
}

StretchedTiming ExposureA5(uint32_t t, uint32_t line_length, uint32_t height, bool binned) {
  uint32_t n = FloorLines(t, 74.25, line_length);
  uint32_t g = line_length;
  if (n > 1) {
    // Halving the lines while doubling the line length keeps the exposure time nearly the same; an
    // odd count loses half a line. The limit keeps n + 8 below 2^20.
    while (n > 1048566) {
      n /= 2;
      g *= 2;
    }
  } else {
    n = 2;
  }
  return {CountBack(n, binned ? 2250 : height + 90, 8, 8), g};
}

StretchedTiming ExposureA6(uint32_t t, uint32_t line_length, uint8_t index, uint32_t height) {
  // 32-bit product on purpose (see the header).
  uint32_t n = line_length == 0 ? 0 : uint32_t(t * 72u) / line_length;
  // Also covers a zero line length, where n starts at 0.
  if (n < 4) n = 4;
  uint32_t f = line_length;
  // Same trade as in ExposureA5, with a bound that keeps n + 4 below 2^20.
  while (n >= 1048559) {
    n /= 2;
    f *= 2;
  }
  const FrameLengthRule rules[] = {{1, 145}, {2, 192}, {3, 552}};
  return {CountBack(n, rules[index < 3 ? index : 2].Of(height), 4, 11), f};
}

uint16_t GainCodeA(uint32_t gain_percent, bool high_cg, bool truncate_product) {
  double g = gain_percent;
  if (high_cg) {
    g *= kHighCgFactor;
    // Dropping the fraction before the logarithm can change the resulting step, so it is left to
    // the caller's choice.
    if (truncate_product) g = std::trunc(g);
  }
  return GainSteps(g, kSteps03dB);
}

HwList SonyGainList(uint16_t code, uint16_t low_reg, uint32_t high_mask) {
  HwList list;
  // Both parts of the code are written under the 0x3001 hold.
  list.Sensor(0x3001, 1).SensorSplit(low_reg, code, high_mask);
  return list.Sensor(0x3001, 0);
}

DdrRing RingOf(uint32_t width, uint32_t height, bool high_depth) {
  const uint64_t pixels = uint64_t(width) * height;
  const uint64_t slot = (high_depth ? pixels * 2 : pixels) + 4096;
  // 1920 x 1080 at low depth gives a slot of 2077696 bytes and 246 whole frames, so depth is 245.
  // The zero check stops frames - 1 from wrapping when one slot exceeds the memory.
  const uint64_t frames = 512000000u / slot;
  return {uint32_t(slot), uint16_t(frames == 0 ? 0 : frames - 1)};
}

HwList RingList(uint32_t width, uint32_t height, bool high_depth, bool realtime, uint32_t packing_pad,
                bool a4_packing) {
  const DdrRing ring = RingOf(width, height, high_depth);
  const uint64_t ring_bytes = uint64_t(ring.slot_bytes) * ring.depth;
  const uint64_t pixels = uint64_t(width) * height;
  // One sixteenth of the pixel bytes in either depth, since high depth takes two bytes per pixel.
  const uint64_t c = high_depth ? pixels / 8 : pixels / 16;
  const uint64_t packed = c + packing_pad;
  // With a4_packing the high word comes from c + 4, whatever packing_pad is.
  const uint64_t top = a4_packing ? (c + 4) / 64 : packed / 64;
  HwList list;
  list.Fpga(0xB600, realtime ? 0 : ring.depth).Fpga(0xB800, ring.slot_bytes & 0xFFF8).Fpga(0xBA00, ring.slot_bytes >> 16);
  list.Fpga(0xBC00, ring_bytes & 0xFFFF).Fpga(0xBE00, uint32_t(ring_bytes >> 16));
  // The remainder goes in the upper byte of 0x5A00; the quotient is split into low and high words.
  return list.Fpga(0x5A00, (packed % 64) << 8).Fpga(0x5C00, (packed / 64) & 0xFFFF).Fpga(0x5E00, uint32_t(top >> 16));
}

int16_t A8TemperatureTenths(uint16_t raw) {
  const double celsius = -45.0 + 175.0 * raw / 65535.0;
  // Truncation is toward zero. Raw 0 gives -450 and 65535 gives 1300, so the result fits int16_t.
  return int16_t(std::trunc(celsius * 10.0));
}

}  // namespace ostrel
