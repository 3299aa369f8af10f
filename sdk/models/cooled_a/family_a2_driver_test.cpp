// The 1920 x 1200 cooled pair on its simulated cameras, all four records (each class
// on USB 3 and USB 2): open, start at both resolutions in 8-bit and deep formats with
// frames of the programmed window and 180-tick time stamps, speed, exposure with its
// standby, region, the trigger-source and trigger forms (a restart whatever the count),
// conversion gain, black level, the stream-hold flush, cooler, fan, heater and
// temperature, stop, and a chip id that never matches.
#include "models/cooled_a/family_a2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/cooled_a/cooled_sim_test.h"

namespace ostrel::models::cooled_a {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::SimRecord;
using testing::WriteList;

struct A2Record {
  SimRecord sim;
  const A2Row* row;
  uint16_t pid;
};
void PrintTo(const A2Record& r, std::ostream* out) {
  *out << r.sim.name;
}

const A2Record kRecords[] = {
    {{"Mono", 159, "SIM-M1509", true}, &kCTecA2Mono, 0x1509},
    {{"Mono_USB2", 160, "SIM-M1509-USB2", false}, &kCTecA2Mono, 0x150A},
    {{"Color", 161, "SIM-M1485", true}, &kCTecA2Color, 0x1485},
    {{"Color_USB2", 162, "SIM-M1485-USB2", false}, &kCTecA2Color, 0x1486},
};

class FamilyA2DriverTest : public testing::CooledSimTest<CTecA2, A2Row>,
                        public ::testing::WithParamInterface<A2Record> {
 protected:
  CTecA2& OpenRecord() { return Open(GetParam().sim.record, GetParam().sim.model, *GetParam().row); }
  bool Usb3() const { return GetParam().sim.usb3; }
  // Sensor writes through the bridge (single requests and bulk rows) since `mark`.
  WriteList SensorWrites(size_t mark) const { return Writes(mark, Space::kSonyI2c); }
  std::vector<uint32_t> SensorValuesOf(size_t mark, uint32_t reg) const {
    std::vector<uint32_t> out;
    for (const auto& [address, value] : SensorWrites(mark)) {
      if (address == reg) out.push_back(value);
    }
    return out;
  }
};

TEST_P(FamilyA2DriverTest, OpenReadsChipIdAndVersion) {
  const ModelRecord* record = Models().at(GetParam().sim.record);
  EXPECT_EQ(record->pid0, GetParam().pid);
  EXPECT_EQ((record->info.flag & kFlagUsb3) != 0, Usb3());
  CTecA2& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0421);
  EXPECT_EQ(d.GetCaps(), 0x11u);  // reload always, tail light from 0x0420
  // The version query reads the camera's word again each time.
  uint16_t version = 0;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0421);
  EXPECT_EQ(Reads(mark, 0xFEFF), testing::kRequestsPerRead);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA2DriverTest, StartsAtEveryResolutionAndDepth) {
  struct Case {
    uint8_t index, format;
    uint32_t width, height, bytes;
  };
  for (const Case& c : {Case{0, 0, 1920, 1200, 1}, Case{0, 2, 1920, 1200, 2}, Case{1, 0, 960, 600, 1},
                        Case{1, 2, 960, 600, 2}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    CTecA2& d = OpenRecord();
    Stream();
    d.m_pixel_format = c.format;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    EXPECT_EQ(Reg(0x0400), c.index);               // the normal table's mode row
    // The trigger-source writer loads the table of the record's conversion gain.
    const bool high_cg = d.PlbGetCG() == 1 || d.PlbGetCG() == 2;
    EXPECT_EQ(I2c(0x301F), (c.index == 0 ? 0x52u : 0x54u) + (high_cg ? 1 : 0));
    EXPECT_EQ(I2c(0x3222), 0x02u);
    EXPECT_EQ(Reg(0x0800), c.width / 4);
    EXPECT_EQ(Reg(0x0900), c.height);
    EXPECT_EQ(Reg(0x0200), c.bytes == 2 ? 1u : 0u);
    EXPECT_EQ(Reg(0x1F0C), 9u);
    EXPECT_EQ(Reg(0xEC00), 0u);
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(Reg(0xB600), d.ring_depth());
    EXPECT_EQ(d.window_width(), c.width);
    // 33 ms frames counted by the trailer's 180 MHz ticks.
    ExpectThreeFrames(d, mark, c.width, c.height, c.bytes, 68, 33000.0);
    ExpectStop(d, WriteList{{0x0100, 0}}, WriteList{});
    stream.reset();
    driver.reset();
  }
}

TEST_P(FamilyA2DriverTest, SpeedSetsTheLineAndReappliesTheExposure) {
  CTecA2& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    const int32_t line = A2LineLength(0, d.PlbGetCG(), false, level, Usb3());
    EXPECT_EQ(d.line_length(), line);
    // A short exposure keeps the line: the sensor gets half of it.
    const uint32_t hts = uint32_t(std::min<int32_t>(line, 0x1FFFF) / 2);
    EXPECT_EQ(I2c(0x320C) << 8 | I2c(0x320D), hts);
    EXPECT_FALSE(ValuesOf(mark, 0xB600).empty());  // the frame memory follows the window
  }
  // Level 2, index 0, low conversion gain, 8 bits: 2108, ten times that on USB 2.
  ASSERT_EQ(d.SetCG(0), S_OK);
  ASSERT_EQ(d.SetSpeed(2, true), S_OK);
  EXPECT_EQ(d.line_length(), Usb3() ? 2108 : 21080);
}

// A depth change stops the trigger, selects the depth, reloads the table of the
// conversion gain with the window, and restarts the continuous run after a flush.
TEST_P(FamilyA2DriverTest, BitDepthStopsReloadsAndRestarts) {
  CTecA2& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetCG(0), S_OK);
  for (const bool deep : {true, false}) {
    SCOPED_TRACE(deep);
    d.m_pixel_format = deep ? 2 : 0;
    const size_t mark = cam->trace().Mark();
    d.SetHighBitDepth(deep);
    const std::vector<uint32_t> trigger = ValuesOf(mark, 0x0100);
    ASSERT_FALSE(trigger.empty());
    EXPECT_EQ(trigger.front(), 0u);
    EXPECT_EQ(trigger.back(), 0xFFFFu);
    EXPECT_EQ(ValuesOf(mark, 0x0200), (std::vector<uint32_t>{deep ? 1u : 0u}));
    EXPECT_EQ(SensorValuesOf(mark, 0x3222), (std::vector<uint32_t>{2}));  // the normal table
    EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
    // The frame memory follows the depth: twice the bytes a frame in high depth.
    EXPECT_EQ(d.ring_depth(), deep ? 110 : 220);
    EXPECT_EQ(d.line_length(), A2LineLength(0, 0, deep, d.m_speed, Usb3()));
  }
}

TEST_P(FamilyA2DriverTest, LongExposurePassesThroughStandby) {
  CTecA2& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(5000), S_OK);
  EXPECT_EQ(SensorValuesOf(mark, 0x0100), (std::vector<uint32_t>{1}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(20000000), S_OK);
  EXPECT_EQ(SensorValuesOf(mark, 0x0100), (std::vector<uint32_t>{0, 1}));
  const uint64_t period = uint64_t(Reg(0x0700)) << 32 | Reg(0x0500) << 16 | Reg(0x0600);
  // 20 s in 27 MHz ticks, within one stretched line.
  EXPECT_NEAR(double(period) / 27.0, 20e6, 20e3);
}

TEST_P(FamilyA2DriverTest, RegionWritesTheGrownWindow) {
  CTecA2& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const RoiRect r = d.AlignRoi({0, 0, 100, 20});
  EXPECT_EQ(r.right, 256);
  EXPECT_EQ(r.bottom, 32);
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(0x0800), 64u);
  EXPECT_EQ(Reg(0x0900), 32u);
  EXPECT_EQ(d.window_width(), 256u);
  d.WriteRoiRegisters({64, 8, 576, 72});
  EXPECT_EQ(Reg(0x0A00), 16u);
  EXPECT_EQ(Reg(0x0B00), 8u);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0x0800), 480u);
  EXPECT_EQ(Reg(0x0900), 1200u);
}

TEST_P(FamilyA2DriverTest, TriggerModeAndATriggerRestartWhateverTheCount) {
  CTecA2& d = OpenRecord();
  Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
  EXPECT_TRUE(Wrote(mark, 0xB200, 1));
  EXPECT_EQ(Reg(0xB200), 0u);
  for (uint16_t count : {uint16_t(3), uint16_t(1), uint16_t(0xFFFF)}) {
    SCOPED_TRACE(count);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(count), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x0100, 0}, {0x0100, 2}}));
    EXPECT_EQ(SensorWrites(mark), (WriteList{{0x0100, 0}, {0x0100, 1}}));
  }
  const std::vector<PlbFrame> frames = ReadFrames(d, 1, 1920, 1200, 1);
  EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
  // Back to video: the trigger source off restarts the sensor and runs continuously.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA2DriverTest, ConversionGainReloadsItsTable) {
  CTecA2& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  struct Case {
    int32_t gain;
    uint32_t mode, mode_byte;
  };
  for (const Case& c : {Case{1, 1, 0x53}, Case{2, 2, 0x53}, Case{0, 0, 0x52}}) {
    SCOPED_TRACE(c.gain);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetConversionGain(c.gain), S_OK);
    EXPECT_EQ(Reg(0x0C00), c.mode);
    EXPECT_EQ(I2c(0x301F), c.mode_byte);
    EXPECT_EQ(Reg(0x0800), 480u);  // the window again at full size
    EXPECT_TRUE(Wrote(mark, 0xB200, 1));
  }
}

TEST_P(FamilyA2DriverTest, GainAndBlackLevelOnTheSensor) {
  CTecA2& d = OpenRecord();
  ASSERT_EQ(d.SetExpoGainInternal(2620), S_OK);
  EXPECT_EQ(I2c(0x3E08), 0x07u);
  EXPECT_EQ(I2c(0x3E09), 0x40u);
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(I2c(0x3908), 0xA0u);
  EXPECT_EQ(I2c(0x3907), 0u);
}

TEST_P(FamilyA2DriverTest, AFailedFlushStillReleasesTheHold) {
  ExpectAFailedFlushReleasesTheHold(OpenRecord());
}

TEST_P(FamilyA2DriverTest, CoolerFanHeaterAndTemperature) {
  ExpectSecondGenerationCooler(OpenRecord(), {{1, 350}, {2, 250}, {3, 150}, {4, 0}, {5, 350}});
}

TEST_P(FamilyA2DriverTest, ARefusedHeaterOffIsAnswered) {
  ExpectARefusedHeaterOffIsAnswered(OpenRecord());
}

TEST_P(FamilyA2DriverTest, AFailedCoolerSwitchIsAnsweredAndLeavesTheFlagClear) {
  ExpectFailedSwitchLeavesTheFlagClear(OpenRecord());
}

TEST_P(FamilyA2DriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  ExpectAWrongChipIdFailsTheOpen(GetParam().sim, *GetParam().row, 0x2111, 0xFE00);
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA2DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<A2Record>& info) { return std::string(info.param.sim.name); });

}  // namespace
}  // namespace ostrel::models::cooled_a
