// Family A10 on its simulated cameras, every class on both records (USB 3 and USB 2):
// open, start at every readout in 8-bit and deep formats with frames of the programmed
// window (a region at full resolution) and the 180 MHz time stamps, speed, depth and
// low-noise changes, a region, the three single-frame sequences and the counted
// trigger, conversion gain with and without a pipeline, full well, cooling on the
// thermal model, stop, and the failures the camera can cause.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/frame_step.h"
#include "camsim/sensor_personality.h"
#include "models/common/family_a10.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {
namespace {

using camsim::OpKind;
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
    {"M12BF", 211, "SIM-M12BF", &kCTecA10Mono, true},
    {"M12BF_USB2", 212, "SIM-M12BF-USB2", &kCTecA10Mono, false},
    {"M1428", 213, "SIM-M1428", &kCTecA10MonoRev4, true},
    {"M1428_USB2", 214, "SIM-M1428-USB2", &kCTecA10MonoRev4, false},
    {"M12B7", 215, "SIM-M12B7", &kCTecA10Color, true},
    {"M12B7_USB2", 216, "SIM-M12B7-USB2", &kCTecA10Color, false},
    {"M13DA", 217, "SIM-M13DA", &kCTecA10ColorRev4, true},
    {"M13DA_USB2", 218, "SIM-M13DA-USB2", &kCTecA10ColorRev4, false},
};

constexpr uint8_t kDeepFormat = 2;  // two bytes per sample
constexpr uint32_t kReadoutSize[3][2] = {{6224, 4168}, {3104, 2084}, {2064, 1386}};
// At full resolution the frames are read through a region (the whole frame is 52 MB deep).
constexpr RoiRect kFullRegion{1024, 512, 1664, 992};

class FamilyA10DriverTest : public testing::SensorWindowSimTest<CTecThreeReadout, ThreeReadoutRow>,
                            public ::testing::WithParamInterface<Record> {
 protected:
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
  // Trigger mode, started at `mode`, the exposure `time_us`.
  CTecThreeReadout& StartTriggered(uint8_t mode, uint32_t time_us) {
    CTecThreeReadout& d = OpenRecord();
    d.m_trigger_mode = 1;
    EXPECT_EQ(d.StartCamera(mode), S_OK);
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));
    EXPECT_EQ(d.SetExpoTime(time_us), S_OK);
    EXPECT_EQ(d.PlbGetExpoTime(), time_us);
    return d;
  }
};

TEST_P(FamilyA10DriverTest, OpensOnTheChipIdWithTheBoardsFollowUp) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTecThreeReadout& d = OpenRecord();
  EXPECT_GE(Reads(0, Rev4() ? 0xFF00 : 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, Rev4() ? 0xFFFF : 0xFF00), 0u);
  if (Rev4()) {
    EXPECT_GE(Reads(0, 0xFEFF), 1u);  // the version, once
    EXPECT_EQ(ValuesOf(0, 0x0400), (std::vector<uint32_t>{}));
  } else {
    EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // read at each query instead
    EXPECT_EQ(ValuesOf(0, 0x0400), (std::vector<uint32_t>{1}));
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

TEST_P(FamilyA10DriverTest, TheTailLightBitFollowsTheVersionWord) {
  for (const uint16_t version : {uint16_t(0x041F), uint16_t(0x0420)}) {
    SCOPED_TRACE(version);
    CTecThreeReadout& d = OpenWithVersion(GetParam().record, GetParam().model, *GetParam().row, version);
    EXPECT_EQ(d.GetCaps() & 0x11u, Rev4() ? (version >= 0x0420 ? 0x10u : 0u) : 0x1u);
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_P(FamilyA10DriverTest, StartsAtEveryReadoutAndDepthAndStreamsItsWindow) {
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
      uint32_t w = kReadoutSize[mode][0], h = kReadoutSize[mode][1];
      // The start-up block, the readout's table and full window, the stream started once.
      EXPECT_EQ(Sensor(0x01EE, mark), 0x01u);
      EXPECT_EQ(Sensor(0x0051, mark), 0x08u);
      EXPECT_EQ(Sensor(0x0000, mark), 0x04u);  // the sensor out of standby
      EXPECT_EQ(Reg(Rev4() ? 0x1F04 : 0xBF00), 0xEEu);
      EXPECT_EQ(Reg(Rev4() ? 0x1F09 : 0xBD00), 0u);
      EXPECT_EQ(Sensor(0x0001, mark), A10TableList(A10TableOf(mode, deep, d.PlbIsLowNoise())).triples()[0].value & 0xFFu);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(M().mode), mode);
      EXPECT_EQ(Reg(M().width), w / 4);
      EXPECT_EQ(Reg(M().height), h);
      EXPECT_EQ(ValuesOf(mark, M().trigger), (std::vector<uint32_t>{0xFFFF}));
      EXPECT_EQ(ValuesOf(mark, 0xEE00), (std::vector<uint32_t>{1}));
      EXPECT_EQ(Sensor(0x067F, mark), 0x00u);  // the full well (off) on every start
      if (mode == 0) {
        EXPECT_EQ(Reg(M().sample_path), deep ? 3u : 1u);
      }
      if (Rev4()) {
        EXPECT_EQ(ValuesOf(mark, 0x1F08), (std::vector<uint32_t>{1}));
        EXPECT_EQ(Reg(0xB600), d.ring_depth());
        EXPECT_EQ(Reg(0x1A00), 2000u);
      } else {
        EXPECT_EQ(Reg(0x1D00), deep ? 2000u : 400u);
      }
      EXPECT_EQ(Reg(M().line), A10LineLength(GetParam().usb3, mode, deep, d.PlbIsLowNoise(), d.m_speed));
      if (mode == 0) {
        d.WriteRoiRegisters(d.AlignRoi(kFullRegion));
        w = uint32_t(kFullRegion.right - kFullRegion.left);
        h = uint32_t(kFullRegion.bottom - kFullRegion.top);
        EXPECT_EQ(Reg(M().width), w / 4);
      }
      const std::vector<PlbFrame> frames = Frames(d, 3, w, h, deep ? 2 : 1);
      testing::ExpectFramesInSequence(frames, FramePeriodUs());
      d.StopCamera();
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      stream_.reset();
      driver.reset();
      sim.Unplug(*cam);
    }
  }
}

TEST_P(FamilyA10DriverTest, SpeedDepthLowNoiseAndTheSensorRegisters) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const bool ln = d.PlbIsLowNoise();
  for (const uint16_t level : {uint16_t(0), uint16_t(4), uint16_t(9)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    const uint32_t length = A10LineLength(GetParam().usb3, 0, false, ln, level);
    EXPECT_EQ(ValuesOf(mark, M().line), (std::vector<uint32_t>{length}));
    EXPECT_EQ(d.line_length(), length);
    // The exposure again at the new line length, from the window's height.
    const A10Exposure e = A10ExposureOf(M(), d.PlbGetExpoTime(), length, 4168, A10TwoLineStep(0, ln));
    EXPECT_EQ(Reg(M().frame_low), e.frame & 0xFFFF);
    EXPECT_EQ(Sensor(0x0018), e.shutter & 0xFF);
  }
  // Deep samples at full resolution: the deep table, the depth path and flag, the window again.
  d.m_pixel_format = kDeepFormat;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Sensor(0x0002, mark), 0x80u);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(M().sample_path), 3u);
  EXPECT_EQ(ValuesOf(mark, M().height).back(), 4168u);
  // Low noise at full resolution: the table and readout code, and the speed again (deep
  // USB 3 lines double).
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetLowNoise(on), S_OK);
    EXPECT_EQ(Sensor(0x02D3, mark), on ? 0x01u : 0x00u);
    EXPECT_EQ(Sensor(0x0677, mark), on ? 0x33u : 0x11u);
    EXPECT_EQ(Reg(M().code), on ? 0x2Bu : 0x2Du);
    EXPECT_EQ(Reg(M().line), A10LineLength(GetParam().usb3, 0, true, on, d.m_speed));
  }
  // The binned readouts write nothing for low noise.
  d.m_pixel_format = 0;
  d.StopCamera();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetLowNoiseInternal(1), S_OK);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  // Gain 794 and the conversion gain: the band's high bit stays with the conversion gain.
  ASSERT_EQ(d.SetExpoGainInternal(794), S_OK);
  EXPECT_EQ(Sensor(0x004F), 0x04u);
  for (const uint8_t on : {uint8_t(1), uint8_t(0)}) {
    d.m_high_fullwell = on;
    ASSERT_EQ(d.SetHighFullwell(on), S_OK);
    EXPECT_EQ(Sensor(0x067F), on ? 0x22u : 0x00u);
  }
  ASSERT_EQ(d.SetBlackLevel(5), S_OK);
  EXPECT_EQ(Sensor(0x0043), 5u);
  EXPECT_EQ(Sensor(0x0042), 0x80u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The conversion gain takes the pipeline's gain; before any pipeline exists it takes
// 100 % instead of dividing by a missing gain.
TEST_P(FamilyA10DriverTest, ConversionGainWithAndWithoutAPipeline) {
  // Opened only: no pipeline object yet.
  CTecThreeReadout& d = OpenWithVersion(GetParam().record, GetParam().model, *GetParam().row, 0x0420);
  ASSERT_EQ(d.pipeline(), nullptr);
  for (const int32_t cg : {1, 2, 0}) {
    SCOPED_TRACE(cg);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetConversionGain(cg), S_OK);
    EXPECT_EQ(Writes(mark, camsim::Space::kSensor), (WriteList{{0x002F, cg != 0 ? 1u : 0u}}));
    EXPECT_TRUE(Writes(mark).empty());
  }
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_NE(d.pipeline(), nullptr);
  ASSERT_EQ(d.SetExpoGain(800), S_OK);
  for (const int32_t cg : {0, 2}) {
    SCOPED_TRACE(cg);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetConversionGain(cg), S_OK);
    // 800 % is in the high band; only sensor 0x002F is written.
    EXPECT_EQ(Writes(mark, camsim::Space::kSensor), (WriteList{{0x002F, 0x10u | (cg != 0 ? 1u : 0u)}}));
    EXPECT_TRUE(Writes(mark).empty());
  }
}

TEST_P(FamilyA10DriverTest, RegionIsAlignedAndStreamedAtItsSize) {
  CTecThreeReadout& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  EXPECT_EQ(d.AlignRoi({0, 0, 0, 0}), (RoiRect{0, 0, 6224, 4168}));
  const RoiRect r = d.AlignRoi({100, 10, 150, 20});
  EXPECT_EQ(r, (RoiRect{96, 8, 192, 40}));
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(M().width), 96u / 4);
  EXPECT_EQ(Reg(M().height), 32u);
  EXPECT_EQ(Sensor(0x0008), 8u + 25);
  EXPECT_EQ(Sensor(0x000A), 32u + 40);
  if (Rev4()) {
    EXPECT_EQ(Sensor(0x00A8), 96u / 16);
    EXPECT_EQ(Reg(M().start), 6u);
  } else {
    EXPECT_EQ(Reg(M().start), (96u + 24) / 4);
  }
  EXPECT_EQ(d.window_height(), 32u);
  // The exposure follows the new window height.
  EXPECT_EQ(Reg(M().frame_low), A10ExposureOf(M(), d.PlbGetExpoTime(), d.line_length(), 32, A10TwoLineStep(0, d.PlbIsLowNoise())).frame);
  std::vector<PlbFrame> frames(2);
  buffer_.assign(96 * 32 + 68, 0);
  for (PlbFrame& f : frames) {
    f.data = buffer_.data();
    f.region_active = 1;
    f.region = {100, 10, 150, 20};
    f.use_effective = 1;
    f.effective = r;
    ASSERT_EQ(d.ReadFrame(f, 6224, 4168, nullptr), 1);
  }
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
}

TEST_P(FamilyA10DriverTest, CountedTriggerFlushesBetweenTheZeroAndTheCount) {
  CTecThreeReadout& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  ASSERT_EQ(d.StartCamera(1), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  // No continuous run in trigger mode; the fourth revision only enables the stream.
  if (Rev4()) {
    EXPECT_EQ(Writes(mark), (WriteList{{0xEE00, 1}}));
  }
  EXPECT_EQ(Reg(M().trigger), 0u);
  ASSERT_EQ(d.SetExpoTime(100000), S_OK);
  for (const uint16_t count : {uint16_t(1), uint16_t(3)}) {
    SCOPED_TRACE(count);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(count), S_OK);
    EXPECT_EQ(ValuesOf(mark, M().trigger), (std::vector<uint32_t>{0, count}));
    EXPECT_EQ(ValuesOf(mark, M().long_arm), (std::vector<uint32_t>{0}));
    EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(StreamResets(mark), 1u);
    EXPECT_EQ(Sensor(0x0003, mark), 0x10u);
  }
  const std::vector<PlbFrame> frames = Frames(d, 3, 3104, 2084, 1);
  EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// One frame of up to 5 s: the sensor held for one counted frame, the memory flushed, the
// frame counted again.
TEST_P(FamilyA10DriverTest, ASingleFrameUpTo5SecondsIsFlushedAndCountedAgain) {
  for (const uint32_t time : {200001u, 1000000u, 5000000u}) {
    SCOPED_TRACE(time);
    CTecThreeReadout& d = StartTriggered(1, time);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_EQ(ValuesOf(mark, M().trigger), (std::vector<uint32_t>{0, 1, 0, 1}));
    EXPECT_EQ(ValuesOf(mark, M().long_arm), (std::vector<uint32_t>{0}));
    EXPECT_EQ(Sensor(0x0000, mark), 0x00u);
    EXPECT_EQ(Sensor(0x01EE, mark), 0x01u);
    EXPECT_EQ(StreamResets(mark), 1u);
    driver.reset();
    sim.Unplug(*cam);
  }
}

// A frame of 6 s: the long sequence holds the sensor, flushes, releases the frame and ends
// with the exit list (the sensor back in its run state, the sequence flag set); the frame
// then arrives.
TEST_P(FamilyA10DriverTest, ASixSecondFrameRunsTheLongSequenceAndArrives) {
  CTecThreeReadout& d = StartTriggered(1, 6000000);
  stream_ = Stream();
  const size_t mark = cam->trace().Mark();
  const uint64_t before = win::SteadyMs();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  // 10 + 1 + 30 + 1 + 10 + 5 + 100 ms at least (the flush's own 1 ms included).
  EXPECT_GE(win::SteadyMs() - before, 157u);
  EXPECT_EQ(ValuesOf(mark, M().trigger), (std::vector<uint32_t>{0, 1, 0, 1}));
  EXPECT_EQ(ValuesOf(mark, M().long_arm), (std::vector<uint32_t>{0, 1, 1}));
  EXPECT_EQ(Sensor(0x0003, mark), 0x11u);
  EXPECT_EQ(Sensor(0x01EE, mark), 0x05u);
  // The exit list closes the sequence: the sensor's run state, then the flag.
  const auto ops = cam->trace().Since(mark, OpKind::kRegisterWrite);
  ASSERT_GE(ops.size(), 2u);
  const camsim::Op& run = ops[ops.size() - 2];
  const bool run_state = (run.space == camsim::Space::kSensor && run.address == 0x01EE && run.value == 0x05) ||
                         (run.space == camsim::Space::kRegister && run.address == 0x1001 && run.value == 0xEE05);
  EXPECT_TRUE(run_state) << std::hex << run.address << " = " << run.value;
  EXPECT_EQ(ops.back().space, camsim::Space::kRegister);
  EXPECT_EQ(ops.back().address, M().long_arm);
  EXPECT_EQ(ops.back().value, 1u);
  EXPECT_EQ(StreamResets(mark), 1u);
  const std::vector<PlbFrame> frames = Frames(d, 1, 3104, 2084, 1);
  EXPECT_EQ(frames[0].info.flag & 3u, 3u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA10DriverTest, AFailedFlushEndsTheTriggerAndStillReleasesTheStream) {
  CTecThreeReadout& d = StartTriggered(1, 100000);
  camsim::Faults faults;
  faults.stall_after = 6;  // the list goes through; the flush's hold goes, its reset fails
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(3)));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(ValuesOf(mark, M().trigger), (std::vector<uint32_t>{0}));  // the count never written
}

TEST_P(FamilyA10DriverTest, AFailedLowNoiseSwitchIsReturned) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  camsim::Faults faults;
  faults.stall_next = 400;  // every request of the switch fails
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetLowNoiseInternal(1)));
  cam->SetFaults({});
  EXPECT_EQ(d.SetLowNoiseInternal(1), S_OK);
}

TEST_P(FamilyA10DriverTest, CoolerFanHeaterAndTemperatureOnTheThermalModel) {
  CTecThreeReadout& d = OpenRecord();
  camsim::SensorPersonality* thermal = sim.Personality(*cam);
  ASSERT_NE(thermal, nullptr);
  thermal->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  const uint16_t thermometer = Rev4() ? 0x4000 : 0x8800;
  EXPECT_EQ(ValuesOf(0, thermometer), (std::vector<uint32_t>{0, 0}));  // primed while the cooler is off

  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(Rev4() ? 0x4300 : 0x4800), uint32_t(uint16_t(-100)));
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  EXPECT_EQ(Reg(Rev4() ? 0x4200 : 0x4700), 1u);
  win::SleepMs(600000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -100, 5);

  const uint16_t enable = Rev4() ? 0x4D00 : 0x2500, level = Rev4() ? 0x4E00 : 0x2700;
  struct Heat {
    int32_t level;
    uint32_t value;
  };
  for (const Heat& h : {Heat{1, 350}, Heat{2, 250}, Heat{3, 150}, Heat{4, Rev4() ? 50u : 0u}, Heat{7, 350}}) {
    SCOPED_TRACE(h.level);
    ASSERT_EQ(d.SetHeat(h.level), S_OK);
    EXPECT_EQ(Reg(level), h.value);
    EXPECT_EQ(Reg(enable), 1u);
  }
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetHeat(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{enable, 0}}));
  // A non-zero speed only keeps the fan on.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(3), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{Rev4() ? 0x4900u : 0xB100u, 0}}));
  EXPECT_TRUE(d.cooler_on());
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_FALSE(d.cooler_on());
  EXPECT_EQ(Reg(Rev4() ? 0x4200 : 0x4700), 0u);
  if (Rev4()) {
    EXPECT_EQ(d.SetLedState(0, 2, 0), E_NOTIMPL);
    ASSERT_EQ(d.SetTaillight(1), S_OK);
    EXPECT_EQ(Reg(0x2000), 1u);
  } else {
    EXPECT_EQ(d.SetTaillight(1), E_NOTIMPL);
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA10DriverTest, StopsTheSensorAndOnTheFirstBoardTheCooler) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Sensor(0x0000, mark), 0x01u);  // standby
  if (Rev4()) {
    EXPECT_EQ(Writes(mark), (WriteList{{0x0100, 0}}));
    EXPECT_TRUE(d.cooler_on());  // the cooler keeps running
  } else {
    EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}, {0x4700, 0}, {0xE000, 0}, {0xF000, 0}}));
    EXPECT_FALSE(d.cooler_on());
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A camera that refuses the cooler's switch-on write: the failure comes back and the flag
// stays clear, so the next reading primes the thermometer again.
TEST_P(FamilyA10DriverTest, ARefusedCoolerSwitchIsReturnedAndLeavesTheFlagClear) {
  CTecThreeReadout& d = OpenRecord();
  ExpectARefusedCoolerSwitchLeavesTheFlagClear(d, Rev4() ? 0x4000 : 0x8800);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
}

TEST_P(FamilyA10DriverTest, AChipIdThatNeverComesFailsTheOpenWithoutAWrite) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x1290, Rev4() ? 0xFF00 : 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA10DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_a
