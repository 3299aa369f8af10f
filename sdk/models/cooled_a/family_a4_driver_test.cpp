// The 3840 x 2160 cooled colour camera on its simulated cameras, both records (USB 3
// and USB 2), with and without a position receiver: open, start at both resolutions in
// 8-bit and deep formats with frames of the programmed window and 100-tick time
// stamps, speed, exposure, gain, region, the counted trigger and trigger mode,
// conversion gain and black level, the flush, cooler, fan, heater and temperature,
// stop, and a chip id that never matches.
#include "models/cooled_a/family_a4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/plbase/frame_step.h"
#include "models/cooled_a/cooled_sim_test.h"

namespace ostrel::models::cooled_a {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::SimRecord;
using testing::WriteList;

struct A4Record {
  SimRecord sim;
  bool receiver;
};
void PrintTo(const A4Record& r, std::ostream* out) {
  *out << r.sim.name;
}

const A4Record kRecordsA4[] = {
    {{"Color", 169, "SIM-M1435", true}, false},
    {{"Color_USB2", 170, "SIM-M1435-USB2", false}, false},
    {{"Color_Gps", 169, "SIM-M1435-GPS", true}, true},
    {{"Color_Gps_USB2", 170, "SIM-M1435-GPS-USB2", false}, true},
};

class FamilyA4DriverTest : public testing::CooledSimTest<CTecA4, A4Row>,
                           public ::testing::WithParamInterface<A4Record> {
 protected:
  CTecA4& OpenRecord() { return Open(GetParam().sim.record, GetParam().sim.model, kCTecA4Color); }
  bool Usb3() const { return GetParam().sim.usb3; }
  uint32_t Trailer() const { return GetParam().receiver ? 132 : 68; }
  WriteList SensorWrites(size_t mark) const { return Writes(mark, Space::kSonyI2c); }
  uint32_t StreamResets(size_t mark) const {
    uint32_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) n += op.request == 0x2A ? 1 : 0;
    return n;
  }
};

TEST_P(FamilyA4DriverTest, OpenReadsChipIdAndVersion) {
  const ModelRecord* record = Models().at(GetParam().sim.record);
  EXPECT_EQ((record->info.flag & kFlagUsb3) != 0, Usb3());
  CTecA4& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), testing::kRequestsPerRead);
  EXPECT_EQ(d.version(), 0x0428);
  EXPECT_EQ(d.GetCaps() & 0xFFFFu, 0x4011u);  // tail light from 0x0420
  EXPECT_EQ(d.GetLineTime(), d.line_length() * 1000 / 50);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA4DriverTest, StartsAtEveryResolutionAndDepth) {
  struct Case {
    uint8_t index, format;
    uint32_t width, height, bytes;
  };
  for (const Case& c : {Case{0, 0, 3840, 2160, 1}, Case{0, 2, 3840, 2160, 2}, Case{1, 0, 1920, 1080, 1},
                        Case{1, 2, 1920, 1080, 2}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    CTecA4& d = OpenRecord();
    Stream();
    d.m_pixel_format = c.format;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    EXPECT_EQ(Reads(mark, 0x6F00), testing::kRequestsPerRead);
    EXPECT_EQ(d.gps() != 0, GetParam().receiver);
    EXPECT_EQ(Reg(0x0400), c.index);
    EXPECT_EQ(I2c(0x3015), 3u);
    EXPECT_EQ(I2c(0x3460), 0x21u);  // the start-up table
    EXPECT_EQ(I2c(0x3000), 0u);     // operating
    EXPECT_EQ(Reg(0x0800), c.width / 4);
    EXPECT_EQ(Reg(0x0900), c.height);
    EXPECT_EQ(Reg(0x0200), c.bytes == 2 ? 1u : 0u);
    EXPECT_EQ(Reg(0x1F0C), 0x0800u);
    EXPECT_EQ(Reg(0x1F0E), 0x0FF0u);
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(Reg(0xB600), d.ring_depth());
    // The transfer layout carries the longer trailer with a receiver.
    const uint64_t units = uint64_t(c.width) * c.height / (c.bytes == 2 ? 8 : 16) + (GetParam().receiver ? 8 : 4);
    EXPECT_EQ(Reg(0x5A00), (units % 64) << 8);
    EXPECT_EQ(Reg(0x5C00), units / 64);
    const uint32_t line = A4LineLength(d.m_speed, c.index, c.bytes == 2, Usb3());
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(Reg(0x0700), line);
    EXPECT_EQ(I2c(0x302C) | I2c(0x302D) << 8, line);
    // Small frames of a region: the full frames of this sensor are large.
    const RoiRect roi = d.AlignRoi({0, 0, 320, 64});
    d.WriteRoiRegisters(roi);
    const uint32_t w = uint32_t(roi.right - roi.left), h = uint32_t(roi.bottom - roi.top);
    const std::vector<PlbFrame> frames = ExpectThreeFrames(d, mark, w, h, c.bytes, Trailer());
    // A receiver's block is handed to the position decoder.
    EXPECT_EQ(frames[0].info.flag & kFrameInfoGps, GetParam().receiver ? kFrameInfoGps : 0u);
    ExpectStop(d, WriteList{{0x0100, 0}}, WriteList{{0x3000, 1}});
    stream.reset();
    driver.reset();
  }
}

// The depth follows the current format, whatever the argument says, and the speed
// is set again for the new depth.
TEST_P(FamilyA4DriverTest, BitDepthFollowsTheFormat) {
  CTecA4& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const bool deep : {true, false}) {
    SCOPED_TRACE(deep);
    d.m_pixel_format = deep ? 2 : 0;
    const size_t mark = cam->trace().Mark();
    d.SetHighBitDepth(!deep);
    EXPECT_EQ(ValuesOf(mark, 0x0200), (std::vector<uint32_t>{deep ? 1u : 0u}));
    EXPECT_EQ(d.line_length(), A4LineLength(d.m_speed, 0, deep, Usb3()));
    EXPECT_EQ(Reg(0x0700), d.line_length());
    EXPECT_EQ(d.ring_depth(), deep ? 29 : 60);
  }
}

TEST_P(FamilyA4DriverTest, ExposureAndGainWriteTheirRows) {
  CTecA4& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeed(3, true), S_OK);
  const uint32_t line = Usb3() ? 500 : 4500;
  ASSERT_EQ(d.line_length(), line);
  for (const uint32_t t : {0u, 1000u, 22740u, 1000000u, 3600000000u}) {
    SCOPED_TRACE(t);
    ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
    const LineTiming want = A4ExposureOf(t, line, 0x0428, 2160, 0, false);
    EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), want.frame_length);
    EXPECT_EQ(I2c(0x3050) | I2c(0x3051) << 8 | I2c(0x3052) << 16, want.shutter);
    EXPECT_EQ(I2c(0x3001), 0u);  // the hold released
  }
  ASSERT_EQ(d.SetCG(1), S_OK);
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(I2c(0x306C), 14u);
  ASSERT_EQ(d.SetCG(0), S_OK);
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(I2c(0x306C), 0u);
}

TEST_P(FamilyA4DriverTest, RegionWritesTheGrownWindow) {
  CTecA4& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const RoiRect r = d.AlignRoi({0, 0, 100, 20});
  EXPECT_EQ(r.right, 304);
  EXPECT_EQ(r.bottom, 32);
  d.WriteRoiRegisters({64, 8, 368, 40});
  EXPECT_EQ(Reg(0x0800), 76u);
  EXPECT_EQ(Reg(0x0900), 32u);
  EXPECT_EQ(I2c(0x303C), 64u);
  EXPECT_EQ(I2c(0x3044), 8u);
  EXPECT_EQ(d.window_height(), 32u);
  // The window's height sets the minimum frame length of the exposure law.
  ASSERT_EQ(d.SetExpoTimeInternal(100), S_OK);
  EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), 32u + 120);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0x0800), 960u);
  EXPECT_EQ(Reg(0x0900), 2160u);
}

TEST_P(FamilyA4DriverTest, CountedTriggerGivesExactlyThatManyFrames) {
  CTecA4& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 320, 64}));
  EXPECT_EQ(Reg(0x0100), 0u);  // no continuous run in trigger mode
  Stream();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x0100, 0}, {0xB200, 1}, {0xB200, 0}, {0x0100, 3}}));
  EXPECT_EQ(StreamResets(mark), 1u);
  const std::vector<PlbFrame> frames = ReadFramesWithTrailer(d, 3, 320, 64, 1, Trailer());
  EXPECT_EQ(frames[2].info.seq, frames[0].info.seq + 2);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
  // Back to video: the continuous count, a flush and a stream reset.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(Reg(0xB200), 0u);
  EXPECT_EQ(StreamResets(mark), 3u);  // the trigger's, the flush's and the closing one
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA4DriverTest, ConversionGainAndBlackLevel) {
  CTecA4& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetCG(2), S_OK);
  ASSERT_EQ(d.SetConversionGain(2), S_OK);
  EXPECT_EQ(Reg(0x0C00), 2u);
  EXPECT_EQ(I2c(0x3081), 2u);
  EXPECT_EQ(I2c(0x301A), 0x10u);
  // HDR: the black level ignores its argument.
  ASSERT_EQ(d.SetBlackLevel(77), S_OK);
  EXPECT_EQ(Reg(0x1F10), 0x0004u);
  EXPECT_EQ(I2c(0x30DD), 1u);
  ASSERT_EQ(d.SetCG(1), S_OK);
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Reg(0x0C00), 0u);
  EXPECT_EQ(I2c(0x3030), 1u);
  EXPECT_EQ(I2c(0x301A), 0u);
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(Reg(0x1F10), 40u);
  ASSERT_EQ(d.SetHdrKb(100, 7), S_OK);
  EXPECT_EQ(Reg(0x1F0C), 128u);
  EXPECT_EQ(Reg(0x1F0D), 7u);
}

TEST_P(FamilyA4DriverTest, AFailedFlushStillReleasesTheHold) {
  ExpectAFailedFlushReleasesTheHold(OpenRecord());
}

TEST_P(FamilyA4DriverTest, CoolerFanHeaterAndTemperature) {
  ExpectSecondGenerationCooler(OpenRecord(), {{1, 350}, {2, 250}, {3, 150}, {4, 0}, {5, 350}});
}

TEST_P(FamilyA4DriverTest, ARefusedHeaterOffIsAnswered) {
  ExpectARefusedHeaterOffIsAnswered(OpenRecord());
}

TEST_P(FamilyA4DriverTest, AFailedCoolerSwitchIsAnsweredAndLeavesTheFlagClear) {
  ExpectFailedSwitchLeavesTheFlagClear(OpenRecord());
}

TEST_P(FamilyA4DriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  ExpectAWrongChipIdFailsTheOpen(GetParam().sim, kCTecA4Color, 0x585D, 0xFEFF);
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA4DriverTest, ::testing::ValuesIn(kRecordsA4),
                         [](const ::testing::TestParamInfo<A4Record>& info) { return std::string(info.param.sim.name); });

}  // namespace
}  // namespace ostrel::models::cooled_a
