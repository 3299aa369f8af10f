/*
 * Supplies the numbers and register lists of one camera model as plain functions and constant
 * tables, gathered into one constant row of data and function pointers. Code holding that row
 * calls through it: the line length feeds the exposure arithmetic, while the window, readout and
 * conversion-gain functions each build a fresh HwList from their arguments. No state is kept
 * between calls, so a result depends on the arguments alone. Rows shared by several lists come
 * from small helpers that append to the caller's list.
 */
#include "models/uncooled_b/model_1487.h"

#include <algorithm>

#include "models/common/cmodel_isp_bodies.h"

namespace ostrel::models::uncooled_b {

namespace {

// Line lengths [speed][column], speeds past 2 the last row. USB 3: index 0 deep, index 0
// at 8 bits, index 1 deep, index 1 at 8 bits; USB 2: index 0, index 1 (doubled deep).
constexpr uint16_t kUsb3Lines1487[4][4] = {
    {1200, 820, 1120, 820}, {600, 410, 540, 410}, {300, 205, 280, 205}, {500, 500, 500, 500}};
constexpr uint16_t kUsb2Lines1487[4][2] = {{12000, 11200}, {6000, 5600}, {3000, 2800}, {500, 500}};

// The start-up table: its first and last rows are the sensor's; the 71 rows between are
// placeholders (FrameMemoryTable) to be replaced by the sensor maker's settings.
constexpr HwTriple kStartHead1487[] = {Fm(0x3444, 0xAC), Fm(0x3492, 0x08), Fm(0x3B00, 0x39), Fm(0x3B23, 0x2D),
                                       Fm(0x3B45, 0x04), Fm(0x3C0A, 0x1F), Fm(0x3C0B, 0x1E)};
constexpr HwTriple kStartTail1487[] = {Fm(0x4541, 3), Fm(0x4542, 3), Fm(0x4543, 3), Fm(0x4544, 3), Fm(0x4545, 3),
                                       Fm(0x4546, 3), Fm(0x4547, 3), Fm(0x4548, 3), Fm(0x4549, 3)};
// 87 is 7 head rows, 71 placeholders and 9 tail rows, so a longer head or tail leaves fewer
// placeholders unless the count grows with it.
constexpr auto kStart1487 = FrameMemoryTable<87>(kStartHead1487, kStartTail1487);

// Out of standby with the sensor's master start; the FPGA's conversion-gain mode at 0.
constexpr HwTriple kRelease1487[] = {
    Fm(0x3000, 1), Fm(0x3020, 0), Fm(0x3021, 0), Fm(0x3000, 0), {kTargetFpga, fm_reg::kConversionGainMode, 0}};

// The rows of the readout tables and both lists that the depth sets (0x3A51 is the
// list's own in HDR).
HwList& DepthRows1487(HwList& l, bool deep, uint16_t a50_deep, uint16_t a51) {
  // Returns the caller's own list, so the rows land at the point of the call and their order in
  // the list follows the order of calls.
  return l.Sensor(0x3A50, deep ? a50_deep : 0x62).Sensor(0x3A51, a51).Sensor(0x3A52, deep ? 0 : 0x19);
}

// The analogue rows both conversion-gain lists end with; 0x3C40 is the list's own.
HwList& AnalogRows1487(HwList& l, uint16_t c40) {
  // The first five rows repeat values of kStartHead1487; only 0x3C38 and 0x3C40 are new here.
  return l.Sensor(0x3B00, 0x39)
      .Sensor(0x3B23, 0x2D)
      .Sensor(0x3B45, 0x04)
      .Sensor(0x3C0A, 0x1F)
      .Sensor(0x3C0B, 0x1E)
      .Sensor(0x3C38, 0x21)
      .Sensor(0x3C40, c40);
}

}  // namespace

const FrameMemoryRow kCModel1487{.frame = onboard_isp::CModelFrameRow("CModel1487"),
                                 .sizes = {{{1920, 1080}, {960, 540}}},
                                 .initial_line = 500,
                                 .initial_window_h = 1130,
                                 .exposure = &Exposure1487,
                                 .line_length = &LineLength1487,
                                 .window = &WindowList1487,
                                 .readout = &ReadoutList1487,
                                 .conversion_gain = &ConversionGainList1487,
                                 .start_table = kStart1487,
                                 .start_close = kRelease1487,
                                 .standby_timing = {4, 4},
                                 .hdr_black = {0, 0},
                                 .full_grid = {.column_step = 16, .row_step = 4, .min_width = 320, .min_height = 32},
                                 .binned_grid = {.column_step = 16, .row_step = 4, .min_width = 320, .min_height = 32},
                                 .start_table_after_window = true};

// With H 1080 at index 0, c is 1170: 1161 lines give shutter 9 in a frame of 1170, and 5000 lines
// give shutter 16 in a frame of 5008.
ShutterTiming Exposure1487(const FmExposureInputs& in) {
  uint64_t lines = 0;
  // Adding half a line rounds to the nearest: 100 us at L 500 is (2400 + 250) / 500 = 5. The
  // product needs 64 bits, as 24 times a 32-bit time can pass 32.
  if (in.line_length != 0) lines = (uint64_t(kLineClock1487) * in.time_us + in.line_length / 2) / in.line_length;
  const uint32_t n = std::max<uint32_t>(lines > 0xFFFFFFFFull ? 0 : uint32_t(lines), 2);
  const uint32_t h = in.window_height;
  uint32_t c = 0;
  if (in.hdr) {
    c = in.index == 1 ? 4 * h + 360 : 2 * h + 180;
  } else {
    c = in.index == 1 ? 2 * h + 180 : h + 90;
  }
  const uint32_t fallback = in.hdr ? 8 : 4;
  if (n < c - 8) return {.lines = n, .frame = c, .shutter = c - n};
  // Must come before the addition below: the largest n that gets there is 0xFFFFFFF6, whose sum
  // with 8 still fits 32 bits.
  if (n >= 0xFFFFFFF7u) return {.lines = n, .frame = c, .shutter = fallback};
  return {.lines = n, .frame = n + 8, .shutter = 16};
}

uint32_t LineLength1487(const FmLineInputs& in) {
  // Keeps the row index inside both tables: level 9 reads row 3.
  const uint16_t level = std::min<uint16_t>(in.level, 3);
  const bool binned = in.index == 1;
  // The readout picks a pair of columns and the depth one of the pair: index 1 at 8 bits is 2 + 1,
  // column 3.
  if (in.usb3) return kUsb3Lines1487[level][(binned ? 2 : 0) + (in.deep ? 0 : 1)];
  const uint32_t l = kUsb2Lines1487[level][binned ? 1 : 0];
  return in.deep ? 2 * l : l;
}

HwList WindowList1487(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  SensorPairFrameMemory(l, 0x303C, x);
  SensorPairFrameMemory(l, 0x303E, w + 16);
  SensorPairFrameMemory(l, 0x3044, y);
  SensorPairFrameMemory(l, 0x3046, h + 16);
  // The FPGA takes the width and the x offset in units of four pixels, so 1024 is sent as 256;
  // heights go out whole.
  l.Fpga(0x0800, w >> 2).Fpga(0x0900, h);
  if (index == 1) {
    l.Fpga(0x0A00, x >> 2).Fpga(0x0B00, y + 10);
  } else {
    l.Fpga(0x0A00, 0).Fpga(0x0B00, 20);
  }
  return l;
}

HwList ReadoutList1487(uint8_t index, bool deep) {
  const bool binned = index == 1;
  HwList l;
  l.Fpga(fm_reg::kReadoutMode, binned ? 1 : 0)
      .Sensor(0x3018, binned ? 0 : 4)
      .Sensor(0x301B, binned ? 1 : 0)
      .Sensor(0x3022, deep ? 1 : 0)
      .Sensor(0x3023, deep ? 1 : 0)
      .Sensor(0x3040, 3)
      .Sensor(0x30A4, binned ? 0x0A : 0xA0)
      .Sensor(0x30A6, 0x0F);
  DepthRows1487(l, deep, 0xFF, deep ? 3 : 1);
  // These two rows make up the difference between 13 rows at index 0 and 11 at index 1.
  if (!binned) l.Sensor(0x30CC, 0).Sensor(0x30CD, 0);
  return l;
}

HwList ConversionGainList1487(int32_t cg, uint8_t /*index*/, bool deep) {
  HwList l;
  // Only 2 selects the HDR list; every other cg value gets the normal one.
  if (cg == 2) {
    l.Sensor(0x30DC, 0).Sensor(0x30DD, 0).Sensor(0x3030, 2).Sensor(0x301A, 8);
    l.Sensor(0x3022, deep ? 1 : 0).Sensor(0x3023, deep ? 1 : 0).Sensor(0x3081, 2);
    l.Sensor(0x30A4, 0xA0).Sensor(0x30A6, 0x0F).Sensor(0x3460, 0x22).Sensor(0x3492, 8);
    DepthRows1487(l, deep, 0x56, 2);
    return AnalogRows1487(l, 5);
  }
  l.Sensor(0x301A, 0).Sensor(0x3022, deep ? 1 : 0).Sensor(0x3023, deep ? 1 : 0).Sensor(0x3081, 0);
  l.Sensor(0x30A4, 0xA0).Sensor(0x30A6, 0x0F).Sensor(0x3460, 0x21).Sensor(0x3492, 8);
  DepthRows1487(l, deep, 0xFF, deep ? 3 : 1);
  return AnalogRows1487(l, 6);
}

}  // namespace ostrel::models::uncooled_b
