#include "models/uncooled_b/model_14ae.h"

#include <algorithm>
#include <array>

#include "models/common/cmodel_isp_bodies.h"

namespace ostrel::models::uncooled_b {

namespace {

// Line lengths [speed][column]: index 0 deep, index 0 at 8 bits, index 1 in HDR, index 1
// otherwise. Speeds past 2 take the slow row.
constexpr uint16_t kLines14AE[4][4] = {
    {2000, 1000, 1320, 640}, {1500, 750, 960, 480}, {1000, 486, 660, 320}, {2000, 2000, 2000, 2000}};

// The analogue rows the readout tables and both conversion-gain lists share, 0x3A64 to
// 0x4550 (0x3CF4 and 0x3EB6 are replaced in HDR).
constexpr HwTriple kAnalog14AE[] = {
    Fm(0x3A64, 0x00), Fm(0x3C37, 0x10), Fm(0x3CF2, 0xFF), Fm(0x3CF3, 0x03), Fm(0x3CF4, 0x00), Fm(0x3EB4, 0x0B),
    Fm(0x3EB5, 0x02), Fm(0x3EB6, 0x4D), Fm(0x3EB7, 0x42), Fm(0x3F24, 0x10), Fm(0x3F4C, 0x00), Fm(0x4420, 0x0B),
    Fm(0x4421, 0x02), Fm(0x4422, 0x4D), Fm(0x4423, 0x0A), Fm(0x44A4, 0x2C), Fm(0x44A6, 0x2C), Fm(0x44A8, 0x2C),
    Fm(0x44AA, 0x2C), Fm(0x44B4, 0x2C), Fm(0x44B6, 0x2C), Fm(0x44B8, 0x2C), Fm(0x44BA, 0x2C), Fm(0x44C4, 0x2C),
    Fm(0x44C6, 0x2C), Fm(0x44C8, 0x2C), Fm(0x453D, 0x1B), Fm(0x453E, 0x1B), Fm(0x453F, 0x15), Fm(0x4540, 0x15),
    Fm(0x4541, 0x15), Fm(0x4542, 0x15), Fm(0x4543, 0x15), Fm(0x4544, 0x15), Fm(0x4549, 0x01), Fm(0x454A, 0x01),
    Fm(0x454B, 0x06), Fm(0x454D, 0x06), Fm(0x454E, 0x06), Fm(0x454F, 0x06), Fm(0x4550, 0x06)};
static_assert(std::size(kAnalog14AE) == 41);

// The start-up table: its first and last rows are the sensor's; the 315 rows between are
// placeholders (FrameMemoryTable) to be replaced by the sensor maker's settings.
constexpr HwTriple kStartHead14AE[] = {Fm(0x3460, 0x22), Fm(0x3A02, 0x7A), Fm(0x3A10, 0xEC), Fm(0x3A12, 0x71)};
constexpr HwTriple kStartTail14AE[] = {Fm(0x47C1, 0x01), Fm(0x47C2, 0x3E), Fm(0x47C3, 0x01)};
constexpr auto kStart14AE = FrameMemoryTable<322>(kStartHead14AE, kStartTail14AE);

// Out of standby with the sensor's master start, then the FPGA's 0x1F0C-0x1F0E.
constexpr HwTriple kRelease14AE[] = {Fm(0x3000, 1),
                                     Fm(0x3020, 0),
                                     Fm(0x3021, 0),
                                     Fm(0x3000, 0),
                                     {kTargetFpga, 0x1F0C, 0x16},
                                     {kTargetFpga, 0x1F0D, 0x20},
                                     {kTargetFpga, 0x1F0E, 0x400}};

// The analogue rows with HDR's two replaced where `hdr` (0xA5 at index 1, else 0xAA).
void AppendAnalog14AE(HwList& l, bool hdr, uint8_t index) {
  for (const HwTriple& t : kAnalog14AE) {
    if (hdr && (t.reg == 0x3CF4 || t.reg == 0x3EB6)) {
      l.Sensor(t.reg, index == 1 ? 0xA5 : 0xAA);
    } else {
      l.Add(t);
    }
    if (t.reg == 0x454B) l.Sensor(0x454C, 0x06);
  }
}

FrameMemoryRow Row14AE(std::string_view label) {
  return {.frame = onboard_isp::CModelFrameRow(label),
          .sizes = {{{3840, 2160}, {1920, 1080}}},
          .initial_line = 1000,
          .initial_window_h = 2160,
          .exposure = &Exposure14AE,
          .line_length = &LineLength14AE,
          .window = &WindowList14AE,
          .readout = &ReadoutList14AE,
          .conversion_gain = &ConversionGainList14AE,
          .start_table = kStart14AE,
          .start_close = kRelease14AE,
          .standby_timing = {0, 3},
          .hdr_black = {8, 0},
          .full_grid = {.column_step = 16, .row_step = 4, .min_width = 304, .min_height = 32},
          .binned_grid = {.column_step = 16, .row_step = 4, .snap_only = true},
          .start_sets_cg_mode = true,
          .exposure_after_trigger_switch = true,
          .cg_flushes_and_speeds = true};
}

}  // namespace

const FrameMemoryRow kCModel14AE = Row14AE("CModel14AE");
const FrameMemoryRow kCModel14BC = Row14AE("CModel14BC");

ShutterTiming Exposure14AE(const FmExposureInputs& in) {
  uint32_t n = std::max<uint32_t>(uncooled_a::RoundedLines(in.time_us, kLineClock14AE, in.line_length), 1);
  if (n >= 0xFFFFFFF7u) n /= 2;
  const uint32_t h = in.window_height;
  uint32_t c = 0;
  if (in.hdr) {
    c = 2 * h + 180;
  } else if (in.index == 1) {
    c = 2 * h + (in.trigger ? 200 : 180);
  } else {
    c = h + (in.trigger ? 100 : 28);
  }
  if (n < c - 8) return {.lines = n, .frame = c, .shutter = (c - n) & 0xFFFF};
  return {.lines = n, .frame = n + 8, .shutter = 6};
}

uint32_t LineLength14AE(const FmLineInputs& in) {
  const uint8_t column = in.index == 1 ? (in.hdr ? 2 : 3) : (in.deep ? 0 : 1);
  const uint32_t l = kLines14AE[std::min<uint16_t>(in.level, 3)][column];
  return in.usb3 ? l : uint16_t(l * 10);
}

HwList WindowList14AE(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const bool binned = index == 1;
  HwList l;
  SensorPairFrameMemory(l, 0x303C, binned ? 2 * x : x);
  SensorPairFrameMemory(l, 0x303E, binned ? 2 * w + 32 : w + 4);
  SensorPairFrameMemory(l, 0x3044, binned ? 2 * y : y);
  SensorPairFrameMemory(l, 0x3046, binned ? 2 * h + 32 : h + 4);
  l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, 0).Fpga(0x0B00, 18);
  return l;
}

HwList ReadoutList14AE(uint8_t index, bool /*deep*/) {
  HwList l;
  l.Fpga(fm_reg::kReadoutMode, index)
      .Sensor(0x3018, 4)
      .Sensor(0x301A, 0)
      .Sensor(0x301B, index)
      .Sensor(0x3022, index == 0 ? 1 : 0)
      .Sensor(0x3023, 1)
      .Sensor(0x3040, 3)
      .Sensor(0x306B, 0)
      .Sensor(0x355A, 0x64)
      .Append(kAnalog14AE);
  return l;
}

// Beyond their given first rows the lists set the readout tables' analogue rows (HDR
// with its two replaced and the readout's 0x3022 / 0x3023) and 0x454C.
HwList ConversionGainList14AE(int32_t cg, uint8_t index, bool /*deep*/) {
  HwList l;
  if (cg == 2) {
    l.Sensor(0x301A, 8).Sensor(0x306B, 4).Sensor(0x3081, 3);
    l.Sensor(0x3022, index == 1 ? 0 : 1).Sensor(0x3023, 1).Sensor(0x355A, 0x64);
    AppendAnalog14AE(l, true, index);
  } else {
    l.Sensor(0x301A, 0).Sensor(0x306B, 0).Sensor(0x3081, 0).Sensor(0x355A, 0x64);
    AppendAnalog14AE(l, false, index);
  }
  return l;
}

}  // namespace ostrel::models::uncooled_b
