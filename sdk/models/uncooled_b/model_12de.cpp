#include "models/uncooled_b/model_12de.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "models/common/cmodel_isp_bodies.h"
#include "models/uncooled_b/model_115e.h"
#include "models/uncooled_b/model_14c2.h"

namespace ostrel::models::uncooled_b {

namespace {

// Line lengths [level][deep]; levels past 2 take the last row; a USB 2 record nine times
// each.
constexpr uint16_t kLines12DE[3][2] = {{560, 1152}, {400, 800}, {280, 576}};
constexpr uint16_t kUsb2Factor12DE = 9;

// Sensor rows as (register, value) words; 0xFFFF waits the value in ms.
// The analogue timing rows that follow the master stop (0x3003).
constexpr uint16_t kTiming12DE[] = {0x305C, 0x18, 0x305D, 0x00, 0x305E, 0x20, 0x305F, 0x01, 0x315E, 0x1A,
                                    0x3164, 0x1A, 0x3444, 0x20, 0x3445, 0x25, 0x3480, 0x49, 0xFFFF, 10};
// Black level, the sensor's clamp, the readout's timing words and the gain's base.
constexpr uint16_t kSetup12DE[] = {0x300A, 0x00, 0x300B, 0x00, 0x300C, 0x00, 0x300D, 0x00,
                                   0x300E, 0xF0, 0x3007, 0x40, 0x301C, 0x4C, 0x301D, 0x04,
                                   0x3012, 0x64, 0x3013, 0x00, 0x304B, 0x00};

// 115E's start-up table with this sensor's further rows: 0x3011 after 0x3010, 0x3013
// after 0x3012, 0x309C = 0x21, and eight rows after 0x317E.
constexpr uint16_t kAfter317E[] = {0x3257, 0x03, 0x3264, 0x1A, 0x3265, 0xB0, 0x3266, 0x02,
                                   0x326B, 0x10, 0x3274, 0x1B, 0x3275, 0xA0, 0x3276, 0x02};
constexpr auto BuildStartTable12DE() {
  std::array<uint16_t, 2 * 51> t{};
  size_t n = 0;
  const auto put = [&](uint16_t reg, uint16_t value) {
    t[n++] = reg;
    t[n++] = value;
  };
  for (size_t i = 0; i < std::size(kStartTable115E); i += 2) {
    const uint16_t reg = kStartTable115E[i];
    put(reg, reg == 0x309C ? 0x21 : kStartTable115E[i + 1]);
    if (reg == 0x3010) put(0x3011, 0x02);
    if (reg == 0x3012) put(0x3013, 0x00);
    if (reg == 0x317E)
      for (size_t j = 0; j < std::size(kAfter317E); j += 2) put(kAfter317E[j], kAfter317E[j + 1]);
  }
  return t;
}
constexpr auto kStartTable12DE = BuildStartTable12DE();
static_assert(kStartTable12DE[2 * 50] == 0x33B3, "51 rows, the last one 115E's");

constexpr auto kTimingRows12DE = SensorRows<std::size(kTiming12DE) / 2>(kTiming12DE);
constexpr auto kStartRows12DE = SensorRows<kStartTable12DE.size() / 2>(kStartTable12DE);
constexpr auto kSetupRows12DE = SensorRows<std::size(kSetup12DE) / 2>(kSetup12DE);

// The conversion gain and depth rows, then out of standby: one sensor list by depth.
constexpr ListTriple kReadoutDeep12DE[] = {{0, 0x3009, 0x00, board230b_step::kSrcCg},
                                           step::Pair(0x3046, 0xF1), step::Pair(0x3129, 0x00),
                                           step::Pair(0x317C, 0x00), step::Pair(0x31EC, 0x0E),
                                           step::Pair(0x3000, 0x00), step::Sleep(30)};
constexpr ListTriple kReadout8Bit12DE[] = {{0, 0x3009, 0x00, board230b_step::kSrcCg},
                                           step::Pair(0x3046, 0xF0), step::Pair(0x3129, 0x1D),
                                           step::Pair(0x317C, 0x12), step::Pair(0x31EC, 0x37),
                                           step::Pair(0x3000, 0x00), step::Sleep(30)};

// The frames stopped (answered), the sensor's master stop, its tables (the first refusal
// answered), the whole window (nothing looked at: the row has no readout rows), the
// set-up, the depth path, the readout rows, then outside a trigger mode frames running.
constexpr Step kStart12DE[] = {
    step::Wait(100), step::Write(kFrameRelease230b, 0, OnFail::kReturn),
    SensorWrite(0x3003, 1, OnFail::kIgnore), step::Wait(10),
    SensorTable(kTimingRows12DE, OnFail::kReturn), SensorTable(kStartRows12DE, OnFail::kReturn),
    step::Body(board230b_step::kBodyReadout, OnFail::kIgnore), SensorTable(kSetupRows12DE, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
    step::When(step_src::kDepth, Cond::kNonZero, 0, 1), SensorTable(kReadoutDeep12DE, OnFail::kReturn),
    step::When(step_src::kDepth, Cond::kZero, 0, 1), SensorTable(kReadout8Bit12DE, OnFail::kReturn),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    {.kind = StepKind::kTrigger, .value = kFramesContinuous230b, .fail = OnFail::kReturn}, step::Result0()};

}  // namespace

// The exposure counts back from the window's height + 40 in lines of 48 units a
// microsecond (rounded in integers), the short shutter one line less, the frame length
// 0xFFFFFFFF from 0xFFFFFFF7 lines on (before lines + 7 passes 32 bits); the hold is
// released in the shutter's list and once more after the frame length. No half mode; the
// stop writes no standby; a depth change starts the sensor again, gain before exposure.
const Board230bRow kCModel12DE{
    .frame = onboard_isp::CModelFrameRow("CModel12DE"), .width = kWidth115E, .height = kHeight115E,
    .start = kStart12DE, .start_sensor = S_FALSE, .depth = DepthChange230b::kRestartGainThenTime,
    // Exposure.
    .clock = kLineClock12DE, .initial_line = 1008, .frame_pad = 40,
    .short_lines = 7, .long_margin = 7, .short_trim = 1, .saturated_from = 0xFFFFFFF7u,
    .exposure_order = ExposureOrder230b::kReleaseAgain, .hold = 0x3001, .shutter_reg = 0x3020, .shutter_top_mask = 0x0F,
    // The 0x462C camera's gain and black level; the line length of the stored speed.
    .gain = GainList14C2,
    .black_level = [](int32_t level, uint8_t, bool deep) { return BlackLevelList14C2(level, deep); },
    .line_length = [](uint16_t level, bool usb3, uint8_t, bool deep, bool) { return LineLength12DE(level, deep, usb3); },
    .line_of_stored_speed = true,
    .sensor_window = SensorWindow12DE,
    // 0x3009 = 0x10 or 0 at any depth, as the 0x462C camera writes it.
    .conversion_gain_reg = 0x3009,
    .conversion_gain_word = [](int32_t cg, uint8_t, bool) { return uint16_t(cg != 0 ? 0x10 : 0x00); },
    // The camera's window: columns of 8 from column 1, row 11, then the depth at 0x3005.
    .column_unit = 8, .full_column = 1, .full_row = 11, .window_depth_reg = 0x3005,
    .full_grid = kGrid115E, .half_grid = kGrid115E, .thermometer = Thermometer230b::kBoard};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLength12DE(uint16_t level, bool deep, bool usb3) {
  const uint32_t l = kLines12DE[std::min<uint16_t>(level, 2)][deep ? 1 : 0];
  return usb3 ? l : l * kUsb2Factor12DE;
}

HwList SensorWindow12DE(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  l.Sensor(0x303A, 0x0A).SensorSplit(0x303C, y, 7).SensorSplit(0x303E, h + 16, 7);
  return l.SensorSplit(0x3040, x, 7).SensorSplit(0x3042, w + 20, 7);
}

std::span<const uint16_t> StartTable12DE() { return kStartTable12DE; }

}  // namespace ostrel::models::uncooled_b
