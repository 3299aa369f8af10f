// CM2904 on its simulated cameras, both records (USB 3 and USB 2): open, start at each
// resolution and depth with frames of the programmed window and the 180-tick time
// stamps, bandwidth, region, pixel format, software trigger with a count of 3, the
// long-exposure set-up in trigger mode, still switch, stop, the cooler, and a chip id
// that never matches.
#include "models/group3/cm2904_driver.h"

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

// The last field marks the USB 3 record; the bandwidth test passes it to Cm2904BaseLine, so it has
// to agree with the record named in the same row.
const SimRecord kRecords[] = {{"M1529", 108, "SIM-M1529", true}, {"M1529_USB2", 109, "SIM-M1529-USB2", false}};

class Cm2904DriverTest : public testing::Group3SimTest<Cm2904Driver, Cm2904Row>,
                         public ::testing::WithParamInterface<SimRecord> {
 protected:
  Cm2904Driver& OpenRecord() { return Open(GetParam().record, GetParam().model, kCM2904); }
  // The start as the camera object runs it: pipeline and sensor, the whole window, a
  // frame rate and the stream.
  void Start(Cm2904Driver& d, uint8_t index) {
    // The window goes in before the frame rate because the rate's upper bound depends on the
    // minimum frame, which is the window height + 56 lines. The helper returns void because the
    // ASSERT macros leave with a plain return.
    ASSERT_EQ(d.StartCamera(index), S_OK);
    d.WriteRoiRegisters({0, 0, 0, 0});
    ASSERT_EQ(d.SetPrecise(d.PlbGetMaxPrecise()), S_OK);
    ASSERT_EQ(d.StartSensor(), S_OK);
  }
};

TEST_P(Cm2904DriverTest, OpenReadsTheChipIdOnlyAndTheVersionOnDemand) {
  Cm2904Driver& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0105);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  // The mask clears bit 16, so that capability may be set or not; the remaining bits must match
  // exactly.
  EXPECT_EQ(d.GetCaps() & 0xFFFEFFFFu, 0x30000007u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2904DriverTest, StartsAtEveryResolutionAndDepth) {
  struct Case {
    uint8_t index, format;
    uint32_t width, height, bytes;
    uint32_t mode_row;  // page 0 register 0x01 through the bridge
  };
  // The low byte of mode_row is the register's data: 0x00, 0x05 and 0x07 for indexes 0, 1 and 2.
  // The fourth case repeats index 2 with a format of two bytes per pixel.
  for (const Case& c : {Case{0, 0, 6224, 4168, 1, 0x0100}, Case{1, 0, 3104, 2084, 1, 0x0105},
                        Case{2, 0, 2064, 1386, 1, 0x0107}, Case{2, 2, 2064, 1386, 2, 0x0107}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    Cm2904Driver& d = OpenRecord();
    Stream();
    // The format is stored before the start, which takes the depth from it; 0x0200 is checked for
    // this below.
    d.m_pixel_format = c.format;
    const size_t mark = cam->trace().Mark();
    Start(d, c.index);
    EXPECT_EQ(Reg(0x0400), c.index);
    EXPECT_TRUE(Wrote(mark, 0x1000, c.mode_row));
    // Bridge register 0x100A is page 0x0A, and 0x7B00 is register 0x7B with data 0x00.
    EXPECT_TRUE(Wrote(mark, 0x100A, 0x7B00));  // the table's last row
    EXPECT_EQ(Reg(0x1F04), 0x00EEu);           // the start table's last row
    // The width is programmed in units of four pixels, so 6224 gives 1556, while the height goes
    // out in lines.
    EXPECT_EQ(Reg(0x0800), c.width / 4);
    EXPECT_EQ(Reg(0x0900), c.height);
    EXPECT_EQ(Reg(0x0200), c.bytes == 2 ? 1u : 0u);
    EXPECT_EQ(Reg(0x0700), d.line_length());
    EXPECT_EQ(d.min_frame(), c.height + 56);
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(Reg(0xEC00), 0u);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, c.width, c.height, c.bytes);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_EQ(frames[0].info.flag & 0x83u, 0x83u);  // counter, stamp and the further words
    // The frame length is split over two 16-bit registers, low word in 0x0600 and high word in
    // 0x0500. Lines times ticks per line, at 72 ticks per microsecond, give the period: 4224 lines
    // of 1200 ticks last 70400 us.
    const double period_us = double(Reg(0x0600) | Reg(0x0500) << 16) * d.line_length() / 72.0;
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), period_us, 1000.0);
    const size_t stop = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    // The list is compared whole, so stop may write nothing else, and 0x0100 must be cleared
    // before sensor register 0x00 is set to 1 for standby.
    EXPECT_EQ(Writes(stop), (WriteList{{0x0100, 0}, {0x1000, 0x0001}}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    // Each pass opens its own driver, so the stream and then the driver are released here; d must
    // not be used after this.
    stream.reset();
    driver.reset();
  }
}

TEST_P(Cm2904DriverTest, BandwidthSetsTheLineLengthAndFrameRateBound) {
  Cm2904Driver& d = OpenRecord();
  Start(d, 1);
  for (uint8_t percent : {uint8_t(100), uint8_t(50), uint8_t(10)}) {
    SCOPED_TRACE(int(percent));
    ASSERT_EQ(d.SetBandwidth(percent, true), S_OK);
    const uint32_t line = Cm2904LineLength(Cm2904BaseLine(GetParam().usb3, 1, false, false, 3104), percent);
    EXPECT_EQ(Reg(0x0700), line);
    EXPECT_EQ(Reg(0x1A00), 400u);
    // 72 million ticks per second times ten gives the bound in tenths of a frame per second. With
    // a line of 1200 ticks, 720000000 / (2140 * 1200) is 280, or 28.0 frames per second.
    EXPECT_EQ(d.GetMaxFrameRate(), 720000000u / ((2084u + 56) * line));
    // A lower bandwidth lengthens the line and lowers the bound, so the rate set at the start has
    // to come down with it.
    EXPECT_LE(d.m_precise, d.GetMaxFrameRate());
  }
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
}

TEST_P(Cm2904DriverTest, RegionStreamsItsWindow) {
  Cm2904Driver& d = OpenRecord();
  Stream();
  Start(d, 0);
  const RoiRect r = d.AlignRoi({6200, 100, 6224, 110});
  // The 24 x 10 request grows to 96 x 32. The right edge already lies on the sensor's border, so
  // the left edge moves back to 6224 - 96 = 6128, while the height grows downwards.
  EXPECT_EQ(r, (RoiRect{6128, 100, 6224, 132}));
  d.WriteRoiRegisters(r);
  EXPECT_EQ(d.window_width(), 96u);
  EXPECT_EQ(d.window_height(), 32u);
  EXPECT_EQ(d.min_frame(), 88u);
  EXPECT_EQ(Reg(0x0800), 24u);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  (void)ReadFrames(d, 2, 96, 32, 1);
  EXPECT_EQ(cam->trace().Since(0, OpKind::kFrame).back().length, buffer.size());
}

TEST_P(Cm2904DriverTest, SoftwareTriggerCountThreeGivesThreeFrames) {
  Cm2904Driver& d = OpenRecord();
  Stream();
  // The mode is set before the start, so the sensor comes up waiting: 0xEC00 is 1 and 0x0100 stays
  // 0, the reverse of a video start.
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(2), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 64}));
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0x0100), 0u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  // Outside the long-exposure set-up the count goes out unchanged, and it is written before the 0,
  // 1, 0 pulse on 0xEC0A that fires the trigger.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC0E, 0}, {0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  (void)ReadFrames(d, 3, 256, 64, 1);
  // The wait gives a surplus fourth frame time to appear before the frames are counted.
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
}

// In trigger mode 4,999,999 us keeps the normal set-up and 5,000,000 us switches to the
// long exposure, after which the stored count n goes out as 2n - 1; back in video mode
// the set-up is left again.
TEST_P(Cm2904DriverTest, LongExposureSetUpFollowsTheExposureInTriggerMode) {
  Cm2904Driver& d = OpenRecord();
  d.m_trigger_mode = 1;
  Start(d, 1);
  ASSERT_EQ(d.SetBurstCount(3), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(4999999), S_OK);
  EXPECT_FALSE(d.long_exposure());
  EXPECT_TRUE(ValuesOf(mark, 0xEC69).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(5000000), S_OK);
  EXPECT_TRUE(d.long_exposure());
  EXPECT_EQ(ValuesOf(mark, 0xEC69), (std::vector<uint32_t>{1}));
  EXPECT_EQ(ValuesOf(mark, 0x1F03), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(Wrote(mark, 0x1000, 0x0311));
  // The stored count of 3 is sent again as 2 * 3 - 1 = 5 by the switch itself, without another
  // SetBurstCount.
  EXPECT_EQ(ValuesOf(mark, 0xEC03), (std::vector<uint32_t>{5}));
  const uint64_t line = d.line_length();
  // The high word is in 0xEC62 and the low word in 0xEC63. With a line of 1200 ticks, 5 s is
  // 300000 lines, so the pair would hold 300001.
  EXPECT_EQ(Reg(0xEC62) << 16 | Reg(0xEC63), (5000000ull * 72 + line / 2) / line + 1);  // lines, rounded, + 1
  mark = cam->trace().Mark();
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_FALSE(d.long_exposure());
  EXPECT_EQ(ValuesOf(mark, 0xEC69), (std::vector<uint32_t>{0}));
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0xEC50), 0u);
}

TEST_P(Cm2904DriverTest, PixelFormatSwitchRewritesTableWindowAndDepth) {
  Cm2904Driver& d = OpenRecord();
  Start(d, 0);
  int switched = 0;
  for (uint8_t format = 1; format < 19; ++format) {
    if (!d.IsSupported(format)) continue;
    SCOPED_TRACE(int(format));
    ++switched;
    const size_t mark = cam->trace().Mark();
    d.PutPixelFormat(format, true);
    // The depth is asked for after the switch, since it follows the format now in force.
    const bool deep = d.PlbIsHighDepth();
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_TRUE(Wrote(mark, 0x1000, deep ? 0x0280 : 0x0254));
    EXPECT_EQ(Reg(0x1A00), deep ? 2000u : 400u);
  }
  // Unsupported formats are skipped, so this keeps the test from passing without a single switch.
  EXPECT_GE(switched, 1);
}

TEST_P(Cm2904DriverTest, StillSwitchReprogramsTheReadoutInStandby) {
  Cm2904Driver& d = OpenRecord();
  Start(d, 0);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(Reg(0x0400), 1u);
  // The output is stopped once and resumed once around the whole change of readout.
  EXPECT_EQ(ValuesOf(mark, 0x0100), (std::vector<uint32_t>{0, 0xFFFF}));
  const std::vector<uint32_t> standby = [&] {
    std::vector<uint32_t> out;
    for (uint32_t v : ValuesOf(mark, 0x1000)) {
      // The high byte is the sensor register, so this keeps the writes to register 0x00 of page 0
      // and drops the mode table's rows. What is left must be standby on, then off.
      if ((v >> 8) == 0x00) out.push_back(v);
    }
    return out;
  }();
  EXPECT_EQ(standby, (std::vector<uint32_t>{0x0001, 0x0000}));
}

TEST_P(Cm2904DriverTest, CoolerSettlesAndAChipIdMismatchFailsTheOpen) {
  Cm2904Driver& d = OpenRecord();
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  // Ten minutes let the cooler reach its target; target and reading are in tenths of a degree, so
  // the tolerance is half a degree.
  win::SleepMs(600000);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -100, 5);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  // Fan speed 0 also switches the cooler off.
  EXPECT_FALSE(d.cooler_on());
  stream.reset();
  driver.reset();
  // 0x8007001F is the HRESULT form of Win32 error 31, ERROR_GEN_FAILURE.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCM2904, 0x1292), HRESULT(0x8007001F));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2904DriverTest, ::testing::ValuesIn(kRecords), testing::RecordName);

}  // namespace
}  // namespace ostrel::models::group3
