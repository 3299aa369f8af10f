/*
 * Turns exposure, gain, bandwidth, region and sequencer values into register lists, without
 * touching a camera or keeping state. The frame timing comes first in the data path: its line
 * length and minimum frame length go into Cm2814Timing, from which the frame length, the shutter
 * and the exposure ticks follow in that order. An exposure list computed before a change of
 * bandwidth, depth or window height is therefore stale. MapRegs supplies the addresses where the
 * two maps differ, while the shutter, gain and vertical window values go through the same sensor
 * port on both.
 */
#include "models/common/cm2814_timing.h"

#include <algorithm>

#include "models/frame/frame_math.h"
#include "models/common/io_family_timing.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::group2 {
namespace {

constexpr double kTicksPerUs = 72.0;
constexpr uint32_t kFrameNumerator = 720000000;  // 72 MHz x 10: frame lengths from precise values
constexpr uint16_t kSensorPort = 0x1000;         // + bank

constexpr OpenTailStep kRevisionTail[] = {{.op = OpenTailOp::kRevisionByte}};

struct Shutter {
  uint32_t lines = 0;
  uint32_t vmax = 0;
  uint32_t shs = 0;
};

// The shutter line (counted back from the frame end, in pairs in normal readout) and the
// frame stretched past an exposure longer than it.
Shutter ShutterOf(uint32_t lines, uint32_t vmax, bool low_noise) {
  Shutter s{.lines = lines, .vmax = vmax, .shs = 3};
  if (low_noise) {
    s.lines = std::max<uint32_t>(lines, 2);
    // Low-noise readout counts the shutter in single lines: a 6440-line frame and 1000 lines give
    // 5440. Testing vmax first keeps vmax - 1 from wrapping at 0.
    if (vmax >= 1 && s.lines < vmax - 1) {
      s.shs = vmax - s.lines;
    } else {
      s.vmax = s.lines >= 0xFFFFFFFDu ? 0xFFFFFFFDu : s.lines + 1;
    }
    return s;
  }
  s.lines = std::max<uint32_t>(lines, 6);
  // With a 6440-line frame and 1000 lines, shs is 2720, and 6440 - 2 x 2720 leaves the 1000 lines.
  // An odd difference is truncated, so 1001 lines give 2719 and expose 1002. The difference is at
  // least 7 in this branch, so shs never drops below 3. The vmax >= 6 test keeps the subtraction
  // from wrapping.
  if (vmax >= 6 && s.lines < vmax - 6) {
    s.shs = (vmax - s.lines) / 2;
  } else {
    s.vmax = s.lines >= 0xFFFFFFFDu ? 0xFFFFFFFFu : s.lines + 3;
  }
  return s;
}

}  // namespace

const OpenForm kOpen1291{.chip_reg = 0xFF00, .tail = kRevisionTail, .result = OpenResult::kZero};
const OpenForm kOpen1291Extended{.chip_reg = 0xFFFF, .tail = kRevisionTail, .result = OpenResult::kZero};

// The window registers are window + n x window_step: 0xA200, 0xA400, 0xA600 and 0xA800 here,
// 0x0800 to 0x0B00 in steps of 0x0100 on map B.
const MapRegs kMapA{.map = SensorMap::kA, .gate = 0x0A00, .line = 0x8000, .speed = 0xEC28, .frame_high = 0x4000,
                    .frame_low = 0x5000, .shutter_ticks = 0xEC42, .window = 0xA200, .window_step = 0x0200,
                    .min_width = 32};
const MapRegs kMapB{.map = SensorMap::kB, .gate = 0x0100, .line = 0x0700, .speed = 0x1A00, .frame_high = 0x0500,
                    .frame_low = 0x0600, .shutter_ticks = 0xEC30, .window = 0x0800, .window_step = 0x0100,
                    .min_width = 128};

HwList ConversionGain1006(int32_t gain) {
  HwList list;
  return list.Fpga(0x1006, gain != 0 ? 0x7F00 : 0x7F22);
}

uint32_t MinFrameRate65532(uint32_t numerator, uint32_t base_line) {
  // With a numerator of 720,000,000 and a base line of 1820 the answer is 7 tenths of a frame per
  // second: 6 would need about 65,934 lines, more than the counter's 65,532, and 7 needs about
  // 56,514.
  return MinPreciseOf(numerator, base_line, kLongestFrame65532);
}

uint32_t RoundedLines(double ticks, uint32_t line_length) {
  if (line_length == 0) return 0;
  const double lines = ticks / line_length + 0.5;
  // The limit is tested before the cast because converting a double beyond 32 bits is undefined.
  // From a 32-bit time at 72 ticks per microsecond it is reached only with line lengths under 72.
  // For example, 10 ms is 720,000 ticks, or 395.6 lines of 1820, and answers 396.
  return lines >= 4294967296.0 ? 0 : uint32_t(lines);
}

uint32_t Cm2814FrameLength(const Cm2814Timing& t) {
  uint32_t vmax = std::max(
      FrameLines({.numerator = kFrameNumerator, .line_length = t.line_length, .precise = t.precise, .min_frame = t.min_frame}),
      t.min_frame);
  // At 4.5 frames per second (precise 45) and a line of 1820, the rate asks for about 8791.2 lines
  // and the result is 8792. The largest value is left odd, since adding 1 would wrap it to 0.
  if ((vmax & 1) != 0 && vmax != 0xFFFFFFFFu) ++vmax;
  return vmax;
}

Cm2814Exposure Cm2814ExposureOf(const MapRegs& map, const Cm2814Timing& t, uint32_t time_us) {
  const bool low_noise = map.map == SensorMap::kB && t.low_noise;
  // The frame length follows from the rate alone; ShutterOf then stretches it if the exposure
  // doesn't fit. Later steps must use s.vmax, not the length passed in.
  const Shutter s = ShutterOf(RoundedLines(time_us * kTicksPerUs, t.line_length), Cm2814FrameLength(t), low_noise);
  Cm2814Exposure e;
  e.lines = s.lines;
  e.vmax = s.vmax;
  e.shs = s.shs;
  // Exposure and shutter in line-clock ticks, saturated rather than wrapped (a minute-long
  // exposure passes 32 bits); in low-noise readout 2 x shs can pass the frame length,
  // which counts as no exposure before the shutter.
  const int64_t exposure_lines = int64_t(s.vmax) - 2 * int64_t(s.shs);
  const TickWords exposure = SplitTicks(exposure_lines <= 0 ? 0 : uint64_t(exposure_lines) * t.line_length);
  const TickWords shutter = SplitTicks(2 * uint64_t(s.shs) * t.line_length);
  e.exposure_ticks = exposure.value;
  // The shutter goes out as a low byte and seven high bits, behind sensor addresses 0x16 and 0x17:
  // shs 3022 (0x0BCE) is sent as 0x16CE and 0x170B.
  e.list.Fpga(kSensorPort, 0x1600 | (s.shs & 0xFF))
      .Fpga(kSensorPort, 0x1700 | ((s.shs >> 8) & 0x7F))
      .Fpga(map.frame_high, s.vmax >> 16)
      .Fpga(map.frame_low, s.vmax & 0xFFFF)
      .Fpga(0xEC05, exposure.high)
      .Fpga(0xEC06, exposure.low)
      .Fpga(map.shutter_ticks, shutter.high)
      .Fpga(uint16_t(map.shutter_ticks + 1), shutter.low);
  if (map.map == SensorMap::kA) {
    // The frame-memory timer of a burst: (burst x vmax + minimum frame length) x L.
    const uint64_t frames = uint64_t(t.burst) * s.vmax + t.min_frame;
    const TickWords burst = SplitTicks(frames * t.line_length, TickWidth::k48);
    e.list.Fpga(0xEC24, burst.top).Fpga(0xEC29, burst.high).Fpga(0xEC25, burst.low);
  } else {
    const TickWords m = SplitTicks(uint64_t(t.min_frame) * t.line_length);
    e.list.Fpga(0xEC24, 0).Fpga(0xEC0C, m.high).Fpga(0xEC25, m.low);
  }
  return e;
}

uint32_t Cm2814ExposedTime(const MapRegs& map, const Cm2814Timing& t, uint32_t time_us) {
  // Runs the same calculation as the programming path, so rounding and minimums are included: 10
  // ms at a line of 1820 in a 6440-line frame becomes 396 lines, 720,720 ticks, and is reported as
  // 10,010 microseconds.
  const uint64_t ticks = Cm2814ExposureOf(map, t, time_us).exposure_ticks;
  return ticks != 0 ? MicrosecondsOfTicks(ticks, kTicksPerUs) : time_us;
}

HwList Cm2814GainList(uint32_t gain_percent) {
  // A gain of 300 % gives 4095 - 1365 = 2730 (0xAAA), sent as 0x2EAA, 0x2F0A, 0x30AA and 0x310A.
  // Both register pairs must get the same code.
  const uint32_t code = GainCodeOf(kInverse12BitGain, gain_percent);
  HwList list;
  return list.Fpga(kSensorPort, 0x2E00 | (code & 0xFF))
      .Fpga(kSensorPort, 0x2F00 | ((code >> 8) & 0xF))
      .Fpga(kSensorPort, 0x3000 | (code & 0xFF))
      .Fpga(kSensorPort, 0x3100 | ((code >> 8) & 0xF));
}

Cm2814FrameTiming Cm2814FrameTimingOf(const MapRegs& map, const ModelColumns& model, const FrameTimingInputs6& in) {
  Cm2814FrameTiming f;
  f.min_frame = in.window_height + 60;
  const std::array<uint32_t, 4> lines8 = {1820, 900, model.res2_line, 492};
  uint32_t base = lines8[std::min<uint8_t>(in.resolution, 3)];
  // Low noise lengthens the line only in deep samples at resolution 0 on map B; in 8 bits it stays
  // at 1820.
  if (in.deep) base = map.map == SensorMap::kB && in.resolution == 0 ? (in.low_noise ? 5800 : 3640) : base * 2;
  // The USB 2 factor is applied before the bandwidth, so base_line already contains it: low-noise
  // deep readout has a base of 69,600. The speed values below keep the same ratio of 12.
  if (!in.usb3) base *= 12;
  f.base_line = base;
  f.line_length = LineLengthFor(base, in.percent);
  const uint32_t speed = in.deep ? (in.usb3 ? 3000 : 36000) : (in.usb3 ? 800 : 9600);
  f.list.Fpga(map.line, f.line_length).Fpga(map.speed, speed);
  return f;
}

HwList Cm2814WindowList(const MapRegs& map, const ModelColumns& model, uint8_t resolution, bool low_noise,
                        uint32_t width, uint32_t height, uint32_t xr, uint32_t y) {
  const uint8_t r = std::min<uint8_t>(resolution, 3);
  const std::array<uint32_t, 4> v_mul = {1, 2, 3, 9}, v_add = {25, 25, 27, 33};
  const std::array<uint32_t, 4> x_add = {4, model.res1_x_add, 0, 0};
  std::array<uint32_t, 4> k = {47, 29, 25, 21};
  if (map.map == SensorMap::kB && !low_noise) k[0] = 49;
  // The top row is scaled by resolution before the fixed offset is added: y = 100 gives 125 at
  // resolution 0 and 225 at resolution 1. Resolutions above 3 use the last column of these tables.
  const uint32_t v = y * v_mul[r] + v_add[r];
  const uint32_t rows = height + 10;
  HwList list;
  if (map.map == SensorMap::kB) list.Fpga(kSensorPort, 0xA700).Fpga(kSensorPort + 1, 0xD800);
  return list.Fpga(kSensorPort, 0x0600 | (v & 0xFF))
      .Fpga(kSensorPort, 0x0700 | ((v >> 8) & 0x3F))
      .Fpga(kSensorPort, 0x0800 | (rows & 0xFF))
      .Fpga(kSensorPort, 0x0900 | ((rows >> 8) & 0x3F))
      .Fpga(map.window, width / 4)
      .Fpga(uint16_t(map.window + map.window_step), height)
      .Fpga(uint16_t(map.window + 2 * map.window_step), xr / 4 + x_add[r])
      .Fpga(uint16_t(map.window + 3 * map.window_step), k[r]);
}

RoiGrid Cm2814Grid(const MapRegs& map) {
  return {.column_step = 16, .row_step = 4, .min_width = map.min_width, .min_height = 32};
}

HwList Cm2814SequencerExposure(const Cm2814Timing& t, uint16_t index, uint32_t time_us) {
  const uint64_t ticks = TicksOf(double(time_us), kTicksPerUs);
  uint32_t lines = 0;
  if (t.line_length != 0) {
    // Integer form of RoundedLines, adding half a line before dividing. The 64-bit product
    // matters, as 72 x time_us passes 32 bits after about 59.6 seconds. A count beyond 32 bits
    // becomes 0, which ShutterOf raises to its minimum.
    const uint64_t q = (72 * uint64_t(time_us) + t.line_length / 2) / t.line_length;
    lines = q > 0xFFFFFFFFu ? 0 : uint32_t(q);
  }
  // Neither raised to the minimum frame length nor made even, unlike the single exposure;
  // a precise value or line length of 0 answers the minimum frame length.
  const uint32_t frame =
      FrameLines({.numerator = kFrameNumerator, .line_length = t.line_length, .precise = t.precise, .min_frame = t.min_frame});
  const Shutter s = ShutterOf(lines, frame, t.low_noise);
  const uint64_t shutter = uint64_t(t.line_length) * s.shs;
  HwList list;
  // The index is written first, here and in the gain list; the values after it don't say which
  // step they belong to.
  return list.Fpga(0xEC52, index)
      .Fpga(0xEC44, uint32_t(ticks >> 32))
      .Fpga(0xEC45, uint32_t(ticks >> 16))
      .Fpga(0xEC46, uint32_t(ticks))
      .Fpga(0xEC48, s.shs)
      .Fpga(0xEC49, s.vmax >> 16)
      .Fpga(0xEC4A, s.vmax)
      .Fpga(0xEC40, uint32_t(shutter >> 16))
      .Fpga(0xEC41, uint32_t(shutter));
}

HwList Cm2814SequencerGain(uint16_t index, uint32_t gain_percent) {
  HwList list;
  return list.Fpga(0xEC52, index).Fpga(0xEC43, GainCodeOf(kSequencerInverse12BitGain, gain_percent));
}

}  // namespace ostrel::models::group2
