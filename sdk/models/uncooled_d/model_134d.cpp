#include "models/uncooled_d/model_134d.h"

#include <algorithm>
#include <cmath>

#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/group1/io_family_timing.h"
#include "models/uncooled_a/io_line_design.h"
#include "models/uncooled_c/model_150f.h"
#include "models/uncooled_d/service_aliases.h"

namespace ostrel::models::uncooled_d {


namespace {

constexpr HwTriple Fp134D(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
constexpr HwTriple Pause134D(uint16_t ms) { return {kTargetWait, kTargetWait, ms}; }

constexpr HwTriple kListA134D[] = {
    Fp134D(0x1002, 0x14F0), Fp134D(0x1002, 0x15D2), Fp134D(0x1002, 0x1680), Fp134D(0x1002, 0x1817),
    Fp134D(0x1002, 0x1903), Fp134D(0x1002, 0x1B2A), Fp134D(0x1004, 0x1C80), Fp134D(0x1004, 0x1D05),
    Fp134D(0x1004, 0x1E34), Fp134D(0x1004, 0x1F01), Fp134D(0x1004, 0x2080), Fp134D(0x1004, 0x2105),
    Fp134D(0x1004, 0x2234), Fp134D(0x1004, 0x2301), Fp134D(0x1004, 0x2480), Fp134D(0x1004, 0x2514),
    Fp134D(0x1004, 0x26B0), Fp134D(0x1004, 0x2790), Pause134D(10)};

// The sensor maker's register set-up in window order: its first row, the rows the mode
// lists rewrite, placeholder rows over windows 0x1007-0x101A that no operation uses (their
// values come with the sensor's register documentation), and its last row.
constexpr auto kListB134D = uncooled_c::BridgeSetUpTable<329>(
    std::array{Fp134D(0x1002, 0x04A8), Fp134D(0x1002, 0xD0D0), Fp134D(0x1002, 0xD114), Fp134D(0x1002, 0xD2D0),
               Fp134D(0x1002, 0xD314), Fp134D(0x1002, 0xE502), Fp134D(0x1004, 0x3E33), Fp134D(0x1007, 0x2119),
               Fp134D(0x1007, 0x22B2), Fp134D(0x1007, 0x4686)},
    std::array{Fp134D(0x101A, 0xBC85)}, 0x07, 0x1A);

constexpr HwTriple kListC134D[] = {
    Fp134D(0x1002, 0xDC00), Fp134D(0x1004, 0x0015), Fp134D(0x1004, 0x0402), Fp134D(0x1004, 0x2B06),
    Fp134D(0x1004, 0x3C19), Fp134D(0x1004, 0x3D00), Fp134D(0x1006, 0x0000), Fp134D(0x1006, 0x3001),
    Fp134D(0x1006, 0x3CC0), Fp134D(0x1006, 0x4401), Fp134D(0x1007, 0x0208), Fp134D(0x1007, 0xB410),
    Fp134D(0x1007, 0xB500), Fp134D(0x1008, 0x0D04), Fp134D(0x100B, 0x0400)};

constexpr HwTriple kListD134D[] = {Fp134D(0x1002, 0x0000), Pause134D(10), Fp134D(0x1002, 0x1000),
                                   Fp134D(0xEC32, 1), Fp134D(0xEE00, 1)};

// One row of a mode list: register and its value at indexes 0, 1, 2; `bin` the binned
// value where it differs from skipping (0: the same); `absent` marks an index without it.
struct ModeRow134D {
  uint16_t reg;
  std::array<uint16_t, 3> value;
  std::array<uint16_t, 3> bin{};
  uint8_t absent = 0xFF;
};

constexpr ModeRow134D kMode134D[] = {
    {0x1002, {0x3C00, 0x3C08, 0x3C08}, {0x3C00, 0x3C10, 0x3C10}},
    {0x1002, {0xD0D0, 0xD068, 0xD0D0}}, {0x1002, {0xD114, 0xD10A, 0xD108}},
    {0x1002, {0xD2D0, 0xD268, 0xD2D0}}, {0x1002, {0xD314, 0xD30A, 0xD308}},
    {0x1002, {0xE202, 0xE204, 0xE204}}, {0x1002, {0xE304, 0xE308, 0xE30C}},
    {0x1002, {0xE502, 0xE504, 0xE504}}, {0x1002, {0xE606, 0xE60C, 0xE610}},
    {0x1004, {0x3E33, 0x3E4B, 0x3E4B}}, {0x1007, {0x2119, 0x21C9, 0x21C9}},
    {0x1007, {0x22B2, 0x22B0, 0x22B0}}, {0x1007, {0x4686, 0x4632, 0x4632}},
    {0x1F03, {0, 0x08F0, 0x0478}, {}, 0},
    {0x0400, {0, 1, 3}}, {0x0D00, {0, 0, 1}},
    {0x0E00, {0, 0, 0}, {0, 0, 4}},
};

constexpr ModeRow134D kMode134F[] = {
    {0x1002, {0x3C00, 0x3C08, 0x3C08}}, {0x1002, {0xD0D0, 0xD068, 0xD068}},
    {0x1002, {0xD114, 0xD10A, 0xD10A}}, {0x1002, {0xD2D0, 0xD268, 0xD268}},
    {0x1002, {0xD314, 0xD30A, 0xD30A}}, {0x1002, {0xE202, 0xE204, 0xE204}},
    {0x1002, {0xE306, 0xE308, 0xE308}}, {0x1002, {0xE502, 0xE502, 0xE502}},
    {0x1002, {0xE606, 0xE60C, 0xE60C}}, {0x1004, {0x3E33, 0x3E4B, 0x3E4B}},
    {0x1007, {0x2191, 0x210D, 0x210D}}, {0x1007, {0x22B1, 0x22B1, 0x22B1}},
    {0x1007, {0x4664, 0x4643, 0x4643}}, {0x1008, {0, 0x0D04, 0x0D04}, {}, 0},
    {0x0400, {0, 1, 3}}, {0x0D00, {0, 0, 1}}, {0x0E00, {0, 0, 1}},
};

// Timing-word thresholds: the first row whose line length HMAX reaches.
struct TimingRow134D {
  uint32_t hmax;
  uint8_t g, h;
};
constexpr TimingRow134D kTimingFull134D[] = {{2509, 15, 0xFF}, {2148, 13, 0x7C}, {1842, 11, 0x18}, {1547, 8, 0xCA},
                                             {1200, 6, 0x14},  {954, 4, 0x28},   {818, 3, 0x18},  {689, 2, 0x16},
                                             {576, 1, 0x34},   {570, 1, 0x29},   {522, 0, 0xCB},  {0, 0, 0}};
constexpr TimingRow134D kTimingReduced134D[] = {
    {3026, 15, 0xFF}, {2446, 11, 0x4F}, {2037, 8, 0xCE}, {1748, 7, 0x7B}, {1492, 6, 0x51},
    {1271, 5, 0x81},  {1110, 4, 0xBF},  {949, 4, 0x0D},  {843, 3, 0x6A},  {770, 3, 0x36},
    {689, 2, 0xD4},   {634, 2, 0x9F},   {529, 2, 0x40},  {0, 0, 0}};

bool Reduced134D(uint8_t index) { return index == 1 || index == 2; }
const Readout134D& ReadoutOf134D(uint8_t index) { return kReadouts134D[std::min<size_t>(index, 2)]; }

// lo = bits 0-7, hi = bits 8-12 of a window value, at 0x1003 addresses `first` and `first` + 1.
void WindowPair134D(HwList& l, uint16_t first, uint32_t v) {
  l.Fpga(0x1003, uint32_t(first << 8) | (v & 0xFF));
  l.Fpga(0x1003, uint32_t((first + 1) << 8) | ((v >> 8) & 0x1F));
}


}  // namespace

// ---- Exposure -------------------------------------------------------------------------------

uint32_t ExposureOffset134D(bool trigger, uint8_t index, uint32_t hmax, uint32_t time_us) {
  const uint32_t e0 =
      trigger ? uint32_t(double(hmax) * (Reduced134D(index) ? 4 : 2) / kPixelClock134D + 2.46) : 3;
  if (e0 < time_us) return e0;
  return time_us == 0 ? 0 : time_us - 1;
}

Exposure134D ExposureOf134D(const ExposureInputs134D& in) {
  Exposure134D out;
  out.offset_us = ExposureOffset134D(in.trigger, in.index, in.hmax, in.time_us);
  const bool reduced = Reduced134D(in.index);
  out.readout_lines = reduced ? 2350 : in.height + 120;
  const uncooled_c::Exposure150F e = uncooled_c::ExposureOf150F({.time_us = in.time_us,
                                                                  .line_length = in.hmax,
                                                                  .precise = in.precise,
                                                                  .vmax_min = in.vmax_floor,
                                                                  .trigger_frame_lines = out.readout_lines,
                                                                  .margin = reduced ? 14u : 10u,
                                                                  .offset_us = out.offset_us,
                                                                  .io_clock = in.io_clock,
                                                                  .pixel_clock = kPixelClock134D,
                                                                  .frame_numerator = kFrameNumerator134D,
                                                                  .max_frame_lines = kMaxVmax134D});
  out.lines = e.lines;
  out.vmax = e.vmax;
  out.shs = e.shs;
  out.exposure_ticks = uint32_t(SplitTicks(e.expo_ticks).value);
  out.offset_ticks = uint16_t(e.offset_ticks);
  out.readout_ticks = uint32_t(SplitTicks(e.frame_ticks).value);
  out.loop_ticks = uint32_t(SplitTicks(e.period_ticks).value);
  out.delay1_ticks = StrobeDelay0Ticks(kPixelClock134D, in.io_clock, in.trigger, e.shs, in.hmax, in.delay1_us);
  out.delay2_ticks =
      StrobeDelay1Ticks(kPixelClock134D, in.io_clock, in.trigger, e.vmax, in.hmax, in.delay2_us);
  return out;
}

HwList ExposureList134D(const Exposure134D& e) {
  HwList l;
  l.Fpga(0x1002, 0x3401);
  for (uint32_t i = 0; i < 3; ++i) l.Fpga(0x1004, (0x4000 + (i << 8)) | ((e.shs >> (8 * i)) & 0xFF));
  for (uint32_t i = 0; i < 3; ++i) l.Fpga(0x1002, (0xD400 + (i << 8)) | ((e.vmax >> (8 * i)) & 0xFF));
  l.Fpga(0x1002, 0x3400);
  const auto pair = [&](uint16_t high, uint16_t low, uint32_t v) { l.Fpga(high, v >> 16).Fpga(low, v & 0xFFFF); };
  pair(0xEC05, 0xEC06, e.exposure_ticks);
  l.Fpga(0xEC26, e.offset_ticks);
  pair(0xEC24, 0xEC25, e.readout_ticks);
  pair(0xEC35, 0xEC36, e.loop_ticks);
  pair(0xEC30, 0xEC31, e.shs);
  pair(0xEC1C, 0xEC1D, e.delay1_ticks);
  pair(0xEC20, 0xEC21, e.delay2_ticks);
  return l;
}

// ---- Gain -----------------------------------------------------------------------------------

uint32_t GainCode134D(uint32_t gain_percent) {
  return uint32_t(200.0 * GainLawValue(GainLaw::kLog10Ratio, double(gain_percent)));
}

HwList GainList134D(uint32_t gain_percent) { return uncooled_c::GainList150F(gain_percent); }

// ---- Line length, frame memory ----------------------------------------------------------------

Bandwidth134D BandwidthOf134D(const BandwidthInputs134D& in) {
  Bandwidth134D b;
  const bool reduced = Reduced134D(in.index);
  const bool mono = in.model == Model134D::k134D;
  if (!reduced) {
    b.vmax_floor = in.height + 120;
  } else if (!mono) {
    b.vmax_floor = 2760;
  } else if (in.skip) {
    b.vmax_floor = 2740;
  } else {
    b.vmax_floor = (in.index == 2 ? 2 * in.height : in.height) + 100;
  }
  if (in.usb3) {
    b.base = reduced ? 573 : 1067;
  } else {
    b.base = reduced ? 6804 : 12670;
  }
  if (in.deep) b.base *= 2;
  // A percentage of 0 asks for no bandwidth at all: the longest line the register takes.
  uint32_t hmax = in.percent == 0 ? 0xFFFE : b.base * 100 / in.percent;
  hmax = std::min<uint32_t>(hmax, 0xFFFE);
  if (hmax == 0) hmax = 2;
  if (hmax & 1) ++hmax;
  b.hmax = hmax;
  const std::span<const TimingRow134D> table =
      (reduced && mono) ? std::span<const TimingRow134D>(kTimingReduced134D) : std::span<const TimingRow134D>(kTimingFull134D);
  for (const TimingRow134D& r : table) {
    if (hmax >= r.hmax) {
      b.g = r.g, b.h = r.h;
      break;
    }
  }
  return b;
}

HwList BandwidthList134D(const Bandwidth134D& b) {
  HwList l;
  l.Fpga(0x1002, 0x3401).Fpga(0x1002, 0xD800 | (b.hmax & 0xFF)).Fpga(0x1002, 0xD900 | ((b.hmax >> 8) & 0xFF));
  l.Fpga(0x1002, 0x3400);
  for (const uint16_t a : {0x4C, 0x74, 0x9C}) {
    l.Fpga(0x1008, uint32_t(a << 8) | 0x73).Fpga(0x1008, uint32_t((a + 2) << 8) | b.h);
    l.Fpga(0x1008, uint32_t((a + 3) << 8) | b.g);
  }
  return l;
}

FrameMemory134D FrameMemoryOf134D(uint32_t w, uint32_t h, bool deep, bool realtime) {
  FrameMemory134D m;
  const RingLayout ring = FrameRing(uint64_t(w) * h * (deep ? 2 : 1));
  m.slot_bytes = ring.slot_bytes;
  m.count = ring.depth;
  m.ring.Fpga(0xB600, realtime ? 0 : ring.depth)
      .Fpga(0xB800, ring.slot_bytes & 0xFFF8)
      .Fpga(0xBA00, ring.slot_bytes >> 16)
      .Fpga(0xBC00, ring.ring_bytes & 0xFFFF)
      .Fpga(0xBE00, ring.ring_bytes >> 16);
  const LinePackingValues p = LinePacking(w, h, deep);
  m.packing = p.word;
  m.packing_rows = p.rows;
  return m;
}

// ---- Region, windows, mode lists ----------------------------------------------------------------

RoiRect AlignRoi134D(const RoiRect& rect, uint8_t index) {
  const Readout134D& r = ReadoutOf134D(index);
  return AlignRegion(rect, {.column_step = 16, .row_step = 8, .min_width = 256, .min_height = 32}, int32_t(r.width),
                     int32_t(r.height));
}

Window134D WindowOfRegion134D(Model134D model, const RoiRect& rect, uint8_t index, bool skip) {
  const Readout134D& r = ReadoutOf134D(index);
  const RoiRect in = RegionOrFrame(rect, r.width, r.height);
  Window134D w{uint32_t(in.right - in.left) & 0xFFFF, uint32_t(in.bottom - in.top) & 0xFFFF, 0,
               uint32_t(in.top) & 0xFFFF};
  const bool from_left = model == Model134D::k134F || (skip && Reduced134D(index));
  w.x = (from_left ? uint32_t(in.left) : r.width - uint32_t(in.right)) & 0xFFFF;
  return w;
}

WindowWrites134D WindowWrites134DOf(Model134D model, uint8_t index, bool skip, const Window134D& win) {
  WindowWrites134D out;
  HwList& l = out.list;
  const auto single = [&](uint16_t reg, uint32_t v) { out.singles[out.single_count++] = {reg, uint16_t(v)}; };
  const bool reduced = Reduced134D(index);
  const auto [w, h, x, y] = win;
  if (model == Model134D::k134F) {
    if (!reduced) {
      l.Fpga(0x1003, 0x0403).Fpga(0x1003, 0x2000).Fpga(0x1003, 0x2100);
      WindowPair134D(l, 0x22, y);
      l.Fpga(0x1003, 0x24DC).Fpga(0x1003, 0x2514);
      WindowPair134D(l, 0x26, h + 40);
      l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, x / 4 + 2).Fpga(0x0B00, 75);
      return out;
    }
    // The sensor reads 2 x 2 at both reduced indexes; the FPGA halves index 2 once more.
    out.singles_first = true;
    single(0x1003, 0x0400);
    single(0x1003, 0x0500);
    const uint32_t k = index == 2 ? 2 : 1;
    l.Fpga(0x0800, w * k / 4).Fpga(0x0900, h * k).Fpga(0x0A00, x * k / 4 + 2).Fpga(0x0B00, y * k + 46);
    return out;
  }
  if (!reduced) {
    l.Fpga(0x1003, 0x0403);
    WindowPair134D(l, 0x20, x);
    WindowPair134D(l, 0x22, y);
    WindowPair134D(l, 0x24, w + 16);
    WindowPair134D(l, 0x26, h + 40);
    l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, 2).Fpga(0x0B00, 76);
    return out;
  }
  if (skip) {
    l.Fpga(0x1003, 0x0400).Fpga(0x1003, 0x0500).Fpga(0x0800, w / 4).Fpga(0x0900, h);
    single(0x0A00, x / 4 + (index == 1 ? 3 : 0));
    single(0x0B00, y + (index == 2 ? 20 : 46));
    return out;
  }
  const uint32_t k = index == 2 ? 2 : 1;
  l.Fpga(0x1003, 0x0403);
  WindowPair134D(l, 0x20, k * x);
  WindowPair134D(l, 0x22, k * y);
  WindowPair134D(l, 0x24, k * w + 16);
  WindowPair134D(l, 0x26, k * h + 20);
  l.Fpga(0x0800, w / 4).Fpga(0x0900, h);
  single(0x0A00, index == 2 ? 0 : 2);
  single(0x0B00, index == 2 ? 20 : 46);
  return out;
}

HwList ModeList134D(Model134D model, uint8_t index, bool skip) {
  const std::span<const ModeRow134D> rows =
      model == Model134D::k134D ? std::span<const ModeRow134D>(kMode134D) : std::span<const ModeRow134D>(kMode134F);
  const uint8_t i = std::min<uint8_t>(index, 2);
  HwList l;
  for (const ModeRow134D& r : rows) {
    if (r.absent == i) continue;
    l.Fpga(r.reg, !skip && r.bin[i] != 0 ? r.bin[i] : r.value[i]);
  }
  return l;
}

HwList BinSkipList134D(uint8_t index, bool skip) {
  HwList l;
  const uint16_t mode = skip ? 0x3C08 : 0x3C10;
  if (index == 1) l.Fpga(0x0D00, 0).Fpga(0x1002, mode);
  if (index == 2) l.Fpga(0x1002, mode).Fpga(0x0D00, 1).Fpga(0x0E00, skip ? 0 : 4);
  return l;
}

std::span<const HwTriple> StartListA134D() { return kListA134D; }
std::span<const HwTriple> StartListB134D() { return kListB134D; }
std::span<const HwTriple> StartListC134D() { return kListC134D; }
std::span<const HwTriple> StartListD134D() { return kListD134D; }

HwList TriggerEnableList134D(bool on) {
  HwList l;
  return l.Fpga(0x1002, 0x0001).Fpga(0x1002, 0x1001).Fpga(0x1006, on ? 0x000A : 0).Fpga(0x1002, 0).Wait(5)
      .Fpga(0x1002, 0x1000).Fpga(0xEC00, on ? 1 : 0);
}

// ---- Frame-rate bounds, thermometer --------------------------------------------------------------

uint32_t MaxFrameRate134D(bool trigger, uint32_t readout_lines, uint32_t vmax_floor, uint32_t hmax) {
  if (trigger) return uncooled_a::TriggerPreciseMax(kPixelClock134D, readout_lines, hmax);
  return MaxFrameRate742M(vmax_floor, hmax);
}

uint32_t MinFrameRate134D(bool trigger, uint32_t hmax, uint32_t base) {
  if (trigger) return uncooled_a::TriggerPreciseMin(kPixelClock134D, hmax);
  return MinFrameRate742M(base);
}

int16_t Temperature134D(uint16_t raw) { return int16_t(int32_t((double(raw) - 51.784) * 7.619047619047619)); }

}  // namespace ostrel::models::uncooled_d
