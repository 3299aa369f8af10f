// The 720 x 540 (chip id 0x287A) class of the first board without the I/O lines on its
// simulated cameras, both records: open with the version word, start in 8 bits and deep
// with frames paced and stamped by the camera, exposure and gain through the sensor
// window, speed, depth, a mirrored region, black level, sharpening and denoise, the
// frame-count trigger, cooler, fan and thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/cooled_b/family_720.h"
#include "models/cooled_b/later_board_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M1365", 1021, "SIM-M1365", true},
    {"M1365_USB2", 1022, "SIM-M1365-USB2", false},
};

class Family720DriverTest : public testing::LaterBoardSimTest<CTb720, Sensor720Row>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CTb720& OpenRecord() { return Open(GetParam().record, GetParam().model, kTB48); }
  CTb720& Started(uint8_t format = 0, uint8_t trigger = 0) {
    CTb720& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  void Unplug() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
  bool Usb3() const { return GetParam().usb3; }
};

TEST_P(Family720DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, "M1365");
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CTb720& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.version(), 0x0100);
  EXPECT_EQ(d.GetCaps() & 0x28u, 0x28u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family720DriverTest, StartsAtBothDepthsWithFramesPacedAndStamped) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CTb720& d = Started(format);
    EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
    EXPECT_EQ(Sensor(0x0289), 0xB0u);
    EXPECT_EQ(Sensor(0x028C), 0x0Cu);
    EXPECT_EQ(Sensor(0x020C), deep ? 1u : 2u);
    EXPECT_EQ(Sensor(0x0382), deep ? 0x04u : 0x01u);
    EXPECT_EQ(Sensor(0x020A), 0u);
    EXPECT_EQ(Sensor(0x0200), 0u);  // operating
    EXPECT_EQ(Reg(0xA200), 720u / 4);
    EXPECT_EQ(Reg(0xA400), 540u);
    EXPECT_EQ(d.line_length(), LineLength720(d.m_speed, deep, Usb3()));
    EXPECT_EQ(Reg(0xAA00), d.line_length());
    EXPECT_EQ(Reg(0xB600), d.ring_frames());
    EXPECT_EQ(d.ring_frames(), ConfigDdrFrames720(720, 540, deep, false).frames);
    EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    const Exposure720 x = ExposureOf720(10000, d.line_length(), 540);
    EXPECT_EQ(Reg(0xAE00) << 16 | Reg(0xAC00), x.frame);
    EXPECT_EQ(Sensor(0x028D), x.shutter & 0xFF);
    EXPECT_EQ(Sensor(0x0208), 0u);  // released
    const std::vector<PlbFrame> frames = ReadFrames(d, 3, 720, 540, deep ? 2 : 1, buffer_);
    const double period_us = double(x.frame) * Reg(0xAA00) / 50.0;
    cooled_a::testing::ExpectFramesInSequence(frames, period_us);
    const size_t mark = cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
    EXPECT_EQ(ValuesOf(mark, 0x4000), Values{0});  // the cooler off with the stop
    EXPECT_EQ(ValuesOf(mark, 0xE000), Values{0});
    EXPECT_EQ(ValuesOf(mark, 0xF000), Values{0});
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Family720DriverTest, GainSpeedDepthMirroredRegionAndImageProcessing) {
  CTb720& d = Started();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(Sensor(0x0404), 200u);
  EXPECT_EQ(Sensor(0x0405), 0u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xAA00), Values{LineLength720(0, false, Usb3())});
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xB200).front(), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xB200).back(), 0u);
  EXPECT_EQ(Sensor(0x0216, mark), 1u);
  EXPECT_EQ(d.line_length(), LineLength720(d.m_speed, true, Usb3()));
  // The readout is mirrored: a region at the right edge starts the sensor at x 0.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({650, 100, 720, 110}));  // {592, 100, 720, 132}
  EXPECT_EQ(Sensor(0x0510, mark), 0u);
  EXPECT_EQ(Sensor(0x0512, mark), 100u);
  EXPECT_EQ(Reg(0xA200), 128u / 4);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(d.window_height(), 32u);
  EXPECT_GE(StreamResets(mark), 1u);  // flushed
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 720u / 4);
  ASSERT_EQ(d.SetBlackLevel(100), S_OK);  // deep: a quarter of the level
  EXPECT_EQ(Sensor(0x0454), 25u);
  ASSERT_EQ(d.SetSharpen(300), S_OK);
  EXPECT_EQ(Reg(0x7800), 100u);
  EXPECT_EQ(Reg(0x4200), 100u);
  ASSERT_EQ(d.SetDenoise(0), S_OK);
  EXPECT_EQ(Reg(0x6000), 15u);
  EXPECT_EQ(Reg(0xDC00), 15u);
  EXPECT_EQ(Reg(0x6200), 0u);
  EXPECT_EQ(Reg(0xF800), 8u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family720DriverTest, FrameCountTrigger) {
  CTb720& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_TRUE(ValuesOf(0, 0x0A00).empty());  // a trigger start releases no frame
  ASSERT_EQ(d.StartSensor(), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);  // stop: the frames held and the memory flushed
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
  EXPECT_GE(StreamResets(mark), 1u);
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
  cam->SetFaults({});
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0xFFFF});
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A start whose write is refused ends there with the camera's failure: the writes after
// it, which the camera would take again, are never sent, so the stream is never enabled
// and the frames never released.
TEST_P(Family720DriverTest, ARefusedStartWriteEndsTheStart) {
  CTb720& d = OpenRecord();
  d.m_pixel_format = 0;
  // The depth, the standby, the first and the last clock row.
  for (const uint32_t after : {0u, 1u, 2u, 5u}) {
    SCOPED_TRACE(::testing::Message() << "refused after " << after << " requests");
    const size_t mark = cam->trace().Mark();
    camsim::Faults faults;
    faults.stall_after = after;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.InitSensor()));
    cam->SetFaults({});
    EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
    EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
    EXPECT_TRUE(ValuesOf(mark, 0xA200).empty());  // not even the window
  }
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.InitSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
}

TEST_P(Family720DriverTest, CoolerFanAndThermometer) {
  CTb720& d = OpenRecord();
  ExpectTheCoolerReachesItsTarget(d, 0x4600);
  camsim::SensorPersonality& p = *sim.Personality(*cam);
  EXPECT_TRUE(p.Thermal().cooler_on);
  EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);  // no heater
  ASSERT_EQ(d.SetFanSpeed(1), S_OK);
  EXPECT_EQ(Reg(0xD200), 0u);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(d.cooler_flag(), 0);
  EXPECT_EQ(Reg(0x4000), 0u);
  EXPECT_FALSE(p.Thermal().cooler_on);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Family720DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
