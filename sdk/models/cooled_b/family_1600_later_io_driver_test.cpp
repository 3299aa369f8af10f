// The 1600 x 1100 later-board class (I/O block) on its simulated cameras, both rows on
// both records: open, start at both depths with frames paced by the camera's frame
// length, bandwidth, exposure into the camera's registers, a region from the left edge,
// the counted trigger and the continuous run, conversion gain, cooler, heater and
// thermometer on the thermal model, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/cooled_b/family_1600_later_io.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

// The key is the family name that both USB records of a camera share, while the name is unique to
// each record.
struct Record {
  const char* name;
  const char* key;
  size_t record;
  const char* model;
  const Sensor1600Row* row;
  bool usb3;
};
// Lets GoogleTest print a failing parameter by name instead of as raw bytes.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M14F1", "M14F1", 646, "SIM-M14F1", &kTB10, true},
    {"M14F1_USB2", "M14F1", 647, "SIM-M14F1-USB2", &kTB10, false},
    {"M14F3", "M14F3", 971, "SIM-M14F3", &kTB29, true},
    {"M14F3_USB2", "M14F3", 972, "SIM-M14F3-USB2", &kTB29, false},
};

class Family1600LaterDriverTest : public cooled_a::testing::SensorWindowSimTest<CTb1600LaterIo, Sensor1600Row>,
                                  public ::testing::WithParamInterface<Record> {
 protected:
  CTb1600LaterIo& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  // Brings a camera to running video at full bandwidth. The pixel format is set before StartCamera
  // because InitSensor and the line length read the depth. SetBandwidth gets false and m_precise
  // is set directly, so a test that needs the frame length for precise 100 in the registers calls
  // SetExpoTimeInternal itself.
  CTb1600LaterIo& Started(uint8_t format = 0) {
    CTb1600LaterIo& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.SetBandwidth(100, false), S_OK);
    d.m_precise = 100;
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));
    return d;
  }
};

TEST_P(Family1600LaterDriverTest, OpensOnItsChipIdAndOffersReload) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTb1600LaterIo& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.GetCaps() & 0x41u, 0x1u);  // reload, never the loop trigger
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Each depth gets a freshly opened camera, so no register value carries over from the 8-bit pass
// to the deep one.
TEST_P(Family1600LaterDriverTest, StartsAtBothDepthsWithFramesPacedByTheCamera) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(int(format));
    const bool deep = format != 0;
    CTb1600LaterIo& d = Started(format);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    // Width goes out in units of four pixels, 1600 / 4 = 400, while the height below is in lines.
    EXPECT_EQ(Reg(0x0800), 400u);
    EXPECT_EQ(Reg(0x0900), 1100u);
    EXPECT_EQ(Reg(0x0B00), 0x23u);
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);  // frames out continuously
    EXPECT_EQ(Reg(0x5A00), deep ? 0x2400u : 0x3400u);
    // The frame size in units of 1024 bytes, rounded down: 1600 x 1100 x 2 / 1024 = 3437, and half
    // the bytes give 1718.
    EXPECT_EQ(Reg(0x5C00), deep ? 3437u : 1718u);
    EXPECT_EQ(Reg(0x0700), d.line_length());
    EXPECT_EQ(d.line_length(), GetParam().usb3 ? 436u : deep ? 6640u : 3320u);
    EXPECT_EQ(ValuesOf(0, 0xEE00).back(), 1u);
    EXPECT_EQ(ValuesOf(0, 0xF600), GetParam().row->colour ? Values{2} : Values{});  // demosaic 2
    const std::vector<PlbFrame> frames = ReadFrames(d, 3, 1600, 1100, deep ? 2 : 1, buffer_);
    // Frame lines times ticks per line, over 50 ticks a microsecond. On USB 3 that is 11467 x 436
    // / 50, about 99992 us, or 10 frames a second for precise 100.
    const double period_us = double(Reg(0x0500) << 16 | Reg(0x0600)) * Reg(0x0700) / 50.0;
    cooled_a::testing::ExpectFramesInSequence(frames, period_us);
    d.StopCamera();
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    // The stream and the driver go before the camera is unplugged, and cam is cleared so that the
    // next pass does not use the old pointer.
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
}

TEST_P(Family1600LaterDriverTest, ExposureGoesToTheCameraAndOnlyTheShutterToTheSensor) {
  CTb1600LaterIo& d = Started();
  // The mark limits the sensor checks to this exposure, leaving out what the start wrote.
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const ExposureLater1600 x = ExposureLaterOf1600(
      10000, {.line_length = d.line_length(), .frame_min = 1176, .window_height = 1100, .precise = 100});
  // These numbers hold for 436 ticks a line only; USB 2 has 3320 and is checked against the
  // computed x alone.
  if (GetParam().usb3) {
    EXPECT_EQ(x.frame, 11467u);
    EXPECT_EQ(x.shutter, 10321u);
    EXPECT_EQ(d.GetMaxFrameRate(), 975u);
  }
  EXPECT_EQ(Reg(0x0600), x.frame & 0xFFFF);
  EXPECT_EQ(Sensor(0x0440, mark), x.shutter & 0xFF);
  // 0xFFFF stands for no write since the mark; a sensor register holds one byte, so it cannot be a
  // written value.
  EXPECT_EQ(Sensor(0x02D4, mark), 0xFFFFu);  // the sensor's own frame length is never written
  EXPECT_EQ(Sensor(0x02D8, mark), 0xFFFFu);
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  const size_t cg = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Sensor(0x0710, cg), 0x01u);
}

// The window also changes the timing, since the shortest frame follows its height.
TEST_P(Family1600LaterDriverTest, ARegionFromTheLeftEdge) {
  CTb1600LaterIo& d = Started();
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 800, 600}));
  EXPECT_EQ(Reg(0x0800), 200u);
  EXPECT_EQ(Reg(0x0900), 600u);
  EXPECT_EQ(Sensor(0x0320, mark), 0x00u);  // x offset 0
  // Only the low byte is compared: 800 + 16 = 816 is 0x330, so 0x30 is expected.
  EXPECT_EQ(Sensor(0x0324, mark), (800u + 16) & 0xFF);
  // 600 lines plus the same 76 that make 1176 out of 1100.
  EXPECT_EQ(d.frame_length_min(), 676u);
}

TEST_P(Family1600LaterDriverTest, CountedTriggerAndTheContinuousRun) {
  CTb1600LaterIo& d = OpenRecord();
  // Set directly because SetTriggerMode reads this field and not its argument.
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0x0100), 0u);  // frame output stopped
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  // The start applies the trigger mode again, so the output is still stopped when the first
  // software trigger comes.
  ASSERT_EQ(d.StartSensor(), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  // One low-high-low pulse releases the whole burst; the count of 3 is in 0xEC03 and does not
  // repeat the pulse.
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  // The order matters: the output runs first and is then stopped, which leaves the camera waiting
  // for triggers again.
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  // A refused frame count answers before any pulse.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  // The failure has to come from setting the count, because SoftwareTrigger drops the result of
  // the pulse.
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
  cam->SetFaults({});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family1600LaterDriverTest, CoolerHeaterAndThermometer) {
  CTb1600LaterIo& d = OpenRecord();
  // Temperatures are read and targeted in tenths of a degree, so 20.0 reads as 200 and the target
  // of -100 below is -10.0 degrees.
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  const uint64_t start = win::SteadyMs();
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(win::SteadyMs() - start, 40u);  // two pauses of 20 ms on this board
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_EQ(d.cooler_flag(), 1);
  EXPECT_EQ(ValuesOf(0, 0x4800).back(), 48u);
  // Two minutes on the thermal model take the sensor below zero; the checks after it also require
  // that it does not pass the target.
  win::SleepMs(120000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_LT(tenths, 0);
  EXPECT_GE(tenths, -100);
  // Level 4 writes 0 to 0x4E00 yet keeps the heater on through 0x4D00; only level 0, tested next,
  // clears that switch.
  for (const auto& [level, value] : {std::pair<int32_t, uint32_t>{1, 350}, {4, 0}}) {
    ASSERT_EQ(d.SetHeat(level), S_OK);
    EXPECT_EQ(Reg(0x4E00), value);
    EXPECT_EQ(Reg(0x4D00), 1u);
  }
  ASSERT_EQ(d.SetHeat(0), S_OK);
  EXPECT_EQ(Reg(0x4D00), 0u);
  // Fan speed 0 also turns the cooler off, both in the driver's flag and on the simulated camera.
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(d.cooler_flag(), 0);
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  const size_t mark = cam->trace().Mark();
  d.StopCamera();
  // Stopping sets sensor 02:00 to 1, the opposite of the 0 that InitSensor writes; the mark keeps
  // earlier writes out of the check.
  EXPECT_EQ(Sensor(0x0200, mark), 0x01u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Test names come from name, since key repeats for the USB 2 records and GoogleTest needs unique
// names.
INSTANTIATE_TEST_SUITE_P(Records, Family1600LaterDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
