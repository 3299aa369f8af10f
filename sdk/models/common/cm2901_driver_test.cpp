// CM2901 on its simulated cameras, both records (USB 3 and USB 2): open, start at each
// resolution and depth with frames of the programmed window, bandwidth, region, still
// switch, software trigger, stop, the cooler settling on the virtual clock, a refused
// cooler switch, and a chip id that never matches.
#include "models/common/cm2901_driver.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "models/common/cm2807_test_support.h"
#include "win/clock.h"

namespace ostrel::models::group3 {
namespace {

using camsim::OpKind;
using camsim::Space;
using group2::testing::WriteList;

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

const Record kRecords[] = {{"M15B8", 100, "SIM-M15B8", true},
                           {"M15B8_USB2", 101, "SIM-M15B8-USB2", false}};

class Cm2901DriverTest : public group2::testing::SensorPairSimTest<Cm2901Driver, Cm2901Row>,
                         public ::testing::WithParamInterface<Record> {
 protected:
  Cm2901Driver& OpenRecord() { return Open(GetParam().record, GetParam().model, kCM2901); }
};

TEST_P(Cm2901DriverTest, OpenReadsChipIdRevisionAndVersion) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  Cm2901Driver& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(Reads(0, 0xF700), 0u);  // no board variant word on this model
  EXPECT_EQ(d.version(), 0x0400);
  EXPECT_EQ(d.GetCaps() & 0xFFFFu, 0x0001u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2901DriverTest, StartsAtEveryResolutionAndDepth) {
  struct Case {
    uint8_t index, format;
    uint32_t width, height, bytes;
  };
  for (const Case& c :
       {Case{0, 0, 3840, 2160, 1}, Case{1, 0, 1920, 1080, 1}, Case{1, 2, 1920, 1080, 2}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    Cm2901Driver& d = OpenRecord();
    Stream();
    d.m_pixel_format = c.format;
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    ASSERT_EQ(d.StartSensor(), S_OK);
    EXPECT_EQ(Reg(0x0800), c.width / 4);
    EXPECT_EQ(Reg(0x0900), c.height);
    EXPECT_EQ(Reg(0x0400), c.index);
    EXPECT_EQ(Reg(0x0200), c.bytes == 2 ? 1u : 0u);
    EXPECT_EQ(I2c(0x4231), c.index == 0 ? 0x08u : 0x18u);  // the mode table of the index
    EXPECT_EQ(I2c(0x3002), 1u);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, c.width, c.height, c.bytes);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_EQ(frames[0].info.flag & 3u, 3u);
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
    for (const camsim::Op& op : cam->trace().Since(0, OpKind::kFrame))
      EXPECT_EQ(op.length, buffer.size());
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Writes(mark, Space::kSonyI2c), (WriteList{{0x3000, 1}}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    stream.reset();
    driver.reset();
  }
}

TEST_P(Cm2901DriverTest, BandwidthWritesTheLineLength) {
  Cm2901Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  struct Case {
    uint8_t percent;
    uint32_t usb3, usb2;
  } cases[] = {{100, 180, 1342}, {50, 358, 2684}, {1, 17900, 65534}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.percent));
    d.m_bandwidth = c.percent;
    (void)d.SetBandwidth(c.percent, true);
    const uint32_t line = GetParam().usb3 ? c.usb3 : c.usb2;
    EXPECT_EQ(Reg(0x0700), line);
    EXPECT_EQ(d.min_frame(), 2250u);
    EXPECT_EQ(d.GetMaxFrameRate(), 240000000u / (2250u * line));
  }
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
}

// Each further pixel format of the record while running: deep formats switch the
// sample size and double the line length; back to 8 bits restores both.
TEST_P(Cm2901DriverTest, PixelFormatSwitchWhileRunning) {
  Cm2901Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  d.m_bandwidth = 100;
  (void)d.SetBandwidth(100, true);
  const uint32_t line8 = d.line_length();
  int switched = 0;
  for (uint8_t format = 1; format < 19; ++format) {
    if (!d.IsSupported(format)) continue;
    SCOPED_TRACE(int(format));
    d.PutPixelFormat(format, true);
    ++switched;
    const bool deep = d.PlbIsHighDepth();
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(d.line_length(), deep ? 2 * line8 : line8);
    EXPECT_EQ(Reg(0xB200), 0u);  // the frame memory released again
  }
  EXPECT_GE(switched, 1);
  d.PutPixelFormat(0, true);
  EXPECT_EQ(Reg(0x0200), 0u);
  EXPECT_EQ(d.line_length(), line8);
}

TEST_P(Cm2901DriverTest, RegionChangesTheFrame) {
  Cm2901Driver& d = OpenRecord();
  Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({3830, 10, 3840, 20}));
  EXPECT_EQ(d.window_width(), 304u);
  EXPECT_EQ(d.window_height(), 372u);
  EXPECT_EQ(Reg(0x0800), 76u);
  EXPECT_EQ(Reg(0x0B00), 0x13u);
  EXPECT_EQ(I2c(0x303C) | I2c(0x303D) << 8, 0u);  // right edge: offset 0 from the right
  EXPECT_EQ(I2c(0x3044), 8u);
  EXPECT_EQ(d.min_frame(), 372u + 90u);
  (void)ReadFrames(d, 1, 304, 372, 1);
  const auto frames = cam->trace().Since(0, OpKind::kFrame);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().length, buffer.size());
}

TEST_P(Cm2901DriverTest, StillSwitchReinitialisesForTheStillResolution) {
  Cm2901Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 1);
  EXPECT_EQ(Reg(0x0400), 1u);
  EXPECT_EQ(Reg(0x0800), 1920u / 4);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  // Standby around the mode change: the gate stops first and runs again last.
  const WriteList gate = [&] {
    WriteList out;
    for (const auto& w : Writes(mark)) {
      if (w.first == 0x0100) out.push_back(w);
    }
    return out;
  }();
  EXPECT_EQ(gate, (WriteList{{0x0100, 0}, {0x0100, 0xFFFF}}));
  const WriteList standby = [&] {
    WriteList out;
    for (const auto& w : Writes(mark, Space::kSonyI2c)) {
      if (w.first == 0x3000) out.push_back(w);
    }
    return out;
  }();
  EXPECT_EQ(standby, (WriteList{{0x3000, 1}, {0x3000, 0}}));
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(Reg(0x0400), 0u);
  EXPECT_EQ(Reg(0x0800), 3840u / 4);
}

TEST_P(Cm2901DriverTest, SoftwareTriggerCountThreeGivesThreeFrames) {
  Cm2901Driver& d = OpenRecord();
  Stream();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(1), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Reg(0xEC03), 3u);
  (void)ReadFrames(d, 3, 1920, 1080, 1);
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
  EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Reg(0xEC00), 0u);
}

TEST_P(Cm2901DriverTest, AFailedRearmStillResumesTheStream) {
  ExpectAFailedRearmResumesTheStream(OpenRecord());
}

// The cooler on with a target of -10.0 degrees: the camera's reading settles at the
// target on the virtual clock; the fan stopped takes the cooler down with it.
TEST_P(Cm2901DriverTest, CoolerSettlesAtItsTarget) {
  Cm2901Driver& d = OpenRecord();
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(0x4300), uint32_t(uint16_t(-100)));
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  EXPECT_EQ(Reg(0x4200), 1u);
  win::SleepMs(600000);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -100, 5);
  ASSERT_EQ(d.SetHeat(5), S_OK);
  EXPECT_EQ(Reg(0x4E00), 350u);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_FALSE(d.cooler_on());
  EXPECT_EQ(Reg(0x4200), 0u);
}

// A camera that refuses the enable write (0x4200 = 1): the failure is returned and the
// cooler flag stays clear, so the next reading primes the thermometer again.
TEST_P(Cm2901DriverTest, ARefusedCoolerEnableIsReturnedAndLeavesTheFlagClear) {
  Cm2901Driver& d = OpenRecord();
  // The switch's writes before the enable: 0x4200 = 0 and the three start-up writes.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  const WriteList full = Writes(mark);
  ASSERT_EQ(full.back(), (std::pair<uint32_t, uint32_t>{0x4200, 1}));
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  camsim::Faults faults;
  faults.stall_after = uint32_t(full.size() - 1);
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
  EXPECT_FALSE(d.cooler_on());
  EXPECT_EQ(Reg(0x4200), 0u);
  int16_t tenths = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(Writes(mark),
            (WriteList{{0x4000, 0}, {0x4000, 0}}));  // primed while the cooler is off
}

TEST_P(Cm2901DriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCM2901, 0x585B), E_GEN_FAILURE);
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0, Space::kSonyI2c).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2901DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ostrel::models::group3
