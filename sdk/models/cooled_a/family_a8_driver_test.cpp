// Family A8 on its simulated cameras, every class on both records (USB 3 and USB 2):
// open, start at every resolution in 8-bit and deep formats with frames of the
// programmed window and the board's time stamps, speed and depth changes, a region,
// the counted trigger and the long single frame, cooling on the thermal model, stop,
// and the failures the camera can cause (a chip id that never comes, refused writes).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/frame_step.h"
#include "camsim/sensor_personality.h"
#include "models/common/family_a8.h"
#include "models/cooled_a/family_a8_a12_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {
namespace {

using camsim::OpKind;
using group2::testing::WriteList;

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const A8Row* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

const Record kRecords[] = {
    {"M11D2", 199, "SIM-M11D2", &kCTecA8Mono, true},
    {"M11D2_USB2", 200, "SIM-M11D2-USB2", &kCTecA8Mono, false},
    {"M1445", 201, "SIM-M1445", &kCTecA8MonoRev4, true},
    {"M1445_USB2", 202, "SIM-M1445-USB2", &kCTecA8MonoRev4, false},
    {"M1114", 203, "SIM-M1114", &kCTecA8Color, true},
    {"M1114_USB2", 204, "SIM-M1114-USB2", &kCTecA8Color, false},
    {"M1443", 205, "SIM-M1443", &kCTecA8ColorRev4, true},
    {"M1443_USB2", 206, "SIM-M1443-USB2", &kCTecA8ColorRev4, false},
};

// The board's registers, by role.
struct Map {
  uint16_t chip, version, width, height, count, frame_high, frame_low, line, mode, long_ctl;
  double clock_mhz;
};
constexpr Map kFirstMap{0xFFFF, 0xFEFF, 0xA200, 0xA400, 0x0A00, 0x4000, 0x5000, 0x8000, 0x2000, 0xB600, 48.0};
constexpr Map kRev4Map{0xFF00, 0xFE00, 0x0800, 0x0900, 0x0100, 0x0500, 0x0600, 0x0700, 0x0400, 0x1F03, 49.0};

struct Size {
  uint32_t w, h;
};
constexpr Size kResolutions[] = {{5440, 3648}, {4096, 2160}, {2736, 1824}, {1824, 1216}};

constexpr uint8_t kDeepFormat = 2;  // two bytes per sample
// One register read is two read requests on the wire (the second answers).
constexpr size_t kRequestsPerVersionRead = 2;

class FamilyA8DriverTest : public testing::A8A12SimTest<CTecA8, A8Row>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  using Base = testing::A8A12SimTest<CTecA8, A8Row>;

  CTecA8& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  bool Rev4() const { return GetParam().row->board == A8Board::kRev4; }
  const Map& M() const { return Rev4() ? kRev4Map : kFirstMap; }
  std::vector<PlbFrame> Frames(CTecA8& d, size_t n, uint32_t w, uint32_t h, uint32_t bytes) {
    return ReadFrames(d, n, w, h, bytes, buffer_, 68);
  }
  // The frame time the camera holds: frame length x line length at the board's clock.
  double FramePeriodUs() const {
    const double v = double(Reg(M().frame_high) << 16 | Reg(M().frame_low));
    return v * Reg(M().line) / M().clock_mhz;
  }
  void Restart() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
  }
};

TEST_P(FamilyA8DriverTest, OpensOnTheChipIdAndKeepsTheVersionWord) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTecA8& d = OpenRecord();
  EXPECT_GE(Reads(0, M().chip), 1u);
  EXPECT_EQ(Reads(0, Rev4() ? 0xFFFF : 0xFF00), 0u);
  EXPECT_EQ(Reads(0, M().version), kRequestsPerVersionRead);
  const size_t mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, Rev4() ? 0x0420 : 0x0300);
  // Only the colour fourth revision asks the camera again.
  EXPECT_EQ(Reads(mark, 0xFE00), GetParam().row->keeps_offsets ? kRequestsPerVersionRead : 0u);
  // Fourth revision: reload and the 0x4000 bit always, the tail light from 0x0420.
  EXPECT_EQ(d.GetCaps() & 0x4011u, Rev4() ? 0x4011u : 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA8DriverTest, StartsAtEveryResolutionInBothDepthsAndStreamsWithTheBoardsTimeStamps) {
  for (uint8_t index = 0; index < 4; ++index) {
    for (const uint8_t format : {uint8_t(0), kDeepFormat}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(index) << " format " << int(format));
      CTecA8& d = OpenRecord();
      stream_ = Stream();
      d.m_pixel_format = format;
      const bool deep = format == kDeepFormat;
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(index), S_OK);
      ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
      const Size s = kResolutions[index];
      EXPECT_EQ(Reg(M().width), s.w / 4);
      EXPECT_EQ(Reg(M().height), s.h);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      static constexpr uint32_t kRev4Codes[] = {0, 3, 1, 2};
      EXPECT_EQ(Reg(M().mode), Rev4() ? kRev4Codes[index] : uint32_t(index));
      EXPECT_EQ(Reg(M().count), 0xFFFFu);
      EXPECT_EQ(ValuesOf(mark, 0xEE00), (std::vector<uint32_t>{1}));
      // The operating set-up reached the sensor, and the release.
      EXPECT_EQ(Sensor(0x0058, mark), 0x37u);
      EXPECT_EQ(Sensor(0x065E, mark), 0x01u);
      EXPECT_EQ(Sensor(0x0001, mark), 0x11u);
      // The line length of the record's speed (3) at this depth and window.
      EXPECT_EQ(Reg(M().line), uint32_t(A8LineLength(3, index, GetParam().usb3, deep, s.w)));
      if (Rev4()) {
        EXPECT_EQ(ValuesOf(mark, 0x1F09), (std::vector<uint32_t>{1}));
        EXPECT_EQ(Reg(0xB600), d.ring_depth());
        EXPECT_EQ(Reg(0xB800), A8FrameMemoryOf(s.w, s.h, deep, false).ring.slot_bytes & 0xFFF8);
      } else {
        EXPECT_EQ(Reg(0x5A00), A8LineTransfer(s.w, s.h, deep)[0]);
        EXPECT_EQ(Reg(0x5C00), A8LineTransfer(s.w, s.h, deep)[1]);
        EXPECT_EQ(Reg(0xE800), 1u);
      }
      const std::vector<PlbFrame> frames = Frames(d, index == 0 ? 3 : 2, s.w, s.h, deep ? 2 : 1);
      for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
        EXPECT_EQ(frames[i].info.flag & 3u, 3u);
        // Time stamps in microseconds through the board's divisor: one frame time apart.
        EXPECT_NEAR(double(frames[i].info.timestamp - frames[i - 1].info.timestamp), FramePeriodUs(), 1000.0);
      }
      EXPECT_EQ(frames[0].trailer_length, 68u);
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Restart();
    }
  }
}

TEST_P(FamilyA8DriverTest, SpeedAndDepthWriteTheirRegistersAndTheExposureFollows) {
  CTecA8& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3), uint16_t(5)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    const int32_t length = A8LineLength(level, 0, GetParam().usb3, false, 5440);
    EXPECT_EQ(ValuesOf(mark, M().line), (std::vector<uint32_t>{uint32_t(length)}));
    EXPECT_EQ(d.line_length(), length);
    const A8Exposure e = A8ExposureOf(GetParam().row->board, d.PlbGetExpoTime(), length, 0, 3648);
    EXPECT_EQ(Reg(M().frame_low), e.frame & 0xFFFF);
    EXPECT_EQ(Sensor(0x000B), e.shutter & 0xFF);
  }
  d.m_pixel_format = kDeepFormat;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  // The window writers stop the trigger (two resets), settle (one) and restart the
  // continuous run (two more).
  EXPECT_EQ(StreamResets(mark), !Rev4() ? 5u : GetParam().row->keeps_offsets ? 6u : 1u);
  if (!Rev4()) {
    // The full mode's depth rows, then the window again with the deep transfer, and
    // the continuous run restarted.
    EXPECT_EQ(Sensor(0x0005, mark), 0x03u);
    EXPECT_EQ(Sensor(0x0006, mark), 0x30u);
    EXPECT_EQ(Reg(0x5A00), 0x1015u);
    EXPECT_EQ(Reg(0xE800), 1u);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  } else if (GetParam().row->keeps_offsets) {
    // Colour: speed, frame memory and window follow the depth.
    EXPECT_EQ(ValuesOf(mark, 0xB200).front(), 1u);
    EXPECT_EQ(ValuesOf(mark, 0x0700).size(), 2u);
    EXPECT_EQ(Reg(0xB800), A8FrameMemoryOf(5440, 3648, true, false).ring.slot_bytes & 0xFFF8);
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);  // video runs again after the window
  } else {
    // Monochrome: the held stream, the full mode's depth rows and nothing else.
    EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(Sensor(0x0005, mark), 0x03u);
    EXPECT_TRUE(ValuesOf(mark, 0x0700).empty());
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA8DriverTest, DepthOutsideTheFullModeLeavesTheSensorModeAlone) {
  CTecA8& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  d.m_pixel_format = kDeepFormat;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Sensor(0x0005, mark), 0xFFFFu);
  EXPECT_EQ(Reg(0x0200), 1u);
}

TEST_P(FamilyA8DriverTest, RegionIsAlignedAndWrittenAtItsOffsets) {
  CTecA8& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  const RoiRect r = d.AlignRoi({100, 40, 600, 300});
  EXPECT_EQ(r, Rev4() ? (RoiRect{96, 32, 608, 304}) : (RoiRect{96, 40, 600, 300}));
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
  EXPECT_EQ(Reg(M().width), w / 4);
  EXPECT_EQ(Reg(M().height), h);
  if (Rev4()) {
    EXPECT_EQ(Reg(0x0A00), (96u + 92) >> 2);
    EXPECT_EQ(Reg(0x0B00), 32u + 41);
  } else {
    EXPECT_EQ(Reg(0xA600), 96u / 4 + 30);
    EXPECT_EQ(Sensor(0x006F, mark), 40u);
    EXPECT_EQ(Sensor(0x0071, mark), (3648u - h) / 2 & 0xFF);
  }
  // Both boards stop the trigger around the window and run video again: a fourth
  // revision left stopped would hold a region applied at start for good.
  EXPECT_EQ(ValuesOf(mark, M().count).front(), 0u);
  EXPECT_EQ(Reg(M().count), 0xFFFFu);
  EXPECT_EQ(d.frame_rows(), h);
  const std::vector<PlbFrame> frames = Frames(d, 2, w, h, 1);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
  // All zero: the full frame again.
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(M().width), 5440u / 4);
  EXPECT_EQ(Reg(M().height), 3648u);
}

TEST_P(FamilyA8DriverTest, InTriggerModeAWindowLeavesTheTriggerStopped) {
  CTecA8& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 512, 512}));
  EXPECT_EQ(Reg(M().height), 512u);
  for (const uint32_t v : ValuesOf(mark, M().count)) EXPECT_EQ(v, 0u);
}

TEST_P(FamilyA8DriverTest, CountedTriggerStopsResetsRestartsThenCounts) {
  CTecA8& d = OpenRecord();
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  // Stop: the stop list, the reset, the restart, and the same once more.
  EXPECT_EQ(ValuesOf(mark, M().count), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(StreamResets(mark), 3u);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  EXPECT_EQ(Reg(M().count), 0u);  // no continuous run in trigger mode
  for (const uint16_t count : {uint16_t(1), uint16_t(3)}) {
    SCOPED_TRACE(count);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(count), S_OK);
    EXPECT_EQ(ValuesOf(mark, M().count), (std::vector<uint32_t>{0, count}));
    EXPECT_EQ(StreamResets(mark), 1u);
    EXPECT_FALSE(d.long_exposure());
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// One frame longer than 5 s runs the sensor's long-exposure mode; the next short
// trigger leaves it through the exit list; exactly 5 s is an ordinary trigger.
TEST_P(FamilyA8DriverTest, ASixSecondFrameArrivesAndTheNextShortTriggerRunsTheExitList) {
  CTecA8& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_FALSE(d.long_exposure());
  EXPECT_EQ(ValuesOf(mark, M().count), (std::vector<uint32_t>{0, 1}));

  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  ASSERT_EQ(d.PlbGetExpoTime(), 6000000u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_TRUE(d.long_exposure());
  // Arm: 0, 1, 0; start: 1. The long-exposure control set twice, the sensor started.
  EXPECT_EQ(ValuesOf(mark, M().count), (std::vector<uint32_t>{0, 1, 0, 1}));
  EXPECT_EQ(ValuesOf(mark, M().long_ctl), (std::vector<uint32_t>{1, 1}));
  EXPECT_EQ(Sensor(0x0000, mark), 0x10u);
  EXPECT_EQ(StreamResets(mark), 1u);
  const std::vector<PlbFrame> frames = Frames(d, 1, 5440, 3648, 1);
  EXPECT_EQ(frames[0].info.flag & 3u, 3u);

  ASSERT_EQ(d.SetExpoTime(1000000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_FALSE(d.long_exposure());
  // The exit list (control 0, sensor 0x0008 and 0x0000 cleared) before the counter.
  // (Single sensor writes reach the sensor through the window's own space.)
  const WriteList w = Writes(mark);
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w[0], (std::pair<uint32_t, uint32_t>{M().long_ctl, 0}));
  EXPECT_EQ(w[1], (std::pair<uint32_t, uint32_t>{M().count, 0}));
  const WriteList sensor = Writes(mark, camsim::Space::kSensor);
  ASSERT_GE(sensor.size(), 2u);
  EXPECT_EQ(sensor[0], (std::pair<uint32_t, uint32_t>{0x0008, 0x00}));
  EXPECT_EQ(sensor[1], (std::pair<uint32_t, uint32_t>{0x0000, 0x00}));
  EXPECT_EQ(ValuesOf(mark, M().count), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// One microsecond above 5 s is a long exposure already.
TEST_P(FamilyA8DriverTest, TheLongModeStartsAbove5Seconds) {
  CTecA8& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  ASSERT_EQ(d.SetExpoTime(5000001), S_OK);
  ASSERT_EQ(d.PlbGetExpoTime(), 5000001u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_TRUE(d.long_exposure());
  EXPECT_EQ(ValuesOf(mark, M().count), (std::vector<uint32_t>{0, 1, 0, 1}));
  EXPECT_EQ(ValuesOf(mark, M().long_ctl), (std::vector<uint32_t>{1, 1}));
}

TEST_P(FamilyA8DriverTest, ContinuousAtSixSecondsRunsTheStopOnceAndNoLongList) {
  CTecA8& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, M().count), (std::vector<uint32_t>{0, 0xFFFF}));
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(ValuesOf(mark, M().long_ctl), (std::vector<uint32_t>{0}));  // the stop list's only
  EXPECT_FALSE(d.long_exposure());
}

// The long-exposure mode takes one frame: a count it cannot honour is refused and
// nothing reaches the camera.
TEST_P(FamilyA8DriverTest, ACountAboveOneAtSixSecondsIsRefusedAndWritesNothing) {
  CTecA8& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  for (const uint16_t count : {uint16_t(2), uint16_t(5), uint16_t(0xFFFE)}) {
    SCOPED_TRACE(count);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SoftwareTrigger(count), E_INVALIDARG);
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    EXPECT_EQ(StreamResets(mark), 0u);
  }
}

TEST_P(FamilyA8DriverTest, AFailedTriggerWriteIsReturnedAndTheCountNeverWritten) {
  CTecA8& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(3)));
  cam->SetFaults({});
  for (const uint32_t v : ValuesOf(mark, M().count)) EXPECT_NE(v, 3u);
}

TEST_P(FamilyA8DriverTest, CoolerFanHeaterAndTemperatureOnTheThermalModel) {
  CTecA8& d = OpenRecord();
  camsim::SensorPersonality* thermal = sim.Personality(*cam);
  ASSERT_NE(thermal, nullptr);
  int16_t tenths = 0;
  thermal->SetSensorTemperature(-20.0);  // the register reads 0xFF38
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, -200);
  thermal->SetSensorTemperature(20.0);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  const uint16_t thermometer = Rev4() ? 0x4000 : 0x6000;
  EXPECT_EQ(ValuesOf(0, thermometer), (std::vector<uint32_t>{0, 0, 0, 0}));  // primed while off, each time

  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(Rev4() ? 0x4300 : 0x2600), uint32_t(uint16_t(-100)));
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  EXPECT_EQ(Reg(Rev4() ? 0x4200 : 0x2700), 1u);
  win::SleepMs(600000);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -100, 5);
  EXPECT_TRUE(ValuesOf(mark, thermometer).empty());  // no priming while cooling

  if (Rev4()) {
    struct Level {
      int32_t level;
      uint32_t value;
    };
    for (const Level l : {Level{1, 350}, Level{2, 250}, Level{3, 150}, Level{4, 0}, Level{9, 350}}) {
      SCOPED_TRACE(l.level);
      ASSERT_EQ(d.SetHeat(l.level), S_OK);
      EXPECT_EQ(Reg(0x4E00), l.value);
      EXPECT_EQ(Reg(0x4D00), 1u);
    }
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetHeat(0), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x4D00, 0}}));
    EXPECT_GE(d.GetTecVoltage(), 0);
  } else {
    mark = cam->trace().Mark();
    EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  }
  ASSERT_EQ(d.SetTecEnable(0), S_OK);
  EXPECT_FALSE(d.cooler_on());
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_FALSE(d.cooler_on());
  EXPECT_EQ(Writes(mark), Rev4() ? (WriteList{{0x4200, 0}, {0x4A00, 0}, {0x4500, 0}})
                                 : (WriteList{{0x2700, 0}, {0xE000, 0}, {0xF000, 0}}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused switch-on write is answered and leaves the cooler flag clear.
TEST_P(FamilyA8DriverTest, ARefusedCoolerSwitchIsAnsweredAndLeavesTheFlagClear) {
  ExpectARefusedCoolerSwitchLeavesTheFlagClear(OpenRecord(), Rev4() ? 0x4000 : 0x6000);
}

TEST_P(FamilyA8DriverTest, TheCoolerDriveIsReadPrimedWhileTheCoolerIsOff) {
  ExpectTheCoolerDriveReadPrimedWhileOff(OpenRecord());
}

TEST_P(FamilyA8DriverTest, ATemperatureThatCannotBeReadLeavesTheValue) {
  ExpectAnUnreadableTemperatureLeavesTheValue(OpenRecord());
}

TEST_P(FamilyA8DriverTest, BlackLevelRealtimeAndFlush) {
  CTecA8& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBlackLevel(40), S_OK);
  EXPECT_EQ(Sensor(0x0045), 0xA0u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  if (Rev4()) {
    EXPECT_EQ(ValuesOf(mark, 0xB600), (std::vector<uint32_t>{0, d.ring_depth()}));
  } else {
    EXPECT_EQ(ValuesOf(mark, 0xEA00), (std::vector<uint32_t>{1, 0}));
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.DdrFlush(), S_OK);
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(ValuesOf(mark, Rev4() ? 0xB200 : 0xE800),
            Rev4() ? (std::vector<uint32_t>{1, 0}) : (std::vector<uint32_t>{0, 1}));
}

TEST_P(FamilyA8DriverTest, StopsWithTheBoardsShutdown) {
  CTecA8& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  if (Rev4()) {
    EXPECT_EQ(Writes(mark), (WriteList{{0x0100, 0}}));
    EXPECT_TRUE(d.cooler_on());
  } else {
    // The trigger stopped, then the fan and with it the cooler.
    EXPECT_EQ(Reg(0x0A00), 0u);
    EXPECT_EQ(Reg(0x2700), 0u);
    EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0xF000, 0}));
    EXPECT_FALSE(d.cooler_on());
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA8DriverTest, AChipIdThatNeverComesFailsTheOpenWithoutAWrite) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x1234, M().chip),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(Reads(0, M().version), 0u);
}

TEST_P(FamilyA8DriverTest, AFailedFlushIsAnsweredAndReleasesTheStream) {
  ExpectAFailedFlushReleasesTheStream(OpenRecord(), Rev4() ? 0xB200 : 0xE800, Rev4() ? 1 : 0, Rev4() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA8DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

// ---- The first board: its older trailer, its priming rule, its window writer ----

struct FamilyA8FirstBoardTest : testing::SensorWindowSimTest<CTecA8, A8Row> {
  // A first board whose FPGA answers `version`, sending the trailer of that version.
  CTecA8& OpenFirstBoard(uint16_t version, uint32_t trailer) {
    profile_ = *camsim::FindProfile("SIM-M11D2");
    responders_.assign(profile_.responders.begin(), profile_.responders.end());
    for (camsim::Responder& r : responders_) {
      if (r.address == 0xFEFF) r.value = version;
    }
    profile_.responders = responders_;
    frame_ = *profile_.frame;
    frame_.trailer = trailer == 68 ? frame_.trailer : camsim::TrailerLayout{.length = trailer};
    profile_.frame = &frame_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CTecA8>(kCTecA8Mono, Models().at(199), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    return *driver;
  }
  camsim::Profile profile_{};
  camsim::FrameProfile frame_{};
  std::vector<camsim::Responder> responders_;
};

TEST_F(FamilyA8FirstBoardTest, BelowVersion0300TheTrailerIs20BytesAndNotDecoded) {
  CTecA8& d = OpenFirstBoard(0x02FF, 20);
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(3), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  const std::vector<PlbFrame> frames = ReadFrames(d, 2, 1824, 1216, 1, buffer_, 20);
  for (const PlbFrame& f : frames) {
    EXPECT_EQ(f.trailer_length, 20u);
    EXPECT_EQ(f.info.flag & 3u, 0u);
  }
}

TEST_F(FamilyA8FirstBoardTest, FromVersion0300TheTrailerIs68BytesWithTheCounter) {
  CTecA8& d = OpenFirstBoard(0x0300, 68);
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(3), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  const std::vector<PlbFrame> frames = ReadFrames(d, 2, 1824, 1216, 1, buffer_, 68);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
  EXPECT_EQ(frames[1].info.flag & 3u, 3u);
}

// The first board gives up at a refused priming write without reading.
TEST_F(FamilyA8FirstBoardTest, FirstBoardARefusedPrimingWriteAnswersEFailWithoutARead) {
  for (const Record& r : {kRecords[0], kRecords[4]}) {
    SCOPED_TRACE(r.name);
    CTecA8& d = Open(r.record, r.model, *r.row);
    camsim::Faults faults;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    int16_t tenths = 77;
    EXPECT_EQ(d.GetTemperature(&tenths), E_FAIL);
    cam->SetFaults({});
    EXPECT_EQ(Reads(mark, 0x6000), 0u);
    EXPECT_EQ(tenths, 77);
    driver.reset();
    sim.Unplug(*cam);
  }
}

// The window writer other cameras of this board share: its caller's trigger and speed,
// the rows of the index asked for, the transfer of the depth asked for.
TEST_F(FamilyA8FirstBoardTest, TheWindowWriterServesAnyCaller) {
  CTecA8& d = Open(199, "SIM-M11D2", kCTecA8Mono);
  for (const bool video : {false, true}) {
    SCOPED_TRACE(video);
    std::vector<uint16_t> triggers;
    int speeds = 0;
    const A8WindowCaller caller{.usb = d,
                                .index = 2,
                                .deep = true,
                                .video = video,
                                .trigger =
                                    [&](uint16_t n) {
                                      triggers.push_back(n);
                                      return S_OK;
                                    },
                                .speed =
                                    [&] {
                                      ++speeds;
                                      return S_OK;
                                    }};
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(SetSensorWindow10(caller, 512, 256, 64, 8), S_OK);
    EXPECT_EQ(triggers, video ? (std::vector<uint16_t>{0, 0xFFFF}) : (std::vector<uint16_t>{0}));
    EXPECT_EQ(speeds, 1);
    EXPECT_EQ(StreamResets(mark), 1u);
    EXPECT_EQ(Reg(0xA200), 128u);
    EXPECT_EQ(Reg(0xA600), 16u + 17);
    EXPECT_EQ(Reg(0xA800), 8u + 15);
    EXPECT_EQ(Reg(0x5A00), A8LineTransfer(512, 256, true)[0]);
    EXPECT_EQ(ValuesOf(mark, 0xE800), (std::vector<uint32_t>{0, 1}));
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_a
