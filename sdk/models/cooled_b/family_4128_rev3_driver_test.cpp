// The third revision on its simulated camera, both records, with the newer firmware
// (0x0303) and the older (0x0302): open with the version word, start in every mode,
// frames paced by the camera, bandwidth and the frame-rate bounds, exposure, the frame
// counter's trigger against the restart per trigger, stop, cooler and thermometer.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/cooled_b/family_4128_rev3.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

// One test parameter: a model record joined with the firmware version its simulated camera
// reports.
struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
  uint16_t version;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the record's name in
// failures instead of its raw bytes.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

// The versions sit on either side of the limit, 0x0303 being the first of the new generation and
// 0x0302 the last before it, and each is paired with both links.
const Record kRecords[] = {
    {"M1318_new", 847, "SIM-M1318", true, 0x0303},
    {"M1318_USB2_new", 848, "SIM-M1318-USB2", false, 0x0303},
    {"M1318_old", 847, "SIM-M1318", true, 0x0302},
    {"M1318_USB2_old", 848, "SIM-M1318-USB2", false, 0x0302},
};

class Family4128Rev3DriverTest : public cooled_a::testing::SensorWindowSimTest<CTb4128Rev3, Sensor4128Row>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  bool Fresh() const { return GetParam().version >= kNewGeneration4128; }
  CTb4128Rev3& OpenRecord() { return OpenWithVersion(GetParam().record, GetParam().model, kTB25, GetParam().version); }
  // Values of vendor request 0x01 since the mark, in the order sent. A restart shows up as 0
  // (legacy stop), then 3 (legacy start).
  Values LegacySteps(size_t mark) const {
    Values steps;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
      if (op.request == 0x01) steps.push_back(op.wire_value);
    return steps;
  }
};

TEST_P(Family4128Rev3DriverTest, OpenKeepsTheVersionWordThatPicksTheGeneration) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, "M1318");
  CTb4128Rev3& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  uint16_t version = 0;
  // The word is read back through the driver, so the generation is checked against what the camera
  // reports and not just the test's parameter.
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, GetParam().version);
  EXPECT_EQ(d.NewGeneration(), Fresh());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Each mode gets a newly opened camera, so registers left by one mode cannot satisfy the checks of
// the next.
TEST_P(Family4128Rev3DriverTest, StartsInEveryMode) {
  for (uint8_t mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(int(mode));
    CTb4128Rev3& d = OpenRecord();
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(mode), S_OK);
    const Size4128 full = kTB25.sizes[mode];
    EXPECT_EQ(ValuesOf(mark, 0x2000), Values{mode});
    EXPECT_EQ(Reg(0xA200), full.width / 4);
    EXPECT_EQ(Reg(0xA400), full.height);
    EXPECT_EQ(d.frame_length_base(), mode <= 1 ? full.height / 2 + 100 : 1200u);
    const uint32_t base = LineLengthBase4128Rev3(Fresh(), mode, false, GetParam().usb3);
    // The expected length uses the driver's own bandwidth setting, so the test does not depend on
    // its default.
    EXPECT_EQ(d.line_length(), LineLength4128Rev3(base, d.m_bandwidth));
    EXPECT_EQ(ValuesOf(mark, 0x8000).empty(), !Fresh());  // the camera's line length, newer firmware only
    // With the camera pacing the lines, the sensor gets a fixed 1300 (low byte 0x14) whatever the
    // bandwidth; on the older firmware it gets the computed line length itself.
    EXPECT_EQ(I2c(0x3084), (Fresh() ? 1300u : d.line_length()) & 0xFF);
    // A count of 0xFFFF lets the frames run on; the older firmware must see no write to this
    // register.
    EXPECT_EQ(ValuesOf(mark, 0x0A00), Fresh() ? Values{0xFFFF} : Values{});
    EXPECT_EQ(I2c(0x3033), Fresh() ? 0x10u : 0x20u);
    EXPECT_EQ(I2c(0x3017), Fresh() ? 0xABu : 0xA8u);
    EXPECT_EQ(ValuesOf(mark, 0xF600), Values{2});  // demosaic 2
    EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{d.m_fan_speed});
    // A second mark keeps the fan and counter writes of the start out of the stop's lists, which
    // are compared whole.
    const size_t stop = cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(ValuesOf(stop, 0x0C00), Values{0});
    EXPECT_EQ(ValuesOf(stop, 0x0A00), Fresh() ? Values{0} : Values{});
    EXPECT_EQ(I2c(0x3033), Fresh() ? 0x10u : 0x30u);
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    // The driver goes first, while its camera is still plugged in. The reference d dangles from
    // here on, so the next round has to open again.
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
}

TEST_P(Family4128Rev3DriverTest, BandwidthPreciseFrameRateAndExposure) {
  CTb4128Rev3& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBandwidth(2, false), S_OK);
  const uint32_t at2 = d.line_length();
  ASSERT_EQ(d.SetBandwidth(1, false), S_OK);
  EXPECT_EQ(d.line_length(), at2);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  // The line length comes from the driver, but its base is worked out afresh, since the minimum
  // rate depends on the base. precise stays 0, as the bounds do not use it.
  const Timing4128Rev3 t{.new_generation = Fresh(),
                         .line_length = d.line_length(),
                         .line_length_base = LineLengthBase4128Rev3(Fresh(), 0, false, GetParam().usb3),
                         .frame_length_base = 1504};
  EXPECT_EQ(d.GetMaxFrameRate(), PreciseMax4128Rev3(t));
  EXPECT_EQ(d.GetMinFrameRate(), PreciseMin4128Rev3(t));
  // The value is in tenths of a frame per second. On the older firmware over USB 3 the frame is
  // 600000000 / (1320 * 5) = 90909 lines, more than 16 bits hold, so the checks below join all the
  // frame registers.
  d.m_precise = 5;
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  Timing4128Rev3 slow = t;
  slow.precise = 5;
  const Exposure4128Rev3 x = ExposureOf4128Rev3(10000, slow);
  EXPECT_GT(x.frame, 1504u);  // half a frame a second keeps the frame long
  EXPECT_EQ(I2c(0x302C), x.shutter & 0xFF);
  if (Fresh()) {
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
  } else {
    EXPECT_EQ(I2c(0x30A9) | I2c(0x30AA) << 8 | I2c(0x30AB) << 16, x.frame);
  }
  // A refused line-length list is answered.
  camsim::Faults faults;
  faults.stall_request = 0x26;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, false)));
  // Cleared so that the requests sent while the driver closes are not refused too.
  cam->SetFaults({});
}

TEST_P(Family4128Rev3DriverTest, FramesPacedByTheCamera) {
  if (!Fresh()) GTEST_SKIP() << "the older firmware's frames are timed by the sensor";
  CTb4128Rev3& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 128, 1, buffer_);
  // Lines per frame times ticks per line, over 20 ticks a microsecond: 1200 lines of 440 ticks
  // would take 26400 microseconds. Reading the registers ties the expected period to what the
  // camera was told, not to the driver's members.
  const double period_us = double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 20.0;
  cooled_a::testing::ExpectFramesInSequence(frames, period_us);
}

TEST_P(Family4128Rev3DriverTest, TheTriggerByGeneration) {
  CTb4128Rev3& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The member holds the new mode and has to be set before the call; the argument is the mode
  // being left.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  if (Fresh()) {
    EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});  // halted until a count comes
    for (const uint16_t n : {uint16_t(3), uint16_t(0xFFFF)}) {
      mark = cam->trace().Mark();
      ASSERT_EQ(d.SoftwareTrigger(n), S_OK);
      // The 0 halts the counter before the new count is written. Even 0xFFFF, the value video runs
      // on, passes through as a count.
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, n}));
      EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
    }
  } else {
    EXPECT_EQ(ValuesOf(mark, 0x0200), Values{0});  // the depth as it is
    EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x2000).size(), 1u);  // one restart whatever the count
    // The 3 is the legacy start, not the count asked for: the return to video below sends the same
    // pair without any count.
    EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
    EXPECT_FALSE(d.trigger_init());
  }
  // Asked while m_trigger_mode is still 1; both generations answer a default rectangle.
  EXPECT_TRUE(d.AlignRoi({100, 10, 500, 500}) == RoiRect{});
  // Back to video.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  if (Fresh()) {
    EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0xFFFF});
  } else {
    EXPECT_EQ(ValuesOf(mark, 0x2000).size(), 1u);
    EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family4128Rev3DriverTest, CoolerAndThermometer) {
  CTb4128Rev3& d = OpenRecord();
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  // Targets are tenths of a degree in 16-bit two's complement: -100, or -10.0 degrees, is 0x10000
  // - 100 = 0xFF9C.
  EXPECT_EQ(Reg(0x4800), 0xFF9Cu);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_EQ(d.cooler_flag(), 1);
  win::SleepMs(120000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_LT(tenths, 0);
  // The reading must fall below zero yet not undershoot the target.
  EXPECT_GE(tenths, -100);
  // Fan level 0 has to switch the cooler off as well; both the driver's flag and the simulated
  // camera are checked.
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(d.cooler_flag(), 0);
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The record names become test name suffixes, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Records, Family4128Rev3DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
