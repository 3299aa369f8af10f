#include "models/uncooled_b/model_115e.h"

#include <iterator>
#include <span>
#include <string_view>

#include "models/common/cmodel_isp_bodies.h"
#include "models/frame/gain_codes.h"
#include "models/uncooled_b/model_14c2.h"

namespace ostrel::models::uncooled_b {

namespace {

// Line lengths [level][deep]; levels past 2 take 1080 at either depth; a USB 2 record
// eight times each.
constexpr uint16_t kLines115E[3][2] = {{520, 1080}, {360, 730}, {260, 540}};
constexpr uint16_t kFastLine115E = 1080;
constexpr uint16_t kUsb2Factor115E = 8;

// Sensor rows written one by one; 0xFFFF waits the value in ms.
// The analogue timing rows that follow the master stop (0x3003).
constexpr uint16_t kTiming115E[] = {0x305C, 0x18, 0x305D, 0x00, 0x305E, 0x20, 0x305F, 0x01,
                                    0x315E, 0x1A, 0x3164, 0x1A, 0x3480, 0x49, 0xFFFF, 10};
constexpr uint16_t kTiming117A[] = {0x305D, 0x00, 0x305E, 0x20, 0x305F, 0x00, 0xFFFF, 10,
                                    0x310B, 0x07, 0x3110, 0x12, 0x31ED, 0x38};
// Black level, the sensor's clamp and out of standby.
constexpr uint16_t kRelease115E[] = {0x300A, 0x00, 0x300B, 0x00, 0x300E, 0xF0, 0x3000, 0x00, 0xFFFF, 30};

// The readout rows by depth, one sensor list: 0x3005, 0x3129, 0x317C, 0x31EC, 0x3046.
constexpr ListTriple kReadoutDeep115E[] = {step::Pair(0x3005, 0x01), step::Pair(0x3129, 0x00),
                                           step::Pair(0x317C, 0x00), step::Pair(0x31EC, 0x0E),
                                           step::Pair(0x3046, 0xF1)};
constexpr ListTriple kReadout8Bit115E[] = {step::Pair(0x3005, 0x00), step::Pair(0x3129, 0x1D),
                                           step::Pair(0x317C, 0x12), step::Pair(0x31EC, 0x37),
                                           step::Pair(0x3046, 0xF0)};
constexpr Step kPath115E{.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore};

// The readout rows end at their first refusal; no result of them is looked at. 117A
// writes its depth rows one by one.
constexpr Step kReadoutFull115E[] = {SensorWrite(0x3007, 0x40, OnFail::kIgnore),
                                     step::When(step_src::kDepth, Cond::kNonZero, 0, 1),
                                     SensorTable(kReadoutDeep115E, OnFail::kIgnore),
                                     step::When(step_src::kDepth, Cond::kZero, 0, 1),
                                     SensorTable(kReadout8Bit115E, OnFail::kIgnore),
                                     SensorWrite(0x3009, 0, OnFail::kIgnore, board230b_step::kSrcCgDepth),
                                     kPath115E};
constexpr Step kReadoutFull117A[] = {SensorWrite(0x3007, 0x40, OnFail::kIgnore),
                                     SensorWrite(0x3005, 0, OnFail::kIgnore, step_src::kDepth),
                                     SensorWrite(0x3044, 0xF0, OnFail::kIgnore, step_src::kDepth),
                                     SensorWrite(0x3009, 0, OnFail::kIgnore, board230b_step::kSrcCgDepth),
                                     kPath115E};

constexpr auto kTimingRows115E = SensorRows<std::size(kTiming115E) / 2>(kTiming115E);
constexpr auto kTimingRows117A = SensorRows<std::size(kTiming117A) / 2>(kTiming117A);
constexpr auto kStartRows115E = SensorRows<std::size(kStartTable115E) / 2>(kStartTable115E);
constexpr auto kReleaseRows115E = SensorRows<std::size(kRelease115E) / 2>(kRelease115E);

// The sensor's master stop, its tables (the first refusal answered), the readout rows
// and the window, then out of standby and, outside a trigger mode, frames running (both
// answered). 117A writes the first timing row by depth and no start-up table.
constexpr Step kStart115E[] = {step::Wait(100),
                               SensorWrite(0x3003, 1, OnFail::kIgnore),
                               step::Wait(10),
                               SensorTable(kTimingRows115E, OnFail::kReturn),
                               SensorTable(kStartRows115E, OnFail::kReturn),
                               step::Body(board230b_step::kBodyReadout, OnFail::kIgnore),
                               SensorTable(kReleaseRows115E, OnFail::kReturn),
                               step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kReturn},
                               step::Result0()};
constexpr Step kStart117A[] = {step::Wait(100),
                               SensorWrite(0x3003, 1, OnFail::kIgnore),
                               step::Wait(10),
                               step::When(step_src::kDepth, Cond::kNonZero, 0, 1),
                               SensorWrite(0x305C, 0x18, OnFail::kReturn),
                               step::When(step_src::kDepth, Cond::kZero, 0, 1),
                               SensorWrite(0x305C, 0x28, OnFail::kReturn),
                               SensorTable(kTimingRows117A, OnFail::kReturn),
                               step::Body(board230b_step::kBodyReadout, OnFail::kIgnore),
                               SensorTable(kReleaseRows115E, OnFail::kReturn),
                               step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kReturn},
                               step::Result0()};

HwList SensorWindowFrom(uint16_t r, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  l.SensorSplit(r, y + 8, 7).SensorSplit(uint16_t(r + 2), h + 8, 7);
  return l.SensorSplit(uint16_t(r + 4), x, 7).SensorSplit(uint16_t(r + 6), w + 32, 7);
}

// The exposure counts back from the window's height + 40 in lines of 36.923 units a
// microsecond (rounded in double precision), its rows written one by one; the stop puts
// the sensor in its master stop at 0x3003 for 10 ms; a depth change starts the sensor
// again, gain before exposure.
Board230bRow Row115E(std::string_view label, std::span<const Step> start, std::span<const Step> readout,
                     HwList (*gain)(uint32_t), HwList (*window)(uint32_t, uint32_t, uint32_t, uint32_t),
                     uint32_t window_a800, const RoiGrid& grid) {
  return {.frame = onboard_isp::CModelFrameRow(label),
          .width = kWidth115E,
          .height = kHeight115E,
          .half_mode = false,
          .bin_skip = false,
          .start = start,
          .standby = 0x3003,
          .standby_wait_ms = 10,
          .start_sensor = S_FALSE,
          .readout_full = readout,
          .readout_binned = {},
          .readout_skipped = {},
          .bin_skip_switch = {},
          .depth = DepthChange230b::kRestartGainThenTime,
          .depth_steps = {},
          .clock = kLineClock115E,
          .rounding = LineRounding230b::kDouble,
          .initial_line = 1008,
          .frame_pad = 40,
          .half_frame = 0,
          .short_lines = 7,
          .long_margin = 8,
          .exposure_order = ExposureOrder230b::kEachWrite,
          .hold = 0x3001,
          .shutter_reg = 0x3020,
          .shutter_top_mask = 3,
          .gain = gain,
          .black_level = [](int32_t level, uint8_t, bool deep) { return BlackLevelList14C2(level, deep); },
          .line_length = [](uint16_t level, bool usb3, uint8_t, bool deep, bool) {
            return LineLength115E(level, deep, usb3);
          },
          .sensor_window = window,
          .conversion_gain_reg = 0x3009,
          .conversion_gain_word = [](int32_t cg, uint8_t, bool deep) { return ConversionGainWord115E(cg, deep); },
          .column_unit = 8,
          .full_row = window_a800,
          .half_row = 0,
          .full_grid = grid,
          .half_grid = grid,
          .thermometer = Thermometer230b::kBoard};
}

}  // namespace

const Board230bRow kCModel115E =
    Row115E("CModel115E", kStart115E, kReadoutFull115E, GainList115E, SensorWindow115E, 13, kGrid115E);
const Board230bRow kCModel1160 =
    Row115E("CModel1160", kStart115E, kReadoutFull115E, GainList115E, SensorWindow115E, 13, kGrid115E);
const Board230bRow kCModel117A =
    Row115E("CModel117A", kStart117A, kReadoutFull117A, GainList117A, SensorWindow117A, 17,
            {.column_step = 8, .row_step = 2, .min_width = 400, .min_height = 304, .snap_only = false});

// ---- Arithmetic ---------------------------------------------------------------------------

HwList GainList115E(uint32_t gain_percent) {
  HwList l;
  return l.Sensor(0x3014, GainSteps(gain_percent, kSteps03dB));
}

HwList GainList117A(uint32_t gain_percent) {
  const uint16_t code = GainSteps(gain_percent, kSteps03dB);
  HwList l;
  return l.Sensor(0x3001, 1).Sensor(0x3014, code & 0xFF).Sensor(0x3015, (code >> 8) & 3).Sensor(0x3001, 0);
}

uint32_t LineLength115E(uint16_t level, bool deep, bool usb3) {
  const uint32_t l = level < 3 ? kLines115E[level][deep ? 1 : 0] : kFastLine115E;
  return usb3 ? l : l * kUsb2Factor115E;
}

HwList SensorWindow115E(uint32_t w, uint32_t h, uint32_t x, uint32_t y) { return SensorWindowFrom(0x303C, w, h, x, y); }
HwList SensorWindow117A(uint32_t w, uint32_t h, uint32_t x, uint32_t y) { return SensorWindowFrom(0x3038, w, h, x, y); }

uint16_t ConversionGainWord115E(int32_t cg, bool deep) {
  return uint16_t((cg != 0 ? 0x10 : 0x00) | (deep ? 0x01 : 0x00));
}

RoiRect AlignRoi115E(const RoiGrid& grid, const RoiRect& rect) {
  return AlignRegion(rect, grid, int32_t(kWidth115E), int32_t(kHeight115E));
}

}  // namespace ostrel::models::uncooled_b
