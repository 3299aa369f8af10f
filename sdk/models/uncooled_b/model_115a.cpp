#include "models/uncooled_b/model_115a.h"

#include <array>
#include <iterator>
#include <string_view>

#include "models/common/chip_230b_i2c.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/uncooled_b/model_10f6.h"

namespace ostrel::models::uncooled_b {

namespace {

// The sensor's start table: the camera's first ten rows, 0x33B9 as the 39th row with the
// 5 ms pause after it and 0x310C = 1 after that, and its last five rows with the closing
// pause; the rows between are placeholder writes of 0 into sensor registers 0x3300-0x331B
// and 0x3340-0x3368, clear of every register the driver writes itself. Replace them with
// the sensor maker's values when a real camera is at hand.
constexpr size_t kStartRows115A = 88;
constexpr uint16_t kStartHeadMore115A[] = {0x30B3, 0x0A, 0x30C4, 0x30};
constexpr uint16_t kStartMiddle115A[] = {0x33B9, 0x00, 0xFFFF, 5, 0x310C, 0x01};
constexpr size_t kFillA115A = 28, kFillB115A = 41;
constexpr auto MakeStartTable115A() {
  std::array<uint16_t, 2 * kStartRows115A> t{};
  size_t n = 0;
  for (const uint16_t w : uncooled_a::kStartHeadUa18) t[n++] = w;
  for (const uint16_t w : kStartHeadMore115A) t[n++] = w;
  for (size_t i = 0; i < kFillA115A; ++i) t[n++] = uint16_t(0x3300 + i), t[n++] = 0;
  for (const uint16_t w : kStartMiddle115A) t[n++] = w;
  for (size_t i = 0; i < kFillB115A; ++i) t[n++] = uint16_t(0x3340 + i), t[n++] = 0;
  for (const uint16_t w : uncooled_a::kStartTailUa18) t[n++] = w;
  return t;
}
constexpr auto kStartTable115A = MakeStartTable115A();
static_assert(kStartTable115A[2 * 38] == 0x33B9 && kStartTable115A[2 * 39] == 0xFFFF &&
              kStartTable115A[2 * 39 + 1] == 5 && kStartTable115A[2 * 40] == 0x310C &&
              kStartTable115A[2 * 86] == 0x33DA && kStartTable115A[2 * 87] == 0xFFFF);

// [level][column]: USB 3 mode 0 at 8 bits, deep, mode 1; USB 2 mode 0, mode 1.
constexpr uint16_t kLines115A[3][5] = {{490, 980, 420, 5012, 1176}, {370, 735, 280, 3500, 770},
                                       {214, 428, 210, 2506, 588}};
constexpr uint32_t kSlowLine115A = 3750;

constexpr auto kStartTableRows115A = SensorRows<kStartRows115A>(kStartTable115A);
constexpr auto kSetupRows115A = SensorRows<std::size(kSetupRows10F6) / 2>(kSetupRows10F6);

// The board reset, the sensor stopped, its table and set-up rows end the start on a
// refusal; the readout mode, out of hold and standby (nothing answered), 25 ms, then in
// video mode the frame release, whose refusal answers where `release` says so.
constexpr std::array<Step, 13> MakeStart115A(OnFail release) {
  return {step::Body(board230b_step::kBodyResetHw, OnFail::kReturn),
          step::Wait(100),
          SensorWrite(0x3009, 1, OnFail::kReturn),
          step::Wait(100),
          SensorTable(kStartTableRows115A, OnFail::kReturn),
          SensorTable(kSetupRows115A, OnFail::kReturn),
          step::Body(board230b_step::kBodyReadout, OnFail::kIgnore),
          SensorWrite(0x3007, 0, OnFail::kIgnore),
          SensorWrite(0x3000, 0, OnFail::kIgnore),
          step::Wait(25),
          step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
          {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = release},
          step::Result0()};
}
constexpr auto kStart115A = MakeStart115A(OnFail::kIgnore);
constexpr auto kStart115C = MakeStart115A(OnFail::kReturn);

}  // namespace

std::span<const uint16_t> StartTable115A() { return kStartTable115A; }

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLength115A(uint16_t level, bool usb3, uint8_t mode, bool deep) {
  uint32_t l = kSlowLine115A;
  if (level <= 2) {
    const size_t column = usb3 ? (mode != 0 ? 2 : deep ? 1 : 0) : (mode != 0 ? 4 : 3);
    l = kLines115A[level][column];
  }
  return !usb3 && deep ? 2 * l : l;
}

HwList SensorWindow115A(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const uint32_t left = x + 10, width = w + 32, height = h + 16;
  HwList l;
  l.Sensor(0x31A5, 1).Sensor(0x31A4, 1);
  l.Sensor(0x319C, left & 0xFF).Sensor(0x319D, (left >> 8) & 0xFF).Sensor(0x31A0, y & 0xFF).Sensor(0x31A1, (y >> 8) & 0xFF);
  return l.Sensor(0x319E, width & 0xFF).Sensor(0x319F, (width >> 8) & 0xFF).Sensor(0x31A2, height & 0xFF)
      .Sensor(0x31A3, (height >> 8) & 0xFF);
}

// ---- Rows ---------------------------------------------------------------------------------

namespace {

// The exposure counts back from the window's height + `frame_pad` (the half mode from
// 2200) in lines of 27 clocks a microsecond, the frame length after the shutter's hold;
// the stop puts the sensor in standby at 0x3009 for 100 ms; a depth change starts the
// sensor again, gain before exposure; regions on columns of 80 and rows of 2, at least
// 400 x `min_height` in the full frame.
Board230bRow Row115A(std::string_view label, std::span<const Step> start, uint32_t frame_pad, int32_t min_height,
                     Thermometer230b thermometer) {
  return {.frame = onboard_isp::CModelFrameRow(label),
          .width = kWidth115A,
          .height = kHeight115A,
          .half_mode = true,
          .bin_skip = false,
          .start = start,
          .standby = 0x3009,
          .standby_wait_ms = 100,
          .start_sensor = S_OK,
          .readout_full = ResolutionSteps10F6(0),
          .readout_binned = ResolutionSteps10F6(1),
          .readout_skipped = ResolutionSteps10F6(1),
          .bin_skip_switch = {},
          .depth = DepthChange230b::kRestartGainThenTime,
          .depth_steps = {},
          .clock = 27,
          .rounding = LineRounding230b::kInteger,
          .initial_line = kInitialLine115A,
          .frame_pad = frame_pad,
          .half_frame = kFrameMode1_115A,
          .short_lines = 7,
          .long_margin = 8,
          .exposure_order = ExposureOrder230b::kFrameAfterHold,
          .hold = 0x3007,
          .shutter_reg = 0x3034,
          .shutter_top_mask = 1,
          .gain = uncooled_a::GainList230bI2c,
          .black_level = BlackLevelList10F6,
          .line_length = [](uint16_t level, bool usb3, uint8_t mode, bool deep, bool) {
            return LineLength115A(level, usb3, mode, deep);
          },
          .sensor_window = SensorWindow115A,
          .conversion_gain_reg = 0,
          .conversion_gain_word = nullptr,
          .column_unit = 10,
          .full_row = 21,
          .half_row = 15,
          .full_grid = {.column_step = 80, .row_step = 2, .min_width = 400, .min_height = min_height, .snap_only = false},
          .half_grid = {.column_step = 80, .row_step = 2, .min_width = 0, .min_height = 0, .snap_only = true},
          .thermometer = thermometer};
}

}  // namespace

const Board230bRow kCModel115A = Row115A("CModel115A", kStart115A, 100, 320, Thermometer230b::kNone);
const Board230bRow kCModel11CA = Row115A("CModel11CA", kStart115A, 60, 40, Thermometer230b::kBoard);
const Board230bRow kCModel115C = Row115A("CModel115C", kStart115C, 100, 320, Thermometer230b::kNone);
const Board230bRow kCModel11CC = Row115A("CModel11CC", kStart115A, 60, 40, Thermometer230b::kBoard);

}  // namespace ostrel::models::uncooled_b
