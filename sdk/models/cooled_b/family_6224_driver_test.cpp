// The 6224 x 4168 class of the later board without the I/O block on its simulated
// cameras, both rows on both records: open, start at every readout mode and both depths
// with frames paced by the camera, exposure and gain as pairs, low noise, the still
// switch, a region with the rows' column offsets, the frame-counter trigger with the
// long single-frame sequence, cooler, fan, heater and thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/family_6224_io.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/cooled_b/family_6224.h"
#include "models/cooled_b/later_board_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

// Drives the CTb6224 driver against a simulated camera and checks what reaches its registers and
// sensor. Every test runs once per record: the fixture opens the record's model, Started also sets
// depth and trigger mode and starts the stream, and the test then acts on the driver and reads
// back registers, sensor values and the trace. A mark taken before an action limits the trace
// checks to what followed it, so the mark has to come first. Expected values that differ by row or
// USB speed come from the record.
struct Record {
  const char* name;
  const char* key;
  // Index into Models(), so a change in that table's order has to be carried over here.
  size_t record;
  const char* model;
  const Sensor6224Row* row;
  // Checked against the model's flag and passed to LinePeriod6224, as the expected line length
  // takes the link speed into account.
  bool usb3;
};
// GoogleTest finds this by argument lookup and prints the name in failures instead of the struct's
// raw bytes.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

// Each row appears twice, once per link speed. The key repeats, but the name must stay unique
// because it becomes the test's suffix.
const Record kRecords[] = {
    {"M12C1", "M12C1", 849, "SIM-M12C1", &kTB26, true},
    {"M12C1_USB2", "M12C1", 850, "SIM-M12C1-USB2", &kTB26, false},
    {"M12B9", "M12B9", 851, "SIM-M12B9", &kTB27, true},
    {"M12B9_USB2", "M12B9", 852, "SIM-M12B9-USB2", &kTB27, false},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test beside the one from the base fixture.
class Family6224DriverTest : public testing::LaterBoardSimTest<CTb6224, Sensor6224Row>,
                             public ::testing::WithParamInterface<Record> {
 protected:
  CTb6224& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  // Depth and trigger mode are set before StartCamera because the start programs the camera from
  // them. The check is EXPECT, since ASSERT cannot be used in a function that returns a value.
  CTb6224& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CTb6224& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }
  const Sensor6224Row& Row() const { return *GetParam().row; }
};

TEST_P(Family6224DriverTest, OpensOnItsChipIdAndReadsTheVersionWordWhenAsked) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTb6224& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  // The monochrome camera's own open ends with 0x0400 = 1.
  EXPECT_EQ(ValuesOf(0, 0x0400), Row().colour ? Values{} : Values{1});
  // Marked after opening, so a version read made during the open cannot satisfy the check below.
  const size_t mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0100);
  EXPECT_GE(Reads(mark, 0xFEFF), 1u);
  // Of the low three bits both rows have bit 0, the colour row also has bit 2, and bit 1 is clear
  // in both.
  EXPECT_EQ(d.GetCaps() & 0x7u, Row().colour ? 0x5u : 0x1u);
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Sensor(0x002F), 0x01u);  // no pipeline gain yet: 100 %
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family6224DriverTest, StartsInEveryModeAtBothDepthsWithFramesPacedByTheCamera) {
  struct Mode {
    uint8_t index;
    uint32_t width, height, sensor_mode, output;
  };
  for (const Mode& m : {Mode{0, 6224, 4168, 0x00, 45}, Mode{1, 3104, 2084, 0x05, 23}, Mode{2, 2064, 1386, 0x07, 23}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CTb6224& d = Started(m.index, format);
      EXPECT_EQ(Reg(0x2000), m.index);
      EXPECT_EQ(ValuesOf(0, 0x0300), m.index == 0 ? Values{deep ? 3u : 1u} : Values{});
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0xBF00), 0x00EEu);
      EXPECT_EQ(Sensor(0x0001), m.sensor_mode);
      // The width counts in fours, 6224 / 4 = 1556 in mode 0, while the height is in lines.
      EXPECT_EQ(Reg(0xA200), m.width / 4);
      EXPECT_EQ(Reg(0xA400), m.height);
      EXPECT_EQ(Reg(0xA800), m.output);
      const Packing6224 p = PackingOf6224(m.width, m.height, deep);
      EXPECT_EQ(Reg(0x5A00), p.word);
      EXPECT_EQ(Reg(0x5C00), p.total & 0xFFFF);
      EXPECT_EQ(Reg(0x8000), d.line_length());
      EXPECT_EQ(d.line_length(), LinePeriod6224(d.m_speed, m.index, deep, false, GetParam().usb3));
      EXPECT_EQ(Reg(0x1D00), deep ? 2000u : 400u);
      // 0xFFFF lets frames run freely; in the trigger test the same register holds 0 when halted
      // or a frame count.
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      EXPECT_EQ(ValuesOf(0, 0xF600), Row().colour ? Values{4} : Values{});  // demosaic 4
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 128, deep ? 2 : 1, buffer_);
      // The frame length in lines is split into a high and a low half. Times the line length in
      // ticks, at 72 ticks per microsecond, it gives the period: a line of 720 ticks would last 10
      // us.
      const double period_us = double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 72.0;
      cooled_a::testing::ExpectFramesInSequence(frames, period_us);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
      EXPECT_EQ(Sensor(0x0000, mark), 0x01u);
      EXPECT_EQ(ValuesOf(mark, 0xE000), Values{0});  // the fan's stop sequence
      EXPECT_EQ(ValuesOf(mark, 0xF000), Values{0});
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      // The next pass opens another camera in the same fixture, so the stream and driver go before
      // the camera is unplugged, and the pointer to it is cleared.
      stream_.reset();
      driver.reset();
      sim.Unplug(*cam);
      cam = nullptr;
    }
  }
}

TEST_P(Family6224DriverTest, ExposureGainLowNoiseRegionAndStill) {
  CTb6224& d = Started();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const Exposure6224NoIo x = ExposureOf6224NoIo(10000, d.line_length(), 4168, 0, false);
  EXPECT_EQ(Reg(0x5000), x.frame & 0xFFFF);
  EXPECT_EQ(Sensor(0x0018), x.shutter & 0xFF);
  EXPECT_EQ(Reg(0x4600), uint32_t(x.long_count & 0xFFFF));
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  // 3686 is 0xE66, so this low byte is 0x66.
  EXPECT_EQ(Sensor(0x0030), 3686u & 0xFF);
  EXPECT_EQ(Sensor(0x004F), 0x04u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoise(true), S_OK);
  ASSERT_TRUE(d.PlbIsLowNoise());
  EXPECT_EQ(Sensor(0x0001, mark), 0x01u);
  // Two less than the 45 that mode 0 starts with.
  EXPECT_EQ(Reg(0xA800), 43u);
  EXPECT_EQ(d.line_length(), LinePeriod6224(d.m_speed, 0, false, true, GetParam().usb3));
  mark = cam->trace().Mark();
  // The edges are left, top, right, bottom. The 10 x 10 request moves out to start at 96, 8 and
  // grows to 96 x 32, hence 96 / 4 = 24 below.
  d.WriteRoiRegisters(d.AlignRoi({100, 10, 110, 20}));  // {96, 8, 192, 40}
  EXPECT_EQ(Reg(0xA200), 24u);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(Reg(0xA600), (96u + 24) / 4);
  EXPECT_EQ(Sensor(0x0008, mark), 33u);
  EXPECT_EQ(ValuesOf(mark, 0x5A00).size(), 1u);  // the packing once, by window or by speed
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  // The order counts too: frames are halted first and run freely again at the end.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(Reg(0x2000), 1u);
  // Mode 1 has its usual sensor mode although low noise was switched on above.
  EXPECT_EQ(Sensor(0x0001, mark), 0x05u);
  EXPECT_EQ(Reg(0xA200), 3104u / 4);
  // In fours again: a column offset of 24 for the colour row and 32 for the monochrome one, where
  // mode 0 used 24 for both.
  EXPECT_EQ(Reg(0xA600), Row().colour ? 6u : 8u);
  EXPECT_EQ(Sensor(0x0000, mark), 0x00u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family6224DriverTest, FrameCounterTriggerAndTheLongSingleFrame) {
  CTb6224& d = Started(0, 0, 1);
  // The argument is the mode being left; the new one is read from m_trigger_mode, which Started
  // has already set to 1.
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0x0A00), 0u);  // halted until frames are asked for
  // The last exposure that takes the ordinary count; one microsecond more, below, selects the long
  // sequence.
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1}));
  EXPECT_EQ(Sensor(0x01EE, mark), 0x01u);
  ASSERT_EQ(d.SetExpoTime(5000001), S_OK);
  mark = cam->trace().Mark();
  const uint64_t start = win::SteadyMs();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  // The waits add up to 58 ms, or 158 ms for a row with the pause. An exact match needs a clock
  // that moves only by the driver's waits.
  EXPECT_EQ(win::SteadyMs() - start, (Row().long_trigger_pause ? 100u : 0u) + 10 + 1 + 32 + 10 + 5);  // with the 32 ms flush
  EXPECT_EQ(ValuesOf(mark, 0xB600), (Values{1, 1}));
  // One call halts and asks for a single frame twice over.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1, 0, 1}));
  EXPECT_EQ(Sensor(0x0003, mark), 0x11u);
  EXPECT_EQ(Sensor(0x01EE, mark), 0x05u);
  // Two frames of a long exposure take the ordinary count, which restores the sensor.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{0});
  EXPECT_EQ(Sensor(0x0003, mark), 0x10u);
  EXPECT_EQ(Reg(0x0A00), 2u);
  // A refused write is answered.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(3)));
  // Cleared before the return to video, whose register write has to get through.
  cam->SetFaults({});
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Opened but not started, so cooling is checked without a running stream.
TEST_P(Family6224DriverTest, CoolerFanHeaterAndThermometer) { ExpectTheHeatedBoardsCooling(OpenRecord()); }

INSTANTIATE_TEST_SUITE_P(Records, Family6224DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
