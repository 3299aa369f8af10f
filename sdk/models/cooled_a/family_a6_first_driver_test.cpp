// The first board of the 4128 x 2808 cooled camera and its second revision on their
// simulated cameras, every class on both records (USB 3 and USB 2): open with and
// without the version word, start at every resolution in 8-bit and deep formats with
// frames of the programmed window, speed, exposure and gain through the sensor's I2C
// registers, the restart per trigger and the stop after a triggered frame, trigger
// mode, a stale trailer length, cooler, fan, heater and temperature on the first
// cooler generation, stop, and a chip id that never matches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "models/common/family_a6.h"
#include "models/cooled_a/family_a6_sim_test.h"

namespace ostrel::models::cooled_a {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::SimRecord;
using testing::WriteList;

using A6FirstRecord = testing::A6SimRecord<A6FirstRow>;

const A6FirstRecord kRecordsA6First[] = {
    {{"Mono", 179, "SIM-M12CF", true}, &kCTecA6Mono},
    {{"Mono_USB2", 180, "SIM-M12CF-USB2", false}, &kCTecA6Mono},
    {{"Color", 183, "SIM-M11FD", true}, &kCTecA6Color},
    {{"Color_USB2", 184, "SIM-M11FD-USB2", false}, &kCTecA6Color},
    {{"ColorRev2", 185, "SIM-M121A", true}, &kCTecA6ColorRev2},
    {{"ColorRev2_USB2", 186, "SIM-M121A-USB2", false}, &kCTecA6ColorRev2},
};

class FamilyA6FirstDriverTest : public testing::A6SimTest<CTecA6First, A6FirstRow> {
 protected:
  A6Board Board() const { return GetParam().row->board; }
  bool Colour() const { return Board() == A6Board::kColor; }
  // The simulated boards that read their version word run the newer layout.
  uint32_t Trailer() const { return Colour() ? 12 : 68; }
  // What the camera object sends after the start-up on current firmware: the start
  // command (the colour board's frames begin with it; the others have begun at 0xEE00).
  void StartCommand(CTecA6First& d) {
    ASSERT_EQ(d.VenReq(VenSetup{0, 0x8A, 0, 0}, nullptr, 0, nullptr, false), S_OK);
  }
};

TEST_P(FamilyA6FirstDriverTest, OpenReadsTheVersionWordExceptOnTheColourBoard) {
  CTecA6First& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  uint16_t version = 0;
  if (Colour()) {
    EXPECT_EQ(Reads(0, 0xFEFF), 0u);
    EXPECT_EQ(d.version(), 0u);
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);  // read from the camera at each query
    EXPECT_EQ(version, 0x0300);
    EXPECT_EQ(Reads(0, 0xFEFF), testing::kRequestsPerRead);
    EXPECT_FALSE(d.NewLayout());
  } else {
    EXPECT_EQ(Reads(0, 0xFEFF), testing::kRequestsPerRead);
    EXPECT_EQ(d.version(), 0x0400);
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0400);
    EXPECT_EQ(Reads(0, 0xFEFF), testing::kRequestsPerRead);
    EXPECT_TRUE(d.NewLayout());
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA6FirstDriverTest, StartsAtEveryResolutionAndDepth) {
  for (uint8_t index = 0; index < 4; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      const bool deep = format != 0;
      SCOPED_TRACE(::testing::Message() << "resolution " << int(index) << " deep " << deep);
      CTecA6First& d = OpenRecord();
      Stream();
      d.m_pixel_format = format;
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(index), S_OK);
      StartCommand(d);
      const uint8_t mode = A6FirstMode(Board(), index);
      const A6Size full = A6FirstResolution(Board(), index);
      EXPECT_EQ(Reg(0x2000), mode);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(ValuesOf(mark, 0xB400),
                Colour() ? std::vector<uint32_t>{7} : std::vector<uint32_t>{});
      EXPECT_EQ(ValuesOf(mark, 0xEE00),
                Colour() ? std::vector<uint32_t>{} : std::vector<uint32_t>{1});
      EXPECT_EQ(Reg(0xA200), full.width >> (d.NewLayout() ? 2 : 3));
      EXPECT_EQ(Reg(0xA400), full.height);
      EXPECT_EQ(d.window_height(), full.height);
      EXPECT_EQ(I2c(0x3017), 0xA8u);  // the stream-on rows
      EXPECT_EQ(I2c(0x303C), 0x01u);
      const uint32_t line = A6LineLength(d.m_speed, mode, deep, Usb3());
      EXPECT_EQ(d.line_length(), line);
      EXPECT_EQ(I2c(0x3084) | I2c(0x3085) << 8, line);
      EXPECT_EQ(I2c(0x30AC) | I2c(0x30AD) << 8, line);
      EXPECT_EQ(I2c(0x302B), 0u);
      EXPECT_EQ(Reg(0x0C00), d.m_fan_speed);
      // Frames of a region: the window and its packing written again.
      const bool binned = mode >= 2;
      const RoiRect roi = d.AlignRoi(binned ? RoiRect{0, 0, 240, 64} : RoiRect{0, 0, 240, 1392});
      d.WriteRoiRegisters(roi);
      const uint32_t w = uint32_t(roi.right - roi.left), h = uint32_t(roi.bottom - roi.top);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(d.window_height(), h);
      const std::vector<PlbFrame> frames =
          ReadFramesWithTrailer(d, 3, w, h, deep ? 2 : 1, Trailer());
      for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame)) {
        EXPECT_EQ(op.length, size_t(w) * h * (deep ? 2 : 1) + Trailer());
      }
      if (Board() == A6Board::kMono) {
        EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
        EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
        EXPECT_GT(frames[2].info.timestamp, frames[1].info.timestamp);
      } else {
        EXPECT_EQ(frames[0].info.flag & 3u, 0u);  // nothing decoded
      }
      ExpectStop(d, WriteList{{0x0C00, 0}}, WriteList{{0x3033, 0x30}});
      stream.reset();
      driver.reset();
    }
  }
}

TEST_P(FamilyA6FirstDriverTest, ExposureGainAndSpeed) {
  CTecA6First& d = OpenRecord();
  const uint8_t index = Board() == A6Board::kMono ? 1 : 0;  // the 4128 or 3704 readout
  ASSERT_EQ(d.StartCamera(index), S_OK);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  const uint32_t line = Usb3() ? 3900 : 39600;
  ASSERT_EQ(d.line_length(), line);
  const A6Readout readout = A6FirstReadout(Board(), 0);
  for (const uint32_t t : {0u, 10000u, 100000u, 10000000u, 3600000000u}) {
    SCOPED_TRACE(t);
    ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
    const A6FirstExposure want = A6FirstExposureOf(Board(), readout, t, line, d.window_height());
    EXPECT_EQ(I2c(0x30A9) | I2c(0x30AA) << 8 | I2c(0x30AB) << 16, want.frame_length);
    EXPECT_EQ(I2c(0x302C) | I2c(0x302D) << 8, want.shutter);
    EXPECT_EQ(I2c(0x300E) | I2c(0x300F) << 8, want.multiplier);
    EXPECT_EQ(I2c(0x302B), 0u);
  }
  ASSERT_EQ(d.SetCG(1), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(300), S_OK);
  const A6FirstGain g = A6FirstGainOf(Board(), 300, 1);
  EXPECT_EQ(I2c(0x300A) | I2c(0x300B) << 8, g.code);
  EXPECT_EQ(g.code, Board() == A6Board::kMono ? 0x555u : 0x6AAu);
  bool step_written = false;
  for (const auto& [reg, value] : Writes(mark, Space::kSonyI2c)) step_written |= reg == 0x3012;
  EXPECT_EQ(step_written, Board() != A6Board::kColorRev2);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(I2c(0x3092), 0u);
  ASSERT_EQ(d.SetBlackLevel(31), S_OK);
  EXPECT_EQ(I2c(0x3042), 0x7Cu);
  EXPECT_EQ(d.SetTaillight(1), E_NOTIMPL);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// In video mode a depth change restarts the sensor: the legacy stop, the start-up with
// the deep mode table and sample depth, the window, the flush and the legacy start.
TEST_P(FamilyA6FirstDriverTest, ADepthChangeRestartsTheSensor) {
  CTecA6First& d = OpenRecord();
  const uint8_t index = Board() == A6Board::kMono ? 1 : 0;
  ASSERT_EQ(d.StartCamera(index), S_OK);
  d.m_pixel_format = 2;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Requests(mark, 0x01, 0), 1u);
  EXPECT_EQ(Requests(mark, 0x01, 3), 1u);
  EXPECT_EQ(ValuesOf(mark, 0x0200), (std::vector<uint32_t>{1}));
  EXPECT_EQ(ValuesOf(mark, 0x3005),
            (std::vector<uint32_t>{0x0B}));  // the deep mode table, one bulk request
  EXPECT_EQ(Requests(mark, 0xDA), 3u);       // start, fixed settings, mode table
  EXPECT_EQ(Requests(mark, 0x2A), 1u);       // the flush
  EXPECT_EQ(d.line_length(), A6LineLength(d.m_speed, 0, true, Usb3()));
  EXPECT_EQ(Reg(0xA400), A6FirstResolution(Board(), index).height);
}

// No frame counter: each trigger reruns the start-up between the legacy stop and start
// steps, writes no count, and the frame it gives stops the sensor again.
TEST_P(FamilyA6FirstDriverTest, EachTriggerRestartsTheSensorForOneFrame) {
  CTecA6First& d = OpenRecord();
  Stream();
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite),
            0u);                                        // started by the trigger only
  EXPECT_EQ(d.AlignRoi({0, 0, 256, 64}), (RoiRect{}));  // no region in trigger mode
  for (const uint16_t count : {uint16_t(3), uint16_t(5), uint16_t(1)}) {
    SCOPED_TRACE(count);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(count), S_OK);
    EXPECT_EQ(Requests(mark, 0x01, 0), 1u);
    EXPECT_EQ(Requests(mark, 0x01, 3), 1u);
    EXPECT_EQ(Reg(0x2000), 2u);  // the start-up ran
    for (const auto& [reg, value] : Writes(mark)) EXPECT_NE(reg, 0x0100u);
    EXPECT_EQ(Requests(mark, 0x2A), 2u);  // the two flushes
    ReadFramesWithTrailer(d, 1, 2048, 1080, 1, Trailer());
    // The frame stops the sensor: the inverse depth, the legacy stop, a stream reset.
    EXPECT_EQ(ValuesOf(mark, 0x0200).back(), 1u);
    EXPECT_EQ(Requests(mark, 0x01, 0), 2u);
    EXPECT_EQ(Requests(mark, 0x2A), 3u);
  }
  // A depth change in trigger mode leaves the device alone.
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  // Back to video: the inverse depth, then a restart.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0200), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(Requests(mark, 0x01, 3), 1u);
  // Into trigger mode with a deep format: 0x0200 = 0 and no restart.
  d.m_pixel_format = 2;
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0200), (std::vector<uint32_t>{0}));
  EXPECT_EQ(Requests(mark, 0x01, 3), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A trigger whose restart fails answers the failure and leaves trigger mode as it was:
// the next start still waits for a trigger instead of starting the sensor.
TEST_P(FamilyA6FirstDriverTest, AFailedTriggerRestartLeavesTheSensorToTheNextTrigger) {
  CTecA6First& d = OpenRecord();
  Stream();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(2), S_OK);
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(1)));
  cam->SetFaults({});
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
}

// The colour boards never store their trailer length: a larger one left by another
// model is refused by the bound, never read past the buffer.
TEST_P(FamilyA6FirstDriverTest, AStaleTrailerLengthIsRefusedNotOverRead) {
  if (Board() == A6Board::kMono) GTEST_SKIP() << "stores its own trailer length";
  CTecA6First& d = OpenRecord();
  Stream();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  StartCommand(d);
  std::vector<uint8_t> room(2048u * 1080 + 68 + 132);
  PlbFrame frame;
  frame.data = room.data();
  frame.trailer_length = 132;
  const size_t mark = cam->trace().Mark();
  EXPECT_LT(d.ReadFrame(frame, 2048, 1080, nullptr), 0);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 0u);
  frame.trailer_length = 0;
  EXPECT_EQ(d.ReadFrame(frame, 2048, 1080, nullptr), 1);
  EXPECT_EQ(frame.trailer_length, 0u);
}

TEST_P(FamilyA6FirstDriverTest, CoolerFanHeaterAndTemperature) {
  CTecA6First& d = OpenRecord();
  camsim::SensorPersonality* thermal = sim.Personality(*cam);
  ASSERT_NE(thermal, nullptr);
  thermal->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  EXPECT_EQ(ValuesOf(0, 0x6000), (std::vector<uint32_t>{0, 0}));  // primed while the cooler is off
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(0x2600), uint32_t(uint16_t(-100)));
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  EXPECT_EQ(Reg(0x2700), 1u);
  win::SleepMs(600000);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -100, 5);
  EXPECT_EQ(ValuesOf(mark, 0x6000), (std::vector<uint32_t>{}));
  mark = cam->trace().Mark();
  if (Colour()) {
    EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);
    EXPECT_TRUE(Writes(mark).empty());
  } else {
    struct Level {
      int32_t level;
      uint32_t value;
    };
    for (const Level l : {Level{1, 350}, {2, 250}, {3, 150}, {4, 0}, {5, 350}}) {
      ASSERT_EQ(d.SetHeat(l.level), S_OK);
      EXPECT_EQ(Reg(0x4700), l.value) << l.level;
      EXPECT_EQ(Reg(0x4500), 1u);
    }
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetHeat(0), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x2500, 0}}));
  }
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_FALSE(d.cooler_on());
  EXPECT_EQ(Reg(0x2700), 0u);
}

// With the cooler off a refused priming write fails the reading; the caller's value
// stays as it was.
TEST_P(FamilyA6FirstDriverTest, AFailedPrimingFailsTheTemperature) {
  CTecA6First& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  int16_t tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_FAIL);
  EXPECT_EQ(tenths, 1234);
}

TEST_P(FamilyA6FirstDriverTest, AFailedCoolerSwitchIsAnsweredAndLeavesTheFlagClear) {
  CTecA6First& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_after = 4;  // the switch-off and the start-stage writes go through
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
  EXPECT_FALSE(d.cooler_on());
  cam->SetFaults({});
  const size_t mark = cam->trace().Mark();
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x6000), (std::vector<uint32_t>{0, 0}));
}

// The start-up's last wait, on the virtual clock: 300 ms on USB 3; on USB 2 by mode,
// speed and depth (the 4128 x 2808 readout at speed 2 and 8 bits: 500 ms).
TEST_P(FamilyA6FirstDriverTest, StartUpWaitsBeforeTheFanWrite) {
  if (Colour()) GTEST_SKIP() << "writes no 0xEE00 to time the wait from";
  CTecA6First& d = OpenRecord();
  d.m_speed = 2;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(Board() == A6Board::kMono ? 1 : 0), S_OK);
  EXPECT_EQ(MsBetween(mark, 0xEE00, 0x0C00), Usb3() ? 300u : 500u);
}

// A board whose version word is below 0x400 runs the older layout: windows in 8-pixel
// units, 512-byte packing blocks, a 12-byte trailer, no 0xEE00 (its frames start with
// the start command); the second revision sets 0xB400 first, and the monochrome
// board's flush does nothing.
TEST_P(FamilyA6FirstDriverTest, AnOlderVersionWordSelectsTheOlderLayout) {
  if (Colour()) GTEST_SKIP() << "always the older layout";
  camsim::Profile profile = *camsim::FindProfile(GetParam().sim.model);
  std::vector<camsim::Responder> answers(profile.responders.begin(), profile.responders.end());
  for (camsim::Responder& r : answers) {
    if (r.address == 0xFEFF) r.value = 0x03FF;
  }
  profile.responders = answers;
  camsim::FrameProfile older = *profile.frame;
  older.trailer = {.length = 12};
  older.start_on_command = true;
  older.width_unit = 8;
  profile.frame = &older;
  cam = &sim.Plug(profile);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CTecA6First>(*GetParam().row, Models().at(GetParam().sim.record),
                                         config.get(), sim.Path(*cam));
  CTecA6First& d = *driver;
  ASSERT_EQ(d.OpenUSB(nullptr), S_OK);
  ASSERT_FALSE(d.NewLayout());
  Stream();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  StartCommand(d);
  EXPECT_EQ(ValuesOf(mark, 0xEE00), (std::vector<uint32_t>{}));
  EXPECT_EQ(ValuesOf(mark, 0xB400),
            Board() == A6Board::kColorRev2 ? std::vector<uint32_t>{7} : std::vector<uint32_t>{});
  EXPECT_EQ(Reg(0xA200), 2048u >> 3);
  EXPECT_EQ(Reg(0xA600), 4u);
  EXPECT_EQ(Reg(0xA800), 10u);
  // A binned line is packed as two: 4096 bytes for 540 lines in 512-byte blocks.
  if (Board() == A6Board::kMono) {
    EXPECT_EQ(Reg(0x5A00), 0x0008u);
    EXPECT_EQ(Reg(0x5C00), 4320u);
    EXPECT_EQ(Reg(0x5E00), 0u);
  } else {
    EXPECT_EQ(Reg(0x5C00), 0x0008u);
    EXPECT_EQ(Reg(0x5E00), 4320u);
    EXPECT_EQ(ValuesOf(mark, 0x5A00), (std::vector<uint32_t>{}));
  }
  const std::vector<PlbFrame> frames = ReadFramesWithTrailer(d, 2, 2048, 1080, 1, 12);
  EXPECT_EQ(frames[0].info.flag & 3u, 0u);  // the short trailer is not decoded
  if (Board() == A6Board::kMono) {
    mark = cam->trace().Mark();
    EXPECT_EQ(d.DdrFlush(), S_OK);
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    EXPECT_EQ(Requests(mark, 0x2A), 0u);
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA6FirstDriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  EXPECT_EQ(
      OpenWithChipId(GetParam().sim.record, GetParam().sim.model, *GetParam().row, 0x294B, 0xFFFF),
      HRESULT(0x8007001F));
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_TRUE(Writes(0, Space::kSonyI2c).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA6FirstDriverTest, ::testing::ValuesIn(kRecordsA6First),
                         testing::A6RecordName<A6FirstRow>);

}  // namespace
}  // namespace ostrel::models::cooled_a
