#include "models/uncooled_b/model_14c8.h"

#include <algorithm>

#include "models/common/cmodel_isp_bodies.h"
#include "models/common/io_family_rows.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::uncooled_b {

namespace {

// Line lengths [speed][column]: index 0 deep, index 0 at 8 bits, index 1. Speeds past 2
// take the slow row; a USB 2 record nine times each.
constexpr uint16_t kLines14C8[4][3] = {{1800, 900, 600}, {900, 450, 300}, {450, 235, 150}, {2000, 2000, 2000}};
constexpr uint16_t kUsb2Factor14C8 = 9;

// The readout tables, in the camera's order.
constexpr HwTriple kReadoutFull14C8[] = {{kTargetFpga, fm_reg::kReadoutMode, 0},
                                         Fm(0x301C, 4), Fm(0x3020, 0), Fm(0x3021, 0), Fm(0x3022, 0), Fm(0x30D9, 6),
                                         Fm(0x30DA, 2), Fm(0x3031, 1), Fm(0x3032, 1), Fm(0x3701, 3), Fm(0x4001, 3)};
constexpr HwTriple kReadoutBinned14C8[] = {{kTargetFpga, fm_reg::kReadoutMode, 1},
                                           Fm(0x301C, 0), Fm(0x3020, 0), Fm(0x3021, 0), Fm(0x3022, 1), Fm(0x3031, 0),
                                           Fm(0x3032, 1), Fm(0x3701, 3), Fm(0x4001, 3), Fm(0x30D9, 6), Fm(0x30DA, 2)};

// The start-up table: its first and last rows are the sensor's; the 109 rows between are
// placeholders (FrameMemoryTable) in the 0x33xx bank, to be replaced by the sensor
// maker's settings (the timing rows before the table write into 0x31xx).
constexpr HwTriple kStartHead14C8[] = {Fm(0x32D4, 0x21), Fm(0x32EC, 0xA1), Fm(0x344C, 0x2B), Fm(0x344D, 0x01),
                                       Fm(0x344E, 0xED)};
constexpr HwTriple kStartTail14C8[] = {Fm(0x4027, 0x00), Fm(0x4028, 0x4F), Fm(0x4029, 0x00)};
constexpr auto kStart14C8 = FrameMemoryTable<117>(kStartHead14C8, kStartTail14C8, {.first = 0x3300});

// The sensor's standby settings with the FPGA's conversion-gain mode at 0, and its
// timing rows.
constexpr ListTriple kStandby14C8[] = {fm_step::Row(0x3002, 1), fm_step::Row(0x3003, 1), fm_step::Row(0x3030, 0),
                                       fm_step::FpgaRow(fm_reg::kConversionGainMode, 0)};
constexpr ListTriple kTiming14C8[] = {
    fm_step::Row(0x3008, 0x54), fm_step::Row(0x3009, 0x00), fm_step::Row(0x300A, 0x3B), fm_step::Row(0x300B, 0x00),
    fm_step::Row(0x3033, 0x08), fm_step::Row(0x3115, 0x00), fm_step::Row(0x3116, 0x23), fm_step::Row(0x3118, 0xB4),
    fm_step::Row(0x3119, 0x00), fm_step::Row(0x311A, 0xFC), fm_step::Row(0x311B, 0x00), fm_step::Row(0x311E, 0x23),
    fm_step::Row(0x4004, 0x00), fm_step::Row(0x4005, 0x06), fm_step::Row(0x400C, 0x01), fm_step::Row(0x4074, 0x00)};

// The start: frames stopped and the sensor in standby after the camera's 50 ms, the
// depth, the standby and timing rows, the start table, the readout with its window,
// the sensor operating, frames running outside a trigger mode and 0xEE00 last.
constexpr Step kStartSteps14C8[] = {step::Wait(50),
                                    fm_step::Fpga(fm_reg::kFrameCount, 0),
                                    fm_step::Sensor(0x3000, 1),
                                    fm_step::kDepth,
                                    fm_step::Rows(kStandby14C8),
                                    fm_step::Rows(kTiming14C8),
                                    fm_step::kStartTable,
                                    fm_step::kReadout,
                                    fm_step::Sensor(0x3000, 0),
                                    step::Wait(10),
                                    fm_step::kInVideo,
                                    fm_step::Fpga(fm_reg::kFrameCount, kFreeRunning),
                                    fm_step::Fpga(fm_reg::kStreamReady, 1)};

// The FPGA window words: fixed offsets at the full readout, from the region binned.
constexpr ostrel::WindowForm kFullWindow14C8{.layout = ostrel::WindowLayout::kSensorD1, .a_add = 4, .b_add = 42};
constexpr ostrel::WindowForm kBinnedWindow14C8{.layout = ostrel::WindowLayout::kFpgaOnly,
                                               .a_from_x = true,
                                               .a_xadd = 4,
                                               .b_from_y = true,
                                               .b_add = 20};

}  // namespace

const FrameMemoryRow kCModel14C8{.frame = onboard_isp::CModelFrameRow("CModel14C8"),
                                 .sizes = {{{3840, 2160}, {1920, 1080}}},
                                 .initial_line = 1000,
                                 .initial_window_h = 2250,
                                 .exposure = &Exposure14C8,
                                 .line_length = &LineLength14C8,
                                 .window = &WindowList14C8,
                                 .readout = &ReadoutList14C8,
                                 .start_table = kStart14C8,
                                 .full_grid = {.column_step = 16, .row_step = 4, .min_width = 304, .min_height = 32},
                                 .binned_grid = {.column_step = 16, .row_step = 4, .snap_only = true},
                                 .start_steps = kStartSteps14C8,
                                 .exposure_list = &ExposureList14C8,
                                 .gain_list = &GainList14C8,
                                 .black_level_list = &BlackLevelList14C8,
                                 .depth_pushes_exposure = true};

ShutterTiming Exposure14C8(const FmExposureInputs& in) {
  const uint32_t n = std::max<uint32_t>(uncooled_a::RoundedLines(in.time_us, kLineClock14C8, in.line_length), 1);
  const uint32_t c = in.index == 1 ? kBinnedFrame14C8 : in.window_height + 90;
  if (n < c - 4) return {.lines = n, .frame = c, .shutter = c - n};
  return {.lines = n, .frame = n >= 0xFFFFFFF7u ? 0xFFFFFFFFu : n + 4, .shutter = 8};
}

// The shutter at 0x3050 / 0x3051 with 0x3052 = 0.
HwList ExposureList14C8(const ShutterTiming& timing) { return ShutterFirstList(timing, 0x3050, 0); }

HwList GainList14C8(uint32_t gain_percent) {
  const uint16_t code = GainSteps(gain_percent, kSteps03dB);
  HwList l;
  l.Sensor(0x3001, 1).Sensor(0x3090, code & 0xFF).Sensor(0x3091, (code >> 8) & 1).Sensor(0x3001, 0);
  return l;
}

uint32_t LineLength14C8(const FmLineInputs& in) {
  const uint16_t level = std::min<uint16_t>(in.level, 3);
  const uint16_t l = kLines14C8[level][in.index == 1 ? 2 : (in.deep ? 0 : 1)];
  return in.usb3 ? l : uint16_t(l * kUsb2Factor14C8);
}

HwList BlackLevelList14C8(int32_t level, bool deep) {
  const uint32_t v = deep ? uint32_t(level) : uint32_t(level) << 2;
  HwList l;
  l.Sensor(0x30E2, v & 0xFF).Sensor(0x30E3, (v >> 8) & 1);
  return l;
}

HwList WindowList14C8(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  if (index == 0) {
    l = ostrel::SensorWindowRows(0x3040, x, x >> 8, w + 24, 2 * y, 2 * h + 64);
    l.Append(ostrel::FpgaWindowRows(kFullWindow14C8, w, h, x, y).triples());
  } else {
    l = ostrel::FpgaWindowRows(kBinnedWindow14C8, w, h, x, y);
  }
  return l;
}

HwList ReadoutList14C8(uint8_t index, bool /*deep*/) {
  HwList l;
  return l.Append(index == 1 ? std::span<const HwTriple>(kReadoutBinned14C8) : kReadoutFull14C8);
}

}  // namespace ostrel::models::uncooled_b
