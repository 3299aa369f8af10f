/*
 * Turns camera settings into numbers and register lists without sending them or keeping state
 * between calls. ComputeExposure13E2 is the centre: it takes time, mode, depth, line length and
 * minimum frame, and returns the derived values together with the list that writes them. Its
 * results depend on line length, minimum frame and window height, so a change to one of these
 * makes an earlier exposure list stale. The other functions supply those inputs or build the mode,
 * window, line length and sequencer lists.
 */
#include "models/uncooled_e/model_13e2_lists.h"

#include <algorithm>

#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::uncooled_e {

namespace {

uint16_t Lo(uint64_t v) { return uint16_t(v & 0xFFFF); }
uint16_t Hi(uint64_t v) { return uint16_t((v >> 16) & 0xFFFF); }

// A line length of 0 counts as one clock in every division.
double LineDivisor(uint32_t line_length) { return double(std::max<uint32_t>(line_length, 1)); }

// A sensor value in the window's two registers: bits 0-7 and bits 8-12.
void Split13(HwList& l, uint16_t window, uint16_t low_word, uint32_t value) {
  // Each word carries its target in the high byte and data in the low one: 2896 (0x0B50) with
  // low_word 0x2600 gives 0x2650, then 0x270B. Bits above the thirteenth are dropped, so the value
  // must stay below 8192.
  l.Fpga(window, low_word | (value & 0xFF)).Fpga(window, uint16_t(low_word + 0x100) | ((value >> 8) & 0x1F));
}

}  // namespace

DepthConstants13E2 Constants13E2(uint8_t mode, bool deep) {
  if (mode == 0) return deep ? DepthConstants13E2{4, 24, 28} : DepthConstants13E2{8, 36, 40};
  return deep ? DepthConstants13E2{8, 48, 56} : DepthConstants13E2{16, 64, 72};
}

uint32_t ReadoutLines13E2(uint8_t mode, bool skipping, uint32_t window_h) {
  const Mode13E2& m = kModes13E2[mode < kModes13E2.size() ? mode : 0];
  // A zero in readout_skipping means the mode has no fixed count, and the window height decides
  // even when skipping.
  if (skipping && m.readout_skipping != 0) return m.readout_skipping;
  return window_h + m.readout_add;
}

uint32_t ExposureOffset13E2(uint32_t time_us, uint32_t line_length, uint8_t mode, bool deep, bool trigger) {
  uint32_t e = 3;
  if (trigger) e = uint32_t(double(line_length) * Constants13E2(mode, deep).d / kSensorClock13E2 + 2.53);
  // Leaves at least 1 microsecond to expose: in video mode a time of 3 gives offset 2, and a time
  // of 10000 keeps offset 3.
  return e >= time_us ? time_us - 1 : e;
}

// Depends on the shutter line, while the duration below depends on the frame length, so both must
// be worked out again whenever an exposure moves either one.
uint32_t StrobeDelayTicks13E2(bool trigger, uint32_t shutter, uint32_t line_length, uint32_t delay_us) {
  return StrobeDelay0Ticks(kSensorClock13E2, kTicks13E2, trigger, shutter, line_length, delay_us);
}

uint32_t StrobeDurationTicks13E2(bool trigger, uint32_t frame_length, uint32_t line_length, uint32_t duration_us) {
  return StrobeDelay1Ticks(kSensorClock13E2, kTicks13E2, trigger, frame_length, line_length, duration_us);
}

Exposure13E2 ComputeExposure13E2(const Exposure13E2Inputs& in) {
  Exposure13E2 r;
  const DepthConstants13E2 k = Constants13E2(in.mode, in.deep);
  const uint32_t e = ExposureOffset13E2(in.time_us, in.line_length, in.mode, in.deep, in.trigger);
  const uint32_t t = in.time_us - e;
  r.offset = e;
  r.ticks = SplitTicks(TicksOf(t, kTicks13E2)).value;
  // The period in microseconds comes from a rate in tenths of a frame per second: 100 gives
  // 100000. A rate of 0 means no loop time and must not reach the division.
  r.loop = in.precise == 0 ? 0 : SplitTicks(TicksOf(double(10000000u / in.precise), kTicks13E2)).value;
  const double lines = double(t) * kSensorClock13E2 / LineDivisor(in.line_length) + 0.5;
  r.lines = std::max<uint32_t>(lines > 4294967295.0 ? 0 : uint32_t(lines), 1);
  uint32_t v = std::max(in.min_frame, FrameLines({.numerator = kFrameNumerator13E2,
                                                  .line_length = in.line_length,
                                                  .precise = in.precise,
                                                  .min_frame = in.min_frame}));
  r.readout_lines = ReadoutLines13E2(in.mode, in.skipping, in.window_h);
  uint32_t s = k.s0;
  // The exposure runs from shutter line s to the frame's end. With v = 3018 and 1000 lines, s
  // becomes 2018. When the lines don't fit, s stays at its minimum s0 and the frame grows to s0 +
  // lines, so v - s equals the lines until the cap applies. The 64-bit sum keeps a huge line count
  // from wrapping and passing as short.
  if (uint64_t(r.lines) + k.s0 < v) {
    s = v - r.lines;
  } else {
    // Held at 24 bits: the sensor's three bytes must never read a short frame.
    v = uint32_t(std::min<uint64_t>(uint64_t(k.s0) + r.lines, kMaxFrame13E2));
  }
  r.frame_length = v;
  r.shutter = s;
  const uint32_t g = kModes13E2[in.mode < kModes13E2.size() ? in.mode : 0].g;
  const double readout_lines = double(r.readout_lines) + g + k.c + k.d;
  // The tick rate is already multiplied in, hence the factor of 1 passed to TicksOf.
  r.readout = SplitTicks(TicksOf(readout_lines * (double(in.line_length) * kTicks13E2) / kSensorClock13E2, 1)).value;

  HwList& l = r.list;
  l.Fpga(0x1002, 0x3401);
  // Three bytes, low first, each tagged by its high byte: 2018 (0x7E2) goes out as 0x40E2, 0x4107,
  // 0x4200. Shutter and frame length both sit between 0x3401 and 0x3400, the pair
  // LineLengthList13E2 also puts around its bytes.
  l.Fpga(0x1004, 0x4000 | (s & 0xFF)).Fpga(0x1004, 0x4100 | ((s >> 8) & 0xFF)).Fpga(0x1004, 0x4200 | ((s >> 16) & 0xFF));
  l.Fpga(0x1002, 0xD400 | (v & 0xFF)).Fpga(0x1002, 0xD500 | ((v >> 8) & 0xFF)).Fpga(0x1002, 0xD600 | ((v >> 16) & 0xFF));
  l.Fpga(0x1002, 0x3400);
  l.Fpga(0xEC06, Hi(r.ticks)).Fpga(0xEC10, Lo(r.ticks));
  l.Fpga(0xEC26, Lo(TicksOf(e, kTicks13E2)));
  l.Fpga(0xEC0C, Hi(r.readout)).Fpga(0xEC25, Lo(r.readout));
  l.Fpga(0xEC35, Hi(r.loop)).Fpga(0xEC36, Lo(r.loop));
  if (in.timing_rows) {
    // The strobe pairs repeat the times the I/O part keeps, so an exposure change never
    // loses them; with both at 0 the delay is the time from the frame start to the shutter
    // line + 4 in video mode and 0 in a trigger mode, and the duration 0.
    r.strobe = StrobeDelayTicks13E2(in.trigger, s, in.line_length, in.strobe_delay_us);
    r.strobe_end = StrobeDurationTicks13E2(in.trigger, v, in.line_length, in.strobe_duration_us);
    l.Fpga(0xEC30, Hi(s)).Fpga(0xEC31, Lo(s));
    l.Fpga(0xEC1C, Hi(r.strobe)).Fpga(0xEC1D, Lo(r.strobe));
    l.Fpga(0xEC20, Hi(r.strobe_end)).Fpga(0xEC21, Lo(r.strobe_end));
  }
  return r;
}

// Skipping changes only the first word of mode 1; every other mode takes the second list and
// ignores it.
HwList ModeList13E2(uint8_t mode, bool deep, bool skipping) {
  HwList l;
  const auto pick = [deep](uint16_t eight, uint16_t high) { return deep ? high : eight; };
  if (mode == 1) {
    l.Fpga(0x1002, skipping ? 0x3C09 : 0x3C11);
    l.Fpga(0x1002, pick(0xE210, 0xE208)).Fpga(0x1002, pick(0xE340, 0xE330)).Fpga(0x1002, pick(0xE620, 0xE618));
    l.Fpga(0x1002, 0xD094).Fpga(0x1002, 0xD105).Fpga(0x1002, 0xD294).Fpga(0x1002, 0xD305).Fpga(0x1002, 0xE508);
    l.Fpga(0x1007, 0x2121).Fpga(0x1007, 0x4608);
    return l;
  }
  l.Fpga(0x1002, pick(0xE208, 0xE204)).Fpga(0x1002, pick(0xE324, 0xE318)).Fpga(0x1002, pick(0xE610, 0xE60C));
  l.Fpga(0x1002, 0x3C02);
  l.Fpga(0x1002, 0xD028).Fpga(0x1002, 0xD10B).Fpga(0x1002, 0xD228).Fpga(0x1002, 0xD30B).Fpga(0x1002, 0xE504);
  l.Fpga(0x1007, 0x2141).Fpga(0x1007, 0x4610);
  return l;
}

HwList Window13E2(uint8_t mode, bool skipping, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  if (mode == 1 && skipping) {
    // The FPGA crops: the sensor reads its whole reduced frame.
    l.Fpga(0x1003, 0x0400).Fpga(0x1003, 0x0500).Fpga(0x0800, w / 4).Fpga(0x0900, h);
    return l.Fpga(0x0A00, x / 4 + 2).Fpga(0x0B00, y + 34);
  }
  const bool reduced = mode == 1;
  l.Fpga(0x1003, 0x0403);
  Split13(l, 0x1003, 0x2000, x);
  Split13(l, 0x1003, 0x2200, y);
  Split13(l, 0x1003, 0x2400, reduced ? w + 16 : w);
  // The sensor reads more rows than asked for and the FPGA cuts them back to h, starting at the
  // row in 0x0B00. A full mode 0 frame reads 2896 rows and keeps 2848.
  Split13(l, 0x1003, 0x2600, reduced ? h + 32 : h + 48);
  l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, 1).Fpga(0x0B00, reduced ? 34 : 68);
  return l;
}

Ring Ring13E2(uint32_t w, uint32_t h, bool deep, bool realtime, bool whole_frames) {
  return ComputeRing(whole_frames ? RingForm::kA : RingForm::kD,
                     {.width = w, .height = h, .deep = deep, .realtime = realtime});
}

uint32_t MinFrame13E2(uint8_t mode, bool skipping, uint32_t window_h) {
  // When skipping, the sensor reads its whole reduced frame whatever the region, so a smaller
  // window can't shorten the minimum. Otherwise it follows the height: 2848 rows give 2998.
  return mode == 1 && skipping ? 1631 : window_h + 150;
}

uint32_t BaseLine13E2(bool usb3, uint8_t mode, bool deep) {
  const uint32_t base = usb3 ? (mode == 0 ? 546 : 258) : (mode == 0 ? 6244 : 2827);
  return deep ? base * 2 : base;
}

LineLength13E2 LineLengthOf13E2(uint32_t base, uint8_t percent) {
  const uint32_t p = std::max<uint32_t>(percent, 1);
  // A lower percentage lengthens the line: 546 at 50 % becomes 1092. The cap is even, so rounding
  // up to even in the next line still fits 16 bits; 546 at 45 % returns 1213 and 1214.
  const uint32_t written = std::clamp<uint64_t>(uint64_t(base) * 100 / p, 1, 0xFFFE);
  return {written, written + (written & 1)};
}

HwList LineLengthList13E2(uint32_t written) {
  HwList l;
  return l.Fpga(0x1002, 0x3401).Fpga(0x1002, 0xD800 | (written & 0xFF)).Fpga(0x1002, 0xD900 | ((written >> 8) & 0xFF))
      .Fpga(0x1002, 0x3400);
}

uint32_t MaxPrecise13E2(bool trigger, uint32_t readout_lines, uint32_t min_frame, uint32_t line_length) {
  // In trigger mode the readout time plus 1 microsecond sets the limit, and min_frame plays no
  // part.
  if (trigger) return uint32_t(10000000.0 / (double(readout_lines) * line_length / kSensorClock13E2 + 1));
  return MaxPreciseOf(kFrameNumerator13E2, min_frame, line_length);
}

uint32_t MinPrecise13E2(bool trigger, uint32_t line_length, uint32_t base_line) {
  if (trigger) return uint32_t(10000000.0 / (double(line_length) * (65535 / kSensorClock13E2) + 15000000.0));
  return MinPreciseOf(kFrameNumerator13E2, base_line, 0xFFFFFE);
}

RoiRect AlignRoi13E2(const RoiRect& rect, uint32_t width, uint32_t height) {
  // The column step is a multiple of the 4 by which Window13E2 divides x and w; a step that isn't
  // would lose columns there.
  return AlignRegion(rect, {.column_step = 16, .row_step = 16, .min_width = 256, .min_height = 32}, int32_t(width),
                     int32_t(height));
}

HwList SequencerExposureList13E2(uint32_t step, uint64_t ticks) {
  const uint64_t t = SplitTicks(ticks).value;
  HwList l;
  // The step number goes first, then the ticks: 1000000 (0xF4240) is sent as 0x000F and 0x4240.
  return l.Fpga(0xEC52, step).Fpga(0xEC44, Hi(t)).Fpga(0xEC46, Lo(t));
}

HwList SequencerGainList13E2(uint32_t step, uint32_t gain_percent) {
  const uint32_t code = GainCodeOf(kTenthDbGain, gain_percent);
  HwList l;
  // The gain code is sent one higher than GainCodeOf returns it.
  return l.Fpga(0xEC52, step).Fpga(0xEC42, 0x0000).Fpga(0xEC43, code + 1);
}

}  // namespace ostrel::models::uncooled_e
