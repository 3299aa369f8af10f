/*
 * Runs four related cameras through one class, CModel1513, with their differences held in constant
 * Row1513 tables. The free functions turn a row and the current settings into numbers or register
 * lists without touching the device, while the methods gather stored state, call them and send the
 * result. Geometry comes first: WriteSensorWindow stores the window, SetBandwidth derives the
 * shortest frame and the line length from it, and SetExpoTimeInternal turns those into shutter,
 * frame and strobe writes. Out of that order, an exposure is computed from stale lengths. Window,
 * line length, frame and shutter are relaxed atomics, so a reader gets whole values but not a
 * consistent set.
 */
#include "models/common/model_1513.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_temperature.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/io_family_sensor_controls.h"
#include "models/common/io_family_timing.h"
#include "models/common/onboard_isp.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/step_chain.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/model_150f.h"
#include "models/common/uncooled_c_stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

using uncooled_a::PageWord;

namespace {

// A page maps to the FPGA register 0x1000 + page, and offset and data share the 16-bit value:
// Pg(0x04, 0x20, 0x50) is a write to register 0x1004.
constexpr HwTriple Pg(uint8_t page, uint8_t offset, uint8_t data) {
  return {kTargetFpga, uint16_t(0x1000 + page), PageWord(offset, data)};
}
constexpr HwTriple Fp(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
// A pause travels as a row of its own, marked by kTargetWait in both the target and the register
// place, so a table can hold delays between its writes.
constexpr HwTriple WaitRow(uint16_t ms) { return {kTargetWait, kTargetWait, ms}; }

// ---- Start tables ----------------------------------------------------------------------

// Table A, the sensor's start-up rows, sent as one group: the rows the cameras are known
// to receive first (and last), and between them placeholder rows at offsets 0xF0-0xFF of
// pages 0x02 to 0x19 in ascending order, which no operation of the driver writes (their
// values are the sensor maker's and not part of this description).
template <size_t N, size_t H, size_t T = 0>
constexpr std::array<HwTriple, N> TableA(const std::array<HwTriple, H>& head, const std::array<HwTriple, T>& tail = {}) {
  // Head and tail must fit into N. When they fill it exactly, kFill is 0 and the loop that divides
  // by it does not run.
  static_assert(N >= H + T);
  std::array<HwTriple, N> t{};
  for (size_t i = 0; i < H; ++i) t[i] = head[i];
  constexpr size_t kFill = N - H - T;
  for (size_t i = 0; i < kFill; ++i) {
    // Spreads the rows evenly over the 24 pages by integer division. With N = 152 and a head of 4,
    // kFill is 148: row 0 lands on page 0x02, and row 147 gives 147 * 24 / 148 = 23, page 0x19.
    const uint8_t page = uint8_t(0x02 + i * (0x19 - 0x02 + 1) / kFill);
    t[H + i] = Pg(page, uint8_t(0xF0 + i % 16), 0x00);
  }
  for (size_t i = 0; i < T; ++i) t[N - T + i] = tail[i];
  return t;
}
constexpr std::array<HwTriple, 4> kHeadA = {Pg(0x04, 0x00, 0x05), Pg(0x17, 0x03, 0x0F), Pg(0x02, 0x05, 0x55),
                                            Pg(0x11, 0x06, 0xF1)};
constexpr std::array<HwTriple, 4> kHeadA10 = {Pg(0x02, 0x10, 0x81), Pg(0x02, 0x11, 0x0E), Pg(0x02, 0x12, 0x20),
                                              Pg(0x02, 0x13, 0x07)};
constexpr auto kTableA07 = TableA<152>(kHeadA);
// The wait is passed as the tail, so it stays the last row whatever the fill: 4 head rows, 160
// filled rows and the 5 ms pause make 165.
constexpr auto kTableA09 = TableA<165>(kHeadA, std::array<HwTriple, 1>{WaitRow(5)});
constexpr auto kTableA10 = TableA<164>(kHeadA10);

// Group B: the sensor's clock rows on page 4, then 10 ms.
constexpr HwTriple kGroupB[] = {Pg(0x04, 0x20, 0x50), Pg(0x04, 0x21, 0x16), Pg(0x04, 0x24, 0x50),
                                Pg(0x04, 0x25, 0x16), WaitRow(10)};

// Group C after its first row (0x0200, the sample depth).
constexpr HwTriple kGroupC07[] = {Pg(0x02, 0xDC, 0x00), Pg(0x07, 0x02, 0x08), Pg(0x06, 0x3C, 0xC0),
                                  Pg(0x04, 0x04, 0x01), Pg(0x06, 0x44, 0x01), Pg(0x06, 0x45, 0x01),
                                  Pg(0x04, 0x26, 0x93), Pg(0x07, 0xC0, 0x10), Pg(0x07, 0xC1, 0x00),
                                  Pg(0x07, 0x10, 0x01), Fp(0xEC32, 1)};
constexpr HwTriple kGroupC09[] = {Pg(0x02, 0xDC, 0x00), Pg(0x07, 0x02, 0x08), Pg(0x06, 0x3C, 0xC0),
                                  Pg(0x04, 0x04, 0x02), Pg(0x06, 0x44, 0x02), Pg(0x06, 0x45, 0x02),
                                  Pg(0x04, 0x26, 0x93), Pg(0x07, 0xC0, 0x10), Pg(0x07, 0xC1, 0x00),
                                  Pg(0x07, 0x10, 0x01), Fp(0xEC32, 1)};
constexpr HwTriple kGroupC10[] = {Pg(0x02, 0xDC, 0x00), Pg(0x04, 0x00, 0x24), Pg(0x04, 0x04, 0x02),
                                  Pg(0x04, 0x26, 0x93), Pg(0x04, 0x30, 0x61), Pg(0x04, 0x31, 0x00),
                                  Pg(0x06, 0x30, 0x01), Pg(0x06, 0x3C, 0xC0), Pg(0x06, 0x44, 0x01),
                                  Pg(0x06, 0x45, 0x01), Pg(0x07, 0x02, 0x08), Pg(0x07, 0x10, 0x01),
                                  Pg(0x07, 0xC0, 0x10), Pg(0x07, 0xC1, 0x00), Fp(0xEC32, 1)};

// Written to 0x1002 as the first and last row around shutter, frame, line length and readout mode
// changes. A list that sends kHoldOn has to end its group with kHoldOff.
constexpr uint16_t kHoldOn = PageWord(0x34, 1), kHoldOff = PageWord(0x34, 0);

// Folds each index from 1 up into 1, so the result can subscript the two-entry tables of a row
// without running past their end.
uint8_t Binned(uint8_t index) { return index >= 1 ? 1 : 0; }

}  // namespace

namespace {

// Kept constexpr and separate from kCUc07 so that kCUc15 can copy it at compile time. A change
// here therefore reaches both 3200 x 2200 members.
constexpr Row1513 kRow07{.label = "CModel1513",
                         .depth = DepthRule1513::kHighDepth,
                         .resolutions = 2,
                         .initial_w = 3200,
                         .initial_h = 2200,
                         .initial_min_frame = 2256,
                         .initial_readout = 2260,
                         .shs_min = {12, 14},
                         .readout_binned = 1200,
                         .min_frame_binned = 1156,
                         .y_from_bottom = true,
                         .table_a = kTableA07,
                         .group_c_tail = kGroupC07,
                         .binned_readout_mode = true};

}  // namespace

const Row1513 kCUc07 = kRow07;

// The initial_ values seed the driver in its constructor and hold until WriteSensorWindow,
// SetBandwidth and SetExpoTimeInternal store computed ones.
const Row1513 kCUc09{.label = "CModel1483",
                     .depth = DepthRule1513::kPixelFormat,
                     .initial_w = 1600,
                     .initial_h = 1100,
                     .initial_min_frame = 1172,
                     .initial_readout = 1200,
                     .readout_add = 100,
                     .min_frame_add = 76,
                     .usb3 = {{640, 640}, {640, 640}},
                     .usb2 = {3200, 3200},
                     .window_a = 1,
                     .window_b = 0x22,
                     .x_from_right = true,
                     .table_a = kTableA09,
                     .group_c_tail = kGroupC09,
                     .readout_mode = {{0x00, 0x0C, 0x0C}, {0x00, 0x0C, 0x0C}},
                     .pulse_one_list = true,
                     .isp_demosaic = 1};

// This row is the one here that counts readout from the shortest frame instead of the window. For
// 1100 lines the shortest frame is 1100 + 116 = 1216 and the readout 1216 + 24 = 1240 lines.
const Row1513 kCUc10{.label = "CModel150D",
                     .depth = DepthRule1513::kPixelFormat,
                     .initial_w = 1600,
                     .initial_h = 1100,
                     .initial_min_frame = 1172,
                     .initial_readout = 1220,
                     .shs_min = {24, 24},
                     .margin = 24,
                     .readout = ReadoutRule1513::kMinFrame,
                     .readout_add = 24,
                     .min_frame_add = 116,
                     .usb3 = {{338, 564}, {338, 564}},
                     .usb2 = {3344, 3344},
                     .tuning_byte = true,
                     .window_a = 2,
                     .window_b = 0x20,
                     .height_round16 = true,
                     .x_from_right = true,
                     .table_a = kTableA10,
                     .group_c_tail = kGroupC10,
                     .readout_mode = {{0x08, 0x18, 0x18}, {0x08, 0x18, 0x18}},
                     .sync_base = 0x61,
                     .pulse_one_list = true,
                     .isp_demosaic = 1};

// The colour 3200 x 2200 camera runs CModel1513's sensor with its constants; it differs in
// the depth rule, the binned crop and the processor's start.
const Row1513 kCUc15 = []() constexpr {
  Row1513 r = kRow07;
  r.label = "CModel1481";
  r.depth = DepthRule1513::kPixelFormat;
  r.crop_x_add = 2;
  r.isp_demosaic = 2;
  return r;
}();

// The label is the lookup key for the frame row, not just display text, so renaming it in a row
// needs the matching frame row renamed too.
const FrameRow& FrameRowOf(const Row1513& row) { return RequireFrameRow(row.label); }

// ---- Arithmetic ---------------------------------------------------------------------------

Exposure1513 ExposureOf1513(const Row1513& row, const ExposureInputs1513& in) {
  // Works from its inputs alone and sends nothing. The shutter register holds the line at which
  // exposure starts, so a longer exposure means a smaller shutter value.
  Exposure1513 r;
  const uint8_t b = Binned(in.index);
  // Below the offset the engine gets no exposure ticks and the sensor its shortest
  // exposure, rather than a wrapped count of some 85 s.
  const uint32_t t5 = in.time_us > kExposureOffsetUs1513 ? in.time_us - kExposureOffsetUs1513 : 0;
  // At least one line is exposed, even when the time left after the offset is zero.
  r.lines = std::max<uint32_t>(uncooled_a::RoundedLines(t5, kSensorClock1513, in.line_length), 1);
  r.engine.exposure_ticks = uncooled_a::IoTicks(kIoLine1513, double(t5));
  r.engine.offset_ticks = uncooled_a::IoTicks(kIoLine1513, double(kExposureOffsetUs1513));
  r.engine.period_ticks = uncooled_a::PeriodTicks(kIoLine1513, in.precise);
  const uint32_t shs_min = row.shs_min[b];
  // The requested rate sets the frame length, but a rate too high for the window is held at
  // min_frame.
  r.frame = std::max(FrameLines({.numerator = kFrameNumerator1513,
                                 .line_length = in.line_length,
                                 .precise = in.precise,
                                 .min_frame = in.min_frame}),
                     in.min_frame);
  // Saved before a long exposure can stretch the frame, so the trace in SetExpoTimeInternal shows
  // the length that the rate alone asked for.
  r.rate_frame = r.frame;
  r.readout_lines = ReadoutLines1513(row, in.index, in.window_h, in.min_frame);
  // Compared as signed 64-bit values, since an unsigned frame smaller than the margin would wrap
  // and take the wrong branch. With margin 24, frame 1240 and 1000 lines, 1000 < 1216 holds and
  // the shutter is 240.
  if (int64_t(r.lines) < int64_t(r.frame) - int64_t(row.margin)) {
    r.shutter = r.frame - r.lines;
  } else {
    // The exposure does not fit, so the frame grows around it: 1300 lines with margin 24 give a
    // frame of 1324 and a shutter of 24. The sum is made in 64 bits and capped at 0xFFFFFF because
    // the frame is sent as three bytes.
    r.frame = uint32_t(std::min<uint64_t>(uint64_t(r.lines) + row.margin, 0xFFFFFF));
    r.shutter = shs_min;
  }
  r.engine.readout_ticks = TicksOf(double(in.line_length) * kIoLine1513.ticks_per_us * r.readout_lines / kSensorClock1513, 1.0);
  r.engine.start_line = r.shutter;
  HwList& l = r.list;
  // Shutter and frame go out inside one hold because they belong together: the shutter is counted
  // within this very frame length. The engine timing follows after the release.
  l.Fpga(0x1002, kHoldOn);
  // Three bytes, lowest first, at offsets 0x40 to 0x42. A shutter of 240 is sent as 0xF0, 0x00,
  // 0x00.
  for (uint8_t i = 0; i < 3; ++i) l.Fpga(0x1004, PageWord(uint8_t(0x40 + i), uint8_t(r.shutter >> (8 * i))));
  for (uint8_t i = 0; i < 3; ++i) l.Fpga(0x1002, PageWord(uint8_t(0xD4 + i), uint8_t(r.frame >> (8 * i))));
  l.Fpga(0x1002, kHoldOff);
  uncooled_a::AppendEngineTiming(l, kIoLine1513, r.engine);
  return r;
}

HwList GainList1513(uint32_t gain_percent) {
  // Clamped before the narrowing cast, since 0x10064 would otherwise wrap round to a gain of 100.
  return GainList(GainForm::kBank3401, {.gain = uint16_t(std::min<uint32_t>(gain_percent, 0xFFFF))});
}

// Two sources decide the sample depth: the deep flag for a kHighDepth row, the pixel format for
// the others. The flag that the row does not use is ignored.
bool Raw12Of(const Row1513& row, Format1513 f) {
  return row.depth == DepthRule1513::kHighDepth ? f.deep : f.format == kFormatRaw12;
}
bool Rgb888Of(const Row1513& row, Format1513 f) {
  return row.depth == DepthRule1513::kPixelFormat && f.format == kFormatRgb888;
}

uint32_t MinFrame1513(const Row1513& row, uint8_t index, uint32_t window_h) {
  // A zero min_frame_binned means the row has no fixed binned value, and the window formula then
  // serves binned sizes as well.
  if (Binned(index) && row.min_frame_binned != 0) return row.min_frame_binned;
  return window_h + row.min_frame_add;
}

uint32_t ReadoutLines1513(const Row1513& row, uint8_t index, uint32_t window_h, uint32_t min_frame) {
  // As with the shortest frame, a fixed binned count wins over the formula. Otherwise a row with
  // readout_add 100 needs 1200 lines for a window of 1100.
  if (Binned(index) && row.readout_binned != 0) return row.readout_binned;
  return (row.readout == ReadoutRule1513::kMinFrame ? min_frame : window_h) + row.readout_add;
}

uint32_t BaseLine1513(const Row1513& row, bool usb3, uint8_t index, Format1513 f) {
  const uint8_t b = Binned(index);
  const bool deep = Raw12Of(row, f);
  // USB 3 has a separate entry for each depth, because 12-bit does not cost exactly double there
  // (338 against 564). On USB 2 it does: 3344 becomes 6688.
  uint32_t base = usb3 ? row.usb3[b][deep ? 1 : 0] : uint32_t(row.usb2[b]) * (deep ? 2 : 1);
  // RGB carries three bytes a pixel, so the 8-bit base is tripled: 338 becomes 1014 on USB 3.
  if (Rgb888Of(row, f)) base *= 3;
  return base;
}

uint8_t TuningByte1513(uint32_t line_length) {
  constexpr struct {
    // The bands must stay in descending order, as the first one not above the line length wins. A
    // length of 475 fails 480 and takes 0x30 from the 470 band, while lengths below 380 fall
    // through to 0x00.
    uint32_t from;
    uint8_t value;
  } kBands[] = {{480, 0x00}, {470, 0x30}, {460, 0x27}, {450, 0x1B}, {440, 0x11},
                {430, 0x08}, {416, 0x2E}, {396, 0x26}, {380, 0x14}};
  for (const auto& band : kBands) {
    if (line_length >= band.from) return band.value;
  }
  return 0x00;
}

HwList BandwidthList1513(const Row1513& row, uint32_t line_length) {
  HwList l;
  // The line length is split into a low and a high byte, so bits above the sixteenth are dropped.
  // 564 is 0x0234 and goes out as 0x34 and 0x02.
  l.Fpga(0x1002, kHoldOn).Fpga(0x1002, PageWord(0xD8, uint8_t(line_length & 0xFF)));
  l.Fpga(0x1002, PageWord(0xD9, uint8_t((line_length >> 8) & 0xFF)));
  // The tuning byte depends on the line length and is sent within the same hold, so that the two
  // change together.
  if (row.tuning_byte) l.Fpga(0x1008, PageWord(0x2A, 0)).Fpga(0x1008, PageWord(0x2B, TuningByte1513(line_length)));
  return l.Fpga(0x1002, kHoldOff);
}

Ring1513 ConfigDdrFrames1513(const Row1513& row, uint32_t w, uint32_t h, Format1513 f, bool realtime) {
  // The row's depth rule picks the ring form and the input that goes with it: the deep flag for
  // form A, the format for form C, where whatever is neither RGB nor 12-bit is passed as 0.
  RingInputs in{.width = w, .height = h, .realtime = realtime};
  RingForm form = RingForm::kA;
  if (row.depth == DepthRule1513::kHighDepth) {
    in.deep = f.deep;
  } else {
    form = RingForm::kC;
    in.format = Rgb888Of(row, f) ? kFormatRgb888 : Raw12Of(row, f) ? kFormatRaw12 : 0;
  }
  const Ring ring = ComputeRing(form, in);
  Ring1513 out;
  out.count = ring.count;
  out.bulk = ring.bulk;
  for (const auto& pair : ring.packing) {
    // Packing entries are optional, and an empty one adds no write.
    if (pair) out.blocks.Fpga((*pair)[0], (*pair)[1]);
  }
  return out;
}

HwList SensorWindow1513(const Row1513& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  if (row.binned_readout_mode && Binned(index)) {
    // The sensor reads its whole binned frame; the FPGA crops.
    uncooled_a::Page(l, 3, 0x04, 0x00);
    uncooled_a::Page(l, 3, 0x05, 0x00);
    return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, x / 4 + row.crop_x_add).Fpga(0x0B00, y + 16);
  }
  // SensorWindowBytes adds the sensor's 8 lines; a member that rounds the vertical size
  // to 16 hands it the rounded size less 8.
  const uint32_t hs = row.height_round16 ? (h + 8 + 15) / 16 * 16 - 8 : h;
  uncooled_a::Page(l, 3, 0x04, 0x03);
  uncooled_a::SensorWindowBytes(l, 3, 0x20, w, hs, x, y);
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, row.window_a).Fpga(0x0B00, row.window_b);
}

HwList ReadoutModeList1513(const Row1513& row, uint8_t index) {
  const uint8_t* m = row.readout_mode[Binned(index)];
  HwList l;
  l.Fpga(0x1002, kHoldOn).Fpga(0x1002, PageWord(0x3C, m[0])).Fpga(0x1002, PageWord(0xE2, m[1]));
  l.Fpga(0x1002, PageWord(0xE3, m[2])).Fpga(0x1002, kHoldOff);
  // Only a member that bins in the sensor has this switch, and it is written after the hold is
  // released.
  if (row.binned_readout_mode) l.Fpga(0x0400, Binned(index));
  return l;
}

HwList TriggerSyncList1513(const Row1513& row, bool on) {
  HwList l;
  l.Fpga(0x1002, PageWord(0x00, 1)).Fpga(0x1002, PageWord(0x0C, 1)).Fpga(0x1002, kHoldOn);
  // Both writes follow the same flag. With a base of 0x61 the second sends 0x63 for on and 0x61
  // for off.
  l.Fpga(0x1006, PageWord(0x00, on ? 1 : 0)).Fpga(0x1004, PageWord(0x30, uint8_t(row.sync_base + (on ? 2 : 0))));
  return l.Fpga(0x1002, kHoldOff).Fpga(0x1002, PageWord(0x00, 0));
}

Start1513 RegionStart1513(const Row1513& row, uint8_t index, const RoiRect& r, uint32_t width, uint32_t height) {
  Start1513 s{uint32_t(r.left), uint32_t(r.top)};
  // Mirrors the start for a sensor counted from the right: with width 1600, a region from 0 to 800
  // starts at 800. The right edge must not exceed the width, or the unsigned subtraction wraps.
  if (row.x_from_right) s.x = width - uint32_t(r.right);
  if (row.y_from_bottom && !Binned(index)) s.y = height - uint32_t(r.bottom);
  return s;
}

uint64_t StrobeDelayTicks1513(bool trigger, uint32_t shutter, uint32_t line_length, uint32_t us) {
  // With a trigger the delay is counted as given. Free-running, the ticks are what remains up to a
  // point 4 lines past the shutter line, so a larger delay gives fewer ticks.
  if (trigger) return uncooled_a::IoTicks(kIoLine1513, double(us));
  const uint32_t start = uint32_t((double(shutter) + 4.0) * line_length / kSensorClock1513);
  // If that point lies at 1000 us, a delay of 300 leaves 700 us. A delay of 1000 or more answers 1
  // tick, where the subtraction would reach zero or wrap.
  if (us >= start) return 1;
  return uncooled_a::IoTicks(kIoLine1513, double(start - us));
}

uint64_t StrobeDurationTicks1513(bool trigger, uint32_t frame, uint32_t line_length, uint32_t us) {
  if (!trigger) {
    const uint32_t frame_us = uint32_t(double(frame) * line_length / kSensorClock1513);
    // A frame shorter than 1 us (no frame length yet) leaves nothing to cut to.
    if (us >= frame_us) us = frame_us > 0 ? frame_us - 1 : 0;
  }
  return uncooled_a::IoTicks(kIoLine1513, double(us));
}

uint32_t MaxPrecise1513(bool trigger, uint32_t readout_lines, uint32_t line_length, uint32_t min_frame) {
  if (trigger) return uncooled_a::TriggerPreciseMax(kSensorClock1513, readout_lines, line_length);
  return MaxPreciseOf(kFrameNumerator1513, min_frame, line_length);
}

// Free-running, the lower bound starts from the row's base line, before the bandwidth percentage
// is applied. With a trigger it uses the line length now in force.
uint32_t MinPrecise1513(bool trigger, uint32_t line_length, uint32_t base_line) {
  if (trigger) return uncooled_a::TriggerPreciseMin(kSensorClock1513, line_length);
  return MinPreciseOf(kFrameNumerator1513, base_line, 16777214);
}

// ---- Driver -------------------------------------------------------------------------------

CModel1513::CModel1513(const Row1513& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel1513>(FrameRowOf(row), model, config, path),
      m_row(row),
      m_window_w(row.initial_w),
      m_window_h(row.initial_h),
      m_min_frame(row.initial_min_frame),
      m_readout(row.initial_readout) {
  m_device = &Port();
  m_clock_factor = kIoLine1513.ticks_per_us;
  m_trigger_source = kIoLine1513.software_source;
}

CModel1513::~CModel1513() = default;

const OstrelResolution& CModel1513::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  // An index past the model's table falls back to the first resolution instead of reading beyond
  // it.
  return res[index() < std::size(res) ? index() : 0];
}

uint32_t CModel1513::GetCaps() { return CUsb::GetCaps() | kCaps1513; }

// ---- Start, stop ------------------------------------------------------------------------

HRESULT CModel1513::InitSensor() {
  // Tables A and B must both go through before anything else is sent, and a failure of either ends
  // the start. The results of group C and of the readout mode are dropped.
  HRESULT hr = Send(HwList().Append(m_row.table_a));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = Send(HwList().Append(kGroupB)))) return hr;
  (void)Send(HwList().Fpga(0x0200, Raw12Of(m_row, format()) ? 1 : 0).Append(m_row.group_c_tail));
  WriteReadoutMode();
  std::array<ListTriple, 4> run{step::Pair(0x1F01, Rgb888Of(m_row, format()) ? 1 : 0), step::Pair(0x1002, 0x0000),
                                step::Sleep(25), step::Pair(0x1002, 0x0C00)};
  // A view into run, so run has to outlive the send. Rows that follow the high depth flag skip the
  // first pair, the RGB switch at 0x1F01.
  const std::span<const ListTriple> list = m_row.depth == DepthRule1513::kPixelFormat
                                               ? std::span<const ListTriple>(run)
                                               : std::span<const ListTriple>(run).subspan(1);
  NoStepHooks hooks;
  if (FAILED(hr = SendHostPairs(*this, hooks, list))) return hr;
  // A zero isp_demosaic means no image processor to start, and the result of the list above is
  // then the answer.
  if (m_row.isp_demosaic == 0) return hr;
  return onboard_isp::IspInitByRule(Port(), Cam::m_config, {.bayer = 4, .demosaic = m_row.isp_demosaic});
}

void CModel1513::ShutdownCamera() {
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, StopForm(m_frame.stop_form));
}

void CModel1513::WriteReadoutMode() {
  (void)Send(ReadoutModeList1513(m_row, index()));
  const OstrelResolution& r = IndexSize();
  // The whole frame starts at 0, 0 with or without mirroring, so RegionStart1513 is not needed
  // here.
  WriteSensorWindow(r.width, r.height, 0, 0);
}

// Entering trigger operation the sensor runs one 100 us frame on a software pulse before
// the caller's exposure and gain return.
HRESULT CModel1513::StartSensor() {
  return StartWithTriggerShot(*this, kIoLine1513,
                              m_row.pulse_one_list ? uncooled_a::PulseForm::kOneList
                                                   : uncooled_a::PulseForm::kRegisterByRegister);
}

// ---- Window, frame memory, bandwidth, format ------------------------------------------------

void CModel1513::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const Ring1513 ring = ConfigDdrFrames1513(m_row, w, h, format(), m_realtime_on.load(std::memory_order_relaxed) != 0);
  // Stored for SetRealtime, which passes the count on without computing the ring again.
  m_ring_count.store(ring.count, std::memory_order_relaxed);
  (void)Send(ring.bulk);
  // The block writes follow the bulk list one register at a time. Failures are ignored, so a
  // caller cannot learn of them.
  for (const HwTriple& t : ring.blocks.triples()) (void)WriteRegister(this, t.reg, t.value);
}

// The size is kept even when a write fails: the next exposure and bandwidth use it.
void CModel1513::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Cut to the 16 bits a register holds before storing, so the size used in later calculations
  // matches the one sent.
  w &= 0xFFFF, h &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)Send(SensorWindow1513(m_row, index(), w, h, x, y));
  ConfigDdrFrames(w, h);
  (void)DdrFlush();
}

HRESULT CModel1513::SetBandwidth(uint8_t percent, bool apply) {
  const uint8_t i = index();
  // Has to come before the exposure is set again, since both frame length and readout are measured
  // against this value. It reads the stored window height, so the window must be written first.
  m_min_frame.store(MinFrame1513(m_row, i, window_height()), std::memory_order_relaxed);
  ConfigDdrFrames(window_width(), window_height());
  const uint32_t base = BaseLine1513(m_row, Usb3(), i, format());
  m_base_line.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  (void)Send(BandwidthList1513(m_row, l));
  // The sensor's line time has just changed, so shutter and frame counts made for the old length
  // no longer give the same time. A caller that passes false has to set the exposure itself.
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The stream held while the depth (and on the colour members the processor's RGB output)
// changes and the frame memory and line length follow; only the release is answered.
void CModel1513::ReconfigureFormat() {
  (void)Pause(1);
  (void)WriteRegister(this, 0xB200, 1);
  win::SleepMs(1);
  (void)Port().StreamReset();
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, Raw12Of(m_row, format()) ? 1 : 0);
  // The same switch that InitSensor sets. SetBandwidth comes after it and still inside the pause,
  // because the base line depends on the format: going from 8-bit to RGB takes 338 to 1014.
  if (m_row.depth == DepthRule1513::kPixelFormat) (void)WriteRegister(this, 0x1F01, Rgb888Of(m_row, format()) ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
  (void)WriteRegister(this, 0xB200, 0);
  (void)Pause(0);
}

// The monochrome member follows high depth; the colour members the pixel format.
void CModel1513::SetHighBitDepth(bool /*deep*/) {
  // The argument is not used: ReconfigureFormat reads format(), which must already hold the new
  // setting when this is called.
  if (m_row.depth == DepthRule1513::kHighDepth) ReconfigureFormat();
}

void CModel1513::SetPixelFormat(uint8_t /*format*/) {
  if (m_row.depth == DepthRule1513::kPixelFormat) ReconfigureFormat();
}

HRESULT CModel1513::SetRealtime(uint8_t mode) {
  // Stored first, because ConfigDdrFrames reads it when the window or bandwidth next changes, and
  // any nonzero mode counts as realtime there.
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, ring_count());
}

HRESULT CModel1513::SetConversionGain(int32_t gain) { return ConvGain1007(Port(), gain); }

// The on-chip thermometer behind page 7 in tenths of a degree; the first failure is
// answered and the caller's value left as it was.
HRESULT CModel1513::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  return ReadSensorTemperature(Port(), temperature, kOnChipTemperature1007);
}

// ---- Exposure, gain, strobe, frame-rate bounds --------------------------------------------------

HRESULT CModel1513::SetExpoTimeInternal(uint32_t time) {
  const Exposure1513 r = ExposureOf1513(m_row, {.time_us = time,
                                                .line_length = line_length(),
                                                .precise = m_precise,
                                                .min_frame = min_frame(),
                                                .window_h = window_height(),
                                                .index = index()});
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, loopperiod = %u", "SetExpoTimeInternal", r.rate_frame,
               uint32_t(m_precise), line_length(), uint32_t(r.engine.period_ticks));
  // Stored before the send and kept if it fails. StrobeWrites, further down, works from the
  // shutter and frame now timed, so these must be current by then.
  m_vmax.store(r.frame, std::memory_order_relaxed);
  m_shutter.store(r.shutter, std::memory_order_relaxed);
  m_readout.store(r.readout_lines, std::memory_order_relaxed);
  // A refused exposure is answered: the caller would otherwise take frames for an
  // exposure the camera never received.
  const HRESULT hr = Send(r.list);
  if (FAILED(hr)) return hr;
  // The strobe is timed against shutter and frame, so each new exposure has to send both of its
  // pairs again.
  return StrobeWrites();
}

HRESULT CModel1513::SetExpoGainInternal(uint16_t gain) { return Send(GainList1513(gain)); }

HRESULT CModel1513::WriteStrobe(uint16_t high, uint64_t ticks) {
  // The tick count spans two neighbouring registers, high word first. If the first write fails,
  // the second is not tried and the pair may be half updated.
  const TickWords w = SplitTicks(ticks);
  const HRESULT hr = WriteRegister(this, high, w.high);
  return FAILED(hr) ? hr : WriteRegister(this, uint16_t(high + 1), w.low);
}

// Both strobe pairs from the stored times against the frame now timed.
HRESULT CModel1513::StrobeWrites() {
  const bool trigger = Trigger();
  const uint32_t l = line_length();
  const HRESULT hr =
      WriteStrobe(0xEC1C, StrobeDelayTicks1513(trigger, shutter(), l, m_strobe_delay.load(std::memory_order_relaxed)));
  if (FAILED(hr)) return hr;
  return WriteStrobe(0xEC20,
                     StrobeDurationTicks1513(trigger, frame_length(), l, m_strobe_duration.load(std::memory_order_relaxed)));
}

HRESULT CModel1513::SetStrobeDelayTime(int32_t us) {
  // Negative times count as 0. The value is stored before the write, so the next exposure sends it
  // again even if this write fails.
  const uint32_t t = uint32_t(std::max(us, 0));
  m_strobe_delay.store(t, std::memory_order_relaxed);
  return WriteStrobe(0xEC1C, StrobeDelayTicks1513(Trigger(), shutter(), line_length(), t));
}

HRESULT CModel1513::SetStrobeDuration(int32_t us) {
  const uint32_t t = uint32_t(std::max(us, 0));
  m_strobe_duration.store(t, std::memory_order_relaxed);
  return WriteStrobe(0xEC20, StrobeDurationTicks1513(Trigger(), frame_length(), line_length(), t));
}

uint32_t CModel1513::GetMaxFrameRate() { return MaxPrecise1513(Trigger(), readout_lines(), line_length(), min_frame()); }

uint32_t CModel1513::GetMinFrameRate() { return MinPrecise1513(Trigger(), line_length(), base_line()); }

// ---- Trigger, sequencer ------------------------------------------------------------------------

HRESULT CModel1513::SetTriggerSync(bool on) {
  (void)Send(TriggerSyncList1513(m_row, on));
  // The list's own result is dropped. The answer comes from the two writes made after this pause,
  // and the trigger mode is not changed if the first of them fails.
  win::SleepMs(10);
  const HRESULT hr = WriteRegister(this, 0x1002, 0x0C00);
  if (FAILED(hr)) return hr;
  return WriteRegister(this, kIoLine1513.trigger_mode, on ? 1 : 0);
}

// Trigger operation left and entered again with one frame per trigger, so a running
// count stops; the stream is never left paused, whichever step fails.
HRESULT CModel1513::IoLineRearm() {
  StepChain c;
  c.Then([&] { return Pause(1); })
      .Wait(10)
      .Then([&] { return SetTriggerSync(false); })
      .Then([&] { return SetBurstCount(1); })
      .Wait(1)
      .Then([&] { return SetTriggerSync(true); })
      .Then([&] { return DdrFlush(); })
      .Then([&] { return Pause(0); })
      .Wait(10);
  // A failing step may keep the chain from its own Pause(0), so the stream is released here, and
  // the first error is still the one returned.
  if (FAILED(c.result())) (void)Pause(0);
  return c.result();
}

void CModel1513::SetTriggerMode(uint8_t previous) {
  // The new mode has to be stored before the call; previous only tells whether trigger operation
  // is being entered.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  // Back to free-running: the stream is released first, then the exposure is computed again, since
  // strobe timing and rate bounds differ without a trigger.
  if (mode == 0) {
    (void)DdrFlush();
    (void)Pause(0);
    (void)uncooled_a::LeaveTriggerWritesIoLine(*this, kIoLine1513);
    (void)CallExpoProcBoth();
    (void)SetTriggerSync(false);
    return;
  }
  if (mode == 1 || mode == 2) {
    // Moving between modes 1 and 2 leaves the sensor's sync as it is; only coming from 0 switches
    // it on.
    if (previous == 0) (void)SetTriggerSync(true);
    if (mode == 1) {
      (void)SetTriggerSource(kIoLine1513.software_source);
    } else {
      (void)WriteRegister(this, kIoLine1513.mixed, IoLineMixed() ? 1 : 0);
    }
    (void)CallExpoProcBoth();
    (void)DdrFlush();
    win::SleepMs(10);
  }
  // Any other mode only pauses; the stream must not stay paused.
  (void)Pause(0);
}

HRESULT CModel1513::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, kIoLine1513, count); }

HRESULT CModel1513::SetSequencerNumber(uint32_t count) {
  return uncooled_a::SetSequencerIoLine(*this, kIoLine1513, uint8_t(count & 0xFF));
}

HRESULT CModel1513::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  // Takes off the same offset as ExposureOf1513, so a step and a plain exposure of equal time
  // agree. A time at or below the offset gives zero ticks.
  const uint32_t t5 = time > kExposureOffsetUs1513 ? time - kExposureOffsetUs1513 : 0;
  return Send(uncooled_a::SequencerExposureList(kIoLine1513, step, uncooled_a::IoTicks(kIoLine1513, double(t5))));
}

HRESULT CModel1513::SetSequencerGain(uint32_t step, uint32_t gain) {
  return Send(uncooled_a::SequencerGainList(kIoLine1513, step, std::min<uint32_t>(gain, 0xFFFF)));
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CModel1513::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& r = IndexSize();
  // The column step is a multiple of 4, so the divisions by 4 in SensorWindow1513 lose nothing for
  // an aligned region. Limits come from the current index, so a region aligned for one resolution
  // may not suit another.
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, int32_t(r.width),
                     int32_t(r.height));
}

void CModel1513::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  const Start1513 s = RegionStart1513(m_row, index(), g, full.width, full.height);
  // The window goes first because SetBandwidth reads the stored height. With min_frame_add 116,
  // cutting the height to 600 lowers the shortest frame to 716 lines.
  WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), s.x, s.y);
  (void)SetBandwidth(m_bandwidth, true);
}

}  // namespace ostrel::models::uncooled_c
