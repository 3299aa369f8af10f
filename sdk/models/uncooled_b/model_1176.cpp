#include "models/uncooled_b/model_1176.h"

#include <string_view>

#include "models/common/cmodel_isp_bodies.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kHold1176 = 0x3008;

// The sensor's clocks; the set-up list by depth (0x300C, 0x3016: 1 deep, else 2; 0x3182:
// 4 deep, else 1); after them the output and clamp rows.
constexpr ListTriple kClocks1176[] = {step::Pair(0x3089, 0x80), step::Pair(0x308A, 0x0F), step::Pair(0x308B, 0x80),
                                      step::Pair(0x308C, 0x0C)};
constexpr ListTriple kSetupDeep1176[] = {step::Pair(0x300C, 1),    step::Pair(0x300D, 0x28), step::Pair(0x3010, 0x4A),
                                         step::Pair(0x3011, 0x02), step::Pair(0x3016, 1),    step::Pair(0x30AF, 0x0D),
                                         step::Pair(0x3182, 4),    step::Pair(0x321A, 0)};
constexpr ListTriple kSetup8Bit1176[] = {step::Pair(0x300C, 2),    step::Pair(0x300D, 0x28), step::Pair(0x3010, 0x4A),
                                         step::Pair(0x3011, 0x02), step::Pair(0x3016, 2),    step::Pair(0x30AF, 0x0D),
                                         step::Pair(0x3182, 1),    step::Pair(0x321A, 0)};
constexpr ListTriple kOutput1176[] = {step::Pair(0x301B, 0x00), step::Pair(0x301C, 0x30), step::Pair(0x3254, 0x00),
                                      step::Pair(0x3255, 0x00), step::Pair(0x3022, 0xF0), step::Pair(0x3212, 0x09),
                                      step::Pair(0x3036, 0xF0), step::Pair(0x3300, 0x03)};

// The path word, the clocks and the output rows end the start on a refusal; the set-up
// list and the single rows between answer nothing. The sensor's rows are those of the
// path in force; a depth change later rewrites them without a start.
constexpr Step kStart1176[] = {step::Wait(100),
                               {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
                               SensorTable(kClocks1176, OnFail::kReturn),
                               step::When(step_src::kDepth, Cond::kNonZero, 0, 1),
                               SensorTable(kSetupDeep1176, OnFail::kIgnore),
                               step::When(step_src::kDepth, Cond::kZero, 0, 1),
                               SensorTable(kSetup8Bit1176, OnFail::kIgnore),
                               SensorWrite(0x3005, 0x21, OnFail::kIgnore),
                               step::When(step_src::kDepth, Cond::kNonZero, 0, 2),
                               SensorWrite(0x300C, 1, OnFail::kIgnore),
                               SensorWrite(0x3016, 1, OnFail::kIgnore),
                               step::When(step_src::kDepth, Cond::kZero, 0, 2),
                               SensorWrite(0x300C, 2, OnFail::kIgnore),
                               SensorWrite(0x3016, 2, OnFail::kIgnore),
                               SensorTable(kOutput1176, OnFail::kReturn),
                               step::Body(board230b_step::kBodyReadout, OnFail::kIgnore),
                               SensorWrite(0x3000, 0, OnFail::kIgnore),
                               step::Wait(25),
                               step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kIgnore},
                               step::Result0()};

// Only the depth rows (inside the hold, row by row) and the line length change, inside
// the legacy stop and start, with a stream reset; nothing answered.
constexpr Step kDepth1176[] = {{.kind = StepKind::kLegacyInit, .value = 0, .fail = OnFail::kIgnore},
                               SensorWrite(kHold1176, 1, OnFail::kIgnore),
                               {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
                               step::When(step_src::kDepth, Cond::kNonZero, 0, 3),
                               SensorWrite(0x3182, 4, OnFail::kIgnore),
                               SensorWrite(0x300C, 1, OnFail::kIgnore),
                               SensorWrite(0x3016, 1, OnFail::kIgnore),
                               step::When(step_src::kDepth, Cond::kZero, 0, 3),
                               SensorWrite(0x3182, 1, OnFail::kIgnore),
                               SensorWrite(0x300C, 2, OnFail::kIgnore),
                               SensorWrite(0x3016, 2, OnFail::kIgnore),
                               SensorWrite(kHold1176, 0, OnFail::kIgnore),
                               step::Body(board230b_step::kBodySpeed, OnFail::kIgnore),
                               {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
                               {.kind = StepKind::kLegacyInit, .value = 3, .fail = OnFail::kIgnore}};

// The exposure counts back from the window's height + 46 with margin 15 in lines of 72
// clocks a microsecond; the stop puts the sensor in standby at 0x3000 without a wait;
// regions on the 0x287A sensor's grid of 4, at least 260 x 32.
Board230bRow Row1176(std::string_view label, uint32_t window_a800) {
  return {.frame = onboard_isp::CModelFrameRow(label),
          .width = kWidth1176,
          .height = kHeight1176,
          .half_mode = false,
          .bin_skip = false,
          .start = kStart1176,
          .standby = 0x3000,
          .standby_wait_ms = 0,
          .start_sensor = S_FALSE,
          .readout_full = {},
          .readout_binned = {},
          .readout_skipped = {},
          .bin_skip_switch = {},
          .depth = DepthChange230b::kSteps,
          .depth_steps = kDepth1176,
          .clock = 72,
          .rounding = LineRounding230b::kInteger,
          .initial_line = kInitialLine1176,
          .frame_pad = 46,
          .half_frame = 0,
          .short_lines = 15,
          .long_margin = 15,
          .exposure_order = ExposureOrder230b::kFrameInHold,
          .hold = kHold1176,
          .shutter_reg = 0x308D,
          .shutter_top_mask = 0x0F,
          .gain = GainList1176,
          .black_level = [](int32_t level, uint8_t, bool) { return BlackLevelList1176(level); },
          .line_length = [](uint16_t level, bool usb3, uint8_t, bool deep, bool) {
            return LineLength1176(level, usb3, deep);
          },
          .sensor_window = SensorWindow1176,
          .conversion_gain_reg = 0,
          .conversion_gain_word = nullptr,
          .column_unit = 4,
          .full_row = window_a800,
          .half_row = 0,
          .full_grid = {.column_step = 4, .row_step = 4, .min_width = 260, .min_height = 32, .snap_only = false},
          .half_grid = {.column_step = 4, .row_step = 4, .min_width = 0, .min_height = 0, .snap_only = true},
          .thermometer = Thermometer230b::kSensor};
}

}  // namespace

const Board230bRow kCModel1176 = Row1176("CModel1176", 11);
const Board230bRow kCModel1178 = Row1176("CModel1178", 12);

// ---- Arithmetic ---------------------------------------------------------------------------

HwList GainList1176(uint32_t gain_percent) {
  HwList l;
  return l.Sensor(kHold1176, 1).SensorSplit(0x3204, uncooled_a::GainTenthsDb(gain_percent), 1).Sensor(kHold1176, 0);
}

HwList BlackLevelList1176(int32_t level) {
  HwList l;
  return l.Sensor(kHold1176, 1).SensorSplit(0x3254, uint32_t(level), 0x0F).Sensor(kHold1176, 0);
}

uint32_t LineLength1176(uint16_t level, bool usb3, bool deep) {
  if (level > 2) return 234;
  // USB 3 8-bit, USB 3 deep, USB 2 8-bit, USB 2 deep.
  constexpr uint16_t kLines[3][4] = {{936, 1536, 2944, 5888}, {468, 768, 1936, 3872}, {234, 384, 1472, 2944}};
  return kLines[level][(usb3 ? 0 : 2) + (deep ? 1 : 0)];
}

HwList SensorWindow1176(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  l.SensorSplit(0x3310, x, 0x1F).SensorSplit(0x3312, y, 0x0F).SensorSplit(0x3314, w + 16, 0x1F);
  return l.SensorSplit(0x3316, h + 8, 0x0F);
}

}  // namespace ostrel::models::uncooled_b
