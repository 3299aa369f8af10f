// The 5280 x 3956 class of the later board without the I/O block on its simulated
// camera, both records: open, start at every readout mode and both depths with frames
// paced by the camera, exposure, gain and conversion gain, a region, the frame-counter
// trigger with the long single frame and its release, a refused flush write answered,
// real time, cooler and thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/cooled_b/family_5280.h"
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
    {"M125A", 1003, "SIM-M125A", true},
    {"M125A_USB2", 1004, "SIM-M125A-USB2", false},
};

class Family5280DriverTest : public testing::LaterBoardSimTest<CTb5280, Sensor5280Row>,
                             public ::testing::WithParamInterface<Record> {
 protected:
  CTb5280& OpenRecord() { return Open(GetParam().record, GetParam().model, kTB45); }
  CTb5280& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CTb5280& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }
};

TEST_P(Family5280DriverTest, OpensOnItsChipIdAndReadsTheVersionWordWhenAsked) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, "M125A");
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTb5280& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  const size_t mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0100);
  EXPECT_GE(Reads(mark, 0xFEFF), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family5280DriverTest, StartsInEveryModeAtBothDepthsWithFramesPacedByTheCamera) {
  struct Mode {
    uint8_t index;
    uint32_t width, height, select, sensor_mode, output, column;
  };
  for (const Mode& m : {Mode{0, 5280, 3956, 0, 0x01, 23, 72 / 4}, Mode{1, 3952, 3952, 0, 0x01, 23, 732 / 4},
                        Mode{2, 2640, 1978, 2, 0x01, 11, 36 / 4}, Mode{3, 1760, 1318, 3, 0x0B, 9, 24 / 4},
                        Mode{4, 584, 440, 4, 0x0F, 9, 8 / 4}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CTb5280& d = Started(m.index, format);
      EXPECT_EQ(Reg(0x2000), m.select);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Sensor(0x0201), m.sensor_mode);
      EXPECT_EQ(Sensor(0x0216), 0x00u);  // table A
      EXPECT_EQ(Sensor(0x0458), 0x12u);  // table B
      EXPECT_EQ(Sensor(0x0200), 4u);
      // The catalogue's default conversion gain is high: the table in modes 0-2.
      EXPECT_EQ(Reg(0x0600), 1u);
      EXPECT_EQ(Sensor(0x0500), m.index <= 2 ? 0x4Du : 0x00u);
      EXPECT_EQ(Reg(0xA200), m.width / 4);
      EXPECT_EQ(Reg(0xA400), m.height);
      EXPECT_EQ(Reg(0xA600), m.column);
      EXPECT_EQ(Reg(0xA800), m.output);
      EXPECT_EQ(Reg(0x8000), d.line_length());
      EXPECT_EQ(d.line_length(), LinePeriod5280(d.m_speed, m.index, deep, GetParam().usb3));
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
      EXPECT_EQ(Reg(0xE800), 0u);
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 128, deep ? 2 : 1, buffer_);
      const double period_us = double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 36.0;
      cooled_a::testing::ExpectFramesInSequence(frames, period_us);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
      EXPECT_EQ(Sensor(0x0200, mark), 0x01u);
      EXPECT_EQ(ValuesOf(mark, 0xF000), Values{0});  // the fan's stop sequence
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      stream_.reset();
      driver.reset();
      sim.Unplug(*cam);
      cam = nullptr;
    }
  }
}

TEST_P(Family5280DriverTest, ExposureGainConversionGainDepthAndRegion) {
  CTb5280& d = Started();
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Reg(0x5000), 3990u);
  EXPECT_EQ(Sensor(0x0207), (3990u - 2) & 0xFF);
  EXPECT_EQ(Sensor(0x0208), (3990u - 2) >> 8);
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Sensor(0x0275), 2048u & 0xFF);
  EXPECT_EQ(Sensor(0x0278), 2048u >> 8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0600), Values{0});
  EXPECT_EQ(Sensor(0x03DE, mark), 0x84u);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({1, 1, 5, 5}));  // {0, 0, 32, 32}
  EXPECT_EQ(Reg(0xA200), 8u);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(Sensor(0x0210, mark), 32u);
  // Held while the packing changes, then the free run again: the halt's and the count's
  // flush pulses.
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF, 0, 0xFFFF}));
  EXPECT_EQ(d.window_height(), 32u);
  // The exposure's frame base follows the window.
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Reg(0x5000), 32u + 34);
  // A depth change halts, writes the depth, re-writes the window and runs again.
  mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Reg(0xA200), 8u);
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family5280DriverTest, FrameCounterTriggerAndTheLongSingleFrame) {
  CTb5280& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0x0A00), 0u);  // halted until frames are asked for
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{1, 0}));
  EXPECT_FALSE(d.long_exposure());
  ASSERT_EQ(d.SetExpoTime(5000001), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_TRUE(d.long_exposure());
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1, 0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xE600), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xB600), (Values{1, 1}));
  EXPECT_EQ(Sensor(0x0202, mark), 0xA5u);
  EXPECT_EQ(Sensor(0x0200, mark), 0x06u);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{});  // the sample depth stays
  // Three frames of a long exposure: the halt and the release, nothing after them.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB800), (Values{1, 0}));
  EXPECT_FALSE(d.long_exposure());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  // Back below 5 s: a count after a long frame leaves the long form first and releases.
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  ASSERT_TRUE(d.long_exposure());
  ASSERT_EQ(d.SetExpoTime(10000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{0});
  EXPECT_EQ(Sensor(0x0202, mark), 0xA1u);
  EXPECT_EQ(Sensor(0x0200, mark), 0x04u);
  EXPECT_EQ(ValuesOf(mark, 0xB800), (Values{1, 0}));
  EXPECT_EQ(Reg(0x0A00), 2u);
  EXPECT_FALSE(d.long_exposure());
  // A refused flush write inside the ordinary count is answered and asks for no frames
  // (the count cleared, the stream reset, then the flush's first write).
  mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_after = 2;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(4)));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family5280DriverTest, CoolerThermometerRealTimeAndTheStop) {
  CTb5280& d = OpenRecord();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEA00), Values{1});
  ExpectTheCoolerSettlesAndTheStopSwitchesItOff(d);
}

INSTANTIATE_TEST_SUITE_P(Records, Family5280DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
