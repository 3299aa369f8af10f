#include "models/uncooled_b/model_1007.h"

#include "models/common/chip_230b_open.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/sensor_3054.h"

namespace ostrel::models::uncooled_b {

namespace {

// After the table: the sensor's clamp, black level 0.
constexpr uint16_t kSetup1007[] = {0x3054, 0x67, 0x300A, 0x00, 0x300B, 0x00, 0x300E, 0x00};
// The binned mode's sensor rows (kBodySensorRows).
constexpr uint16_t kBinRows1007[] = {0x3007, 0x00, 0x3005, 0x00, 0x3044, 0xE1, 0x3006, 0x22};

constexpr Step I2c1007(uint16_t reg, uint16_t value, uint8_t src = step_src::kNone) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .src = src, .fail = OnFail::kIgnore};
}
constexpr Step Write1007(uint16_t reg, uint16_t value, uint8_t src = step_src::kNone) {
  return {.kind = StepKind::kWrite, .reg = reg, .value = value, .src = src, .fail = OnFail::kIgnore};
}
constexpr Step Trigger1007(uint16_t count) {
  return {.kind = StepKind::kTrigger, .value = count, .fail = OnFail::kIgnore};
}
constexpr Step Body1007(uint16_t id) { return step::Body(id, OnFail::kIgnore); }

// The start: the sensor stopped, its tables, the mode, running, the exposure and a first
// run of 100 ms, the binned mode's conversion word, then the fan word, which answers.
constexpr Step kStart1007[] = {I2c1007(0x3003, 1),
                               step::Wait(10),
                               step::Body(direct_step::kBodyStartTable, OnFail::kReturn),
                               step::Body(direct_step::kBodySetup, OnFail::kReturn),
                               Body1007(direct_step::kBodyReadout),
                               Body1007(direct_step::kBodySpeed),
                               I2c1007(0x3000, 0),
                               step::Wait(25),
                               Body1007(direct_step::kBodyExposure),
                               Trigger1007(0xFFFF),
                               step::Wait(100),
                               step::When(direct_step::kSrcBinned, Cond::kNonZero, 0, 1),
                               I2c1007(0x3009, 1, direct_step::kSrcCg),
                               step::Wait(25),
                               Trigger1007(0),
                               step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               Trigger1007(0xFFFF),
                               {.kind = StepKind::kWrite, .reg = 0x0C00, .src = direct_step::kSrcFan, .fail = OnFail::kKeep}};

// Every mode's rows begin with the mode word 0x2000 cleared and 10 ms.
constexpr Step kResolutionHead1007[] = {Write1007(0x2000, 0), step::Wait(10)};
// The full frame: its path in 0x0200, 0x3005 and 0x3044, and the mode word with the
// conversion gain.
constexpr Step kResolution0_1007[] = {I2c1007(0x3006, 0x00),
                                      I2c1007(0x3007, 0x40),
                                      Write1007(0x0200, 0, step_src::kDepth),
                                      I2c1007(0x3005, 0, step_src::kDepth),
                                      I2c1007(0x3044, 0xE0, step_src::kDepth),
                                      I2c1007(0x3009, 0, direct_step::kSrcCgDepth)};
// The skipping mode: the path in 0x0200, then (at start after 0x2000 once more) its rows.
constexpr Step kSkipPath1007[] = {Write1007(0x0200, 0, step_src::kDepth)};
constexpr Step kSkipRows1007[] = {I2c1007(0x3007, 0x00), I2c1007(0x3005, 0, step_src::kDepth),
                                  I2c1007(0x3044, 0xE0, step_src::kDepth), I2c1007(0x3006, 0x33),
                                  I2c1007(0x3009, 0, direct_step::kSrcCg)};
// The binned mode: the sensor rows, the mode word, then 0x0200 with bit 1 at 8 bits.
constexpr Step kBinRows1007Steps[] = {Body1007(direct_step::kBodySensorRows),
                                      I2c1007(0x3009, 2, direct_step::kSrcCg),
                                      step::When(step_src::kDepth, Cond::kZero, 0, 1),
                                      Write1007(0x0200, 3),
                                      step::When(step_src::kDepth, Cond::kNonZero, 0, 1),
                                      Write1007(0x0200, 1)};
constexpr Step kClear2000_1007[] = {Write1007(0x2000, 0)};
// Each mode's rows at start: the half modes clear 0x2000 once more after the pause,
// before their rows (skipping: after the path).
constexpr auto kReadoutFull1007 = JoinSteps(kResolutionHead1007, kResolution0_1007);
constexpr auto kReadoutBinned1007 = JoinSteps(kResolutionHead1007, kClear2000_1007, kBinRows1007Steps);
constexpr auto kReadoutSkipped1007 = JoinSteps(kResolutionHead1007, kSkipPath1007, kClear2000_1007, kSkipRows1007);

// The bin/skip switch after its mode's rows (the binned mode also settles its conversion
// word around a first exposure): the exposure, a first run of 100 ms, a stream reset, the
// speed, the legacy start, which answers.
constexpr Step kBinSettle1007[] = {Body1007(direct_step::kBodyExposure), step::Wait(25), I2c1007(0x3009, 1, direct_step::kSrcCg),
                                   step::Wait(25)};
constexpr Step kBinSkipTail1007[] = {Body1007(direct_step::kBodyExposure),
                                     Trigger1007(0xFFFF),
                                     step::Wait(100),
                                     Trigger1007(0),
                                     {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
                                     step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                                     Trigger1007(0xFFFF),
                                     Body1007(direct_step::kBodySpeed),
                                     step::LegacyInit(3)};
constexpr auto kToSkipping1007 = JoinSteps(kSkipPath1007, kSkipRows1007);
constexpr auto kToBinning1007 = JoinSteps(kBinRows1007Steps, kBinSettle1007);

// The stop: the frame count off, the fan off, the sensor stopped, 10 ms; nothing answered.
constexpr Step kStop1007[] = {Trigger1007(0), Write1007(0x0C00, 0), I2c1007(0x3003, 1), step::Wait(10)};

}  // namespace

// The full frame counts back from its window's height + 40, the half modes from 550 and
// higher indexes from 1100; the FPGA's window in pixels from column 8; regions of at
// least 320 x 120 on columns of 4.
const DirectSensorRow kCModel1007{
    .frame = FrameRowWithOpen(onboard_isp::CModelFrameRow("CModel1007"), &uncooled_a::kOpenUsb230b),
    .width = kWidth1007,
    .height = kHeight1007,
    .start = kStart1007,
    .stop = kStop1007,
    .start_table = kSensor3054.start,
    .setup = kSetup1007,
    .sensor_rows = kBinRows1007,
    .readout_full = kReadoutFull1007,
    .readout_binned = kReadoutBinned1007,
    .readout_skipped = kReadoutSkipped1007,
    .bin_skip = true,
    .to_skipping = kToSkipping1007,
    .to_binning = kToBinning1007,
    .switch_tail = kBinSkipTail1007,
    .conversion_gain_reg = 0x3009,
    .conversion_gain_word = ConversionGainWord1007,
    .depth_legacy_restart = true,
    .clocks = {{{kClock1007}, {kDeepClock1007}}, {{kBinClock1007}, {kBinClock1007}}, {{kSkipClock1007}, {kDeepClock1007}}},
    .frame_pad = kSensor3054.frame_pad,
    .half_frame = kSensor3054.half_frame,
    .higher_frame = 1100,
    .count_back = CountBackFrom::kLastLine,
    .short_lines = kSensor3054.short_lines,
    .long_margin = kSensor3054.long_margin,
    .shutter_answers = true,
    .shutter = [](uint32_t shutter) { return ShutterList3054(shutter); },
    .gain = [](uint32_t gain) { return GainList3054(gain); },
    .sensor_window = [](uint32_t w, uint32_t h, uint32_t x, uint32_t y) { return SensorWindow3054(w, h, x, y); },
    .line_length = LineLength1007,
    .black_level = [](int32_t level, uint8_t, bool deep, bool high) { return BlackLevelList1007(level, deep, high); },
    .conversion_bit_reg = 0x3044,
    .column_unit = 1,
    .column_base = 8,
    .half_row_base = 12,
    .column_step = 4,
    .min_width = 320,
    .min_height = 120};

// ---- Arithmetic ---------------------------------------------------------------------------

HwList BlackLevelList1007(int32_t level, bool deep, bool high_conversion) {
  const uint32_t l = uint32_t(level);
  const uint32_t v = deep ? (high_conversion ? l : l / 4) : (high_conversion ? l * 16 : l * 4);
  HwList list;
  return list.Sensor(0x3001, 1).Sensor(0x300A, v & 0xFF).Sensor(0x300B, (v >> 8) & 1).Sensor(0x3001, 0);
}

uint16_t ConversionGainWord1007(int32_t gain, uint8_t mode, bool deep, bool skip) {
  const bool no_cg_bit = (mode == 0 && !deep) || (mode != 0 && skip);
  return uint16_t((gain != 0 ? 0x10 : 0x00) | (no_cg_bit ? 0 : 1));
}

uint32_t LineLength1007(uint16_t level, bool usb3, uint8_t mode, bool deep, bool skip, uint32_t width) {
  if (level > 2) return 600;
  if (mode != 0) {
    constexpr uint16_t kBinned[3] = {360, 270, 180};
    if (!skip) return kBinned[level];
    // By link and path: USB 3 8 bits, USB 3 deep, USB 2 8 bits, USB 2 deep.
    constexpr uint16_t kSkip[4][3] = {{432, 324, 216}, {720, 540, 360}, {1080, 828, 540}, {2160, 1620, 1080}};
    return kSkip[(usb3 ? 0 : 2) + (deep ? 1 : 0)][level];
  }
  if (usb3) {
    constexpr uint16_t kFull[2][3] = {{960, 720, 480}, {800, 600, 400}};
    return kFull[deep ? 1 : 0][level];
  }
  constexpr uint32_t kNum[3] = {18, 27, 9}, kDen[3] = {5, 10, 5};
  const uint32_t g = (width * kNum[level] / kDen[level]) & ~3u;
  return deep ? g : 6 * (g / 6);
}

}  // namespace ostrel::models::uncooled_b
