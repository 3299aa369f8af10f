#include "models/uncooled_f/model_1351.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_conversions.h"
#include "models/common/io_family_timing.h"
#include "models/common/step_chain.h"
#include "base/sensor/isp_registers.h"
#include "models/common/io_line_isp.h"
#include "models/common/onboard_isp.h"
#include "models/common/ddr_frames.h"
#include "models/common/service_aliases.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {

namespace {

constexpr HwTriple Pair1351(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }

// trunc(x) as an unsigned count: 0 below 0, saturated at 32 bits.
uint32_t Count32(double x) {
  if (!(x > 0.0)) return 0;
  return x >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(x);
}

// ---- Start tables -----------------------------------------------------------------------------

constexpr HwTriple kTableA[] = {
    Pair1351(0x1002, 0x14F0), Pair1351(0x1002, 0x15D2), Pair1351(0x1002, 0x1680), Pair1351(0x1002, 0x1817), Pair1351(0x1002, 0x1903),
    Pair1351(0x1002, 0x1B2A), Pair1351(0x1004, 0x1C80), Pair1351(0x1004, 0x1D05), Pair1351(0x1004, 0x1E34), Pair1351(0x1004, 0x1F01),
    Pair1351(0x1004, 0x2080), Pair1351(0x1004, 0x2105), Pair1351(0x1004, 0x2234), Pair1351(0x1004, 0x2301), Pair1351(0x1004, 0x2480),
    Pair1351(0x1004, 0x2514), Pair1351(0x1004, 0x26B0), Pair1351(0x1004, 0x2790)};
static_assert(std::size(kTableA) == 18);

// Table B: the windows in ascending order. The camera's rows are the first (0x1002 =
// 0x04A8), the third (the readout-mode register, 0x1002 = 0x3C01) and the last (0x101A =
// 0xBC85); every other row is a placeholder of 0 at bank addresses 0xF0-0xFF, which no
// other write of this driver reaches.
constexpr uint16_t kTableBWindows[] = {0x1002, 0x1004, 0x1005, 0x1007, 0x1008, 0x100B, 0x1010, 0x1011, 0x1012,
                                       0x1013, 0x1014, 0x1015, 0x1016, 0x1017, 0x1018, 0x1019, 0x101A};
constexpr size_t kTableBRows = 317;
constexpr size_t kTableBFirstWindow = 19;  // rows of bank 0x1002
constexpr size_t kTableBPerWindow = 18;    // rows of each bank between

constexpr std::array<HwTriple, kTableBRows> MakeTableB() {
  std::array<HwTriple, kTableBRows> t{};
  size_t i = 0;
  for (size_t w = 0; w < std::size(kTableBWindows); ++w) {
    const size_t n = w == 0 ? kTableBFirstWindow
                     : w + 1 == std::size(kTableBWindows)
                         ? kTableBRows - kTableBFirstWindow - kTableBPerWindow * (std::size(kTableBWindows) - 2)
                         : kTableBPerWindow;
    for (size_t k = 0; k < n; ++k, ++i) t[i] = Pair1351(kTableBWindows[w], uint16_t((0xF0 + k % 16) << 8));
  }
  t[0] = Pair1351(0x1002, 0x04A8);
  t[2] = Pair1351(0x1002, 0x3C01);
  t[kTableBRows - 1] = Pair1351(0x101A, 0xBC85);
  return t;
}
constexpr auto kTableB = MakeTableB();
static_assert(kTableB[kTableBRows - 2].reg == 0x101A && kTableB[kTableBFirstWindow].reg == 0x1004);

constexpr HwTriple kTableC[] = {
    Pair1351(0x1002, 0xDC00), Pair1351(0x1004, 0x0015), Pair1351(0x1004, 0x0402), Pair1351(0x1004, 0x2B06), Pair1351(0x1004, 0x3C19),
    Pair1351(0x1004, 0x3D00), Pair1351(0x1006, 0x0000), Pair1351(0x1006, 0x3001), Pair1351(0x1006, 0x3CC0), Pair1351(0x1006, 0x4401),
    Pair1351(0x1007, 0x0208), Pair1351(0x1007, 0xB410), Pair1351(0x1007, 0xB500), Pair1351(0x1008, 0x0D04), Pair1351(0x100B, 0x0400)};
static_assert(std::size(kTableC) == 15);

// ---- Readout modes ---------------------------------------------------------------------------

constexpr ModeRow1351 Same(uint16_t reg, uint16_t v0, uint16_t v1, uint16_t v2, uint8_t single = 0,
                           uint8_t absent = 0) {
  return {ModeTarget1351::kWindow, reg, {v0, v1, v2}, {v0, v1, v2}, single, absent};
}
constexpr ModeRow1351 Fpga(ModeTarget1351 target, uint16_t v0, uint16_t v1, uint16_t v2) {
  return {target, 0, {v0, v1, v2}, {v0, v1, v2}, 0, 0};
}
using enum ModeTarget1351;

// Camera 1351: the mode register and the second FPGA mode register differ between skipping
// and binning; at the reduced readouts the first row is its own write, at index 2 the last
// one too.
constexpr ModeRow1351 kModes1351[] = {
    {kWindow, 0x1002, {0x3C01, 0x3C09, 0x3C09}, {0x3C01, 0x3C11, 0x3C11}, 0b110, 0},
    Same(0x1002, 0xD0A0, 0xD0D0, 0xD0D0), Same(0x1002, 0xD115, 0xD108, 0xD108), Same(0x1002, 0xD2A0, 0xD2D0, 0xD2D0),
    Same(0x1002, 0xD311, 0xD308, 0xD308), Same(0x1002, 0xE202, 0xE204, 0xE204), Same(0x1002, 0xE306, 0xE30C, 0xE30C),
    Same(0x1002, 0xE502, 0xE504, 0xE504), Same(0x1002, 0xE608, 0xE610, 0xE610), Same(0x1004, 0x3E33, 0x3E4B, 0x3E4B),
    Same(0x1007, 0x2191, 0x21C9, 0x21C9), Same(0x1007, 0x22B1, 0x22B0, 0x22B0), Same(0x1007, 0x4664, 0x4632, 0x4632),
    Fpga(kSelect, 0, 1, 3), Fpga(kModeA, 0, 0, 1),
    {kModeB, 0, {0, 0, 0}, {0, 0, 4}, 0b100, 0}};
static_assert(std::size(kModes1351) == 16);

// Camera 1353: one table per index; the FPGA skips columns and rows by its mode registers.
constexpr ModeRow1351 kModes1353[] = {
    Same(0x1002, 0x3C01, 0x3C09, 0x3C09), Same(0x1002, 0xD0A0, 0xD0D0, 0xD0D0), Same(0x1002, 0xD115, 0xD108, 0xD108),
    Same(0x1002, 0xD2A0, 0xD2D0, 0xD2D0), Same(0x1002, 0xD311, 0xD308, 0xD308), Same(0x1002, 0xE202, 0xE204, 0xE204),
    Same(0x1002, 0xE306, 0xE30A, 0xE30A), Same(0x1002, 0xE502, 0xE502, 0xE502), Same(0x1002, 0xE608, 0xE60E, 0xE60E),
    Same(0x1004, 0x3E33, 0x3E23, 0x3E23), Same(0x1007, 0x2191, 0x21C9, 0x21C9), Same(0x1007, 0x22B1, 0x22B0, 0x22B0),
    Same(0x1007, 0x4664, 0x4632, 0x4632), Same(0x1008, 0, 0x0D04, 0x0D04, 0, 0b001), Fpga(kSelect, 0, 1, 3),
    Fpga(kModeA, 0, 0, 1), Fpga(kModeB, 0, 0, 1)};
static_assert(std::size(kModes1353) == 17);

// List D, the sensor running and the frames on: the first board row by row, the second
// map's as one triple table that also starts the strobe's timing (0xEC32).
constexpr HwTriple kRunList1351[] = {Pair1351(0x1002, 0x0000), {kTargetWait, kTargetWait, 10}, Pair1351(0x1002, 0x1000),
                                     Pair1351(0xEE00, 0x0001)};
constexpr HwTriple kRunList1491[] = {Pair1351(0x1002, 0x0000), {kTargetWait, kTargetWait, 10}, Pair1351(0x1002, 0x1000),
                                     Pair1351(0xEC32, 0x0001), Pair1351(0xEE00, 0x0001)};

// The chip-id poll at 0xFFFF, then the version word at 0xFEFF, whose read answers the open.
inline constexpr uncooled_d::ServiceOpen kOpen1351{0x541A, uncooled_d::kOpenFfffFeff};

constexpr Row1351 kRow1351{
    .label = "CPid1351", .pid = 0x1351, .twin = 0x1352, .modes = kModes1351, .open = &kOpen1351, .run_list = kRunList1351};
constexpr Row1351 kRow1353{.label = "CPid1353",
                           .pid = 0x1353,
                           .twin = 0x1354,
                           .modes = kModes1353,
                           .window = WindowForm1351::kFpgaCrop,
                           .bin_skip = false,
                           .mirrored = false,
                           .rate_limited = true,
                           .processor = true,
                           .timing_by_index = false,
                           .map = {.mode = {0x4200, 0x4300}},
                           .open = &kOpen1351,
                           .run_list = kRunList1351};

// The second FPGA map of the same sensor: the readout select, mode registers, output window,
// line packing and thermometer moved, the chip id at 0xFF00; every table one triple table;
// SHS and the strobe's timing in every exposure write; the stream paused around the trigger
// switch.
constexpr Map1351 kMap1491{.mode_select = 0x0400,
                           .mode = {0x0D00, 0x0E00},
                           .thermometer = 0x1294,
                           .out = {.width = 0x0800, .height = 0x0900, .x = 0x0A00, .y = 0x0B00},
                           .packing = {0x5A00, 0x5C00}};

// The second map's board of a first-map row: the same sensor programming under its own ids.
constexpr Row1351 OnSecondMap(Row1351 r, std::string_view label, uint16_t pid, StillForm1351 still) {
  r.label = label;
  r.pid = pid;
  r.twin = uint16_t(pid + 1);
  r.map = kMap1491;
  r.open = &uncooled_d::OpenUSB541A;
  r.caps = 0x30080043;
  r.margin_full = 10;
  r.readout_extra = 165;
  r.strobe_timing = true;
  r.isp_state = r.processor;
  r.hold = StreamHold1351::kPause;
  r.still = still;
  r.run_list = kRunList1491;
  r.io = uncooled_a::kIoLine541a;
  return r;
}
constexpr Row1351 kRow1491 = OnSecondMap(kRow1351, "CPid1491", 0x1491, StillForm1351::kScaleExposure);
constexpr Row1351 kRow1493 = OnSecondMap(kRow1353, "CPid1493", 0x1493, StillForm1351::kProcessorOffForRaw);

constexpr VersionedTrailer kTrailer1351[] = {{0, TrailerFromEnd(68, 100.0)}};

constexpr FrameRow FrameRowFor(const Row1351& row) {
  return {.label = row.label,
          .subsystem = 40,
          .pids = {row.pid, row.twin},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = kIoClock1351,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = row.open->chip_id,
          .open = &row.open->form,
          .trailer = kTrailer1351,
          .start_form = kOwnForm,
          .stop_form = kOwnForm,
          .caps = row.caps,
          .ring_bytes = kFrameMemoryBytes,
          .ring_margin = kRingMargin};
}

constexpr FrameRow kFrame1351 = FrameRowFor(kRow1351);
constexpr FrameRow kFrame1353 = FrameRowFor(kRow1353);
constexpr FrameRow kFrame1491 = FrameRowFor(kRow1491);
constexpr FrameRow kFrame1493 = FrameRowFor(kRow1493);

// The timing-word thresholds: the first row whose threshold HMAX reaches.
struct TimingBand {
  int32_t from;
  uint8_t g, h;
};
constexpr TimingBand kTimingFull[] = {{2509, 15, 0xFF}, {2148, 13, 0x7C}, {1842, 11, 0x18}, {1547, 8, 0xCA},
                                      {1200, 6, 0x14},  {954, 4, 0x28},   {818, 3, 0x18},   {689, 2, 0x16},
                                      {576, 1, 0x34},   {570, 1, 0x29},   {522, 0, 0xCB}};
constexpr TimingBand kTimingReduced[] = {{3026, 15, 0xFF}, {2446, 11, 0x4F}, {2037, 8, 0xCE}, {1748, 7, 0x7B},
                                         {1492, 6, 0x51},  {1271, 5, 0x81},  {1110, 4, 0xBF}, {949, 4, 0x0D},
                                         {843, 3, 0x6A},   {770, 3, 0x36},   {689, 2, 0xD4},  {634, 2, 0x9F},
                                         {529, 2, 0x40}};

HwList& Hold(HwList& l, bool on) { return uncooled_a::Hold(l, on, 0x34); }

// The eight sensor window rows of bank 0x1003 (lo bits 0-7, hi bits 8-12).
HwList& SensorWindowRows(HwList& l, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  const uint32_t v[] = {x, y, w, h};
  for (uint32_t i = 0; i < 4; ++i) {
    uncooled_a::Page(l, 3, uint8_t(0x20 + 2 * i), v[i] & 0xFF);
    uncooled_a::Page(l, 3, uint8_t(0x21 + 2 * i), (v[i] >> 8) & 0x1F);
  }
  return l;
}

}  // namespace

const Row1351& RowCPid1351() { return kRow1351; }
const Row1351& RowCPid1353() { return kRow1353; }
const Row1351& RowCPid1491() { return kRow1491; }
const Row1351& RowCPid1493() { return kRow1493; }
const FrameRow& FrameRowOf(const Row1351& row) {
  for (const FrameRow* f : {&kFrame1351, &kFrame1353, &kFrame1491, &kFrame1493})
    if (f->pids[0] == row.pid) return *f;
  return kFrame1351;
}

std::span<const HwTriple> StartTableA1351() { return kTableA; }
std::span<const HwTriple> StartTableB1351() { return kTableB; }
std::span<const HwTriple> StartTableC1351() { return kTableC; }

// ---- Exposure --------------------------------------------------------------------------------

uint32_t ExposureOffset1351(uint32_t time_us, bool trigger, uint8_t index, uint32_t line_length) {
  const uint32_t e0 =
      trigger ? uint32_t(double(line_length) * (index == 0 ? 2.0 : 4.0) / kSensorClock1351 + 2.46) : 3u;
  return e0 < time_us ? e0 : time_us - 1;
}

Exposure1351 ExposureOf1351(const ExposureInputs1351& in) {
  Exposure1351 e;
  e.offset_us = ExposureOffset1351(in.time_us, in.trigger, in.index, in.line_length);
  const uint32_t t = in.time_us - e.offset_us;  // at least 1 once the offset is t - 1
  e.lines = uncooled_a::RoundedLines(t, kSensorClock1351, in.line_length);
  // A frame rate asking for more than VMAX's 24 bits takes the longest frame.
  e.rate_frame = std::min(uncooled_a::PreciseFrameLines(kSensorClock1351, in.line_length, in.precise, in.min_frame),
                          kMaxFrame1351);
  const bool reduced = in.index == 1 || in.index == 2;
  const uint32_t margin = reduced ? 14 : in.margin_full;
  e.readout_lines = reduced ? 2350 : in.window_h + in.readout_extra;
  const uint32_t n = std::max(e.lines, 1u);
  if (e.rate_frame > margin && n < e.rate_frame - margin) {
    e.frame = e.rate_frame;
    e.shutter = e.rate_frame - n;
  } else {
    // Past VMAX's 24 bits the frame stays at its longest, never a wrapped short one.
    e.frame = uint32_t(std::min<uint64_t>(uint64_t(n) + margin, kMaxFrame1351));
    e.shutter = margin;
  }
  e.ticks = uint32_t(SplitTicks(ostrel::TicksOf(double(t), kIoClock1351)).value);
  e.offset_ticks = uint32_t(std::min<uint64_t>(ostrel::TicksOf(double(e.offset_us), kIoClock1351), 0xFFFF));
  e.readout_ticks =
      Count32(kIoClock1351 * double(in.line_length) * double(e.readout_lines) / kSensorClock1351);
  // No frame period before the first frame-rate set (precise 0).
  e.loop_ticks =
      in.precise == 0 ? 0 : uint32_t(SplitTicks(ostrel::TicksOf(double(10000000u / in.precise), kIoClock1351)).value);
  return e;
}

Strobe1351 StrobeOf1351(const StrobeInputs1351& in) {
  Strobe1351 s;
  uint32_t strobe_us = in.delay_us;
  if (in.trigger) {
    s.pre_delay_ticks = Count32(double(in.pre_delay_us) * kIoClock1351);
  } else {
    const uint32_t start = Count32(double(uint64_t(in.shutter) + 4) * double(in.line_length) / kSensorClock1351);
    s.pre_delay_ticks = in.pre_delay_us < start ? Count32(double(start - in.pre_delay_us) * kIoClock1351) : 1;
    // HMAX x VMAX as the 32-bit product; a frame of no time has no strobe (never f - 1 wrapped).
    const uint32_t frame_us = Count32(double(in.line_length * in.frame) / kSensorClock1351);
    if (strobe_us >= frame_us) strobe_us = frame_us == 0 ? 0 : frame_us - 1;
  }
  s.strobe_ticks = Count32(double(strobe_us) * kIoClock1351);
  return s;
}

HwList ExposureList1351(const Row1351& row, const Exposure1351& e, const Strobe1351& strobe) {
  HwList l;
  Hold(l, true);
  for (uint8_t i = 0; i < 3; ++i) uncooled_a::Page(l, 4, uint8_t(0x40 + i), (e.shutter >> (8 * i)) & 0xFF);
  for (uint8_t i = 0; i < 3; ++i) uncooled_a::Page(l, 2, uint8_t(0xD4 + i), (e.frame >> (8 * i)) & 0xFF);
  Hold(l, false);
  uncooled_a::AppendEngineTiming(l, row.io,
                                 {.exposure_ticks = e.ticks,
                                  .offset_ticks = e.offset_ticks,
                                  .readout_ticks = e.readout_ticks,
                                  .period_ticks = e.loop_ticks,
                                  .start_line = e.shutter});
  if (!row.strobe_timing) return l;
  uncooled_a::AppendTicks(l, {{0xEC1C, 0xEC1D, 0}}, strobe.pre_delay_ticks);
  return uncooled_a::AppendTicks(l, {{0xEC20, 0xEC21, 0}}, strobe.strobe_ticks);
}

// ---- Gain -------------------------------------------------------------------------------------

HwList GainList1351(uint32_t gain_percent) {
  const uint16_t code = uncooled_a::GainTenthsDb(gain_percent);
  HwList l;
  Hold(l, true);
  uncooled_a::Page(l, 7, 0x14, code & 0xFF);
  uncooled_a::Page(l, 7, 0x15, (code >> 8) & 0x01);
  return Hold(l, false);
}

// ---- Line length -------------------------------------------------------------------------------

std::array<uint8_t, 2> TimingWord1351(uint32_t line_length, bool reduced) {
  const std::span<const TimingBand> bands = reduced ? std::span<const TimingBand>(kTimingReduced)
                                                    : std::span<const TimingBand>(kTimingFull);
  for (const TimingBand& b : bands)
    if (int32_t(line_length) >= b.from) return {b.g, b.h};
  return {0, 0};
}

Bandwidth1351 BandwidthOf1351(const Row1351& row, const BandwidthInputs1351& in) {
  const bool reduced = in.index == 1 || in.index == 2;
  const bool skip = !row.bin_skip || in.skip;
  Bandwidth1351 b;
  if (!reduced) b.min_frame = in.window_h + 120;
  else if (skip) b.min_frame = 2340;
  else b.min_frame = (in.index == 1 ? in.window_h : 2 * in.window_h) + 100;
  if (in.usb3) b.reference = reduced ? (in.deep ? 894 : 492) : (in.deep ? 1828 : 914);
  else b.reference = (reduced ? 4982u : 10124u) * (in.deep ? 2 : 1);
  b.line_length = LineLengthFor(b.reference, in.percent);
  const auto gh = TimingWord1351(b.line_length, reduced && row.timing_by_index);
  b.g = gh[0];
  b.h = gh[1];
  return b;
}

HwList BandwidthList1351(const Bandwidth1351& b) {
  HwList l;
  Hold(l, true);
  uncooled_a::Page(l, 2, 0xD8, b.line_length & 0xFF);
  uncooled_a::Page(l, 2, 0xD9, (b.line_length >> 8) & 0xFF);
  Hold(l, false);
  for (const uint8_t base : {0x4C, 0x74, 0x9C}) {
    uncooled_a::Page(l, 8, base, 0x73);
    uncooled_a::Page(l, 8, uint8_t(base + 2), b.h);
    uncooled_a::Page(l, 8, uint8_t(base + 3), b.g);
  }
  return l;
}

// ---- Readout mode, window ----------------------------------------------------------------------

namespace {

// Consecutive rows of one form join a run.
void AddRow(std::vector<WriteRun1351>& runs, bool bulk, uint16_t reg, uint32_t value) {
  if (runs.empty() || runs.back().bulk != bulk) runs.push_back({HwList(), bulk});
  runs.back().list.Fpga(reg, value & 0xFFFF);
}

}  // namespace

std::vector<WriteRun1351> ModeWrites1351(const Row1351& row, uint8_t index, bool skip) {
  const uint8_t i = index < 3 ? index : 0;
  const uint8_t bit = uint8_t(1u << i);
  const bool skipping = !row.bin_skip || skip;
  std::vector<WriteRun1351> runs;
  for (const ModeRow1351& m : row.modes) {
    if ((m.absent & bit) != 0) continue;
    const uint16_t reg = m.target == kSelect ? row.map.mode_select
                         : m.target == kModeA ? row.map.mode[0]
                         : m.target == kModeB ? row.map.mode[1]
                                              : m.reg;
    const bool triples = row.io.form == uncooled_a::IoListForm::kTriples;
    AddRow(runs, triples || (m.single & bit) == 0, reg, skipping ? m.skip[i] : m.bin[i]);
  }
  return runs;
}

std::vector<WriteRun1351> WindowWrites1351(const Row1351& row, uint8_t index, bool skip, uint32_t w, uint32_t h,
                                           uint32_t x, uint32_t y) {
  const Output1351& o = row.map.out;
  // The second map sends the output window's rows that the first writes one by one as a
  // triple table: the skipping readouts' first four, or the cropping readouts' four.
  const bool crop_table = row.io.form == uncooled_a::IoListForm::kTriples;
  std::vector<WriteRun1351> runs;
  if (row.window == WindowForm1351::kFpgaCrop) {
    // The sensor reads all its 4512 columns; the FPGA crops them.
    if (index == 0) {
      HwList l;
      uncooled_a::Page(l, 3, 0x04, 0x03);
      uncooled_a::Page(l, 3, 0x20, 0x00);
      uncooled_a::Page(l, 3, 0x21, 0x00);
      uncooled_a::Page(l, 3, 0x22, y & 0xFF);
      uncooled_a::Page(l, 3, 0x23, (y >> 8) & 0x1F);
      uncooled_a::Page(l, 3, 0x24, 0xA0);
      uncooled_a::Page(l, 3, 0x25, 0x11);
      uncooled_a::Page(l, 3, 0x26, (h + 80) & 0xFF);
      uncooled_a::Page(l, 3, 0x27, ((h + 80) >> 8) & 0x1F);
      l.Fpga(o.width, (w / 4) & 0xFFFF).Fpga(o.height, h & 0xFFFF).Fpga(o.x, (x / 4 + 2) & 0xFFFF).Fpga(o.y, 0x4B);
      runs.push_back({std::move(l), true});
      return runs;
    }
    AddRow(runs, false, 0x1003, 0x0400);
    AddRow(runs, false, 0x1003, 0x0500);
    if (index == 1) {
      AddRow(runs, crop_table, o.width, w / 4);
      AddRow(runs, crop_table, o.height, h);
      AddRow(runs, crop_table, o.x, x / 4 + 2);
      AddRow(runs, crop_table, o.y, y + 46);
    } else {
      AddRow(runs, crop_table, o.width, w / 2);
      AddRow(runs, crop_table, o.height, 2 * h);
      AddRow(runs, crop_table, o.x, x / 2 + 2);
      AddRow(runs, crop_table, o.y, 2 * y + 46);
    }
    return runs;
  }
  if (index == 0) {
    HwList l;
    uncooled_a::Page(l, 3, 0x04, 0x03);
    SensorWindowRows(l, x, y, w + 16, h + 80);
    l.Fpga(o.width, (w / 4) & 0xFFFF).Fpga(o.height, h & 0xFFFF).Fpga(o.x, 2).Fpga(o.y, 0x4C);
    runs.push_back({std::move(l), true});
  } else if (!skip) {
    const uint32_t k = index == 2 ? 2 : 1;
    HwList l;
    uncooled_a::Page(l, 3, 0x04, 0x03);
    SensorWindowRows(l, k * x, k * y, k * w + 16, k * h + 40);
    l.Fpga(o.width, (w / 4) & 0xFFFF).Fpga(o.height, h & 0xFFFF);
    runs.push_back({std::move(l), true});
    AddRow(runs, false, o.x, index == 2 ? 0 : 2);
    AddRow(runs, false, o.y, index == 2 ? 0x14 : 0x2E);
  } else {
    AddRow(runs, crop_table, 0x1003, 0x0400);
    AddRow(runs, crop_table, 0x1003, 0x0500);
    AddRow(runs, crop_table, o.width, w / 4);
    AddRow(runs, crop_table, o.height, h);
    AddRow(runs, false, o.x, x / 4 + (index == 1 ? 2 : 0));
    AddRow(runs, false, o.y, y + (index == 2 ? 20 : 46));
  }
  return runs;
}

// ---- Frame-rate bounds, thermometer -------------------------------------------------------------

uint32_t MaxFrameRate1351(bool trigger, uint32_t readout_lines, uint32_t min_frame, uint32_t line_length) {
  if (trigger) return uncooled_a::TriggerPreciseMax(kSensorClock1351, readout_lines, line_length);
  return uncooled_d::MaxFrameRate742M(min_frame, line_length);
}

uint32_t MinFrameRate1351(bool trigger, uint32_t line_length, uint32_t reference) {
  if (trigger) return uncooled_a::TriggerPreciseMin(kSensorClock1351, line_length);
  return uncooled_d::MinFrameRate742M(reference);
}

int16_t Temperature1351(uint16_t raw) { return TruncateSaturated<int16_t>((double(raw) - 51.784) * 160.0 / 21.0); }

// ---- Driver -------------------------------------------------------------------------------------

CPid1351::CPid1351(const Row1351& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid1351>(FrameRowOf(row), model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kIoClock1351;
  m_trigger_source = m_row.io.software_source;
}

CPid1351::~CPid1351() = default;

uint32_t CPid1351::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

const OstrelResolution& CPid1351::FullSize() const {
  const auto& res = Cam::m_model->info.res;
  const size_t index = size_t(m_resolution);
  return res[index < std::size(res) ? index : 0];
}

// Every run goes out, as the mode and window writes are not checked; the first failure is
// answered.
HRESULT CPid1351::SendRuns(const std::vector<WriteRun1351>& runs) {
  HRESULT first = S_OK;
  const auto keep = [&first](HRESULT hr) {
    if (FAILED(hr) && SUCCEEDED(first)) first = hr;
  };
  for (const WriteRun1351& run : runs) {
    if (run.bulk) {
      keep(SendBulkPairs(run.list));
      continue;
    }
    for (const HwTriple& t : run.list.triples()) keep(WriteRegister(this, t.reg, t.value));
  }
  return first;
}

HRESULT CPid1351::SendTable(const HwList& list) { return Triples() ? Send(list) : SendBulkPairs(list); }

HRESULT CPid1351::SendList(const HwList& list) {
  if (Triples()) return Send(list);
  for (const HwTriple& t : list.triples()) {
    if (t.target == kTargetWait) {
      win::SleepMs(t.value);
      continue;
    }
    if (const HRESULT hr = WriteRegister(this, t.reg, t.value); FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CPid1351::HoldStream(bool hold) {
  if (m_row.hold == StreamHold1351::kPause) return Pause(hold ? 1 : 0);
  return bLegacyInit(hold ? 0 : 3);
}

IspStateList CPid1351::GetIspState() {
  return m_row.isp_state ? uncooled_d::IspStateAllOnes() : uncooled_a::UncooledModel<CPid1351>::GetIspState();
}

// ---- Start, stop --------------------------------------------------------------------------------

HRESULT CPid1351::InitSensor() {
  const bool deep = PlbIsHighDepth();
  StepChain c;
  c.Wait(10)
      .Then([&] { return WriteRegister(this, 0x1002, 0x0001); })
      .Then([&] { return WriteRegister(this, 0x0200, deep ? 1 : 0); })
      // The triple table carries table A's 10 ms itself.
      .Then([&] { return Triples() ? Send(HwList().Append(kTableA).Wait(10)) : SendBulkPairs(HwList().Append(kTableA)); })
      .Wait(Triples() ? 0 : 10)
      .Then([&] { return SendTable(HwList().Append(kTableB)); })
      .Then([&] { return SendTable(HwList().Append(kTableC)); })
      .Then([&] {
        ApplyReadoutMode();
        return S_OK;
      })
      .Then([&] { return SendList(HwList().Append(m_row.run_list)); });
  if (FAILED(c.result())) return c.result();
  if (m_row.processor) {
    const onboard_isp::IspCodes codes = onboard_isp::kCodesIoLineIsp;
    (void)IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), codes.bayer, codes.demosaic);
  }
  if (Trigger()) {
    win::SleepMs(20);
    (void)SwitchTrigger(true);
    HRESULT hr = WriteRegister(this, m_row.io.mixed, IoLineMixed() ? 1 : 0);
    if (FAILED(hr) || FAILED(hr = CIoUsb::SetTriggerSource(uint8_t(m_trigger_source)))) return hr;
  }
  (void)DdrFlush();
  return S_OK;
}

void CPid1351::ShutdownCamera() {
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
}

uint32_t StillExposure1351(uint32_t time_us, uint8_t from, uint8_t to, bool skip) {
  const auto k = [skip](uint8_t index) -> uint64_t { return skip ? 1 : index == 1 ? 4 : index == 2 ? 16 : 1; };
  return uint32_t(std::min<uint64_t>(uint64_t(time_us) * k(from) / k(to), 0xFFFFFFFFu));
}

HRESULT CPid1351::SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw) {
  const bool scale = m_row.still == StillForm1351::kScaleExposure;
  // The pipeline's exposure (its lower bound without a pipeline), scaled on the way into the
  // still so that the binned readout's light is kept.
  uint32_t time = scale ? PlbGetExpoTime() : 0;
  if (scale && still != 0) time = StillExposure1351(time, Index(), resolution, Skip());
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
  ApplyReadoutMode();
  (void)SetBandwidth(m_bandwidth, false);
  if (scale) (void)SetExpoTimeInternal(time);
  else (void)CallExpoProcBoth();
  (void)WriteRegister(this, 0x1002, 0x0000);
  win::SleepMs(10);
  (void)WriteRegister(this, 0x1002, 0x1000);
  if (m_row.still == StillForm1351::kProcessorOffForRaw) (void)IspEn(!(still != 0 && raw != 0));
  return DdrFlush();
}

// ---- Readout mode, window, frame memory, bandwidth, depth ----------------------------------------

void CPid1351::ApplyReadoutMode() {
  (void)SendRuns(ModeWrites1351(m_row, Index(), Skip()));
  const OstrelResolution& r = FullSize();
  ProgramWindow(r.width, r.height, 0, 0);
}

void CPid1351::ProgramWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w = w;
  m_window_h = h;
  (void)SendRuns(WindowWrites1351(m_row, Index(), Skip(), w, h, x, y));
  (void)ProgramFrameRing(w, h);
  (void)SetBandwidth(m_bandwidth, false);
  (void)DdrFlush();
}

// The ring goes out at every firmware revision.
HRESULT CPid1351::ProgramFrameRing(uint32_t w, uint32_t h) {
  return uncooled_d::ConfigDdrFrames4(Port(),
                                      {.width = uint16_t(w),
                                       .height = uint16_t(h),
                                       .deep = PlbIsHighDepth(),
                                       .realtime = m_realtime_on != 0,
                                       .fpga_version = uncooled_d::kFrameMemoryVersion,
                                       .ring_triples = Triples(),
                                       .packing = m_row.map.packing},
                                      m_ring_depth);
}

HRESULT CPid1351::SetBandwidth(uint8_t percent, bool apply) {
  const Bandwidth1351 b = BandwidthOf1351(m_row, {.index = Index(),
                                                  .skip = Skip(),
                                                  .window_h = m_window_h,
                                                  .usb3 = Usb3(),
                                                  .deep = PlbIsHighDepth(),
                                                  .percent = percent});
  m_min_frame = b.min_frame;
  (void)ProgramFrameRing(m_window_w, m_window_h);
  m_reference_line = b.reference;
  m_line_length = b.line_length;
  const HRESULT hr = SendTable(BandwidthList1351(b));
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// Under the output hold: the stream reset, the sample depth, the line length and frame rate
// of the new depth; the hold's release answers.
void CPid1351::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0xB200, 1);
  win::SleepMs(1);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
  (void)WriteRegister(this, 0xB200, 0);
}

HRESULT CPid1351::SetRealtime(uint8_t mode) {
  m_realtime_on = mode;
  return uncooled_d::DdrRealtimeFramesC(Port(), mode, m_ring_depth);
}

// The thermometer's trigger pulse, then the row's thermometer word; a failed transfer leaves the
// caller's value as it was.
HRESULT CPid1351::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  HRESULT hr = WriteRegister(this, 0x1007, 0x9601);
  if (FAILED(hr) || FAILED(hr = WriteRegister(this, 0x1007, 0x9600))) return hr;
  uint16_t raw = 0;
  if (FAILED(hr = ReadRegister(this, m_row.map.thermometer, &raw))) return hr;
  *temperature = Temperature1351(raw);
  return S_OK;
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CPid1351::SetExpoTimeInternal(uint32_t time) {
  uint32_t precise = m_precise;
  if (m_row.rate_limited) {
    const uint32_t max = GetMaxFrameRate();
    if (max <= precise) precise = max;
  }
  const Exposure1351 e = ExposureOf1351({.time_us = time,
                                         .line_length = m_line_length,
                                         .precise = precise,
                                         .min_frame = m_min_frame,
                                         .window_h = m_window_h,
                                         .index = Index(),
                                         .trigger = Trigger(),
                                         .margin_full = m_row.margin_full,
                                         .readout_extra = m_row.readout_extra});
  m_readout_lines = e.readout_lines;
  m_shutter = e.shutter;
  m_frame_length = e.frame;
  const Strobe1351 strobe = StrobeOf1351({.shutter = e.shutter,
                                          .frame = e.frame,
                                          .line_length = m_line_length,
                                          .trigger = Trigger(),
                                          .pre_delay_us = m_strobe_pre_delay,
                                          .delay_us = m_strobe_delay});
  // The frame rate's VMAX and the stored precise value, whatever the limit made of it.
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, loopperiod = %u", "SetExpoTimeInternal", e.rate_frame,
               m_precise, m_line_length, e.loop_ticks);
  return SendTable(ExposureList1351(m_row, e, strobe));
}

HRESULT CPid1351::SetExpoGainInternal(uint16_t gain) { return SendTable(GainList1351(gain)); }

uint32_t CPid1351::GetMaxFrameRate() {
  return MaxFrameRate1351(Trigger(), m_readout_lines, m_min_frame, m_line_length);
}

uint32_t CPid1351::GetMinFrameRate() { return MinFrameRate1351(Trigger(), m_line_length, m_reference_line); }

// ---- Trigger, sequencer -------------------------------------------------------------------------

HRESULT CPid1351::SendPulse() {
  return uncooled_a::SendSoftwarePulse(Port(), m_row.io, m_row.io.count_pulse);
}

HRESULT CPid1351::SwitchTrigger(bool on) {
  return SendList(HwList()
                      .Fpga(0x1002, 0x0001)
                      .Fpga(0x1002, 0x1001)
                      .Fpga(0x1006, on ? 0x000A : 0x0000)
                      .Fpga(0x1002, 0x0000)
                      .Wait(5)
                      .Fpga(0x1002, 0x1000)
                      .Fpga(m_row.io.trigger_mode, on ? 1 : 0));
}

HRESULT CPid1351::IoLineRearm() {
  StepChain c;
  c.Then([&] { return HoldStream(true); })
      .Wait(10)
      .Then([&] { return SwitchTrigger(false); })
      .Then([&] { return CIoUsb::SetBurstCount(1); })
      .Wait(50)
      .Then([&] { return SwitchTrigger(true); })
      .Then([&] { return DdrFlush(); })
      .Then([&] { return HoldStream(false); })
      .Wait(10);
  // The stream is never left paused, whichever step failed; the failure is answered.
  if (FAILED(c.result())) (void)HoldStream(false);
  return c.result();
}

// Under the legacy stop, lifted whatever a step answered.
void CPid1351::SetTriggerMode(uint8_t /*previous*/) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)HoldStream(true);
  win::SleepMs(10);
  if (mode == 0) {
    (void)DdrFlush();
    (void)HoldStream(false);
    (void)WriteRegister(this, m_row.io.mixed, 0);
    (void)WriteRegister(this, m_row.io.sequencer_on, 0);
    (void)CallExpoProcBoth();
    (void)SwitchTrigger(false);
    return;
  }
  (void)SwitchTrigger(true);
  if (mode == 1) (void)CIoUsb::SetTriggerSource(m_row.io.software_source);
  else (void)WriteRegister(this, m_row.io.mixed, IoLineMixed() ? 1 : 0);
  (void)CallExpoProcBoth();
  (void)DdrFlush();
  win::SleepMs(10);
  (void)HoldStream(false);
}

// The pulse only on the software source or with the mixed trigger.
HRESULT CPid1351::SoftwareTrigger(uint16_t count) {
  if (count == 0) return IoLineRearm();
  HRESULT hr = count == 0xFFFF ? WriteRegister(this, m_row.io.frames, 0xFFFF) : CIoUsb::SetBurstCount(count);
  if (FAILED(hr)) return hr;
  if (!uncooled_a::PulseWanted(m_row.io, uint8_t(m_trigger_source), IoLineMixed())) return S_OK;
  return SendPulse();
}

HRESULT CPid1351::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }

HRESULT CPid1351::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t e = ExposureOffset1351(time, Trigger(), Index(), m_line_length);
  return SendTable(uncooled_a::SequencerExposureList(m_row.io, step, ostrel::TicksOf(double(time - e), kIoClock1351)));
}

HRESULT CPid1351::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendTable(uncooled_a::SequencerGainList(m_row.io, step, gain));
}

// ---- Region, bin or skip ------------------------------------------------------------------------

RoiRect CPid1351::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& r = FullSize();
  return AlignRegion(rect, kRoiGrid1351, int32_t(r.width), int32_t(r.height));
}

// All zero: the whole frame. Camera 1351's column offset counts from the right edge except
// when skipping at the reduced readouts; the frame rate follows the new window.
void CPid1351::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& r = FullSize();
  const RoiRect g = RegionOrFrame(rect, r.width, r.height);
  const bool from_left = !m_row.mirrored || (Skip() && Index() != 0);
  const uint32_t x = from_left ? uint32_t(g.left) : r.width - uint32_t(g.right);
  ProgramWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), x, uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

// The pipeline has stored the new skip flag. The first failed write is answered and the
// region is not rewritten over it.
HRESULT CPid1351::SetBinSkipMode(int32_t /*mode*/) {
  if (!m_row.bin_skip) return Cam::SetBinSkipMode(0);
  const uint16_t mode_word = Skip() ? 0x3C09 : 0x3C11;
  const Map1351& m = m_row.map;
  HwList l;
  if (Index() == 1) l.Fpga(m.mode[0], 0).Fpga(0x1002, mode_word);
  else if (Index() == 2) l.Fpga(0x1002, mode_word).Fpga(m.mode[0], 1).Fpga(m.mode[1], Skip() ? 0 : 4);
  if (const HRESULT hr = SendList(l); FAILED(hr)) return hr;
  return UpdateRoiSize(*this, 0, 0);
}

}  // namespace ostrel::models::uncooled_f
