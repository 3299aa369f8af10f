// Family A9 on its simulated cameras, both classes on both records (USB 3 and USB 2):
// open, start at every readout in 8-bit and deep formats with frames of the programmed
// window (a region on the two largest readouts) and the 100 MHz time stamps, speed and
// depth, a region, the counted trigger and the long single frame, conversion gain, the
// fourth revision's still switch and I/O part, cooling on the thermal model, stop, and a
// chip id that never comes.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/frame_step.h"
#include "camsim/sensor_personality.h"
#include "models/common/family_a5.h"
#include "models/common/family_a9.h"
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
  const A9Row* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

const Record kRecords[] = {
    {"M1258", 207, "SIM-M1258", &kCTecA9Color, true},
    {"M1258_USB2", 208, "SIM-M1258-USB2", &kCTecA9Color, false},
    {"M1473", 209, "SIM-M1473", &kCTecA9ColorRev4, true},
    {"M1473_USB2", 210, "SIM-M1473-USB2", &kCTecA9ColorRev4, false},
};

constexpr uint8_t kDeepFormat = 2;
constexpr RoiRect kRegion{1024, 512, 1664, 992};

class FamilyA9DriverTest : public testing::SensorWindowSimTest<CTecA9, A9Row>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  CTecA9& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  bool Rev4() const { return GetParam().row->board == A9Board::kRev4; }
  uint32_t Trig() const { return Rev4() ? 0x0100 : 0x0A00; }
  CTecA9& StartTriggered(uint8_t index, uint32_t time_us) {
    CTecA9& d = OpenRecord();
    d.m_trigger_mode = 1;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));
    EXPECT_EQ(d.SetExpoTime(time_us), S_OK);
    EXPECT_EQ(d.PlbGetExpoTime(), time_us);
    return d;
  }
};

TEST_P(FamilyA9DriverTest, OpensOnTheBoardsChipId) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTecA9& d = OpenRecord();
  EXPECT_GE(Reads(0, Rev4() ? 0xFF00 : 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFE00) != 0, Rev4());  // the fourth revision's version word at open
  uint16_t version = 0;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_GE(Reads(mark, 0xFEFF), 1u);  // read at each query
  EXPECT_EQ(d.GetCaps() & 0x1u, Rev4() ? 0x1u : 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA9DriverTest, StartsAtEveryReadoutAndDepthAndStreamsItsWindow) {
  for (uint8_t index = 0; index < 5; ++index) {
    for (const uint8_t format : {uint8_t(0), kDeepFormat}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      CTecA9& d = OpenRecord();
      stream_ = Stream();
      d.m_pixel_format = format;
      const bool deep = format != 0;
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(index), S_OK);
      ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
      const ResolutionEntry& res = Models().at(GetParam().record)->restab[index];
      uint32_t w = res.width, h = res.height;
      EXPECT_EQ(Sensor(0x0201, mark), A9ModeList(GetParam().row->board, index).triples()[0].value & 0xFFu);
      EXPECT_EQ(Sensor(0x0458, mark), 0x12u);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(Rev4() ? 0x0800 : 0xA200), w / 4);
      EXPECT_EQ(Reg(Rev4() ? 0x0900 : 0xA400), h);
      EXPECT_EQ(Reg(Rev4() ? 0x0700 : 0x8000), A9LineLength(GetParam().row->board, GetParam().usb3, index, deep, d.m_speed));
      EXPECT_EQ(Reg(Trig()), 0xFFFFu);
      EXPECT_EQ(ValuesOf(mark, 0xEE00), (std::vector<uint32_t>{1}));
      EXPECT_EQ(Sensor(0x0200, mark), 0x04u);  // the sensor running
      if (Rev4()) {
        EXPECT_EQ(Reg(0x0400), index);
        EXPECT_EQ(Reg(0xB600), d.ring_depth());
      } else {
        EXPECT_EQ(Reg(0x2000), index <= 1 ? 0u : index);
        EXPECT_EQ(ValuesOf(mark, 0xE800).size() % 2, 0u);  // every hold released
      }
      if (index <= 1) {
        d.WriteRoiRegisters(d.AlignRoi(kRegion));
        w = uint32_t(kRegion.right - kRegion.left);
        h = uint32_t(kRegion.bottom - kRegion.top);
      }
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, w, h, deep ? 2 : 1, buffer_);
      const uint32_t vh = Rev4() ? 0x0500 : 0x4000, vl = Rev4() ? 0x0600 : 0x5000;
      testing::ExpectFramesInSequence(frames, double(Reg(vh) << 16 | Reg(vl)) * Reg(Rev4() ? 0x0700 : 0x8000) / 36.0);
      d.StopCamera();
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      stream_.reset();
      driver.reset();
      sim.Unplug(*cam);
    }
  }
}

TEST_P(FamilyA9DriverTest, SpeedAndDepth) {
  CTecA9& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(3), S_OK);
  const uint32_t line = Rev4() ? 0x0700 : 0x8000;
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(3)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    const uint32_t length = A9LineLength(GetParam().row->board, GetParam().usb3, 3, false, level);
    EXPECT_EQ(ValuesOf(mark, line), (std::vector<uint32_t>{length}));
    // The exposure again at the new line length.
    const A9Exposure e = A9ExposureOf(GetParam().row->board, d.PlbGetExpoTime(), length, 1316 + (Rev4() ? 0 : 2), 3);
    EXPECT_EQ(Reg(Rev4() ? 0x0600 : 0x5000), e.frame & 0xFFFF);
    // The fourth revision sets up its frame memory first.
    EXPECT_EQ(ValuesOf(mark, 0xB800).size(), Rev4() ? 1u : 0u);
  }
  d.m_pixel_format = kDeepFormat;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(line), A9LineLength(GetParam().row->board, GetParam().usb3, 3, true, d.m_speed));  // doubled
  if (Rev4()) {
    // Held, reset, depth, speed, released.
    EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(StreamResets(mark), 1u);
    EXPECT_TRUE(ValuesOf(mark, 0x0800).empty());
  } else {
    // Stopped, depth, the window again (its packing for two-byte samples), running again.
    EXPECT_EQ(ValuesOf(mark, 0x0A00).front(), 0u);
    EXPECT_EQ(ValuesOf(mark, 0x0A00).back(), 0xFFFFu);
    EXPECT_EQ(Reg(0x5A00), A5LineTransfer(2 * 1760, 1318, true)[0]);
  }
}

TEST_P(FamilyA9DriverTest, ConversionGainOnlyOnTheLargeReadouts) {
  CTecA9& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(3), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  // At index 3 the fourth revision writes nothing, the first board only 0x0600.
  EXPECT_EQ(Writes(mark), (Rev4() ? WriteList{} : WriteList{{0x0600, 1}}));
  EXPECT_TRUE(Writes(mark, camsim::Space::kSensor).empty());
  d.StopCamera();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Sensor(0x03DE, mark), 0xDAu);
  EXPECT_EQ(Sensor(0x050D, mark), 0x11u);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(Sensor(0x03DE), 0x84u);
  ASSERT_EQ(d.SetBlackLevel(5), S_OK);
  EXPECT_EQ(Sensor(0x024A), 0x58u);
  EXPECT_EQ(Sensor(0x024B), 0x00u);
}

TEST_P(FamilyA9DriverTest, CountedTriggerAndTheLongFlag) {
  CTecA9& d = StartTriggered(2, 100000);
  stream_ = Stream();
  for (const uint16_t count : {uint16_t(1), uint16_t(3)}) {
    SCOPED_TRACE(count);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(count), S_OK);
    EXPECT_EQ(ValuesOf(mark, Trig()), (std::vector<uint32_t>{0, count}));
    EXPECT_EQ(StreamResets(mark), 1u);
    if (Rev4()) {
      EXPECT_EQ(ValuesOf(mark, 0x1F03), (std::vector<uint32_t>{0}));
      EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
    } else {
      EXPECT_EQ(ValuesOf(mark, 0xB600), (std::vector<uint32_t>{0}));
      EXPECT_EQ(ValuesOf(mark, 0xE800), (std::vector<uint32_t>{1, 0}));
      // A single frame ends with the 0xB800 pulse, a count of 3 without it.
      EXPECT_EQ(ValuesOf(mark, 0xB800), (count == 1 ? std::vector<uint32_t>{1, 0} : std::vector<uint32_t>{}));
      EXPECT_FALSE(d.long_exposure());
    }
  }
  const std::vector<PlbFrame> frames = ReadFrames(d, 3, 2640, Rev4() ? 1976 : 1978, 1, buffer_);
  EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
}

// 5 s is an ordinary single frame; 6 s runs the long sequence, whose exit list leaves the
// sensor in its long-exposure state with the hold armed, and the frame arrives. The first
// board's next trigger clears the flag with the 0xB800 pulse.
TEST_P(FamilyA9DriverTest, ASixSecondFrameRunsTheLongSequenceAndArrives) {
  CTecA9& d = StartTriggered(2, 5000000);
  stream_ = Stream();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(Sensor(0x0202, mark), 0xA1u);
  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, Trig()), (std::vector<uint32_t>{0, 1, 0, 1}));
  EXPECT_EQ(Sensor(0x0202, mark), 0xA5u);
  EXPECT_EQ(Sensor(0x0200, mark), 0x06u);
  const auto ops = cam->trace().Since(mark, OpKind::kRegisterWrite);
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.back().address, Rev4() ? 0x1F03u : 0xB600u);
  EXPECT_EQ(ops.back().value, 1u);
  if (!Rev4()) {
    EXPECT_TRUE(d.long_exposure());
    EXPECT_EQ(ValuesOf(mark, 0xE600), (std::vector<uint32_t>{0, 1}));
  }
  const std::vector<PlbFrame> frames = ReadFrames(d, 1, 2640, Rev4() ? 1976 : 1978, 1, buffer_);
  EXPECT_EQ(frames[0].info.flag & 3u, 3u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  if (!Rev4()) {
    EXPECT_EQ(ValuesOf(mark, 0xB800), (std::vector<uint32_t>{1, 0}));
    EXPECT_FALSE(d.long_exposure());
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Exactly 5 s is an ordinary single frame; one microsecond more takes the long sequence.
TEST_P(FamilyA9DriverTest, TheLongSequenceStartsAbove5Seconds) {
  struct Case {
    uint32_t time_us;
    std::vector<uint32_t> counts;
    uint32_t sensor_0202;
  };
  for (const Case& c : {Case{5000000, {0, 1}, 0xA1}, Case{5000001, {0, 1, 0, 1}, 0xA5}}) {
    SCOPED_TRACE(c.time_us);
    CTecA9& d = StartTriggered(2, c.time_us);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_EQ(ValuesOf(mark, Trig()), c.counts);
    EXPECT_EQ(Sensor(0x0202, mark), c.sensor_0202);
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_P(FamilyA9DriverTest, TheFourthRevisionSwitchesItsReadoutForStills) {
  CTecA9& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  if (!Rev4()) {
    EXPECT_TRUE(Writes(mark).empty());
    return;
  }
  // The stream stopped, the sensor held (0x1000 = 1: sensor 0x0000 = 1), the readout,
  // then the sensor running again (0x1000 = 4) and the stream restarted.
  const auto ops = cam->trace().Since(mark, OpKind::kRegisterWrite);
  ASSERT_GE(ops.size(), 4u);
  const auto sensor_start = [](const camsim::Op& op, uint32_t data) {
    return op.space == camsim::Space::kSensor && op.address == 0x0000 && op.value == data;
  };
  EXPECT_EQ(ops[0].address, 0x0100u);
  EXPECT_EQ(ops[0].value, 0u);
  EXPECT_TRUE(sensor_start(ops[1], 1));
  EXPECT_TRUE(sensor_start(ops[ops.size() - 2], 4));
  EXPECT_EQ(ops.back().address, 0x0100u);
  EXPECT_EQ(ops.back().value, 0xFFFFu);
  EXPECT_EQ(Reg(0x0400), 0u);
  EXPECT_EQ(Reg(0x0800), 5280u / 4);
}

TEST_P(FamilyA9DriverTest, CoolingRealtimeAndStop) {
  CTecA9& d = OpenRecord();
  camsim::SensorPersonality* thermal = sim.Personality(*cam);
  ASSERT_NE(thermal, nullptr);
  thermal->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(Rev4() ? 0x4300 : 0x2600), uint32_t(uint16_t(-100)));
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  win::SleepMs(600000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -100, 5);
  if (Rev4()) {
    ASSERT_EQ(d.SetHeat(4), S_OK);
    EXPECT_EQ(Reg(0x4E00), 0u);
    ASSERT_EQ(d.SetHeat(2), S_OK);
    EXPECT_EQ(Reg(0x4E00), 250u);
  } else {
    EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);  // no heater on the first board
  }
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(Rev4() ? 0xB600 : 0xEA00), Rev4() ? 0u : 1u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(Rev4() ? 0xB600 : 0xEA00), Rev4() ? uint32_t(d.ring_depth()) : 0u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  if (Rev4()) {
    EXPECT_EQ(Writes(mark), (WriteList{{0x0100, 0}}));
    EXPECT_TRUE(d.cooler_on());
  } else {
    EXPECT_EQ(Sensor(0x0200, mark), 0x01u);
    EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}, {0x2700, 0}, {0xE000, 0}, {0xF000, 0}}));
    EXPECT_FALSE(d.cooler_on());
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A cooler switch or a thermometer the camera refuses is answered: the flag stays clear
// and the caller's reading is left.
TEST_P(FamilyA9DriverTest, ACoolerOrThermometerTheCameraRefusesIsAnswered) {
  CTecA9& d = OpenRecord();
  ExpectARefusedCoolerSwitchLeavesTheFlagClear(d, Rev4() ? 0x4000 : 0x6000);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
}

TEST_P(FamilyA9DriverTest, AChipIdThatNeverComesFailsTheOpenWithoutAWrite) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x1234, Rev4() ? 0xFF00 : 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

// The fourth revision's I/O part reaches the camera through the driver's USB part and
// counts times in its 49.005 MHz clock.
struct FamilyA9IoTest : ostrel::testing::DriverSimTest<CTecA9Io, A9Row> {};

TEST_F(FamilyA9IoTest, TheIoPartWritesThroughTheCamera) {
  CTecA9Io& d = Open(209, "SIM-M1473", kCTecA9ColorRev4);
  EXPECT_EQ(d.TicksOf(1000), 49005u);
  ASSERT_EQ(d.SetUserOutput(1), S_OK);
  EXPECT_EQ(Reg(0xEC23), 1u);
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA9DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_a
