// The fourth board revision of the 4128 x 2808 cooled camera on its simulated cameras,
// both classes on both records (USB 3 and USB 2): open, start at every mode in 8-bit
// and deep formats with frames of the programmed window and 180-tick time stamps,
// speed, exposure, gain, region, depth change, the counted trigger and trigger mode,
// a stale trailer length, the flush, cooler, fan, heater and temperature, the tail
// light by version, stop, and a chip id that never matches.
#include "models/common/family_a6.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "models/cooled_a/family_a6_sim_test.h"

namespace ostrel::models::cooled_a {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::SimRecord;
using testing::WriteList;

using A6Record = testing::A6SimRecord<A6Rev4Row>;

const A6Record kRecordsA6[] = {
    {{"MonoRev4", 181, "SIM-M143F", true}, &kCTecA6MonoRev4},
    {{"MonoRev4_USB2", 182, "SIM-M143F-USB2", false}, &kCTecA6MonoRev4},
    {{"ColorRev4", 187, "SIM-M1433", true}, &kCTecA6ColorRev4},
    {{"ColorRev4_USB2", 188, "SIM-M1433-USB2", false}, &kCTecA6ColorRev4},
};

struct ModeGeometry {
  uint32_t width, height;
};
constexpr ModeGeometry kGeometryA6[] = {{4128, 2808}, {4096, 2160}, {2048, 1080}, {1360, 720}};

class FamilyA6DriverTest : public testing::A6SimTest<CTecA6Rev4, A6Rev4Row> {};

TEST_P(FamilyA6DriverTest, OpenReadsChipIdAndVersion) {
  CTecA6Rev4& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), testing::kRequestsPerRead);
  EXPECT_EQ(d.version(), 0x0420);
  EXPECT_EQ(d.GetCaps() & 0xFFFFu, 0x10u);  // the tail light from 0x0420, never the reload bit
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0420);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA6DriverTest, StartsAtEveryModeAndDepth) {
  for (uint8_t mode = 0; mode < 4; ++mode) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      const bool deep = format != 0;
      SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << " deep " << deep);
      CTecA6Rev4& d = OpenRecord();
      Stream();
      d.m_pixel_format = format;
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(mode), S_OK);
      EXPECT_EQ(Requests(mark, 0x25), 1u);  // the device reset first
      EXPECT_EQ(Reg(0x0400), mode);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(I2c(0x31E8), 0x20u);  // the start table
      EXPECT_EQ(I2c(0x3062), 0x25u);  // the fixed settings
      EXPECT_EQ(I2c(0x3033), 0x10u);  // streaming
      EXPECT_EQ(Reg(0x0800), kGeometryA6[mode].width / 4);
      EXPECT_EQ(Reg(0x0900), kGeometryA6[mode].height);
      const uint32_t line = A6LineLength(d.m_speed, mode, deep, Usb3());
      EXPECT_EQ(d.line_length(), line);
      EXPECT_EQ(Reg(0x0700), line);
      EXPECT_EQ(I2c(0x3084) | I2c(0x3085) << 8, A6Rev4SensorLine(mode, deep, line));
      EXPECT_EQ(Reg(0xB600), d.ring_depth());
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);
      EXPECT_EQ(Reg(0xEE00), 1u);
      // Frames of a small region, its ring written again.
      const RoiRect roi = d.AlignRoi({0, 0, 256, 64});
      d.WriteRoiRegisters(roi);
      EXPECT_EQ(d.window_width(), 256u);
      EXPECT_EQ(Reg(0xB600), d.ring_depth());
      ExpectThreeFrames(d, mark, 256, 64, deep ? 2 : 1, 68);
      ExpectStop(d, WriteList{{0x0100, 0}}, WriteList{{0x3033, 0x30}});
      stream.reset();
      driver.reset();
    }
  }
}

// The class never stores its trailer length: a larger one left by another model's
// read never makes the read run past the buffer; it is refused.
TEST_P(FamilyA6DriverTest, AStaleTrailerLengthIsRefusedNotOverRead) {
  CTecA6Rev4& d = OpenRecord();
  Stream();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 64}));
  std::vector<uint8_t> room(256u * 64 + 68 + 68);
  PlbFrame frame;
  frame.data = room.data();
  frame.trailer_length = 132;  // as a model with a position block left it
  const size_t mark = cam->trace().Mark();
  EXPECT_LT(d.ReadFrame(frame, 256, 64, nullptr), 0);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 0u);
  // Within the bound the read adds the field, as the camera's firmware expects.
  frame.trailer_length = 0;
  EXPECT_EQ(d.ReadFrame(frame, 256, 64, nullptr), 1);
  EXPECT_EQ(frame.trailer_length, 0u);
}

TEST_P(FamilyA6DriverTest, ExposureGainAndSpeed) {
  CTecA6Rev4& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  const uint32_t line = Usb3() ? 3900 : 39600;
  ASSERT_EQ(d.line_length(), line);
  EXPECT_EQ(Reg(0x0700), line);
  EXPECT_EQ(I2c(0x3084), 0x00u);
  EXPECT_EQ(I2c(0x3085), 0x05u);
  for (const uint32_t t : {0u, 10000u, 10000000u, 3600000000u}) {
    SCOPED_TRACE(t);
    ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
    const LineTiming want = A6Rev4ExposureOf(t, line, 0, 2808);
    EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), want.frame_length);
    EXPECT_EQ(I2c(0x302C) | I2c(0x302D) << 8, want.shutter);
    EXPECT_EQ(I2c(0x302B), 0u);
  }
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCG(0), S_OK);
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(I2c(0x300A) | I2c(0x300B) << 8, 0x400u);
  ASSERT_EQ(d.SetCG(1), S_OK);
  ASSERT_EQ(d.SetExpoGainInternal(300), S_OK);
  EXPECT_EQ(I2c(0x300A) | I2c(0x300B) << 8, 0x6AAu);
  for (const auto& [reg, value] : Writes(mark, Space::kSonyI2c)) EXPECT_NE(reg, 0x3012u);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(I2c(0x3092), 0u);
  ASSERT_EQ(d.SetBlackLevel(31), S_OK);
  EXPECT_EQ(I2c(0x3042), 0x7Cu);
}

TEST_P(FamilyA6DriverTest, BitDepthReloadsTheModeAndTheRing) {
  CTecA6Rev4& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.m_pixel_format = 2;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Requests(mark, 0x2A), 1u);  // the flush's stream reset
  EXPECT_EQ(ValuesOf(mark, 0x0200), (std::vector<uint32_t>{1}));
  EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(I2c(0x3005), 0x0Bu);  // the deep mode-0 table
  EXPECT_EQ(d.ring_depth(), 21);
  EXPECT_EQ(Reg(0xB600), 21u);
  EXPECT_EQ(d.line_length(), A6LineLength(d.m_speed, 0, true, Usb3()));
}

TEST_P(FamilyA6DriverTest, CountedTriggerGivesExactlyThatManyFrames) {
  CTecA6Rev4& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(2), S_OK);
  EXPECT_EQ(Reg(0x0100), 0u);  // no continuous run in trigger mode
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 64}));
  Stream();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x0100, 0}, {0xB200, 1}, {0xB200, 0}, {0x0100, 3}}));
  EXPECT_EQ(Requests(mark, 0x2A), 1u);
  const std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 64, 1);
  EXPECT_EQ(frames[2].info.seq, frames[0].info.seq + 2);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (std::vector<uint32_t>{0, 5}));
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (std::vector<uint32_t>{0, 0xFFFF}));
  EXPECT_EQ(Requests(mark, 0x2A), 2u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA6DriverTest, AFailedFlushStillReleasesTheHold) {
  ExpectAFailedFlushReleasesTheHold(OpenRecord());
}

TEST_P(FamilyA6DriverTest, CoolerFanHeaterAndTemperature) {
  ExpectSecondGenerationCooler(OpenRecord(), {{1, 350}, {2, 250}, {3, 150}, {4, 0}, {5, 350}});
}

TEST_P(FamilyA6DriverTest, ARefusedHeaterOffIsAnswered) {
  ExpectARefusedHeaterOffIsAnswered(OpenRecord());
}

TEST_P(FamilyA6DriverTest, AFailedCoolerSwitchIsAnsweredAndLeavesTheFlagClear) {
  ExpectFailedSwitchLeavesTheFlagClear(OpenRecord());
}

// The colour board waits 20 ms between the switch and the stop write; the monochrome
// board does not.
TEST_P(FamilyA6DriverTest, CoolerSwitchOffWaitsOnTheColourBoard) {
  CTecA6Rev4& d = OpenRecord();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4500, 0}}));
  EXPECT_EQ(MsBetween(mark, 0x4200, 0x4500), GetParam().row == &kCTecA6ColorRev4 ? 20u : 0u);
  EXPECT_FALSE(d.cooler_on());
}

// The tail light is there from FPGA version 0x0420 on.
TEST_P(FamilyA6DriverTest, TailLightByVersion) {
  for (const uint16_t version : {uint16_t(0x041F), uint16_t(0x0420)}) {
    SCOPED_TRACE(version);
    camsim::Profile profile = *camsim::FindProfile(GetParam().sim.model);
    std::vector<camsim::Responder> answers(profile.responders.begin(), profile.responders.end());
    for (camsim::Responder& r : answers) {
      if (r.address == 0xFEFF) r.value = version;
    }
    profile.responders = answers;
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CTecA6Rev4>(*GetParam().row, Models().at(GetParam().sim.record), config.get(),
                                          sim.Path(*cam));
    ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
    ASSERT_EQ(driver->version(), version);
    const size_t mark = cam->trace().Mark();
    if (version < 0x0420) {
      EXPECT_EQ(driver->SetTaillight(1), E_NOTIMPL);
      EXPECT_TRUE(Writes(mark).empty());
      EXPECT_EQ(driver->GetCaps() & 0x10u, 0u);
    } else {
      EXPECT_EQ(driver->SetTaillight(1), S_OK);
      EXPECT_EQ(Reg(0x2000), 1u);
      EXPECT_EQ(driver->GetCaps() & 0x10u, 0x10u);
    }
    EXPECT_EQ(driver->SetTaillight(2), E_NOTIMPL);
    driver.reset();
  }
}

TEST_P(FamilyA6DriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  ExpectAWrongChipIdFailsTheOpen(GetParam().sim, *GetParam().row, 0x294B, 0xFEFF);
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA6DriverTest, ::testing::ValuesIn(kRecordsA6),
                         testing::A6RecordName<A6Rev4Row>);

}  // namespace
}  // namespace ostrel::models::cooled_a
