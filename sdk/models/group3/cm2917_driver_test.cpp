// CM2917 on its simulated cameras (USB 3, USB 2 and the GPS receiver variant): open,
// start with the ready register and the mosaic window, frames of two sensor images
// placed side by side with their footer read where the placement put it, consecutive
// sequence numbers and the footer's time stamps, bandwidth and trigger mode, the
// dual-gain format, software trigger with a count of 3, cooler, fan and heater, stop,
// a ready register that never answers and a chip id that never matches.
#include "models/group3/cm2917_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_pixel_format.h"
#include "models/common/group3_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::group3 {
namespace {

using camsim::OpKind;
using testing::SimRecord;
using testing::WriteList;

const SimRecord kRecords[] = {{"M15BE", 136, "SIM-M15BE", true},
                              {"M15BE_USB2", 137, "SIM-M15BE-USB2", false},
                              {"M15BE_GPS", 136, "SIM-M15BE-GPS", true}};

// Two sensor images one after the other: the camera's stream of a frame holding the
// first two sensors, as lines of a 2560-wide image.
constexpr uint32_t kStreamWidth = 2560;
constexpr uint32_t kStreamHeight = 4096;

class Cm2917DriverTest : public testing::Group3SimTest<Cm2917Driver, Cm2917Row>,
                         public ::testing::WithParamInterface<SimRecord> {
 protected:
  bool Gps() const { return std::string(GetParam().name).find("GPS") != std::string::npos; }
  uint32_t Footer() const { return Gps() ? 132 : 68; }
  Cm2917Driver& OpenRecord() { return Open(GetParam().record, GetParam().model, kCM2917); }
  void Start(Cm2917Driver& d) {
    ASSERT_EQ(d.StartCamera(0), S_OK);
    ASSERT_EQ(d.SetPrecise(d.PlbGetMaxPrecise()), S_OK);
    ASSERT_EQ(d.StartSensor(), S_OK);
  }
  // Frames of two sensor images, the same pattern every frame.
  void StreamTwoSensors() {
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.frame.geometry.width = kStreamWidth;
    settings.frame.geometry.height = kStreamHeight;
    settings.pattern_period = 1;
    stream = std::make_unique<camsim::FrameStream>(*cam, settings);
  }
  // The buffer the camera object gives: the model's whole frame.
  std::vector<PlbFrame> ReadMosaics(Cm2917Driver& d, size_t count) {
    const uint64_t need = uint64_t(7680) * 2048 + Footer();
    buffer.assign(size_t(std::max<uint64_t>(Models().at(GetParam().record)->framesize, need)), 0);
    std::vector<PlbFrame> frames(count);
    for (PlbFrame& f : frames) {
      f.data = buffer.data();
      f.pixel_format = d.m_pixel_format;
      EXPECT_EQ(d.ReadFrame(f, kStreamWidth, kStreamHeight, nullptr), 1);
    }
    return frames;
  }
};

TEST_P(Cm2917DriverTest, OpenAndStartFindTheReceiverAndTheReadyCamera) {
  Cm2917Driver& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.feature_level(), 0x10);
  const size_t mark = cam->trace().Mark();
  Start(d);
  EXPECT_EQ(d.gps_word(), Gps() ? 1 : 0);
  EXPECT_EQ(d.GetCaps() & ~0x30000u, Gps() ? 0xB0004843u : 0x30004843u);
  // The nine sensors' part numbers, the mosaic window and the ready register.
  EXPECT_EQ(ValuesOf(mark, 0x1F01), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Reads(mark, 0x1415), 2u * 9);  // each read is two requests
  EXPECT_EQ(Reg(0x0800), 0x0500u);
  EXPECT_EQ(Reg(0x0900), 0x0800u);
  EXPECT_TRUE(Wrote(mark, 0x1003, 0x2708));
  EXPECT_EQ(Reads(mark, 0x1A00), 2u * 3);
  EXPECT_EQ(Reg(0x1F30), 1u);
  EXPECT_TRUE(Wrote(mark, 0x1007, 0x5002));  // stream table B, after the ready answer
  EXPECT_EQ(Reg(0x1F40), 0u);
  EXPECT_EQ(Reg(0x0200), 8u);
  EXPECT_EQ(Reg(0xEE00), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The stream of two sensor images lands as the mosaic's first two tiles side by side,
// and the footer after them is read where the placement put it (line 0, column 5120),
// not at the stream's byte count, which lies inside the second tile.
TEST_P(Cm2917DriverTest, TwoSensorImagesAreTheMosaicsFirstTiles) {
  Cm2917Driver& d = OpenRecord();
  StreamTwoSensors();
  Start(d);
  const std::vector<PlbFrame> frames = ReadMosaics(d, 3);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
  EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
  EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
  EXPECT_EQ((frames[0].info.flag & kFrameInfoGps) != 0, Gps());
  EXPECT_EQ(frames[0].info.flag & kCm2917SecondFrame, 0u);
  EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
  for (uint32_t line : {0u, 1u, 1000u, 2047u}) {
    for (uint32_t x : {0u, 7u, 2559u}) {
      SCOPED_TRACE(::testing::Message() << "line " << line << " x " << x);
      EXPECT_EQ(buffer[size_t(line) * 7680 + x], camsim::PatternSample(x, line, 0, 0, 8));
      EXPECT_EQ(buffer[size_t(line) * 7680 + 2560 + x], camsim::PatternSample(x, 2048 + line, 0, 0, 8));
    }
  }
}

TEST_P(Cm2917DriverTest, BandwidthFollowsFormatPortAndTriggerMode) {
  Cm2917Driver& d = OpenRecord();
  Start(d);
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  const uint32_t base = GetParam().usb3 ? 4312 : 50730;
  EXPECT_EQ(d.line_length(), base);
  if (GetParam().usb3) {
    EXPECT_EQ(d.GetMaxFrameRate(), 80u);
  }
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  const size_t mark = cam->trace().Mark();
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  EXPECT_EQ(d.base_line(), base / 2);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(CameraWaits(mark), (std::vector<uint32_t>{10}));  // inside the priming burst
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(d.base_line(), base);
  EXPECT_EQ(Reg(0xEC00), 0u);
}

TEST_P(Cm2917DriverTest, DualGainFormatSetsBothGainsAndIgnoresTheSingleGain) {
  Cm2917Driver& d = OpenRecord();
  Start(d);
  ASSERT_EQ(d.SetHdrGain(200, 1000), S_OK);
  size_t mark = cam->trace().Mark();
  d.m_pixel_format = HDR12HL;
  d.SetPixelFormat(HDR12HL);
  EXPECT_EQ(Reg(0x1F40), 1u);
  EXPECT_EQ(Reg(0x0200), 12u);
  EXPECT_TRUE(Wrote(mark, 0x1004, 0x0801));
  EXPECT_TRUE(Wrote(mark, 0x1007, 0x1400 | 60));   // 200 %
  EXPECT_TRUE(Wrote(mark, 0x1007, 0x1600 | 200));  // 1000 %
  // Deep samples and two camera frames per frame.
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 8624u : 65534u);
  EXPECT_EQ(d.GetMaxFrameRate(), 742500000u / (2140u * d.line_length() * 2));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
}

TEST_P(Cm2917DriverTest, SoftwareTriggerCountThreeGivesThreeFrames) {
  Cm2917Driver& d = OpenRecord();
  d.m_trigger_mode = 1;
  StreamTwoSensors();
  Start(d);
  EXPECT_EQ(Reg(0xEC00), 1u);
  win::SleepMs(200);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  (void)ReadMosaics(d, 3);
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
}

TEST_P(Cm2917DriverTest, CoolerFanHeaterAndStop) {
  Cm2917Driver& d = OpenRecord();
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  win::SleepMs(600000);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -100, 5);
  ASSERT_EQ(d.SetFanSpeed(5), S_OK);
  EXPECT_EQ(Reg(0x4C00), 150u);
  ASSERT_EQ(d.SetHeat(5), S_OK);
  EXPECT_EQ(Reg(0x4E00), 350u);
  EXPECT_EQ(Reg(0x4D00), 1u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x1002, 1}, {0x4200, 0}, {0x4A00, 0}, {0x4500, 0}}));
  EXPECT_FALSE(d.cooler_on());
}

TEST_P(Cm2917DriverTest, ACameraThatNeverGetsReadyFailsTheStart) {
  camsim::Profile profile = *camsim::FindProfile(GetParam().model);
  std::vector<camsim::Responder> answers(profile.responders.begin(), profile.responders.end());
  for (camsim::Responder& r : answers) {
    if (r.address == 0x1A00) r = {camsim::Space::kRegister, 0x1A00, camsim::ResponderKind::kConstant, 0};
  }
  profile.responders = answers;
  cam = &sim.Plug(profile);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<Cm2917Driver>(kCM2917, Models().at(GetParam().record), config.get(), sim.Path(*cam));
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  driver->PlbFirstOpen2();
  ASSERT_EQ(driver->StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(driver->StartSensor(), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(mark, 0x1A00), 2u * 30);  // each read is two requests
  EXPECT_FALSE(Wrote(mark, 0x1007, 0x5002));
  driver.reset();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCM2917, 0x992B, 0xFFFF), HRESULT(0x8007001F));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2917DriverTest, ::testing::ValuesIn(kRecords), testing::RecordName);

}  // namespace
}  // namespace ostrel::models::group3
