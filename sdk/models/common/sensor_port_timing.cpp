/*
 * Turns an exposure, gain or trigger request into numbers and register lists for one sensor row.
 * ExposureOf120B does the arithmetic and touches no register; ExposureList120B then packs its
 * result, so the lists can be checked with made-up numbers. The list builders wrap sensor bytes in
 * the row's hold so that they form one group, and FPGA words follow after the release. Nothing
 * here keeps state: each result depends on the row and the arguments.
 */
#include "models/common/sensor_port_timing.h"

#include <algorithm>
#include <cmath>

#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_c {

using uncooled_a::Page;

const Timing120B kTiming120B{.readout_lines = {1142, 598}};
const Timing120B kTiming10C8{};
const Timing120B kTiming125C{.shs_long = 10, .readout_lines = {1596, 824}};
const Timing120B kTiming10CA{.readout_lines = {2110, 1082}};
// The 0 for index 0 is never read: a nonzero readout_over_height makes ExposureOf120B use the
// window height there.
const Timing120B kTiming125E{.shs_long = 10, .readout_lines = {0, 1080}, .readout_over_height = 60};
const Timing120B kTiming1266{.offset_us = 5,
                             .vmax_cap = 0xFFFFFF,
                             .readout_lines = {700, 700},
                             .hold = 0x34,
                             .shs = {4, 0x40, 0xFF},
                             .vmax = {2, 0xD4, 0xFF},
                             .gain_page = 7,
                             .gain_first = 0x14,
                             .sync = SyncForm120B::kHold34};

namespace {

HwList& Hold120B(HwList& l, const Timing120B& row, bool on) { return Page(l, 2, row.hold, on ? 1 : 0); }

// Low byte first: 0x12345 at 0x8D becomes 0x45, 0x23 and 0x01 at 0x8D, 0x8E and 0x8F.
HwList& Bytes120B(HwList& l, const SensorBytes120B& at, uint32_t v) {
  Page(l, at.page, at.first, v & 0xFF);
  Page(l, at.page, uint8_t(at.first + 1), (v >> 8) & 0xFF);
  return Page(l, at.page, uint8_t(at.first + 2), (v >> 16) & at.top_mask);
}

// The exposure past the offset in microseconds; none at or below it.
double PastOffset120B(const Timing120B& row, uint32_t time_us) {
  return time_us > row.offset_us ? double(time_us - row.offset_us) : 0.0;
}

}  // namespace

Exposure120B ExposureOf120B(const Timing120B& row, const ExposureIn120B& in) {
  Exposure120B e;
  const double t = PastOffset120B(row, in.time_us);
  // Rounds to the nearest line: 8960 us less 14 at line length 424 is 1566.6 lines, so 1567.
  const double lines = in.line_length == 0 ? 0.0 : std::floor(t * kSensorClock14D5 / in.line_length + 0.5);
  e.lines = std::max<uint32_t>(lines <= double(UINT32_MAX) ? uint32_t(lines) : 0, 1);
  e.exposure_ticks = SplitTicks(TicksOf(t, in.io_clock)).value;
  e.offset_ticks = uint32_t(TicksOf(double(row.offset_us), in.io_clock));
  const uint32_t v = FrameLines(
      {.numerator = kFrameNumerator14D5, .line_length = in.line_length, .precise = in.precise, .min_frame = in.min_frame});
  e.vmax = std::max(v, in.min_frame);
  // The first test keeps the unsigned subtraction from wrapping when the frame is 15 lines or
  // shorter.
  if (e.vmax > kFrameMargin120B && e.lines < e.vmax - kFrameMargin120B) {
    e.shs = e.vmax - e.lines;
  } else {
    // Comparing with the cap before adding the margin keeps a huge line count from wrapping in 32
    // bits.
    e.vmax = e.lines >= row.vmax_cap - kFrameMargin120B ? row.vmax_cap : e.lines + kFrameMargin120B;
    e.shs = in.index != 0 && row.shs_long_binned != 0 ? row.shs_long_binned : row.shs_long;
  }
  const uint32_t n = in.index == 0 && row.readout_over_height != 0 ? in.window_height + row.readout_over_height
                                                                   : row.readout_lines[in.index == 0 ? 0 : 1];
  // Line length over sensor clock is the line time in microseconds; times the I/O clock and n it
  // gives ticks, 451695 for 424, 50 and 1582.
  e.frame_ticks = SplitTicks(TicksOf(double(in.line_length) * in.io_clock * n / kSensorClock14D5, 1.0)).value;
  return e;
}

HwList ExposureList120B(const Timing120B& row, const Exposure120B& e) {
  HwList l;
  Hold120B(l, row, true);
  Bytes120B(l, row.shs, e.shs);
  Bytes120B(l, row.vmax, e.vmax);
  Hold120B(l, row, false);
  const TickWords x = SplitTicks(e.exposure_ticks), f = SplitTicks(e.frame_ticks);
  return l.Fpga(0xEC05, x.high)
      .Fpga(0xEC06, x.low)
      .Fpga(0xEC26, e.offset_ticks)
      .Fpga(0xEC24, f.high)
      .Fpga(0xEC25, f.low);
}

HwList GainList120B(const Timing120B& row, uint32_t gain_percent) {
  const uint16_t code = GainSteps(double(gain_percent), kSteps01dB);
  HwList l;
  Hold120B(l, row, true);
  Page(l, row.gain_page, row.gain_first, code & 0xFF);
  // The code has nine bits: 5000 % gives 339, sent as 0x53 and then 1.
  Page(l, row.gain_page, uint8_t(row.gain_first + 1), (code >> 8) & 1);
  return Hold120B(l, row, false);
}

HwList TriggerSyncList120B(const Timing120B& row, bool on) {
  if (row.sync == SyncForm120B::kStandbyPair) return TriggerSync14D5(on);
  const uint32_t v = on ? 1 : 0;
  HwList l;
  Page(l, 2, 0x00, 1);
  Page(l, 2, 0x0C, 1);
  Hold120B(l, row, true);
  Page(l, 6, 0x00, v);
  // Data is 0x31 when off and 0x33 when on.
  Page(l, 4, 0x30, 0x31 + 2 * v);
  Hold120B(l, row, false);
  Page(l, 2, 0x00, 0);
  l.Wait(30);
  Page(l, 2, 0x0C, 0);
  return l.Fpga(0xEC00, v);
}

uint64_t SequencerTicks120B(const Timing120B& row, uint32_t time_us, double io_clock) {
  return TicksOf(PastOffset120B(row, time_us), io_clock);
}

}  // namespace ostrel::models::uncooled_c
