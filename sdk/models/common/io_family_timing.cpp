/*
 * Calculates exposure, strobe, gain, bandwidth and frame-ring register values from plain inputs,
 * without touching the device. For an exposure, time becomes lines, lines and frame rate become a
 * shutter value and a frame length, and these fill an ordered write list that differs by scheme.
 * Gain takes its own path through logarithmic step codes wrapped in hold and release writes.
 * Results come back as values or lists, so the caller decides when to send them. Order inside a
 * list matters, because the values sit between the hold rows.
 */
#include "models/common/io_family_timing.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"

namespace ostrel {

namespace {

// Takes bits 16 to 31 only. Values wider than 32 bits need their top word written separately, as
// the readout rows do with a shift by 32.
constexpr uint16_t Hi(uint64_t v) { return uint16_t(v >> 16); }
constexpr uint16_t Lo(uint64_t v) { return uint16_t(v); }
constexpr uint16_t Byte(uint64_t v, int shift) { return uint16_t((v >> shift) & 0xFF); }

// Lines of an exposure: trunc(x + 0.5), 0 above 32 bits, then at least `minimum`.
uint32_t LinesOf(double x, uint32_t minimum) {
  const double rounded = std::trunc(x + 0.5);
  // The range test comes first because converting a larger double is undefined. Such an exposure
  // ends at the minimum, not at the largest count.
  uint32_t n = rounded >= 4294967296.0 ? 0 : uint32_t(rounded);
  return std::max(n, minimum);
}

// The frame period in ticks, first cut to whole microseconds: precise 300 gives 33,333 us, and at
// 74.25 ticks per us 2,474,975. A precise of 0 has no period and answers 0.
uint32_t LoopPeriod(uint32_t precise, double tick_factor) {
  if (precise == 0) return 0;
  return uint32_t(int64_t(double(10000000u / precise) * tick_factor));
}

}  // namespace

uint32_t StrobeDelay0Ticks(double clock_mhz, double tick_factor, bool trigger, uint32_t shutter, uint32_t line_length,
                           uint32_t time_us) {
  if (trigger) return uint32_t(int64_t(double(time_us) * tick_factor));
  const uint32_t d = uint32_t(double(uint64_t(shutter) + 4) * line_length / clock_mhz);
  // Also keeps the unsigned subtraction below from wrapping; the shortest delay in this branch is
  // one tick.
  if (time_us >= d) return 1;
  return uint32_t(int64_t(double(d - time_us) * tick_factor));
}

// Without a trigger the delay must end inside the frame: 2250 lines of 1100 at 74.25 last 33,333
// us, so longer times become 33,332. With a trigger there is no frame to stay within, and no limit
// applies.
uint32_t StrobeDelay1Ticks(double clock_mhz, double tick_factor, bool trigger, uint32_t frame_length,
                           uint32_t line_length, uint32_t time_us) {
  if (!trigger) {
    const uint32_t c = uint32_t(double(frame_length) * line_length / clock_mhz);
    // c > 0 guards c - 1, which would wrap for a frame shorter than one microsecond.
    if (c > 0 && time_us >= c) time_us = c - 1;
  }
  return uint32_t(int64_t(double(time_us) * tick_factor));
}

// Pass the shutter and frame length of one and the same calculation, since both delays are
// measured against them.
StrobeValues StrobeAfterExposure(double clock_mhz, const ExposureInputs& in, uint32_t shutter, uint32_t frame_length) {
  return {StrobeDelay0Ticks(clock_mhz, in.tick_factor, in.trigger, shutter, in.line_length, in.strobe0_us),
          StrobeDelay1Ticks(clock_mhz, in.tick_factor, in.trigger, frame_length, in.line_length, in.strobe1_us)};
}

namespace {

void TimingScheme(const ExposureInputs& in, ExposureResult& r) {
  const uint32_t f0 = in.window_frame;
  // Pads by 0 to 2 lines. For f0 up to 1024 the base then leaves remainder 2 when divided by 3:
  // 500 gives 500 + 31 + 2 = 533.
  const uint32_t base = f0 + 31 + (uint32_t(1024u - f0) % 3);
  // A line length of 0 (before the start-up sets it) gives the shortest exposure.
  r.lines = in.line_length == 0 ? 2 : LinesOf(double(in.time_us) * in.tick_factor / in.line_length, 2);
  r.rate_frame = base;
  uint32_t frame = 0;
  // Added in 64 bits so a line count near the 32-bit limit cannot wrap into the short branch. With
  // base 533, 10 lines give shutter 523 and frame 533.
  if (uint64_t(r.lines) + 2 < base) {
    r.shutter = base - r.lines;
    frame = base;
  } else {
    frame = uint32_t(std::min<uint64_t>(uint64_t(r.lines) + 2, 0x0FFFFFFF));
    r.shutter = 0;
  }
  // Matters at the minimum of 2 lines: the shutter is base - 2, so the frame grows to base + 1 to
  // keep 3 lines beyond the shutter.
  r.frame_length = std::max(frame, r.shutter + 3);
  r.ticks = TicksOf(in.time_us, in.tick_factor);
  const uint64_t ls = uint64_t(uint32_t(in.line_length * r.shutter));
  const uint64_t readout = uint64_t(in.line_length) * 1055;
  HwList& l = r.list;
  // Sets the shutter to 30 before the frame length changes, and to its real value after the wait.
  // 30 is below each frame length computed here, so an old, longer shutter does not meet a new,
  // shorter frame.
  l.Fpga(0x100B, 0x1E).Fpga(0x100C, 0).Fpga(0x100D, 0).Fpga(0x100E, 0);
  l.Fpga(0x0500, Hi(r.frame_length)).Fpga(0x0600, Lo(r.frame_length)).Wait(5);
  l.Fpga(0x100B, Byte(r.shutter, 0)).Fpga(0x100C, Byte(r.shutter, 8)).Fpga(0x100D, Byte(r.shutter, 16));
  l.Fpga(0x100E, (r.shutter >> 24) & 0xF);
  const TickWords t48 = SplitTicks(r.ticks, TickWidth::k48);
  l.Fpga(0xEC05, t48.top).Fpga(0xEC06, t48.high).Fpga(0xEC10, t48.low);
  l.Fpga(0xEC30, Hi(ls)).Fpga(0xEC31, Lo(ls));
  l.Fpga(0xEC24, uint16_t(readout >> 32)).Fpga(0xEC0C, Hi(readout)).Fpga(0xEC25, Lo(readout));
}

}  // namespace

// The first matching source wins: the minimum frame, then a fixed value for the resolution, then
// window width or height plus the rule's addend. A fixed value of 0 means none is given, and
// resolutions above 2 share entry 2.
uint32_t ReadoutBase(const ExposureRule& rule, const ExposureInputs& in) {
  const uint8_t index = in.resolution < 3 ? in.resolution : 2;
  if (rule.readout_from_min_frame) return in.min_frame + 100;
  if (rule.readout_fixed[index] != 0) return rule.readout_fixed[index];
  return (rule.readout_from_width ? in.window_width : in.window_height) + rule.readout_add;
}

// The steps build on each other: the offset shortens the time, the lines come from what is left,
// and the frame length depends on those lines. The timing scheme has its own arithmetic and leaves
// early.
ExposureResult ComputeExposure(const ExposureRule& rule, const ExposureInputs& in) {
  ExposureResult r;
  if (rule.scheme == ExposureScheme::kTiming) {
    TimingScheme(in, r);
    return r;
  }
  const uint8_t index = in.resolution < 3 ? in.resolution : 2;
  // A line length of 0 is taken as 1, which keeps the divisions below defined.
  const uint32_t line = std::max<uint32_t>(in.line_length, 1);
  const bool ports = rule.scheme == ExposureScheme::kPorts || rule.scheme == ExposureScheme::kPortsWide;

  // 1. Offset.
  uint32_t offset = ports ? rule.offset : 0;
  // A trigger with a nonzero factor replaces the rule's fixed offset by one that grows with the
  // line length.
  if (ports && in.trigger && rule.trigger_k[index] != 0) {
    offset = uint32_t(double(line) * rule.trigger_k[index] / 74.25 + rule.trigger_add);
  }
  // Leaves 1 us to expose: a time of 10 with an offset of 14 uses offset 9.
  if (offset != 0 && offset >= in.time_us) offset = in.time_us - 1;
  r.offset = offset;
  const uint32_t t = in.time_us - offset;

  // 2. Lines.
  const double per_line = rule.lines_from_ticks ? in.tick_factor : rule.clock_mhz;
  r.lines = LinesOf(double(t) * per_line / line, 1);

  // 3. Frame length from the frame rate; 4. margin.
  uint32_t margin = rule.margin[index];
  uint32_t divisor = 1;
  // Such a rule uses margin 12 for 12-bit HDR and for resolution 0, but halves through the divisor
  // only at resolution 0.
  if (rule.hdr_divisor && (in.hdr12 || in.resolution == 0)) {
    margin = 12;
    divisor = in.resolution == 0 ? 2 : 1;
  }
  const uint32_t v = std::max(
      FrameLines({.numerator = rule.numerator, .line_length = line, .precise = in.precise, .min_frame = in.min_frame,
                  .divisor = divisor}),
      in.min_frame);
  r.rate_frame = v;
  // Compared as signed 64-bit values, so a frame shorter than the margin gives a negative limit
  // and takes the long branch. 675 lines in a frame of 2250 with margin 6 give shutter 1575.
  if (int64_t(r.lines) < int64_t(v) - int64_t(margin)) {
    r.shutter = v - r.lines;
    r.frame_length = v;
  } else {
    const uint32_t add = rule.hdr_divisor ? margin : rule.long_add[index];
    // A long exposure stretches the frame: 67,500 lines plus 6 make 67,506. The sum is taken in 64
    // bits and then held to the rule's cap.
    r.frame_length = uint32_t(std::min<uint64_t>(uint64_t(r.lines) + add, rule.long_cap));
    r.shutter = margin;
  }

  // 5. Timer ticks; 6. loop period.
  r.ticks = TicksOf(t, in.tick_factor);
  const TickWords t32 = SplitTicks(r.ticks);
  r.loop_period = LoopPeriod(in.precise, in.tick_factor);
  const uint32_t s = r.shutter;
  const uint32_t v_out = r.frame_length;
  const uint64_t ls = uint64_t(uint32_t(line * s));
  HwList& l = r.list;

  if (rule.scheme == ExposureScheme::kDirect || rule.scheme == ExposureScheme::kBank0101) {
    uint64_t readout = uint64_t(line) * in.min_frame;
    if (rule.readout == ReadoutValue::kLine2175) readout = uint64_t(line) * 2175;
    if (rule.readout == ReadoutValue::kD16) {
      const uint64_t base = in.resolution == 1 ? 3570 : 4650;
      // In the short branch v_out - s is the line count. The ticks cancel most of line x lines
      // when they run at the rate the lines were counted with, which leaves about line x base.
      readout = uint64_t(line) * (base + v_out) - uint64_t(line) * s - r.ticks;
    }
    if (rule.scheme == ExposureScheme::kDirect) {
      // The writes of 1 and 0 to 0x3001 enclose the shutter bytes; the frame length follows after
      // the release. Only 20 bits of the shutter are sent.
      l.Sensor(0x3001, 1).Sensor(0x3050, Byte(s, 0)).Sensor(0x3051, Byte(s, 8)).Sensor(0x3052, (s >> 16) & 0xF);
      l.Sensor(0x3001, 0).Fpga(0x0500, Hi(v_out)).Fpga(0x0600, Lo(v_out));
    } else {
      // Each port word carries a register address in its high byte and the data in its low byte,
      // so three words move the 24-bit shutter.
      l.Fpga(0x1002, 0x0101).Fpga(0x1002, 0x2000 | Byte(s, 0)).Fpga(0x1002, 0x2100 | Byte(s, 8));
      l.Fpga(0x1002, 0x2200 | Byte(s, 16)).Fpga(0x1002, 0x0100);
      l.Fpga(0x4000, Hi(v_out)).Fpga(0x5000, Lo(v_out));
    }
    l.Fpga(0xEC06, t32.high).Fpga(0xEC10, t32.low).Fpga(0xEC30, Hi(ls)).Fpga(0xEC31, Lo(ls));
    l.Fpga(0xEC24, uint16_t(readout >> 32)).Fpga(0xEC0C, Hi(readout)).Fpga(0xEC25, Lo(readout));
    return r;
  }

  // Port schemes: the readout time W and the FPGA timers.
  const uint32_t base = ReadoutBase(rule, in);
  // The time of base lines in ticks: 1100 x 74.25 x 2000 / 74.25 = 2,200,000. The sensor clock
  // sets how long a line lasts, the tick factor how it is counted.
  const uint64_t w = uint64_t(double(line) * in.tick_factor * base / rule.clock_mhz);
  const uint32_t offset_ticks = uint32_t(int64_t(double(offset) * in.tick_factor));
  if (rule.scheme == ExposureScheme::kPorts) {
    // Shutter and frame length share one hold, so neither is released without the other.
    l.Fpga(0x1002, rule.hold_on).Fpga(0x1004, 0x4000 | Byte(s, 0)).Fpga(0x1004, 0x4100 | Byte(s, 8));
    l.Fpga(0x1004, 0x4200 | Byte(s, 16)).Fpga(0x1002, 0xD400 | Byte(v_out, 0)).Fpga(0x1002, 0xD500 | Byte(v_out, 8));
    l.Fpga(0x1002, 0xD600 | Byte(v_out, 16)).Fpga(0x1002, rule.hold_off);
    l.Fpga(rule.expo_high, t32.high).Fpga(rule.expo_low, t32.low).Fpga(0xEC26, offset_ticks);
  } else {
    // The shutter goes out twice, to 0x8D to 0x8F and to 0x90 to 0x92, inside the same hold.
    l.Fpga(0x1002, 0x0801).Fpga(0x1002, 0x8D00 | Byte(s, 0)).Fpga(0x1002, 0x8E00 | Byte(s, 8));
    l.Fpga(0x1002, 0x8F00 | Byte(s, 16)).Fpga(0x1002, 0x1000 | Byte(v_out, 0)).Fpga(0x1002, 0x1100 | Byte(v_out, 8));
    l.Fpga(0x1002, 0x1200 | Byte(v_out, 16)).Fpga(0x1002, 0x9000 | Byte(s, 0)).Fpga(0x1002, 0x9100 | Byte(s, 8));
    l.Fpga(0x1002, 0x9200 | Byte(s, 16)).Fpga(0x1002, 0x0800);
    // This scheme sends a constant 14 us as ticks (700 at 50 per us), where the other port scheme
    // sends the computed offset.
    l.Fpga(0xEC05, t32.high).Fpga(0xEC06, t32.low).Fpga(0xEC26, uint32_t(int64_t(14 * in.tick_factor)));
  }
  l.Fpga(rule.readout_high, Hi(w)).Fpga(0xEC25, Lo(w));
  // 0xEC30 and 0xEC31 take the shutter in lines here, while the direct and bank schemes send line
  // length x shutter.
  l.Fpga(0xEC35, Hi(r.loop_period)).Fpga(0xEC36, Lo(r.loop_period)).Fpga(0xEC30, Hi(s)).Fpga(0xEC31, Lo(s));
  // Both steps return the delays, but only the inside-list step adds them as rows; for the
  // after-list step the caller has to use r.strobe.
  if (rule.strobe == StrobeStep::kAfterList || rule.strobe == StrobeStep::kInsideList) {
    r.strobe = StrobeAfterExposure(rule.strobe_clock, in, s, v_out);
  }
  if (rule.strobe == StrobeStep::kInsideList) {
    l.Fpga(0xEC1C, Hi(r.strobe.delay0)).Fpga(0xEC1D, Lo(r.strobe.delay0));
    l.Fpga(0xEC20, Hi(r.strobe.delay1)).Fpga(0xEC21, Lo(r.strobe.delay1));
  }
  return r;
}

// ---- Gain --------------------------------------------------------------------------

uint16_t ProductCode03(uint32_t product) {
  // Zero has no logarithm and maps to code 0. The cap of 5000 holds the code at 113; a product of
  // 2000 gives 86.
  return product == 0 ? 0 : GainSteps(double(std::min<uint32_t>(product, 5000)), kSteps03dB);
}

std::array<uint16_t, 2> D2GainSteps(uint16_t gain, uint8_t conversion_gain, bool low_noise) {
  // The HDR setting uses a fixed pair whatever the gain, unless low noise is on, which falls
  // through to the calculated steps.
  if (conversion_gain == 2 && !low_noise) return {62, 4};
  // Unfloored: a gain of 37 % or less rounds below 0 and wraps to 16 bits.
  const SteppedPair p = GainCodeOf(QuarterSteps(false), gain);
  return {p.first, p.second};
}

namespace {

// The mask sets the code width: 1 allows 9 bits, 7 allows 11. The hold at 0x3001 keeps the two
// bytes of one code together.
HwList SensorGain(uint16_t low_reg, uint16_t code, uint16_t high_mask) {
  HwList l;
  return l.Sensor(0x3001, 1).Sensor(low_reg, code & 0xFF).Sensor(uint16_t(low_reg + 1), (code >> 8) & high_mask).Sensor(0x3001, 0);
}

// Adding 0x100 to the word moves to the next register address. Code 279 (0x117) with low word
// 0x0800 becomes 0x0817 and 0x0901, so a code has 9 bits here.
HwList BankGain(uint16_t hold, uint16_t bank, uint16_t low_word, uint16_t code) {
  HwList l;
  return l.Fpga(0x1002, hold | 1)
      .Fpga(bank, low_word | (code & 0xFF))
      .Fpga(bank, uint16_t(low_word + 0x100) | ((code >> 8) & 1))
      .Fpga(0x1002, hold);
}

void Append(HwList& to, const HwList& from) {
  for (const HwTriple& t : from.triples()) to.Add(t);
}

}  // namespace

HwList ProductBlockPort(uint32_t product) {
  // A product of 0 (black level 0) is code 0: the logarithm has no value there.
  const uint16_t code = product == 0 ? 0 : GainSteps(double(std::min<uint32_t>(product, 2510)), kSteps01dB);
  // The cap of 2510 limits the code to 279, which fits the 9 bits that BankGain sends.
  return BankGain(0x0800, 0x1004, 0x0800, code);
}

HwList ProductBlockSensor(uint32_t product) { return SensorGain(0x3072, ProductCode03(product), 7); }

HwList GainList(GainForm form, const GainInputs& in) {
  const double g = in.gain;
  const uint16_t code03 = GainSteps(g, kSteps03dB);
  const uint16_t code01 = GainSteps(g, kSteps01dB);
  switch (form) {
    case GainForm::kD1: return SensorGain(0x3090, code03, 1);
    case GainForm::kCg167: return SensorGain(0x3070, GainSteps(in.conversion_gain == 1 ? g * kHighCgFactor : g, kSteps03dB), 7);
    case GainForm::kAlways167: return SensorGain(0x3070, GainSteps(g * kHighCgFactor, kSteps03dB), 7);
    case GainForm::kPlain3070: return SensorGain(0x3070, code03, 7);
    case GainForm::kCgNotLow: return SensorGain(0x306C, GainSteps(in.conversion_gain != 0 ? g * kHighCgFactor : g, kSteps03dB), 7);
    case GainForm::kD17: {
      // The black-level code depends on the gain, so it is sent again with each gain and goes
      // ahead of it.
      HwList l = ProductBlockSensor(uint32_t(in.gain) * in.black_level);
      Append(l, SensorGain(0x3070, code03, 7));
      return l;
    }
    case GainForm::kBank3401: return BankGain(0x3400, 0x1007, 0x1400, code01);
    case GainForm::kBankF801: return BankGain(0xF800, 0x1007, 0x1400, code01);
    case GainForm::kD6: {
      HwList l;
      // Target 0 makes these host register pairs instead of FPGA rows.
      return l.Add({0, 0x1002, 0x0101}).Add({0, 0x1002, uint16_t(0x1400 | (code01 & 0xFF))})
          .Add({0, 0x1002, uint16_t(0x1500 | (code01 >> 8))}).Add({0, 0x1002, 0x0100});
    }
    case GainForm::kD12: return BankGain(0x0800, 0x1004, 0x0400, code01);
    case GainForm::kD13: {
      HwList l = ProductBlockPort(uint32_t(in.gain) * in.black_level);
      Append(l, BankGain(0x0800, 0x1004, 0x0400, code01));
      return l;
    }
    case GainForm::kD2: {
      const auto ab = D2GainSteps(in.gain, in.conversion_gain, in.low_noise);
      HwList l;
      return l.Fpga(0x111F, ab[0]).Fpga(0x1120, ab[1]);
    }
  }
  return HwList();
}

// ---- Bandwidth ---------------------------------------------------------------------

uint32_t LineLengthFor(uint32_t base, uint8_t percent) {
  // Less bandwidth means a longer line: 1100 at 80 % is 1375, made even as 1376. A percentage of 0
  // counts as 1. The limit 0xFFFE is itself even, so the final increment cannot pass 16 bits.
  uint32_t l = base * 100u / std::max<uint8_t>(percent, 1);
  if (l > 0xFFFE) l = 0xFFFE;
  if (l == 0) l = 2;
  if ((l & 1) != 0) ++l;
  return l;
}

namespace {

// from is the inclusive lower bound of a band. Tables must run downwards and end with 0, because
// the search takes the first band that fits.
struct TimingBand {
  uint32_t from;
  uint16_t g, h;
};
constexpr TimingBand kBandsIndex0[] = {{2509, 15, 255}, {2148, 13, 124}, {1842, 11, 24}, {1547, 8, 202},
                                       {1200, 6, 20},   {954, 4, 40},    {818, 3, 24},   {689, 2, 22},
                                       {576, 1, 52},    {570, 1, 41},    {522, 0, 203},  {0, 0, 0}};
constexpr TimingBand kBandsBinned[] = {{3026, 15, 255}, {2446, 11, 79}, {2037, 8, 206}, {1748, 7, 123},
                                       {1492, 6, 81},   {1271, 5, 129}, {1110, 4, 191}, {949, 4, 13},
                                       {843, 3, 106},   {770, 3, 54},   {689, 2, 212},  {634, 2, 159},
                                       {529, 2, 64},    {0, 0, 0}};

}  // namespace

// A line length of 1000 falls in the band from 954 at resolution 0, giving {4, 40}, and in the
// band from 949 otherwise, giving {4, 13}.
std::array<uint16_t, 2> LineTimingPair(uint32_t line_length, uint8_t resolution) {
  const std::span<const TimingBand> bands = resolution == 0 ? std::span<const TimingBand>(kBandsIndex0)
                                                            : std::span<const TimingBand>(kBandsBinned);
  for (const TimingBand& b : bands) {
    if (line_length >= b.from) return {b.g, b.h};
  }
  return {0, 0};
}

// Rounds down so the frame stays at or above its minimum: 742,500,000 / (2000 x 1100) gives 337. A
// zero factor answers 0 instead of dividing.
uint32_t MaxPreciseOf(uint32_t numerator, uint32_t min_frame, uint32_t line_length, uint32_t divisor) {
  const uint64_t d = uint64_t(min_frame) * line_length * divisor;
  return d == 0 ? 0 : uint32_t(numerator / d);
}

uint32_t MinPreciseOf(uint32_t numerator, uint32_t base_line, uint64_t largest_frame) {
  // A 32-bit times a 64-bit factor can need more than 64 bits. The quotient is then raised by one,
  // so the resulting frame stays below the largest.
  const unsigned __int128 d = (unsigned __int128)base_line * largest_frame;
  return d == 0 ? 1 : uint32_t(numerator / d) + 1;
}

// ---- Frame ring ---------------------------------------------------------------------

Ring ComputeRing(RingForm form, const RingInputs& in) {
  Ring r;
  if (form == RingForm::kNone) return r;
  const uint32_t p = in.width * in.height;
  uint32_t image = in.deep ? p * 2 : p;
  // This form sizes the image by its format: 3 bytes per pixel for 8, 2 for 2, otherwise 1. The
  // deep flag is not used.
  if (form == RingForm::kC) image = in.format == 8 ? p * 3 : (in.format == 2 ? p * 2 : p);
  const RingLayout ring = FrameRing(image, in.margin);
  r.frame_bytes = ring.slot_bytes;
  r.count = ring.depth;
  // Realtime writes a depth of 0 to the hardware, while r.count still reports the calculated
  // depth. The mask sends the frame size in steps of 8 bytes.
  r.bulk.Fpga(0xB600, in.realtime ? 0 : r.count).Fpga(0xB800, r.frame_bytes & 0xFFF8).Fpga(0xBA00, r.frame_bytes >> 16);
  r.bulk.Fpga(0xBC00, Lo(ring.ring_bytes)).Fpga(0xBE00, Hi(ring.ring_bytes));
  if (form == RingForm::kD) {
    const LinePackingValues packing = LinePacking(in.width, in.height, in.deep);
    r.packing[0] = std::array<uint16_t, 2>{0x5A00, packing.word};
    r.packing[1] = std::array<uint16_t, 2>{0x5C00, packing.rows};
    return r;
  }
  // Counts the frame in units of 16 bytes, plus 4. At 1920 x 1080 with one byte per pixel that is
  // 129,604, split into remainder 4 (sent as 0x0400) and 2025 groups of 64.
  const uint32_t units = (form == RingForm::kC ? image / 16 : (in.deep ? p / 8 : p / 16)) + 4;
  const std::array<uint16_t, 2> a = {0x5A00, uint16_t((units % 64) << 8)};
  const std::array<uint16_t, 2> b = {0x5C00, uint16_t(units / 64)};
  const std::array<uint16_t, 2> c = {0x5E00, uint16_t((units / 64) >> 16)};
  // This form sends the packing words within the bulk block; the remaining forms return them as
  // separate pairs, and only kB includes the third.
  if (form == RingForm::kE) {
    r.bulk.Fpga(a[0], a[1]).Fpga(b[0], b[1]).Fpga(c[0], c[1]);
    return r;
  }
  r.packing[0] = a;
  r.packing[1] = b;
  if (form == RingForm::kB) r.packing[2] = c;
  return r;
}

}  // namespace ostrel
