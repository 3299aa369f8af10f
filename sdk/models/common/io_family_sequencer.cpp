/*
 * Turns one sequencer entry into register values by arithmetic alone, with no state kept between
 * calls. A member number selects a row of forms, and that row steers both the time and the gain
 * calculation. An exposure time becomes a tick count k and, outside the tick form, a line count x,
 * from which the frame length v and the shutter value s = v - x follow. The gain becomes a single
 * 16-bit code. The caller sends the results, and the time rows must keep their order.
 */
#include "models/common/io_family_sequencer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "models/frame/gain_codes.h"
#include "models/common/io_family_timing.h"

namespace ostrel {

namespace {

using TSeq = SeqTimeForm;
using L = SeqLead;
using G = SeqGainForm;

// Row d - 1 belongs to member d, so the order matters. In the line rows the numerator is the clock
// x 10,000,000 (74.25 gives 742,500,000). The rows with clock 0 still carry a numerator for the
// frame length, but count their lines with the tick factor.
constexpr std::array<SequencerForms, 21> kFormsSeq = {{
    {TSeq::kLine, L::kNone, 24.0079, 240079000, 8, G::k03dB, false},       // D1
    {TSeq::kWindow, L::kNone, 0, 0, 0, G::kD2, true},                      // D2
    {TSeq::kTick, L::kFive, 0, 0, 0, G::k01dBPlusOne, true},               // D3
    {TSeq::kTick, L::kD4, 0, 0, 0, G::k01dBPlusOne, true},                 // D4
    {TSeq::kTick, L::kD5, 0, 0, 0, G::k01dBPlusOne, true},                 // D5
    {TSeq::kLine, L::kNone, 24.609, 246090000, 8, G::k01dB, false},        // D6
    {TSeq::kTick, L::kFive, 0, 0, 0, G::k01dBPlusOne, true},               // D7
    {TSeq::kTick, L::kFive, 0, 0, 0, G::k01dBPlusOne, true},               // D8
    {TSeq::kTick, L::kFive, 0, 0, 0, G::k01dBPlusOne, true},               // D9
    {TSeq::kTick, L::kD4, 0, 0, 0, G::k01dBPlusOne, true},                 // D10
    {TSeq::kLine, L::kNone, 74.25, 742500000, 6, G::k03dBCgHigh, false},   // D11
    {TSeq::kTick, L::kFive, 0, 0, 0, G::k01dBPlusOne, true},               // D12
    {TSeq::kTick, L::kFive, 0, 0, 0, G::k01dBPlusOne, true},               // D13
    {TSeq::kTick, L::kD14, 0, 0, 0, G::k01dBPlusOne, true},                // D14
    {TSeq::kLine, L::kNone, 74.25, 742500000, 6, G::k03dBHigh, false},     // D15
    {TSeq::kLine, L::kNone, 0, 240000000, 8, G::k03dBCgNotLow, false},     // D16
    {TSeq::kLine, L::kNone, 74.25, 742500000, 6, G::k03dB, false},         // D17
    {TSeq::kLine, L::kNone, 74.25, 742500000, 6, G::k03dB, false},         // D18
    {TSeq::kTick, L::kD5, 0, 0, 0, G::k01dBPlusOne, true},                 // D19
    {TSeq::kWindow, L::kNone, 0, 0, 0, G::kD2, true},                      // D20
    {TSeq::kLine, L::kNone, 0, 240000000, 8, G::k03dBCgNotLow, false},     // D21
}};

// A count of ticks or lines carried in 32 bits; beyond it, none fits (0) or it
// saturates, as the caller says.
uint32_t Fit32(double v, uint32_t beyond) {
  // The bounds come before the conversion because a double outside the 32-bit range has no defined
  // result. A negative value becomes 0: 3 us less a lead of 5 at 50 ticks per us is -100, hence 0.
  return v >= 4294967296.0 ? beyond : uint32_t(std::max(v, 0.0));
}

// The lead time of the tick form in microseconds (never more than t - 1).
uint32_t LeadUs(SeqLead lead, const SequencerTimeInputs& in) {
  const double l = in.line_length;
  // A time of 0 is handled apart, since 0 - 1 would wrap to the largest lead.
  const uint32_t most = in.time_us == 0 ? 0 : in.time_us - 1;
  double o = 0;
  switch (lead) {
    case L::kNone: return 0;
    case L::kFive: return 5;  // a shorter entry gives k = 0
    // The lead grows with the line length: 1000 at a resolution other than 1 gives trunc(175.08 +
    // 1.55) = 176 us.
    case L::kD4: o = std::trunc((in.resolution == 1 ? 17.0 : 13.0) / 74.25 * l + 1.55); break;
    case L::kD5:
      if (!in.trigger) return std::min<uint32_t>(3, most);
      o = std::trunc(l * (in.resolution != 0 ? 4.0 : 2.0) / 74.25 + 2.46);
      break;
    case L::kD14:
      if (!in.trigger) return std::min<uint32_t>(3, most);
      o = std::trunc((in.resolution != 0 ? 6.0 : 4.0) * l / 74.25 + 2.53);
      break;
  }
  return std::min<uint32_t>(Fit32(o, most), most);
}

}  // namespace

// at() throws for d outside 1 to 21; 0 also ends there, as d - 1 becomes a huge index.
const SequencerForms& SequencerFormsOf(int d) { return kFormsSeq.at(size_t(d - 1)); }

HwList SequencerTimeList(const SequencerForms& forms, const SequencerTimeInputs& in) {
  HwList l;
  const double t = in.time_us;
  const double f = in.tick_factor;
  const uint32_t line = in.line_length;
  if (forms.time == TSeq::kTick) {
    // The subtraction is done in double, so a lead longer than the time goes negative and is cut
    // to 0 instead of wrapping.
    const uint32_t k = Fit32(std::trunc((t - LeadUs(forms.lead, in)) * f), 0xFFFFFFFF);
    return l.Fpga(0xEC52, in.entry).Fpga(0xEC44, k >> 16).Fpga(0xEC46, k & 0xFFFF);
  }
  const uint32_t k = Fit32(std::trunc(t * f), 0xFFFFFFFF);
  const double per_line = line == 0 ? 0 : (forms.clock_mhz != 0 ? t * forms.clock_mhz : t * f) / line;
  // Adding 0.5 before trunc rounds to the nearest line. Past 32 bits x is 0, unlike k, which
  // saturates.
  uint32_t x = Fit32(std::trunc(per_line + 0.5), 0);
  uint32_t v = 0, s = 0;
  if (forms.time == TSeq::kLine) {
    x = std::max<uint32_t>(x, 1);
    // A zero precise value or line length asks for no frame rate: the minimum frame.
    const uint32_t lp = line * in.precise;
    // 742,500,000 / (1100 x 300) = 2250 lines, so a precise value of 300 stands for 30.0 frames a
    // second.
    const uint32_t frame = lp == 0 ? 0 : forms.k_numerator / lp;
    v = std::max(frame, in.min_frame);
    const uint32_t m = forms.margin;
    const uint32_t cap = forms.clock_mhz == 0 ? 0xFFFFF : 0xFFFFFFFF;
    // v > m is tested first because v - m is unsigned and would wrap for a short frame. With x =
    // 675, v = 2250 and m = 6, s is 1575.
    if (v > m && x < v - m) {
      s = v - x;
    } else {
      // Comparing with cap - m keeps x + m from passing the cap or wrapping.
      v = x > cap - m ? cap : x + m;
      s = m;
    }
  } else {
    const uint32_t b = in.window_frame;
    // The limit keeps s at 3 or more here: the largest x is b + 27, and v is b + 30.
    if (x < b + 28) {
      v = b + 30;
      s = v - x;
    } else {
      v = x >= 0x0FFFFFFD ? 0x0FFFFFFF : x + 2;
      s = 0;
    }
  }
  // The line form goes as host register pairs (target 0), the window form as one bulk.
  const uint16_t target = forms.time == TSeq::kLine ? 0 : kTargetFpga;
  const auto put = [&](uint16_t reg, uint32_t value) { l.Add({target, reg, uint16_t(value)}); };
  const uint32_t ls = line * s;
  put(0xEC52, in.entry);
  put(0xEC44, k >> 16);
  put(0xEC46, k & 0xFFFF);
  // The window form also sends bit 16 of s, ahead of the low word.
  if (forms.time == TSeq::kWindow) put(0xEC47, (s >> 16) & 1);
  put(0xEC48, s & 0xFFFF);
  put(0xEC49, v >> 16);
  put(0xEC4A, v & 0xFFFF);
  put(0xEC40, ls >> 16);
  put(0xEC41, ls & 0xFFFF);
  return l;
}

uint16_t SequencerGainCode(SeqGainForm form, uint16_t gain, uint8_t cg, bool hdr) {
  const double g = gain;
  switch (form) {
    case G::k03dB: return GainSteps(g, kSteps03dB);
    case G::k03dBHigh: return GainSteps(g * kHighCgFactor, kSteps03dB);
    // Any nonzero setting is scaled here, HDR (2) included, while the next form scales for 1 only.
    // At 100 % and setting 2 this gives 14, the next one 0.
    case G::k03dBCgNotLow: return GainSteps(cg != 0 ? g * kHighCgFactor : g, kSteps03dB);
    case G::k03dBCgHigh: return GainSteps(cg == 1 ? g * kHighCgFactor : g, kSteps03dB);
    case G::k01dB: return GainSteps(g, kSteps01dB);
    case G::k01dBPlusOne: return uint16_t(GainSteps(g, kSteps01dB) + 1);
    case G::kD2: {
      // HDR yields the fixed pair {62, 4}, packed as 4 x 256 + 62 = 0x043E. Low noise is passed as
      // false, so it has no effect on entries.
      const auto lh = D2GainSteps(gain, hdr ? 2 : 0, false);  // {low byte, high byte}
      return uint16_t(lh[1] * 256 + lh[0]);
    }
  }
  return 0;
}

}  // namespace ostrel
