#include "models/uncooled_b/model_1162.h"

#include "models/common/cmodel_isp_bodies.h"
#include "models/common/sensor_3054.h"
#include "models/uncooled_b/model_1007.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kHold1162 = 0x3001;

constexpr uint16_t kStartHead1162[] = {0x305C, 0x2C, 0x305D, 0x00, 0x305E, 0x2C, 0x305F, 0x00, 0xFFFF, 10};
constexpr auto kHeadRows1162 = SensorRows<5>(kStartHead1162);
constexpr auto kSharedRows1162 = SensorRows<36>(kStartTable3054.pairs());
// The rows after the readout mode: the clamp, black level 0, standby off, 30 ms.
constexpr ListTriple kSetup1162[] = {step::Pair(0x3054, 0x67), step::Pair(0x300A, 0x00), step::Pair(0x300B, 0x00),
                                     step::Pair(0x300E, 0xF0), step::Pair(0x3000, 0x00), step::Sleep(30)};

constexpr Step Trigger1162(uint16_t count) { return {.kind = StepKind::kTrigger, .value = count, .fail = OnFail::kIgnore}; }

// The sensor out of standby, the table and the rows after the readout mode end the start
// on a refusal; the first exposure and a settling run of 100 ms answer nothing.
constexpr Step kStart1162[] = {step::Wait(50),
                               SensorWrite(0x3003, 1, OnFail::kIgnore),
                               step::Wait(10),
                               SensorTable(kHeadRows1162, OnFail::kReturn),
                               SensorTable(kSharedRows1162, OnFail::kReturn),
                               step::Body(board230b_step::kBodyReadout, OnFail::kIgnore),
                               SensorTable(kSetup1162, OnFail::kReturn),
                               step::Body(board230b_step::kBodyExposure, OnFail::kIgnore),
                               Trigger1162(0xFFFF),
                               step::Wait(100),
                               Trigger1162(0),
                               step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               Trigger1162(0xFFFF),
                               step::Result0()};

// The full frame writes row by row, every row sent; the half modes send their sensor rows
// as one list (a refusal ends the list) before the path word. The half modes carry no
// conversion bit, binned or skipping, as 1007's skipping mode.
constexpr Step kReadoutFull1162[] = {SensorWrite(0x3006, 0x00, OnFail::kIgnore),
                                     SensorWrite(0x3007, 0x40, OnFail::kIgnore),
                                     {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
                                     SensorWrite(0x3005, 0, OnFail::kIgnore, step_src::kDepth),
                                     SensorWrite(0x3044, 0xE0, OnFail::kIgnore, step_src::kDepth),
                                     SensorWrite(0x3009, 0, OnFail::kIgnore, board230b_step::kSrcCgDepth)};
constexpr ListTriple kBinned1162[] = {step::Pair(0x3005, 0x00), step::Pair(0x3006, 0x22), step::Pair(0x3007, 0x00),
                                      {0, 0x3009, 0, board230b_step::kSrcCg}, step::Pair(0x3044, 0xE1)};
constexpr ListTriple kSkipped1162[] = {step::Pair(0x3005, 0x00), step::Pair(0x3006, 0x33), step::Pair(0x3007, 0x00),
                                       {0, 0x3009, 0, board230b_step::kSrcCg}, step::Pair(0x3044, 0xE0)};
constexpr Step kReadoutBinned1162[] = {
    SensorTable(kBinned1162, OnFail::kIgnore),
    {.kind = StepKind::kWrite, .reg = 0x0200, .value = 2, .src = step_src::kDepth, .fail = OnFail::kIgnore}};
constexpr Step kReadoutSkipped1162[] = {
    SensorTable(kSkipped1162, OnFail::kIgnore),
    {.kind = StepKind::kWrite, .reg = 0x0200, .value = 4, .src = step_src::kDepth, .fail = OnFail::kIgnore}};

// The sensor in standby while the half mode's rows change; then line length and exposure
// for the new setting. The legacy start answers.
constexpr Step kBinSkip1162[] = {{.kind = StepKind::kLegacyInit, .value = 0, .fail = OnFail::kIgnore},
                                 SensorWrite(0x3000, 1, OnFail::kIgnore),
                                 step::When(step_src::kResolution, Cond::kNonZero, 0, 1),
                                 step::Body(board230b_step::kBodyReadoutRows, OnFail::kIgnore),
                                 SensorWrite(0x3000, 0, OnFail::kIgnore),
                                 step::Wait(50),
                                 step::Body(board230b_step::kBodySpeed, OnFail::kIgnore),
                                 step::LegacyInit(3)};

}  // namespace

std::span<const uint16_t> StartHead1162() { return kStartHead1162; }

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLength1162(uint16_t level, bool usb3, uint8_t mode, bool deep, bool skip) {
  if (level > 2) return 220;
  // [level] {8 bits, deep}; the USB 3 half mode {bin, skip}.
  constexpr uint16_t kUsb3Full[3][2] = {{360, 860}, {240, 560}, {180, 430}};
  constexpr uint16_t kUsb3Half[3][2] = {{800, 400}, {540, 270}, {400, 200}};
  constexpr uint16_t kUsb2Full[3][2] = {{1960, 3920}, {1200, 2400}, {980, 1960}};
  constexpr uint16_t kUsb2Half[3][2] = {{1000, 2000}, {650, 1300}, {500, 1000}};
  if (usb3) return mode == 0 ? kUsb3Full[level][deep ? 1 : 0] : kUsb3Half[level][skip ? 1 : 0];
  return (mode == 0 ? kUsb2Full : kUsb2Half)[level][deep ? 1 : 0];
}

uint16_t ConversionGainWord1162(int32_t gain, uint8_t mode, bool deep) {
  return ConversionGainWord1007(gain, mode, deep, true);
}

HwList SensorWindow1162(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  l.Sensor(0x3036, 0x10).SensorSplit(0x3038, y + 8, 3).SensorSplit(0x303A, h + 8, 3);
  return l.SensorSplit(0x303C, x, 7).SensorSplit(0x303E, w + 32, 7);
}

// ---- Row ----------------------------------------------------------------------------------

// The exposure counts back from the window's height + 40 (the half mode from 550) in
// lines of 27 clocks a microsecond; the stop puts the sensor in standby at 0x3003 for
// 10 ms; a depth change starts the sensor again, exposure before gain.
const Board230bRow kCModel1162{
    .frame = onboard_isp::CModelFrameRow("CModel1162"),
    .width = kWidth1162,
    .height = kHeight1162,
    .half_mode = true,
    .bin_skip = true,
    .start = kStart1162,
    .standby = 0x3003,
    .standby_wait_ms = 10,
    .start_sensor = S_FALSE,
    .readout_full = kReadoutFull1162,
    .readout_binned = kReadoutBinned1162,
    .readout_skipped = kReadoutSkipped1162,
    .bin_skip_switch = kBinSkip1162,
    .depth = DepthChange230b::kRestartTimeThenGain,
    .depth_steps = {},
    .clock = 27,
    .rounding = LineRounding230b::kInteger,
    .initial_line = kInitialLine1162,
    .frame_pad = 40,
    .half_frame = 550,
    .short_lines = 7,
    .long_margin = 8,
    .exposure_order = ExposureOrder230b::kFrameInHold,
    .hold = kHold1162,
    .shutter_reg = 0x3020,
    .shutter_top_mask = 1,
    .gain = [](uint32_t gain) { return GainList3054(gain); },
    // As it is at high depth, x 4 at 8 bits: 1007's scale with the conversion bit at the path's.
    .black_level = [](int32_t level, uint8_t, bool deep) { return BlackLevelList1007(level, deep, deep); },
    .line_length = LineLength1162,
    .sensor_window = SensorWindow1162,
    .conversion_gain_reg = 0x3009,
    .conversion_gain_word = ConversionGainWord1162,
    .column_unit = 4,
    .full_row = 17,
    .half_row = 13,
    .full_grid = {.column_step = 4, .row_step = 2, .min_width = 320, .min_height = 120, .snap_only = false},
    .half_grid = {.column_step = 4, .row_step = 2, .min_width = 0, .min_height = 0, .snap_only = true},
    .thermometer = Thermometer230b::kBoard};

}  // namespace ostrel::models::uncooled_b
