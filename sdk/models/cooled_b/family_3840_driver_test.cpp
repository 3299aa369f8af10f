// The 3840 x 2160 (chip id 0x485A) class of the later board without the I/O block on
// its simulated cameras, both records: open with the revision byte and version word,
// start at both readouts and depths with frames paced and stamped by the camera,
// exposure and gain through the sensor bus, conversion gain, depth, a mirrored region,
// the still switch, the frame-count trigger with its one-frame start, cooler, fan and
// thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/family_3840.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/cooled_b/later_board_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using camsim::Space;
using Values = std::vector<uint32_t>;

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M12F6", 837, "SIM-M12F6", true},
    {"M12F6_USB2", 838, "SIM-M12F6-USB2", false},
};

class Family3840DriverTest : public testing::LaterBoardSimTest<CTb3840, Sensor3840Row>,
                             public ::testing::WithParamInterface<Record> {
 protected:
  CTb3840& OpenRecord() { return Open(GetParam().record, GetParam().model, kTB20); }
  CTb3840& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CTb3840& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  uint32_t SensorReg(uint32_t reg, size_t mark = 0) const {
    uint32_t v = 0xFFFF;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite))
      if (op.space == Space::kSonyI2c && op.address == reg) v = op.value;
    return v;
  }
  void Unplug() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
  bool Usb3() const { return GetParam().usb3; }
};

TEST_P(Family3840DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, "M12F6");
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CTb3840& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.version(), 0x0002);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family3840DriverTest, StartsAtBothReadoutsAndDepthsWithFramesPacedAndStamped) {
  struct Mode {
    uint8_t index;
    uint32_t width, height, mode_byte;
  };
  for (const Mode& m : {Mode{0, 3840, 2160, 0x04}, Mode{1, 1920, 1080, 0x00}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CTb3840& d = Started(m.index, format);
      EXPECT_EQ(ValuesOf(0, 0x2000), (Values{0, m.index}));
      EXPECT_EQ(SensorReg(0x311C), m.index == 0 ? 0xC0u : 0x9Bu);
      EXPECT_EQ(SensorReg(0x301C), m.mode_byte);
      EXPECT_EQ(SensorReg(0x30DC), 0x0Fu);
      EXPECT_EQ(SensorReg(0x3000), 0u);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0xA200), m.width / 4);
      EXPECT_EQ(Reg(0xA400), m.height);
      EXPECT_EQ(d.line_length(), LineLength3840(d.m_speed, m.index, deep, Usb3()));
      EXPECT_EQ(Reg(0x8000), d.line_length());
      EXPECT_EQ(Reg(0x1D00), 3000u);
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      EXPECT_EQ(ValuesOf(0, 0xF400), Values{2});  // Bayer 2
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 312, 372}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const uint32_t w = Reg(0xA200) * 4, h = Reg(0xA400);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, w, h, deep ? 2 : 1, buffer_);
      const double period_us = double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 34.783;
      cooled_a::testing::ExpectFramesInSequence(frames, period_us);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(SensorReg(0x3000, mark), 1u);  // standby
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Family3840DriverTest, ExposureGainDepthMirroredRegionAndStill) {
  CTb3840& d = Started();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const Exposure3840 x = ExposureOf3840(10000, d.line_length(), 2160, 0);
  EXPECT_EQ(Reg(0x5000), x.frame & 0xFFFF);
  EXPECT_EQ(SensorReg(0x3050), x.shutter & 0xFF);
  EXPECT_EQ(Reg(0xEC06), uint32_t(x.ticks & 0xFFFF));
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorReg(0x3084), 20u);
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(SensorReg(0x3034), 1u);
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), LineLength3840(d.m_speed, 0, true, Usb3()));
  // The full readout is mirrored: a region at the right edge starts the sensor at x 0.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({3600, 0, 3840, 100}));  // {3528, 0, 3840, 372}
  EXPECT_EQ(SensorReg(0x303C, mark), 0u);
  EXPECT_EQ(Reg(0xA200), 312u / 4);
  EXPECT_EQ(Reg(0xA600), 8u);
  EXPECT_EQ(Reg(0xA800), 12u);
  d.WriteRoiRegisters({3800, 0, 4000, 100});  // outside: the full frame
  EXPECT_EQ(Reg(0xA200), 3840u / 4);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{1});
  EXPECT_EQ(SensorReg(0x301C, mark), 0u);
  EXPECT_EQ(Reg(0xA200), 1920u / 4);
  EXPECT_EQ(SensorReg(0x3000, mark), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family3840DriverTest, FrameCountTriggerWithItsOneFrameStart) {
  CTb3840& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The trigger start: one frame of 100 us released, then the stream enable.
  const size_t start = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  const Values ticks = ValuesOf(start, 0xEC06);
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.front(), 3478u);
  const Values frames = ValuesOf(start, 0x0A00);
  EXPECT_EQ(frames, (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(start, 0xEE00), Values{1});
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 5}));
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
  cam->SetFaults({});
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family3840DriverTest, CoolerFanAndThermometer) {
  CTb3840& d = OpenRecord();
  ExpectTheCoolerReachesItsTarget(d, 0x4800);
  camsim::SensorPersonality& p = *sim.Personality(*cam);
  EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);  // no heater
  ASSERT_EQ(d.SetFanSpeed(1), S_OK);
  EXPECT_EQ(Reg(0xB000), 0u);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(d.cooler_flag(), 0);
  EXPECT_EQ(Reg(0x4700), 0u);
  EXPECT_FALSE(p.Thermal().cooler_on);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Family3840DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
