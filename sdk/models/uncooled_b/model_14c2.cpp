#include "models/uncooled_b/model_14c2.h"

#include <algorithm>

#include "models/common/cmodel_isp_bodies.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::uncooled_b {

namespace {

// Line lengths [speed][deep]: speeds past 2 take the last row; a USB 2 record nine
// times each.
constexpr uint16_t kLines14C2[3][2] = {{1120, 2000}, {560, 1000}, {233, 500}};
constexpr uint16_t kUsb2Factor14C2 = 9;

// The readout table's sensor rows in the camera's order, each with its value in high
// depth and at 8 bits; the rows whose two values differ are also the depth switch's.
struct ReadoutRow14C2 {
  uint16_t reg;
  uint16_t deep;
  uint16_t shallow;
};
constexpr ReadoutRow14C2 kReadout14C2[] = {
    {0x303A, 0x0A, 0x0A}, {0x3005, 1, 0},       {0x3007, 0x40, 0x40}, {0x3013, 0, 0},       {0x3046, 1, 0},
    {0x3129, 0, 0x1D},    {0x317C, 0, 0x12},    {0x31EC, 0x0E, 0x37}, {0x3405, 0, 0},       {0x3407, 3, 3},
    {0x3443, 3, 3},       {0x3441, 0x0C, 0x0A}, {0x3442, 0x0C, 0x0A}, {0x3472, 0x9C, 0x9C}, {0x3473, 7, 7},
    {0x3414, 0x0A, 0x0A}, {0x3418, 0x49, 0x49}, {0x3419, 4, 4}};

// The start-up table: its first and last rows are the sensor's; the 57 rows between are
// placeholders (FrameMemoryTable) in the 0x32xx bank, to be replaced by the sensor
// maker's settings (the readout and timing rows write into 0x31xx).
constexpr HwTriple kStartHead14C2[] = {Fm(0x3004, 0x10), Fm(0x300F, 0x00), Fm(0x3010, 0x21), Fm(0x3011, 0x02),
                                       Fm(0x3012, 0x64), Fm(0x3016, 0x09), Fm(0x3070, 0x02), Fm(0x3071, 0x11)};
constexpr HwTriple kStartTail14C2[] = {Fm(0x3454, 0x37), Fm(0x3455, 0x00)};
constexpr auto kStart14C2 = FrameMemoryTable<67>(kStartHead14C2, kStartTail14C2, {.first = 0x3200});

// The sensor's timing rows (0x305C twice, as the camera takes it) and the release from
// standby with the camera's own 10 ms.
constexpr ListTriple kTiming14C2[] = {fm_step::Row(0x305C, 0x18), fm_step::Row(0x305C, 0x18),
                                      fm_step::Row(0x305D, 0x03), fm_step::Row(0x305E, 0x20),
                                      fm_step::Row(0x305F, 0x01), fm_step::Row(0x315E, 0x1A),
                                      fm_step::Row(0x3164, 0x1A), fm_step::Row(0x3444, 0x20),
                                      fm_step::Row(0x3445, 0x25), fm_step::Row(0x3480, 0x49)};
constexpr ListTriple kRelease14C2[] = {fm_step::Row(0x300C, 0x00), fm_step::Row(0x300D, 0x00),
                                       fm_step::Row(0x300E, 0xF0), fm_step::Row(0x3000, 0x00),
                                       fm_step::Row(0x3003, 0x00), {kTargetWait, kTargetWait, 10}};

// The start: frames stopped, the sensor's master stop (0x3003) and standby 10 ms apart,
// the depth, the timing rows and the start table, the readout with its window, the
// release, frames running outside a trigger mode and 0xEE00 last.
constexpr Step kStartSteps14C2[] = {fm_step::Fpga(fm_reg::kFrameCount, 0),
                                    fm_step::Sensor(0x3003, 1),
                                    step::Wait(10),
                                    fm_step::Sensor(0x3000, 1),
                                    fm_step::kDepth,
                                    fm_step::Rows(kTiming14C2),
                                    fm_step::kStartTable,
                                    fm_step::kReadout,
                                    fm_step::Rows(kRelease14C2),
                                    fm_step::kInVideo,
                                    fm_step::Fpga(fm_reg::kFrameCount, kFreeRunning),
                                    fm_step::Fpga(fm_reg::kStreamReady, 1)};

constexpr RoiGrid kGrid14C2{.column_step = 16, .row_step = 4, .min_width = 320, .min_height = 120};

}  // namespace

const FrameMemoryRow kCModel14C2{.frame = onboard_isp::CModelFrameRow("CModel14C2"),
                                 .sizes = {{{1920, 1080}, {1920, 1080}}},  // the only resolution
                                 .initial_line = 500,
                                 .initial_window_h = 1080,
                                 .exposure = &Exposure14C2,
                                 .line_length = &LineLength14C2,
                                 .window = &WindowList14C2,
                                 .readout = &ReadoutList14C2,
                                 .conversion_gain = &ConversionGainList14C2,
                                 .start_table = kStart14C2,
                                 .full_grid = kGrid14C2,
                                 .binned_grid = kGrid14C2,
                                 .start_steps = kStartSteps14C2,
                                 .exposure_list = &ExposureList14C2,
                                 .gain_list = &GainList14C2,
                                 .gain_by_writes = true,
                                 .black_level_list = &BlackLevelList14C2,
                                 .depth_list = &DepthList14C2,
                                 .depth_pushes_gain = true,
                                 .depth_pushes_exposure = true,
                                 .cg_list_alone = true};

ShutterTiming Exposure14C2(const FmExposureInputs& in) {
  const uint32_t n = std::max<uint32_t>(uncooled_a::RoundedLines(in.time_us, kLineClock14C2, in.line_length), 1);
  const uint32_t c = in.window_height + 90;
  if (n < c - 7) return {.lines = n, .frame = c, .shutter = c - n - 1};
  return {.lines = n, .frame = n >= 0xFFFFFFF7u ? 0xFFFFFFFFu : n + 8, .shutter = 7};
}

HwList ExposureList14C2(const ShutterTiming& timing) { return ShutterFirstList(timing, 0x3020, 0x0F); }

HwList GainList14C2(uint32_t gain_percent) {
  const uint16_t code = std::min(GainSteps(gain_percent, kSteps03dB), kGainCap14C2);
  HwList l;
  return l.Sensor(0x3014, code & 0xFF);
}

uint32_t LineLength14C2(const FmLineInputs& in) {
  const uint16_t l = kLines14C2[std::min<uint16_t>(in.level, 2)][in.deep ? 1 : 0];
  return in.usb3 ? l : uint16_t(l * kUsb2Factor14C2);
}

HwList BlackLevelList14C2(int32_t level, bool deep) {
  const uint16_t b = uint16_t(deep ? uint32_t(level) : uint32_t(level) << 2);
  HwList l;
  l.Sensor(0x3001, 1).Sensor(0x300A, b & 0xFF).Sensor(0x300B, (b >> 8) & 1).Sensor(0x3001, 0);
  return l;
}

HwList WindowList14C2(uint8_t /*index*/, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  l.SensorSplit(0x3040, x, 7).SensorSplit(0x3042, w + 20, 7).SensorSplit(0x303C, y, 7).SensorSplit(0x303E, h + 16, 7);
  l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, 1).Fpga(0x0B00, 11);
  return l;
}

HwList ReadoutList14C2(uint8_t /*index*/, bool deep) {
  HwList l;
  l.Fpga(fm_reg::kReadoutMode, 0);
  for (const ReadoutRow14C2& r : kReadout14C2) l.Sensor(r.reg, deep ? r.deep : r.shallow);
  return l;
}

HwList DepthList14C2(bool deep) {
  HwList l;
  for (const ReadoutRow14C2& r : kReadout14C2)
    if (r.deep != r.shallow) l.Sensor(r.reg, deep ? r.deep : r.shallow);
  return l;
}

HwList ConversionGainList14C2(int32_t cg, uint8_t /*index*/, bool /*deep*/) {
  HwList l;
  return l.Sensor(0x3009, cg != 0 ? 0x10 : 0);
}

}  // namespace ostrel::models::uncooled_b
