// CM2902 on its simulated cameras, both records (USB 3 and USB 2): open, start at each
// resolution and depth with frames of the programmed window and the 180-tick time
// stamps, speed, region, pixel format, the trigger arming forms (plain count, stretched
// single frame, long single exposure), low noise, real-time mode, stop, the cooler, and
// a chip id that never matches.
#include "models/common/cm2902_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "models/common/group3_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::group3 {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::SimRecord;
using testing::WriteList;

const SimRecord kRecords[] = {{"M15D1", 102, "SIM-M15D1", true}, {"M15D1_USB2", 103, "SIM-M15D1-USB2", false}};

class Cm2902DriverTest : public testing::Group3SimTest<Cm2902Driver, Cm2902Row>,
                         public ::testing::WithParamInterface<SimRecord> {
 protected:
  Cm2902Driver& OpenRecord() { return Open(GetParam().record, GetParam().model, kCM2902); }
};

TEST_P(Cm2902DriverTest, OpenReadsChipIdAndVersion) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  Cm2902Driver& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0100);
  EXPECT_EQ(d.GetCaps(), 0x11u);  // reload and tail light; no board revision byte read
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2902DriverTest, StartsAtEveryResolutionAndDepth) {
  struct Case {
    uint8_t index, format;
    uint32_t width, height, bytes;
    uint32_t mode_row;  // the mode table's first row: sensor 0x01 through the bridge
  };
  for (const Case& c : {Case{0, 0, 6064, 4040, 1, 0x0129}, Case{1, 0, 3024, 2012, 1, 0x0139},
                        Case{2, 0, 2016, 1342, 1, 0x012F}, Case{2, 2, 2016, 1342, 2, 0x012F}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    Cm2902Driver& d = OpenRecord();
    Stream();
    d.m_pixel_format = c.format;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    ASSERT_EQ(d.StartSensor(), S_OK);
    EXPECT_EQ(Reg(0x0400), c.index);
    EXPECT_EQ(ValuesOf(mark, 0x1F02), c.index == 0 ? std::vector<uint32_t>{2} : std::vector<uint32_t>{});
    EXPECT_TRUE(Wrote(mark, 0x1000, c.mode_row));
    EXPECT_TRUE(Wrote(mark, 0x1008, 0xB700));  // the table's last row
    EXPECT_EQ(Reg(0x0800), c.width / 4);
    EXPECT_EQ(Reg(0x0900), c.height);
    EXPECT_EQ(Reg(0x0200), c.bytes == 2 ? 1u : 0u);
    EXPECT_EQ(Reg(0x1A00), c.bytes == 2 ? 2000u : 400u);
    EXPECT_EQ(Reg(0x0700), d.line_length());
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(d.window_width(), c.width);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, c.width, c.height, c.bytes);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    // The frame period the camera runs at (frame length x line length at 72 MHz, due
    // on whole milliseconds), counted by the footer's 180 MHz ticks.
    const double period_us = double(d.frame_length()) * d.line_length() / 72.0;
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), period_us, 1000.0);
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame)) EXPECT_EQ(op.length, buffer.size());
    const size_t stop = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Writes(stop), (WriteList{{0x0100, 0}, {0x1000, 0x0001}}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    stream.reset();
    driver.reset();
  }
}

TEST_P(Cm2902DriverTest, SpeedWritesTheLineLengthAndReappliesTheExposure) {
  Cm2902Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  for (uint16_t level : {uint16_t(9), uint16_t(0), uint16_t(5)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    const uint32_t line = Cm2902LineLength(GetParam().usb3, 1, false, level);
    EXPECT_EQ(Reg(0x0700), line);
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(Reg(0x1A00), 400u);
    EXPECT_FALSE(ValuesOf(mark, 0x0600).empty());  // the exposure follows the new line
    EXPECT_FALSE(ValuesOf(mark, 0xB600).empty());  // and the ring the window
  }
}

TEST_P(Cm2902DriverTest, PixelFormatSwitchChangesDepthRingAndLine) {
  Cm2902Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  const uint32_t line8 = d.line_length();
  const uint16_t ring8 = d.ring_count();
  int switched = 0;
  for (uint8_t format = 1; format < 19; ++format) {
    if (!d.IsSupported(format)) continue;
    SCOPED_TRACE(int(format));
    d.PutPixelFormat(format, true);
    ++switched;
    const bool deep = d.PlbIsHighDepth();
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(d.line_length(), Cm2902LineLength(GetParam().usb3, 2, deep, d.m_speed));
    EXPECT_EQ(Reg(0xB600), deep ? Cm2902RingOf(2016, 1342, true, false).count : ring8);
  }
  EXPECT_GE(switched, 1);
  d.PutPixelFormat(0, true);
  EXPECT_EQ(Reg(0x0200), 0u);
  EXPECT_EQ(d.line_length(), line8);
}

TEST_P(Cm2902DriverTest, RegionAtTheRightEdgeStreamsItsWindow) {
  Cm2902Driver& d = OpenRecord();
  Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  const RoiRect r = d.AlignRoi({6014, 100, 6064, 120});
  EXPECT_EQ(r, (RoiRect{5968, 100, 6064, 132}));
  d.WriteRoiRegisters(r);
  EXPECT_EQ(d.window_width(), 96u);
  EXPECT_EQ(d.window_height(), 32u);
  EXPECT_EQ(Reg(0x0800), 24u);
  EXPECT_EQ(Reg(0x0900), 32u);
  EXPECT_EQ(Reg(0x0A00), (5968u + 8) / 4);
  (void)ReadFrames(d, 2, 96, 32, 1);
  const auto frames = cam->trace().Since(0, OpKind::kFrame);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().length, buffer.size());
  // All zero: back to the whole frame of the resolution.
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0x0800), 6064u / 4);
  EXPECT_EQ(Reg(0x0900), 4040u);
}

TEST_P(Cm2902DriverTest, RealTimeModeKeepsTheFrameCountZeroAcrossChanges) {
  Cm2902Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  ASSERT_NE(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  d.WriteRoiRegisters({160, 400, 1600, 800});
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetSpeed(3, true), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  EXPECT_EQ(d.ring_count(), Cm2902RingOf(1440, 400, false, false).count);
}

// The trigger count: the preamble, the stream stopped and flushed, then the count in
// the gate register (0 on entering trigger mode, 0xFFFF on leaving it).
TEST_P(Cm2902DriverTest, TriggerCountGoesToTheGateAfterAFlush) {
  Cm2902Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  size_t mark = cam->trace().Mark();
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0x0100), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0x1000), (std::vector<uint32_t>{0x0004, 0xC500, 0xC600, 0xCA01, 0x0200}));
  EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
  size_t resets = 0;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) resets += op.request == 0x2A ? 1 : 0;
  EXPECT_EQ(resets, 1u);
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A single frame: up to 1,000,000 us the plain or stretched form, above it the long
// exposure timed by the camera from the window's frame period.
TEST_P(Cm2902DriverTest, SingleFrameArmingByExposure) {
  struct Case {
    const char* name;
    uint32_t time_us;
    bool long_form;
    bool stretched;
  };
  const Case cases[] = {{"exactly one second", 1000000, false, true},
                        {"past one second", 1000001, true, false},
                        {"short exposure, unstretched frame", 1000, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cm2902Driver& d = OpenRecord();
    d.m_trigger_mode = 1;
    ASSERT_EQ(d.StartCamera(2), S_OK);
    ASSERT_EQ(d.SetExpoTime(c.time_us), S_OK);
    ASSERT_EQ(d.PlbGetExpoTime(), c.time_us);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    const std::vector<uint32_t> gate = ValuesOf(mark, 0x0100);
    if (c.long_form) {
      const uint64_t t = uint64_t(1342) * d.line_length();
      EXPECT_EQ(ValuesOf(mark, 0x1F0C), (std::vector<uint32_t>{uint32_t(t & 0xFFFF)}));
      EXPECT_EQ(ValuesOf(mark, 0x1F0B), (std::vector<uint32_t>{uint32_t(t >> 16 & 0xFFFF)}));
      EXPECT_EQ(ValuesOf(mark, 0x1F03), (std::vector<uint32_t>{0, 1}));
      EXPECT_EQ(gate, (std::vector<uint32_t>{0, 1, 0, 1}));
      EXPECT_EQ(CameraWaits(mark), (std::vector<uint32_t>{10, 1}));
    } else if (c.stretched) {
      EXPECT_TRUE(ValuesOf(mark, 0x1F0C).empty());
      EXPECT_EQ(gate, (std::vector<uint32_t>{0, 1, 0, 1}));
      // One second of frame (half the lines in low-noise mode, at half the clock).
      const uint32_t wait = Cm2902SingleFrameWait(d.frame_length(), d.line_length(), d.PlbIsLowNoise());
      EXPECT_NEAR(wait, 950u, 2u);
      EXPECT_EQ(CameraWaits(mark), (std::vector<uint32_t>{1, 10, 1, wait}));
      EXPECT_EQ(ValuesOf(mark, 0xFFFF), (std::vector<uint32_t>{10}));  // the wait on the FPGA's target
    } else {
      EXPECT_TRUE(ValuesOf(mark, 0x1F0C).empty());
      EXPECT_EQ(gate, (std::vector<uint32_t>{0, 1}));
      EXPECT_TRUE(CameraWaits(mark).empty());
    }
    stream.reset();
    driver.reset();
  }
}

// A stretched frame shorter than 50 ms: the camera-side wait is 0, not a 16-bit wrap
// of about 65 s.
TEST_P(Cm2902DriverTest, AShortStretchedFrameWaitsZero) {
  Cm2902Driver& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(2), S_OK);
  ASSERT_EQ(d.SetLowNoise(false), S_OK);
  ASSERT_FALSE(d.PlbIsLowNoise());
  ASSERT_EQ(d.SetSpeed(9, true), S_OK);
  // 2000 lines past the 1398-line frame, but under 50 ms at 450 (USB 3) or 2220 ticks.
  const uint32_t lines = GetParam().usb3 ? 2000 : 1500;
  ASSERT_EQ(d.SetExpoTime(lines * d.line_length() / 72), S_OK);
  ASSERT_GT(d.frame_length(), 1342u + 56);
  ASSERT_LT(uint64_t(d.frame_length()) * d.line_length(), 50ull * 72000);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(CameraWaits(mark), (std::vector<uint32_t>{1, 10, 1, 0}));
}

TEST_P(Cm2902DriverTest, LowNoiseRerunsTheSensorStartAndHalvesTheClock) {
  Cm2902Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  ASSERT_EQ(d.SetExpoTime(10000), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoise(true), S_OK);
  EXPECT_EQ(Reg(0x1FDF), d.PlbIsLowNoise() ? 1u : 0u);
  EXPECT_EQ(ValuesOf(mark, 0x0100).front(), 0u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(Reg(0xEE00), 1u);
  EXPECT_TRUE(Wrote(mark, 0x1000, 0xE980));  // the sensor start table again
  EXPECT_EQ(ValuesOf(mark, 0x1005).size() >= 3, true);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2902DriverTest, CoolerFanHeaterAndLight) {
  Cm2902Driver& d = OpenRecord();
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(0x4300), uint32_t(uint16_t(-100)));
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  EXPECT_EQ(Reg(0x4200), 1u);
  win::SleepMs(600000);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -100, 5);
  ASSERT_EQ(d.SetHeat(4), S_OK);
  EXPECT_EQ(Reg(0x4E00), 100u);
  EXPECT_EQ(Reg(0x4D00), 1u);
  ASSERT_EQ(d.SetHeat(0), S_OK);
  EXPECT_EQ(Reg(0x4D00), 0u);
  EXPECT_EQ(d.SetLedState(0, 2, 0), E_NOTIMPL);
  ASSERT_EQ(d.SetTaillight(1), S_OK);
  EXPECT_EQ(Reg(0x2000), 1u);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_FALSE(d.cooler_on());
  EXPECT_EQ(Reg(0x4200), 0u);
  EXPECT_EQ(Reg(0x4A00), 0u);
}

// The camera refusing the enable write: the failure comes back and the flag stays
// clear, so the next reading primes the thermometer again.
TEST_P(Cm2902DriverTest, ARefusedCoolerEnableIsReturned) {
  Cm2902Driver& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  const WriteList full = Writes(mark);
  ASSERT_EQ(full, (WriteList{{0x4200, 0}, {0x4900, 0}, {0x4400, 0}, {0x4800, 0x30}, {0x4200, 1}}));
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  camsim::Faults faults;
  faults.stall_after = uint32_t(full.size() - 1);
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
  EXPECT_FALSE(d.cooler_on());
  int16_t tenths = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0x4000, 0}}));
}

TEST_P(Cm2902DriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCM2902, 0x1292, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2902DriverTest, ::testing::ValuesIn(kRecords), testing::RecordName);

}  // namespace
}  // namespace ostrel::models::group3
