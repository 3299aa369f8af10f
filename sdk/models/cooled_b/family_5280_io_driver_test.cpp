// The 5280 x 3956 class of the later board with the I/O block on its simulated camera,
// both records: open, start at every readout mode and both depths with frames paced by
// the camera, the frame ring, exposure and gain, conversion gain by mode, depth, a
// region, the still switch, the trigger engine with counted, stopped and long single
// frames, cooler, heater and thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/cooled_b/family_5280_io.h"
#include "models/cooled_b/later_board_io_sim_test.h"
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
    {"M146D", 1005, "SIM-M146D", true},
    {"M146D_USB2", 1006, "SIM-M146D-USB2", false},
};

class Family5280IoDriverTest : public testing::LaterBoardIoSimTest<CTb5280Io, Sensor5280IoRow>,
                               public ::testing::WithParamInterface<Record> {
 protected:
  CTb5280Io& OpenRecord() { return Open(GetParam().record, GetParam().model, kTB46); }
  CTb5280Io& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CTb5280Io& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
};

TEST_P(Family5280IoDriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, "M146D");
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTb5280Io& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0103);
  const size_t mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_GE(Reads(mark, 0xFEFF), 1u);
  EXPECT_EQ(d.GetCaps() & 0x1u, 0x1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family5280IoDriverTest, StartsInEveryModeAtBothDepthsWithFramesPacedByTheCamera) {
  struct Mode {
    uint8_t index;
    uint32_t width, height, sensor_mode, output, column, rows;
  };
  for (const Mode& m : {Mode{0, 5280, 3954, 0x01, 23, 72 / 4, 3954 + 4}, Mode{1, 3952, 3952, 0x01, 23, 732 / 4, 3956},
                        Mode{2, 2640, 1976, 0x01, 11, 36 / 4, 2 * 1976 + 4}, Mode{3, 1760, 1316, 0x0B, 9, 28 / 4, 1318},
                        Mode{4, 576, 438, 0x0F, 9, 12 / 4, 440}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CTb5280Io& d = Started(m.index, format);
      EXPECT_EQ(ValuesOf(0, 0x0400), Values{m.index});
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{});  // no readout select on this board
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Sensor(0x0201), m.sensor_mode);
      EXPECT_EQ(Sensor(0x0216), 0xFFFFu);  // table A is not sent here
      EXPECT_EQ(Sensor(0x0458), 0x12u);
      EXPECT_EQ(Sensor(0x0200), 4u);
      EXPECT_EQ(Sensor(0x0500), m.index <= 2 ? 0x4Du : 0x00u);  // the default high conversion gain
      EXPECT_EQ(Sensor(0x0210) | Sensor(0x0211) << 8, m.rows);
      EXPECT_EQ(Reg(0x0800), m.width / 4);
      EXPECT_EQ(Reg(0x0900), m.height);
      EXPECT_EQ(Reg(0x0A00), m.column);
      EXPECT_EQ(Reg(0x0B00), m.output);
      EXPECT_EQ(Reg(0x0700), d.line_length());
      EXPECT_EQ(d.line_length(), LinePeriod5280Io(d.m_speed, m.index, deep, GetParam().usb3));
      EXPECT_EQ(Reg(0xB600), d.ring_frames());
      EXPECT_EQ(d.ring_frames(), 512000000u / (m.width * m.height * (deep ? 2 : 1) + 4096) - 1);
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      EXPECT_EQ(ValuesOf(0, 0xF600), Values{1});  // demosaic 1
      EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 128, deep ? 2 : 1, buffer_);
      const double period_us = double(Reg(0x0500) << 16 | Reg(0x0600)) * Reg(0x0700) / 50.0;
      cooled_a::testing::ExpectFramesInSequence(frames, period_us);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0});
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Family5280IoDriverTest, ExposureGainConversionGainDepthRegionAndStill) {
  CTb5280Io& d = Started();
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Reg(0x0600), 3988u);
  EXPECT_EQ(Sensor(0x0207), 3986u & 0xFF);
  EXPECT_EQ(Reg(0xEC31), (d.line_length() * 3986u) & 0xFFFF);
  EXPECT_EQ(Reg(0xEC66), 3988u);
  ASSERT_EQ(d.SetExpoTimeInternal(60000000), S_OK);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 3000000000u);
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Sensor(0x0275), 2047u & 0xFF);
  EXPECT_EQ(Sensor(0x0278), 2047u >> 8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(Sensor(0x03DE, mark), 0x84u);
  EXPECT_EQ(ValuesOf(mark, 0x0600), Values{});  // no switch register on this board
  // A narrow region widens to 256 columns; the ring and the line period follow it.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({1, 1, 5, 5}));
  EXPECT_EQ(Reg(0x0800), 64u);
  EXPECT_EQ(Reg(0x0900), 32u);
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{uint32_t(d.ring_frames())});
  EXPECT_EQ(d.ring_frames(), 512000000u / (256 * 32 + 4096) - 1);
  EXPECT_EQ(ValuesOf(mark, 0x0700).size(), 1u);
  mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), LinePeriod5280Io(d.m_speed, 0, true, GetParam().usb3));
  EXPECT_EQ(StreamResets(mark), 1u);
  // The still switch re-programs the mode with the sensor held (0x1000 = 1, then 4); in
  // modes 3 and 4 without the conversion-gain table.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(3, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  EXPECT_EQ(Sensor(0x0000, mark), 4u);  // 0x1000 reaches the sensor's first register
  EXPECT_EQ(ValuesOf(mark, 0x0400), Values{3});
  EXPECT_EQ(Reg(0x0800), 1760u / 4);
  EXPECT_EQ(Sensor(0x0500, mark), 0x00u);  // the mode table's low value only
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family5280IoDriverTest, TriggerEngineCountsStopsAndTheLongSingleFrame) {
  CTb5280Io& d = Started(0, 0, 1);
  // Started in a trigger mode, the engine is on with the software source and the frames
  // are held; a software trigger releases a frame.
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ReadFrames(d, 1, 256, 128, 1, buffer_).size(), 1u);
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x1F03), Values{0});
  // An external trigger source fires nothing itself.
  d.m_trigger_source = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), Values{});
  // At 5,000,001 us a single frame runs the long sequence and fires it whatever the source.
  ASSERT_EQ(d.SetExpoTime(5000001), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x1F03), (Values{1, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(Sensor(0x0202, mark), 0xA5u);
  EXPECT_EQ(Sensor(0x0200, mark), 0x06u);
  EXPECT_EQ(Reg(0x1F03), 1u);
  // At exactly 5 s the ordinary count, which leaves the long form.
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(Reg(0x1F03), 0u);
  EXPECT_EQ(Sensor(0x0200, mark), 0x04u);
  // Stopped and re-armed: the engine off then on with the frames held.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  // A refused write ends the trigger with its error.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
  cam->SetFaults({});
  // Video mode: the engine off, frames out continuously.
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC29), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family5280IoDriverTest, CoolerHeaterAndThermometer) {
  CTb5280Io& d = OpenRecord();
  ExpectTheBoardsCooling(d);
}

INSTANTIATE_TEST_SUITE_P(Records, Family5280IoDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
