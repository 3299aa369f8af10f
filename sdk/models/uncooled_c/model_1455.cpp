/*
 * Turns exposure, gain, strobe, line length, buffer ring and window requests for camera 1455 into
 * register values, mostly returned as HwLists of writes that nothing here sends. The functions
 * keep no state, so the caller carries results from one to the next. ExposureOf1455 gives the
 * shutter line shs and frame length vmax that TimingList1455 writes and the strobe functions take
 * as input. A new exposure or line length therefore means computing the strobe ticks again.
 */
#include "models/uncooled_c/model_1455.h"

#include <algorithm>

#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/group1/io_family_timing.h"
#include "models/uncooled_a/io_line_design.h"

namespace ostrel::models::uncooled_c {

namespace {

constexpr uint16_t kPort1455 = 0x1002;    // the sensor's timing port
constexpr uint16_t kWindow1455 = 0x1005;  // the sensor's window port

uint16_t Hi1455(uint64_t v) { return uint16_t((v >> 16) & 0xFFFF); }
uint16_t Lo1455(uint64_t v) { return uint16_t(v & 0xFFFF); }

// t - 14 us in engine ticks, 0 at or below the offset, saturated at 32 bits.
uint32_t EngineTicks1455(uint32_t time_us) {
  // Subtracting only above the offset keeps the unsigned difference from wrapping: 10 us gives 0,
  // not a huge count.
  const uint32_t t = time_us > kOffsetUs1455 ? time_us - kOffsetUs1455 : 0;
  return uint32_t(SplitTicks(TicksOf(t, kIoClock1455)).value);
}

// The cast drops the fraction instead of rounding it.
uint16_t GainCode1455(uint32_t gain_percent) {
  return uint16_t(200.0 * GainLawValue(GainLaw::kLog10Ratio, double(gain_percent)));
}

}  // namespace

// An index above 1 falls back to readout 0, so callers such as AlignRoi1455 need no range check of
// their own.
const Readout1455& ReadoutOf1455(uint8_t index) { return kReadouts1455[index < 2 ? index : 0]; }

uint32_t TriggerFrameLines1455(uint32_t window_height, bool binned) { return binned ? 1080 : window_height + 60; }

// Stays below TriggerFrameLines1455 for the same window: 302 against 316 lines at height 256.
// Binned, both are fixed and ignore the height.
uint32_t VmaxMin1455(uint32_t window_height, bool binned) { return binned ? 1070 : window_height + 46; }

Exposure150F ExposureOf1455(uint32_t time_us, uint32_t line_length, uint32_t precise, uint32_t vmax_min,
                            uint32_t trigger_frame_lines) {
  return ExposureOf150F({.time_us = time_us,
                         .line_length = line_length,
                         .precise = precise,
                         .vmax_min = vmax_min,
                         .trigger_frame_lines = trigger_frame_lines,
                         .margin = kMarginLines1455,
                         .offset_us = kOffsetUs1455,
                         .io_clock = kIoClock1455,
                         .pixel_clock = kPixelClock1455,
                         .frame_numerator = kFrameNumerator1455,
                         .max_frame_lines = kMaxFrameLines1455,
                         .long_shutter = kShutterLines1455});
}

HwList TimingList1455(const Exposure150F& e) {
  const uint32_t ticks = uint32_t(SplitTicks(e.expo_ticks).value);
  const uint32_t readout = uint32_t(SplitTicks(e.frame_ticks).value);
  const uint32_t loop = uint32_t(SplitTicks(e.period_ticks).value);
  HwList l;
  l.Fpga(kPort1455, 0x0801);
  // shs and vmax go out low byte first, the register number in the high byte, and are cut to 20
  // bits: shs 0x12345 becomes 0x8D45, 0x8E23, 0x8F01. The writes stay between 0x0801 and 0x0800,
  // as in LineLengthList1455.
  l.Fpga(kPort1455, 0x8D00 | (e.shs & 0xFF)).Fpga(kPort1455, 0x8E00 | ((e.shs >> 8) & 0xFF));
  l.Fpga(kPort1455, 0x8F00 | ((e.shs >> 16) & 0x0F));
  l.Fpga(kPort1455, 0x1000 | (e.vmax & 0xFF)).Fpga(kPort1455, 0x1100 | ((e.vmax >> 8) & 0xFF));
  l.Fpga(kPort1455, 0x1200 | ((e.vmax >> 16) & 0x0F));
  l.Fpga(kPort1455, 0x0800);
  l.Fpga(0xEC06, Hi1455(ticks)).Fpga(0xEC10, Lo1455(ticks));
  l.Fpga(0xEC26, uint32_t(SplitTicks(e.offset_ticks).value));
  l.Fpga(0xEC0C, Hi1455(readout)).Fpga(0xEC25, Lo1455(readout));
  l.Fpga(0xEC35, Hi1455(loop)).Fpga(0xEC36, Lo1455(loop));
  // shs is sent a second time, as 16-bit halves, and must match the value written to the timing
  // port above.
  return l.Fpga(0xEC30, Hi1455(e.shs)).Fpga(0xEC31, Lo1455(e.shs));
}

// The delay is counted from the shutter line shs, while the duration below depends on the frame
// length vmax.
uint32_t StrobeDelayTicks1455(bool trigger, uint32_t delay_us, uint32_t shs, uint32_t line_length) {
  return StrobeDelay0Ticks(kPixelClock1455, kIoClock1455, trigger, shs, line_length, delay_us);
}

uint32_t StrobeDurationTicks1455(bool trigger, uint32_t duration_us, uint32_t vmax, uint32_t line_length) {
  return StrobeDelay1Ticks(kPixelClock1455, kIoClock1455, trigger, vmax, line_length, duration_us);
}

HwList StrobeList1455(uint16_t high, uint16_t low, uint32_t ticks) {
  HwList l;
  return l.Fpga(high, Hi1455(ticks)).Fpga(low, Lo1455(ticks));
}

HwList GainList1455(uint32_t gain_percent) {
  // Clamped before narrowing, since 65536 would otherwise become gain 0.
  return GainList(GainForm::kD12, {.gain = uint16_t(std::min<uint32_t>(gain_percent, 0xFFFF))});
}

HwList SequencerExposureList1455(uint16_t index, uint32_t time_us) {
  const uint32_t ticks = EngineTicks1455(time_us);
  HwList l;
  // The value registers are the same for every step, so the index has to go out ahead of them.
  return l.Fpga(0xEC52, index).Fpga(0xEC44, Hi1455(ticks)).Fpga(0xEC46, Lo1455(ticks));
}

HwList SequencerGainList1455(uint16_t index, uint32_t gain_percent) {
  HwList l;
  // The code is sent one higher than computed, so code 0 is written as 1.
  return l.Fpga(0xEC52, index).Fpga(0xEC42, 0).Fpga(0xEC43, uint16_t(GainCode1455(gain_percent) + 1));
}

// Depth matters only without USB 3, where deep samples double the line: 5200 becomes 10400
// unbinned.
uint32_t LineLengthBase1455(bool usb3, bool binned, bool deep) {
  if (usb3) return binned ? 792 : 996;
  return (binned ? 2600u : 5200u) * (deep ? 2u : 1u);
}

uint32_t LineLength1455(uint32_t base, uint8_t percent) { return LineLengthFor(base, percent); }

HwList LineLengthList1455(uint32_t line_length) {
  HwList l;
  // Only the low 16 bits are sent: 996 (0x03E4) gives 0x14E4 and 0x1503.
  return l.Fpga(kPort1455, 0x0801)
      .Fpga(kPort1455, 0x1400 | (line_length & 0xFF))
      .Fpga(kPort1455, 0x1500 | ((line_length >> 8) & 0xFF))
      .Fpga(kPort1455, 0x0800);
}

uint32_t MaxPrecise1455(bool trigger, uint32_t trigger_frame_lines, uint32_t line_length, uint32_t vmax_min) {
  if (trigger) return uncooled_a::TriggerPreciseMax(kPixelClock1455, trigger_frame_lines, line_length);
  return MaxPreciseOf(kFrameNumerator1455, vmax_min, line_length);
}

uint32_t MinPrecise1455(bool trigger, uint32_t line_length, uint32_t line_length_base) {
  if (trigger) return uncooled_a::TriggerPreciseMin(kPixelClock1455, line_length);
  // The video minimum uses the base line length and ignores the current one; the trigger branch
  // does the reverse.
  return MinPreciseOf(kFrameNumerator1455, line_length_base, kLargestFrame1455);
}

Ring1455 RingOf1455(uint32_t w, uint32_t h, bool deep, bool realtime) {
  const Ring ring =
      ComputeRing(RingForm::kD, {.width = w, .height = h, .deep = deep, .realtime = realtime, .margin = kRingMargin1455});
  Ring1455 r;
  r.count = ring.count;
  r.ring = ring.bulk;
  for (const auto& pair : ring.packing)
    if (pair) r.packing.Fpga((*pair)[0], (*pair)[1]);
  return r;
}

HwList SensorWindowList1455(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned) {
  HwList l;
  // Binned, the sensor's window port is left alone and the origin goes into 0x0A00 and 0x0B00: x
  // 16, y 100 give 5 and 109.
  if (binned) return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, (x + 4) >> 2).Fpga(0x0B00, y + 9);
  l.Fpga(kWindow1455, 0x1000 | (x & 0xFF)).Fpga(kWindow1455, 0x1100 | ((x >> 8) & 0x1F));
  l.Fpga(kWindow1455, 0x1200 | (y & 0xFF)).Fpga(kWindow1455, 0x1300 | ((y >> 8) & 0x0F));
  // The sensor window is 20 columns and 10 rows larger than the region, and the origin registers
  // below stay fixed because x and y were already applied here. Width 512 is sent as 532 (0x214):
  // 0x1414, 0x1502.
  l.Fpga(kWindow1455, 0x1400 | ((w + 20) & 0xFF)).Fpga(kWindow1455, 0x1500 | (((w + 20) >> 8) & 0x1F));
  l.Fpga(kWindow1455, 0x1600 | ((h + 10) & 0xFF)).Fpga(kWindow1455, 0x1700 | (((h + 10) >> 8) & 0x0F));
  return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, 1).Fpga(0x0B00, 9);
}

RoiRect AlignRoi1455(const RoiRect& in, uint8_t index) {
  const Readout1455& r = ReadoutOf1455(index);
  // Column steps of 16 also suit SensorWindowList1455, whose shifts by 2 would drop the remainder
  // of a width that is not a multiple of 4.
  return AlignRegion(in, {.column_step = 16, .row_step = 1, .min_width = 256, .min_height = 32}, r.width, r.height);
}

}  // namespace ostrel::models::uncooled_c
