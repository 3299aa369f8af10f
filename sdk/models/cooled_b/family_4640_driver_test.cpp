// The 4640 x 3506 first-revision class on its simulated cameras, both rows on both
// records: the 2-second open, start at every readout and both depths, frames of a region
// with their four-byte tail, exposure and gain, depth, a region, the frame-count trigger,
// cooler, target and thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/family_4640.h"
#include "models/cooled_b/later_board_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using camsim::Space;
using Values = std::vector<uint32_t>;

struct Record {
  const char* name;
  const char* key;
  size_t record;
  const char* model;
  const Sensor4640Row* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M1064", "M1064", 985, "SIM-M1064", &kTB36, true},
    {"M1064_USB2", "M1064", 986, "SIM-M1064-USB2", &kTB36, false},
    {"M1063", "M1063", 989, "SIM-M1063", &kTB38, true},
    {"M1063_USB2", "M1063", 990, "SIM-M1063-USB2", &kTB38, false},
};

class Family4640DriverTest : public testing::LaterBoardSimTest<CTb4640, Sensor4640Row>,
                             public ::testing::WithParamInterface<Record> {
 protected:
  CTb4640& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  CTb4640& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CTb4640& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }
  const Sensor4640Row& Row() const { return *GetParam().row; }
  bool Usb3() const { return GetParam().usb3; }
  void Unplug() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
  // The sensor register's last value since `mark` (0xFFFF: none).
  uint32_t SensorPair(uint32_t reg, size_t mark = 0) const {
    uint32_t v = 0xFFFF;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite))
      if (op.space == Space::kSensor && op.address == reg) v = op.value;
    return v;
  }
};

TEST_P(Family4640DriverTest, OpensOnItsChipIdWithinTwoSeconds) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x1201, 0xFFFF), HRESULT(0x8007001F));
}

TEST_P(Family4640DriverTest, StartsAtEveryReadoutAndDepth) {
  struct Mode {
    uint8_t index;
    uint32_t width, height, readout_8, readout_deep, unit;
  };
  for (const Mode& m : {Mode{0, 4632, 3506, 1, 4, 8}, Mode{1, 2304, 1750, 2, 2, 6}, Mode{2, 1536, 1168, 3, 3, 6}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CTb4640& d = Started(m.index, format);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{m.index});
      EXPECT_EQ(ValuesOf(0, 0x1200), Values{deep ? m.readout_deep : m.readout_8});
      EXPECT_EQ(SensorPair(0x11), 0x3C43u);
      EXPECT_EQ(SensorPair(0x2D), 0x1041u);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0xA200), m.width / m.unit);
      EXPECT_EQ(Reg(0xA400), m.height);
      EXPECT_EQ(d.line_length(), LineLength4640(*Row().lines, d.m_speed, m.index, deep, Usb3()));
      EXPECT_EQ(Reg(0x4A00), d.line_length());
      // Run, stop, run: the frames run in video mode.
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Family4640DriverTest, FramesOfARegionCarryTheirFourByteTail) {
  CTb4640& d = Started();
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 480, 240}));
  EXPECT_EQ(Reg(0xA200), 60u);
  EXPECT_EQ(Reg(0xA400), 240u);
  EXPECT_EQ(SensorPair(0x218), 268u);  // the 8-bit full readout crops in the sensor
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // Each read takes the region's pixels and the four bytes after them, nothing decoded.
  const size_t mark = cam->trace().Mark();
  const std::vector<PlbFrame> frames = ReadFrames(d, 3, 480, 240, 1, buffer_, 4);
  EXPECT_EQ(frames.size(), 3u);
  EXPECT_GE(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family4640DriverTest, ExposureGainDepthAndRegion) {
  CTb4640& d = Started();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const Exposure4640 x = ExposureOf4640(1000, d.line_length(), 0, false, 3506);
  EXPECT_EQ(SensorPair(0x57), x.shutter);
  EXPECT_EQ(Reg(0x4100), x.frame & 0xFFFF);
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(SensorPair(0x52), 160u);
  EXPECT_EQ(SensorPair(0x54), 0x100u);
  // Deep samples at full readout: the readout re-run, the window without the sensor crop.
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x1200), Values{4});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));  // run, stop, run in video
  EXPECT_EQ(d.line_length(), LineLength4640(*Row().lines, d.m_speed, 0, true, Usb3()));
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(SensorPair(0x52), 288u);
  // A region in deep readout is only rounded.
  EXPECT_EQ(d.AlignRoi({100, 101, 200, 301}), (RoiRect{96, 100, 216, 302}));
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({96, 100, 576, 340});
  EXPECT_EQ(ValuesOf(mark, 0xA800), Values{120});
  EXPECT_EQ(SensorPair(0x218, mark), 0xFFFFu);
  // A region outside the readout falls back to the full frame.
  d.WriteRoiRegisters({4000, 0, 5000, 100});
  EXPECT_EQ(Reg(0xA200), 4632u / 8);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family4640DriverTest, FrameCountTriggerAndStop) {
  CTb4640& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0x0A00), 0u);  // a trigger start stops after the run
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 5}));
  EXPECT_EQ(SensorPair(0x0A, mark), 1u);
  // A refused write is answered and stops the rest.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
  cam->SetFaults({});
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(StreamResets(mark), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  EXPECT_EQ(SensorPair(0x00, mark), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family4640DriverTest, CoolerTargetAndThermometer) {
  CTb4640& d = OpenRecord();
  ExpectTheCoolerReachesItsTarget(d, 0x2600);
  EXPECT_EQ(ValuesOf(0, 0xA000).back(), 48u);  // the switch-on table's last entry
  camsim::SensorPersonality& p = *sim.Personality(*cam);
  ASSERT_EQ(d.SetTecEnable(0), S_OK);
  EXPECT_EQ(d.cooler_flag(), 0);
  EXPECT_FALSE(p.Thermal().cooler_on);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Family4640DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
