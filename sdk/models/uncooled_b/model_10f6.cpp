#include "models/uncooled_b/model_10f6.h"

#include <array>

#include "models/common/chip_230b_i2c.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/chip_230b.h"

namespace ostrel::models::uncooled_b {

namespace {

// The sensor's start table: the camera's first eight rows, 0x33B9 as the 39th row (100B
// pauses 5 ms after it) and its last five rows with the closing pause, as the 0x230B
// I2C board sends them; the rows between are placeholder writes of 0 into sensor
// registers 0x3300-0x331D and 0x3340-0x3369, clear of every register the driver writes
// itself. Replace them with the sensor maker's values when a real camera is at hand.
constexpr size_t kFillA10F6 = 30, kFillB10F6 = 42;
template <bool kPauseAfter33B9>
constexpr auto MakeStartTable10F6() {
  std::array<uint16_t, 2 * (87 + (kPauseAfter33B9 ? 1 : 0))> t{};
  size_t n = 0;
  for (const uint16_t w : uncooled_a::kStartHeadUa18) t[n++] = w;
  for (size_t i = 0; i < kFillA10F6; ++i) t[n++] = uint16_t(0x3300 + i), t[n++] = 0;
  t[n++] = 0x33B9, t[n++] = 0x00;
  if (kPauseAfter33B9) t[n++] = 0xFFFF, t[n++] = 5;
  for (size_t i = 0; i < kFillB10F6; ++i) t[n++] = uint16_t(0x3340 + i), t[n++] = 0;
  for (const uint16_t w : uncooled_a::kStartTailUa18) t[n++] = w;
  return t;
}
constexpr auto kStartTable10F6 = MakeStartTable10F6<false>();
constexpr auto kStartTable100B = MakeStartTable10F6<true>();
static_assert(kStartTable10F6[2 * 38] == 0x33B9 && kStartTable10F6[2 * 86] == 0xFFFF &&
              kStartTable100B[2 * 39] == 0xFFFF && kStartTable100B[2 * 87 + 1] == 5);


constexpr Step I2c10F6(uint16_t reg, uint16_t value, OnFail fail) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .fail = fail};
}
constexpr Step Trigger10F6(uint16_t count) {
  return {.kind = StepKind::kTrigger, .value = count, .fail = OnFail::kIgnore};
}

// The start: the sensor stopped, its tables, the mode, out of hold and standby, the
// exposure and a first run of 200 ms (none of these answered), then the fan word.
constexpr Step kStart10F6[] = {step::Wait(30),
                               I2c10F6(0x3009, 1, OnFail::kIgnore),
                               step::Wait(100),
                               step::Body(direct_step::kBodyStartTable, OnFail::kReturn),
                               step::Body(direct_step::kBodySetup, OnFail::kReturn),
                               step::Body(direct_step::kBodyReadout, OnFail::kIgnore),
                               step::Body(direct_step::kBodySpeed, OnFail::kIgnore),
                               I2c10F6(0x3007, 0, OnFail::kIgnore),
                               I2c10F6(0x3000, 0, OnFail::kIgnore),
                               step::Wait(25),
                               step::Body(direct_step::kBodyExposure, OnFail::kIgnore),
                               Trigger10F6(0xFFFF),
                               step::Wait(200),
                               Trigger10F6(0),
                               step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               Trigger10F6(0xFFFF),
                               {.kind = StepKind::kWrite, .reg = 0x0C00, .src = direct_step::kSrcFan, .fail = OnFail::kKeep}};

// The readout rows; a refused row ends them (kEnd).
constexpr Step kResolution0_10F6[] = {
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kEnd},
    step::When(step_src::kDepth, Cond::kNonZero, 0, 2),
    I2c10F6(0x300D, 2, OnFail::kEnd),
    I2c10F6(0x3059, 2, OnFail::kEnd),
    step::When(step_src::kDepth, Cond::kZero, 0, 2),
    I2c10F6(0x300D, 0, OnFail::kEnd),
    I2c10F6(0x3059, 0, OnFail::kEnd),
    I2c10F6(0x300E, 0x00, OnFail::kEnd),
    I2c10F6(0x300F, 0x00, OnFail::kEnd),
    I2c10F6(0x3010, 0x00, OnFail::kEnd),
    I2c10F6(0x3101, 0x30, OnFail::kEnd)};
// The binned mode's sample path also sets bit 1 at 8 bits.
constexpr Step kResolution1_10F6[] = {step::When(step_src::kDepth, Cond::kZero, 0, 1),
                                      step::Write(0x0200, 3, OnFail::kEnd),
                                      step::When(step_src::kDepth, Cond::kNonZero, 0, 1),
                                      step::Write(0x0200, 1, OnFail::kEnd),
                                      I2c10F6(0x300E, 0x23, OnFail::kEnd),
                                      I2c10F6(0x300F, 0x00, OnFail::kEnd),
                                      I2c10F6(0x3010, 0x01, OnFail::kEnd),
                                      I2c10F6(0x300D, 0x05, OnFail::kEnd),
                                      I2c10F6(0x3059, 0x02, OnFail::kEnd),
                                      I2c10F6(0x3101, 0x30, OnFail::kEnd)};

// The stop: the frame count off, the fan off, the sensor stopped, 100 ms; nothing answered.
constexpr Step kStop10F6[] = {Trigger10F6(0), step::Write(0x0C00, 0, OnFail::kIgnore),
                              I2c10F6(0x3009, 1, OnFail::kIgnore), step::Wait(100)};

// The full frame counts back from its window's height + 100, the binned mode from 2200
// and higher indexes from 2145; the FPGA's window in units of ten columns from column 1;
// regions of at least 360 x 320 on columns of 20.
DirectSensorRow Row10F6Of(const FrameRow& frame, double deep_clock, std::span<const uint16_t> start_table) {
  return {.frame = frame,
          .width = kWidth10F6,
          .height = kHeight10F6,
          .start = kStart10F6,
          .stop = kStop10F6,
          .start_table = start_table,
          .setup = kSetupRows10F6,
          .readout_full = kResolution0_10F6,
          .readout_binned = kResolution1_10F6,
          .clocks = {{{kClock8Bit10F6, 10}, {deep_clock}}, {{kClock10F6}, {kClock10F6}}, {{kClock10F6}, {kClock10F6}}},
          .frame_pad = 100,
          .half_frame = 2200,
          .higher_frame = 2145,
          .count_back = CountBackFrom::kFrameEnd,
          .shutter = uncooled_a::ShutterList230bI2c,
          .gain = uncooled_a::GainList230bI2c,
          .sensor_window = SensorWindow10F6,
          .line_length = [](uint16_t level, bool usb3, uint8_t mode, bool deep, bool, uint32_t width) {
            return LineLength10F6(level, usb3, mode, deep, width);
          },
          .black_level = [](int32_t level, uint8_t mode, bool deep, bool) { return BlackLevelList10F6(level, mode, deep); },
          .column_unit = 10,
          .column_base = 1,
          .half_row_base = 16,
          .column_step = 20,
          .min_width = 360,
          .min_height = 320};
}

}  // namespace

// 10F6 reads the frame-marker flag before the chip id; 100B's roster form reads it after
// the match.
const DirectSensorRow kCModel10F6 = Row10F6Of(
    FrameRowWithOpen(onboard_isp::CModelFrameRow("CModel10F6"), &uncooled_a::kOpenUsb230b), kClock10F6, kStartTable10F6);
const DirectSensorRow kCModel100B = Row10F6Of(onboard_isp::CModelFrameRow("CModel100B"), kDeepClock100B, kStartTable100B);

std::span<const uint16_t> StartTable10F6() { return kStartTable10F6; }
std::span<const uint16_t> StartTable100B() { return kStartTable100B; }
std::span<const Step> ResolutionSteps10F6(uint8_t mode) {
  return mode == 0 ? std::span<const Step>(kResolution0_10F6) : std::span<const Step>(kResolution1_10F6);
}

// ---- Arithmetic ---------------------------------------------------------------------------

HwList BlackLevelList10F6(int32_t level, uint8_t mode, bool deep) {
  const uint32_t l = uint32_t(level);
  const uint32_t v = mode == 0 ? (deep ? l : l * 4) : (deep ? l / 4 : l * 16);
  HwList list;
  return list.Sensor(0x3007, 1).Sensor(0x3015, v & 0xFF).Sensor(0x3016, (v >> 8) & 0x0F).Sensor(0x3007, 0);
}

uint32_t LineLength10F6(uint16_t level, bool usb3, uint8_t mode, bool deep, uint32_t width) {
  if (level > 2) return 3750;
  if (usb3) {
    constexpr uint16_t kUsb3[3][3] = {{784, 1120, 800}, {588, 840, 600}, {392, 560, 400}};
    return kUsb3[level][mode != 0 ? 2 : deep ? 1 : 0];
  }
  if (mode != 0) {
    constexpr uint16_t kBinned[3] = {1600, 1200, 800};
    return uint32_t(kBinned[level]) * (deep ? 2 : 1);
  }
  if (deep) {
    switch (level) {
      case 0: return width * 4;
      case 1: return uint32_t(double(width) * 2 * 1.5) & ~3u;
      default: return (width / 2) * 4;
    }
  }
  // Taken to 16 bits, then down to a multiple of 28.
  constexpr double kFactor[3] = {2, 1.5, 1};
  const uint16_t l = uint16_t(uint32_t(double(width) * 1.4 * kFactor[level]));
  return l - l % 28;
}

HwList SensorWindow10F6(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  l.Sensor(0x31A5, 1).Sensor(0x31A4, 1);
  l.Sensor(0x319C, x & 0xFF).Sensor(0x319D, x >> 8).Sensor(0x31A0, y & 0xFF).Sensor(0x31A1, y >> 8);
  return l.Sensor(0x319E, (w + 16) & 0xFF).Sensor(0x319F, (w + 16) >> 8).Sensor(0x31A2, (h + 16) & 0xFF)
      .Sensor(0x31A3, (h + 16) >> 8);
}

}  // namespace ostrel::models::uncooled_b
