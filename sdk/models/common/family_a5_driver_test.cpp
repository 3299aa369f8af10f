// Family A5 on its simulated cameras, every class on both records (USB 3 and USB 2):
// open, start at every readout mode in 8-bit and deep formats with frames of the
// programmed window and the 180 MHz time stamps, speed, depth and low-noise changes, a
// region, the counted trigger and the long single frame, conversion gain and full well,
// cooling on the thermal model, stop, and the failures the camera can cause.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/frame_step.h"
#include "camsim/sensor_personality.h"
#include "models/common/family_a5.h"
#include "models/common/sensor_window_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {
namespace {

using camsim::OpKind;
using camsim::Space;
using group2::testing::WriteList;

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const ThreeReadoutRow* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

const Record kRecords[] = {
    {"M13AF", 171, "SIM-M13AF", &kCTecA5Mono, true},
    {"M13AF_USB2", 172, "SIM-M13AF-USB2", &kCTecA5Mono, false},
    {"M1424", 173, "SIM-M1424", &kCTecA5MonoRev4, true},
    {"M1424_USB2", 174, "SIM-M1424-USB2", &kCTecA5MonoRev4, false},
    {"M12BB", 175, "SIM-M12BB", &kCTecA5Color, true},
    {"M12BB_USB2", 176, "SIM-M12BB-USB2", &kCTecA5Color, false},
    {"M1426", 177, "SIM-M1426", &kCTecA5ColorRev4, true},
    {"M1426_USB2", 178, "SIM-M1426-USB2", &kCTecA5ColorRev4, false},
};

constexpr uint8_t kDeepFormat = 2;  // two bytes per sample
constexpr uint32_t kModeSize[3][2] = {{3008, 3008}, {1488, 1500}, {992, 998}};

class FamilyA5DriverTest : public testing::SensorWindowSimTest<CTecThreeReadout, ThreeReadoutRow>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  using Base = testing::SensorWindowSimTest<CTecThreeReadout, ThreeReadoutRow>;

  CTecThreeReadout& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  bool Rev4() const { return GetParam().row->board->board == A5Board::kRev4; }
  const A5Map& M() const { return A5MapOf(*GetParam().row); }
  std::vector<PlbFrame> Frames(CTecThreeReadout& d, size_t n, uint32_t w, uint32_t h, uint32_t bytes) {
    return ReadFrames(d, n, w, h, bytes, buffer_);
  }
  double FramePeriodUs() const {
    const double frame = double(Reg(M().frame_high) << 16 | Reg(M().frame_low));
    return frame * Reg(M().line) / 72.0;
  }
};

TEST_P(FamilyA5DriverTest, OpensOnTheChipIdWithTheBoardsFollowUp) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTecThreeReadout& d = OpenRecord();
  EXPECT_GE(Reads(0, Rev4() ? 0xFF00 : 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, Rev4() ? 0xFFFF : 0xFF00), 0u);
  if (Rev4()) {
    EXPECT_GE(Reads(0, 0xFEFF), 1u);  // the version, once
    EXPECT_EQ(ValuesOf(0, 0x0400), (std::vector<uint32_t>{}));
  } else {
    EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // read at each query instead
    EXPECT_EQ(ValuesOf(0, 0x0400), (std::vector<uint32_t>{2}));
  }
  const size_t mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, Rev4() ? 0x0420 : 0x0300);
  EXPECT_EQ(Reads(mark, 0xFEFF) != 0, !Rev4());
  // First board: reload always; Rev4: the tail light from version 0x0420, no reload.
  EXPECT_EQ(d.GetCaps() & 0x11u, Rev4() ? 0x10u : 0x1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The fourth revision's tail light comes with FPGA version 0x0420; the first board has
// none and always reports the reload bit, whatever its version.
TEST_P(FamilyA5DriverTest, TheTailLightBitFollowsTheVersionWord) {
  for (const uint16_t version : {uint16_t(0x041F), uint16_t(0x0420)}) {
    SCOPED_TRACE(version);
    CTecThreeReadout& d = OpenWithVersion(GetParam().record, GetParam().model, *GetParam().row, version);
    const uint32_t want = Rev4() ? (version >= 0x0420 ? 0x10u : 0u) : 0x1u;
    EXPECT_EQ(d.GetCaps() & 0x11u, want);
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_P(FamilyA5DriverTest, StartsInEveryModeAndDepthAndStreamsTheModesFrame) {
  for (uint8_t mode = 0; mode < 3; ++mode) {
    for (const uint8_t format : {uint8_t(0), kDeepFormat}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << " format " << int(format));
      CTecThreeReadout& d = OpenRecord();
      stream_ = Stream();
      d.m_pixel_format = format;
      const bool deep = format != 0;
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(mode), S_OK);
      ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
      const uint32_t w = kModeSize[mode][0], h = kModeSize[mode][1];
      // The start-up rows, the table of the readout and the full window of the mode.
      EXPECT_EQ(Sensor(0x019E), 0x01u);
      EXPECT_EQ(Sensor(0x00AE), 0x01u);
      EXPECT_EQ(Reg(Rev4() ? 0x1F04 : 0xBF00), 0x9Eu);
      const A5Table table = A5TableOf(mode, deep, d.PlbIsLowNoise());
      EXPECT_EQ(Sensor(0x0001), A5TableList(table).triples()[0].value & 0xFFu);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(M().width), w / 4);
      EXPECT_EQ(Reg(M().height), h);
      EXPECT_EQ(Reg(M().trigger), 0xFFFFu);
      EXPECT_EQ(ValuesOf(mark, 0xEE00), (std::vector<uint32_t>{1}));
      EXPECT_EQ(Sensor(0x067F, mark), 0x00u);  // the full well (off) on every start
      if (mode == 0) {
        EXPECT_EQ(Reg(M().sample_path), deep ? 2u : 1u);
      }
      if (Rev4()) {
        EXPECT_EQ(Reg(0x0400), mode);
        EXPECT_EQ(ValuesOf(mark, 0x1F08), (std::vector<uint32_t>{2}));
        EXPECT_EQ(Reg(0xB600), d.ring_depth());
      } else {
        EXPECT_EQ(ValuesOf(mark, 0x2000),
                  mode == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{mode});
        const std::array<uint16_t, 3> t = A5LineTransfer(w, h, deep);
        EXPECT_EQ(Reg(0x5A00), t[0]);
        EXPECT_EQ(Reg(0x5C00), t[1]);
      }
      EXPECT_EQ(Reg(M().line), A5LineLength(GetParam().usb3, mode, deep, d.PlbIsLowNoise(), 2));
      const std::vector<PlbFrame> frames = Frames(d, 3, w, h, deep ? 2 : 1);
      for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
        EXPECT_EQ(frames[i].info.flag & 3u, 3u);
        // Time stamps at 180 MHz: one frame time apart (the simulator steps in ms).
        EXPECT_NEAR(double(frames[i].info.timestamp - frames[i - 1].info.timestamp),
                    FramePeriodUs(), 1000.0);
      }
      EXPECT_EQ(frames[0].trailer_length, 68u);
      d.StopCamera();
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      stream_.reset();
      driver.reset();
      sim.Unplug(*cam);
    }
  }
}

TEST_P(FamilyA5DriverTest, SpeedDepthLowNoiseAndTheSensorRegisters) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    const uint32_t length = A5LineLength(GetParam().usb3, 0, false, d.PlbIsLowNoise(), level);
    EXPECT_EQ(ValuesOf(mark, M().line), (std::vector<uint32_t>{length}));
    const A5Exposure e = A5ExposureOf(M(), d.PlbGetExpoTime(), length, 3008, 0, d.PlbIsLowNoise());
    EXPECT_EQ(Reg(M().frame_low), e.frame & 0xFFFF);
    EXPECT_EQ(Sensor(0x0016), e.shutter & 0xFF);
  }
  // Deep samples in the full mode: the deep table, the sample path and the transfer.
  d.m_pixel_format = kDeepFormat;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Sensor(0x0001, mark), d.PlbIsLowNoise() ? 0x41u : 0x40u);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(M().sample_path), 2u);
  // Low noise: the full mode rewrites its table and readout code; the binned modes
  // write nothing.
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    ASSERT_EQ(d.SetLowNoise(on), S_OK);
    EXPECT_EQ(Sensor(0x0001), on ? 0x41u : 0x40u);
    EXPECT_EQ(Reg(M().code), on ? 0x11u : 0x13u);
  }
  d.m_pixel_format = 0;
  d.StopCamera();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetLowNoiseInternal(1), S_OK);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  // Conversion gain: HDR writes as high; the full well by the pipeline's setting.
  for (const int32_t cg : {0, 1, 2}) {
    ASSERT_EQ(d.SetConversionGain(cg), S_OK);
    EXPECT_EQ(Sensor(0x002D), cg == 0 ? 0u : 1u);
  }
  for (const uint8_t on : {uint8_t(1), uint8_t(0)}) {
    d.m_high_fullwell = on;
    ASSERT_EQ(d.SetHighFullwell(on), S_OK);
    EXPECT_EQ(Sensor(0x067F), on ? 0x22u : 0x00u);
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA5DriverTest, RegionIsAlignedAndStreamedAtItsSize) {
  CTecThreeReadout& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  const RoiRect r = d.AlignRoi({100, 50, 300, 70});
  EXPECT_EQ(r, (RoiRect{96, 48, 304, 72}));
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(M().width), 208u / 4);
  EXPECT_EQ(Reg(M().height), 24u);
  EXPECT_EQ(Sensor(0x00A6), 96u / 16);
  EXPECT_EQ(Sensor(0x0006), 48u + 15);
  EXPECT_EQ(d.window_height(), 24u);
  std::vector<PlbFrame> frames(2);
  buffer_.assign(208 * 24 + 68, 0);
  for (PlbFrame& f : frames) {
    f.data = buffer_.data();
    f.region_active = 1;
    f.region = {100, 50, 300, 70};
    f.use_effective = 1;
    f.effective = r;
    ASSERT_EQ(d.ReadFrame(f, 3008, 3008, nullptr), 1);
  }
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
}

TEST_P(FamilyA5DriverTest, CountedTriggerFlushesBetweenTheZeroAndTheCount) {
  CTecThreeReadout& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  EXPECT_EQ(Reg(M().trigger), 0u);  // no continuous run in trigger mode
  for (const uint16_t count : {uint16_t(1), uint16_t(3)}) {
    SCOPED_TRACE(count);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(count), S_OK);
    EXPECT_EQ(ValuesOf(mark, M().trigger), (std::vector<uint32_t>{0, count}));
    EXPECT_EQ(ValuesOf(mark, M().long_arm), (std::vector<uint32_t>{0}));
    EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(StreamResets(mark), 1u);
    EXPECT_EQ(Sensor(0x0002, mark),
              GetParam().row->single_frame_mark && count == 1 ? 0x11u : 0x10u);
  }
  const std::vector<PlbFrame> frames = Frames(d, 3, 3008, 3008, 1);
  EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// One frame longer than 5 s: the sensor's long-exposure state, the flush, then the frame
// started and armed; exactly 5 s still takes the normal path.
TEST_P(FamilyA5DriverTest, ASingleFrameAbove5SecondsTakesTheLongPath) {
  CTecThreeReadout& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
  ASSERT_EQ(d.PlbGetExpoTime(), 5000000u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, M().long_arm), (std::vector<uint32_t>{0}));

  ASSERT_EQ(d.SetExpoTime(5000001), S_OK);
  mark = cam->trace().Mark();
  const uint64_t before = win::SteadyMs();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, M().trigger), (std::vector<uint32_t>{0, 1, 0, 1}));
  EXPECT_EQ(ValuesOf(mark, M().long_arm), (std::vector<uint32_t>{1, 1}));
  EXPECT_EQ(Sensor(0x019E, mark), 0x05u);
  EXPECT_EQ(StreamResets(mark), 1u);
  // 10 + 1 + 1 + 30 + 1 + 10 + 5 ms, and the settle where the class has it.
  EXPECT_EQ(win::SteadyMs() - before >= 158, GetParam().row->long_settle);
}

TEST_P(FamilyA5DriverTest, AFailedFlushStillReleasesTheStream) {
  CTecThreeReadout& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_after = 1;  // the hold goes through, the stream reset fails
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.DdrFlush()));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
}

TEST_P(FamilyA5DriverTest, AFailedLowNoiseSwitchIsReturned) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  camsim::Faults faults;
  faults.stall_next = 64;  // every request of the switch fails
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetLowNoiseInternal(1)));
  cam->SetFaults({});
  // A camera that answers again takes the setting.
  EXPECT_EQ(d.SetLowNoiseInternal(1), S_OK);
}

TEST_P(FamilyA5DriverTest, CoolerFanHeaterAndTemperatureOnTheThermalModel) {
  CTecThreeReadout& d = OpenRecord();
  camsim::SensorPersonality* thermal = sim.Personality(*cam);
  ASSERT_NE(thermal, nullptr);
  thermal->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  const uint16_t thermometer = Rev4() ? 0x4000 : 0x8800;
  EXPECT_EQ(ValuesOf(0, thermometer),
            (std::vector<uint32_t>{0, 0}));  // primed while the cooler is off

  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(Rev4() ? 0x4300 : 0x4800), uint32_t(uint16_t(-100)));
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  EXPECT_EQ(Reg(Rev4() ? 0x4200 : 0x4700), 1u);
  win::SleepMs(600000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -100, 5);

  const uint16_t enable = Rev4() ? 0x4D00 : 0x2500, level = Rev4() ? 0x4E00 : 0x2700;
  ASSERT_EQ(d.SetHeat(5), S_OK);  // above 4: as level 1
  EXPECT_EQ(Reg(level), 350u);
  EXPECT_EQ(Reg(enable), 1u);
  ASSERT_EQ(d.SetHeat(4), S_OK);
  EXPECT_EQ(Reg(level), 0u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetHeat(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{enable, 0}}));
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_FALSE(d.cooler_on());
  EXPECT_EQ(Reg(Rev4() ? 0x4200 : 0x4700), 0u);
}

TEST_P(FamilyA5DriverTest, StopsTriggerSensorAndCooler) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Sensor(0x0000, mark), 0x01u);  // standby
  if (Rev4()) {
    EXPECT_EQ(Writes(mark), (WriteList{{0x0100, 0}, {0x4200, 0}, {0x4A00, 0}, {0x4500, 0}}));
  } else {
    EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}, {0x4700, 0}, {0xE000, 0}, {0xF000, 0}}));
  }
  EXPECT_FALSE(d.cooler_on());
}

// A camera that refuses the cooler's switch-on write: the failure comes back and the
// flag stays clear, so the next reading primes the thermometer again.
TEST_P(FamilyA5DriverTest, ARefusedCoolerSwitchIsReturnedAndLeavesTheFlagClear) {
  CTecThreeReadout& d = OpenRecord();
  camsim::Faults faults;
  // The switch-off and the three start-stage writes go through; the switch-on fails.
  faults.stall_after = 4;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
  EXPECT_FALSE(d.cooler_on());
  cam->SetFaults({});
  const size_t mark = cam->trace().Mark();
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(ValuesOf(mark, Rev4() ? 0x4000 : 0x8800), (std::vector<uint32_t>{0, 0}));
}

TEST_P(FamilyA5DriverTest, AChipIdThatNeverComesFailsTheOpenWithoutAWrite) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x1290,
                           Rev4() ? 0xFF00 : 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA5DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ostrel::models::cooled_a
