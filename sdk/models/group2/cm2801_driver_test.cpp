// The 4128 x 2808 model's driver on simulated cameras, both records (USB 3 and USB 2):
// open with the version read into the model's own member, start at every readout mode
// and depth, frames of the programmed window, speed, region, still switch, software
// trigger, global reset, gamma upload, stop, and a chip id that never matches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/common/trace_sim_test.h"
#include "models/group2/cm2801_driver.h"
#include "win/clock.h"

namespace ostrel::models::group2 {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::WriteList;

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};

const Record kRecords[] = {
    {"M156C", 62, "SIM-M156C", true},
    {"M156C_USB2", 63, "SIM-M156C-USB2", false},
};

constexpr uint8_t kRaw8 = 0, kRaw12 = 2;

class Cm2801DriverTest : public testing::Group2SimTest<CM2801, FrameRow>, public ::testing::WithParamInterface<Record> {
 protected:
  CM2801& OpenRecord() { return Open(GetParam().record, GetParam().model, Cm2801FrameRow()); }
};

TEST_P(Cm2801DriverTest, OpenReadsChipIdThenTheVersionIntoTheModelsOwnMember) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CM2801& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0400);
  EXPECT_EQ(d.GetCaps() & 0x30040443u, 0x30040443u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Every readout mode in 8 bits and the full frame in a deep format: the camera sends the
// programmed window at the programmed depth, the counter runs on and the stamps count
// 100 ticks per microsecond; the sensor ends in operation with the mode's registers.
TEST_P(Cm2801DriverTest, StartsAtEveryResolutionAndDepth) {
  struct Case {
    uint8_t index;
    uint8_t format;
    uint32_t width, height, bytes;
    uint32_t r3005;  // the mode row telling the readouts apart
  };
  const Case cases[] = {{0, kRaw8, 4128, 2808, 1, 0x06}, {0, kRaw12, 4128, 2808, 2, 0x0B}, {1, kRaw8, 4096, 2160, 1, 0x06},
                        {2, kRaw8, 2048, 1080, 1, 0x26}, {3, kRaw8, 1360, 720, 1, 0x35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    CM2801& d = OpenRecord();
    auto stream = Stream();
    d.m_pixel_format = c.format;
    ASSERT_GE(d.StartCamera(c.index), 0);
    EXPECT_EQ(Reg(0x0400), c.index);
    EXPECT_EQ(Reg(0x0800), c.width / 4);
    EXPECT_EQ(Reg(0x0900), c.height);
    EXPECT_EQ(Reg(0x0200), c.bytes == 2 ? 1u : 0u);
    EXPECT_EQ(Reg(0x0700), Cm2801LineTime(d.m_speed, GetParam().usb3, c.index, c.bytes == 2));
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(I2c(0x3000), 0u);
    EXPECT_EQ(I2c(0x3005), c.r3005);
    EXPECT_EQ(I2c(0x3143), 0u);  // the last row of the analogue table
    EXPECT_EQ(Reg(0xF400), 4u);  // the image processor's Bayer code
    std::vector<uint8_t> buffer;
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, c.width, c.height, c.bytes, buffer);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_EQ(frames[0].info.flag & 3u, 3u);
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
    for (const camsim::Op& op : cam->trace().Since(0, OpKind::kFrame)) EXPECT_EQ(op.length, buffer.size());
    // Stop: sensor standby, then the trigger cancel with the stream held and released.
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    const WriteList sensor = Writes(mark, Space::kSonyI2c);
    ASSERT_FALSE(sensor.empty());
    EXPECT_EQ(sensor.front(), (std::pair<uint32_t, uint32_t>{0x3000, 0x13}));
    EXPECT_EQ(Reg(0xEC00), 1u);
    EXPECT_EQ(Reg(0x0100), 0u);
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    stream.reset();
    driver.reset();
  }
}

TEST_P(Cm2801DriverTest, SpeedWritesTheLineTimeAndTheSensorClock) {
  CM2801& d = OpenRecord();
  ASSERT_GE(d.StartCamera(1), 0);
  for (uint16_t speed : {0, 1, 2}) {
    ASSERT_EQ(d.SetSpeedInternal(speed, true), S_OK);
    const uint32_t line_time = Cm2801LineTime(speed, GetParam().usb3, 1, false);
    EXPECT_EQ(Reg(0x0700), line_time) << speed;
    EXPECT_EQ(d.line_time(), line_time);
    EXPECT_EQ(I2c(0x3084) | I2c(0x3085) << 8, 1280u);
    EXPECT_EQ(I2c(0x302B), 0u);  // the hold released
  }
}

TEST_P(Cm2801DriverTest, DeepFormatRewritesDepthRingAndMode) {
  CM2801& d = OpenRecord();
  ASSERT_GE(d.StartCamera(0), 0);
  EXPECT_EQ(d.ring_length(), 43);
  d.m_pixel_format = kRaw12;
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(d.ring_length(), 21);
  EXPECT_EQ(Reg(0xB600), 21u);
  EXPECT_EQ(I2c(0x3005), 0x0Bu);
  EXPECT_EQ(I2c(0x3000), 0u);
  EXPECT_EQ(Reg(0x0700), Cm2801LineTime(d.m_speed, GetParam().usb3, 0, true));
  // Real-time mode writes 0 and keeps the length for the way back.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), 21u);
}

TEST_P(Cm2801DriverTest, RegionChangesTheFrame) {
  CM2801& d = OpenRecord();
  auto stream = Stream();
  ASSERT_GE(d.StartCamera(0), 0);
  const RoiRect aligned = d.AlignRoi({100, 50, 200, 90});
  EXPECT_EQ(aligned, (RoiRect{96, 48, 224, 112}));
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ(Reg(0x0800), 128u / 4);
  EXPECT_EQ(Reg(0x0900), 64u);
  // The sensor reads mirrored: its x start counts from the right edge.
  EXPECT_EQ(I2c(0x3036) | I2c(0x3037) << 8, 4128u - 224 + 48);
  EXPECT_EQ(I2c(0x30E0), 48u / 4 + 1);
  EXPECT_EQ(d.window_width(), 128u);
  std::vector<uint8_t> buffer;
  const std::vector<PlbFrame> frames = ReadFrames(d, 2, 128, 64, 1, buffer);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
  // Frames sent before the region was set are full ones; every later one is the region's.
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kFrame)) {
    if (op.length != 4128u * 2808 + 68) {
      EXPECT_EQ(op.length, 128u * 64 + 68);
    }
  }
}

TEST_P(Cm2801DriverTest, StillSwitchRestartsTheSensorAtTheStillResolution) {
  CM2801& d = OpenRecord();
  ASSERT_GE(d.StartCamera(2), 0);
  const size_t mark = cam->trace().Mark();
  ASSERT_GE(d.SwitchStill(0, 1, 0), 0);
  EXPECT_EQ(d.m_resolution, 0);
  EXPECT_EQ(Reg(0x0400), 0u);
  EXPECT_EQ(Reg(0x0800), 4128u / 4);
  EXPECT_EQ(Reg(0x0900), 2808u);
  const WriteList writes = Writes(mark);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.front(), (std::pair<uint32_t, uint32_t>{0x0100, 0}));
  ASSERT_GE(d.SwitchStill(2, 0, 0), 0);
  EXPECT_EQ(Reg(0x0400), 2u);
  EXPECT_EQ(Reg(0x0800), 2048u / 4);
}

TEST_P(Cm2801DriverTest, SoftwareTriggerCountThreeGivesThreeFrames) {
  CM2801& d = OpenRecord();
  auto stream = Stream();
  d.m_trigger_mode = 1;
  ASSERT_GE(d.StartCamera(3), 0);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Reg(0xEC03), 3u);
  EXPECT_EQ(Reg(0xEC0E), 0u);
  std::vector<uint8_t> buffer;
  (void)ReadFrames(d, 3, 1360, 720, 1, buffer);
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
  // Continuous: the frame counter runs free and one pulse starts it.
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Reg(0xEC03), 0xFFFFu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2801DriverTest, GlobalResetCountsTwoStartsPerFrame) {
  CM2801& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_GE(d.StartCamera(1), 0);
  ASSERT_EQ(d.SetBurstCount(1), S_OK);
  ASSERT_EQ(d.SetGlobalReset(1), S_OK);
  d.m_global_reset = 1;
  EXPECT_EQ(I2c(0x3008), 1u);
  EXPECT_EQ(Reg(0xEC69), 1u);
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Reg(0xEC03), 5u);
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Reg(0xEC03), 0xFFFDu);
  EXPECT_EQ(Reg(0xEC0E), 1u);
  // A trigger count while the line mode is not software programs the count, no pulse.
  d.m_trigger_source = 1;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(Reg(0xEC03), 3u);
  for (const auto& [reg, value] : Writes(mark)) EXPECT_NE(reg, 0xEC0Au);
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
}

TEST_P(Cm2801DriverTest, GammaGoesUpInBlocksOfAThousandTwentyFourEntries) {
  CM2801& d = OpenRecord();
  std::vector<uint16_t> curve(4096);
  for (size_t i = 0; i < curve.size(); ++i) curve[i] = uint16_t(i);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.IspSetGamma(curve.data(), 12), S_OK);
  std::vector<uint16_t> indexes;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
    if (op.request == 0xD9) indexes.push_back(op.wire_index);
  }
  EXPECT_EQ(indexes, (std::vector<uint16_t>{0x2200, 0x2201, 0x2202, 0x2203}));
}

TEST_P(Cm2801DriverTest, ExposureAndGainReachTheSensorAndTheTimers) {
  CM2801& d = OpenRecord();
  ASSERT_GE(d.StartCamera(0), 0);
  ASSERT_EQ(d.SetExpoTimeInternal(20000), S_OK);
  const Cm2801Exposure e = Cm2801ExposureOf(
      {.line_time = d.line_time(), .window_height = 2808, .resolution = 0, .global_reset = false}, 20000);
  EXPECT_EQ(Reg(0xEC10), 960000u & 0xFFFF);
  EXPECT_EQ(Reg(0xEC06), 960000u >> 16);
  EXPECT_EQ(I2c(0x302C) | I2c(0x302D) << 8, e.shutter);
  EXPECT_EQ(Reg(0x0600), e.frame_length);
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(I2c(0x300A), 0u);
  EXPECT_EQ(I2c(0x300B), 4u);
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(I2c(0x3042), 40u);
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(I2c(0x3092), 1u);
  ASSERT_EQ(d.SetSequencerExpoTime(2, 20000), S_OK);
  EXPECT_EQ(Reg(0xEC52), 2u);
  EXPECT_EQ(Reg(0xEC46), 960000u & 0xFFFF);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(Reg(0xEC43), 1024u);
}

TEST_P(Cm2801DriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Cm2801FrameRow(), 0x5858), E_GEN_FAILURE);
  EXPECT_GE(Reads(0, 0xFF00), 19u);  // polled for 2 s
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_EQ(driver->version(), 0);
  EXPECT_TRUE(Writes(0, Space::kSonyI2c).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2801DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::group2
