// The 2992 x 3000 class of the later board without the I/O block on its simulated
// cameras, both records: open (the version word read when asked), start at every readout
// and both depths with frames paced and stamped by the camera, exposure and gain as
// pairs, conversion gain, depth and low noise, the still switch, a region cropped in the
// sensor, the frame-counter trigger with the long single frame, cooler, fan, heater and
// thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_2992.h"
#include "models/cooled_b/family_2992.h"
#include "models/cooled_b/later_board_sim_test.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using cooled_c::LineLength2992;
using Values = std::vector<uint32_t>;

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M12BD", 841, "SIM-M12BD", true},
    {"M12BD_USB2", 842, "SIM-M12BD-USB2", false},
};

class Family2992DriverTest : public testing::LaterBoardSimTest<CTb2992, Sensor2992Row>,
                             public ::testing::WithParamInterface<Record> {
 protected:
  CTb2992& OpenRecord() { return Open(GetParam().record, GetParam().model, kTB22); }
  CTb2992& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CTb2992& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }
  bool Usb3() const { return GetParam().usb3; }
};

TEST_P(Family2992DriverTest, OpensOnItsChipIdAndReadsTheVersionWordWhenAsked) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, "M12BD");
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CTb2992& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // not at open
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0100);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family2992DriverTest, StartsAtEveryReadoutAndDepthWithFramesPacedAndStamped) {
  struct Mode {
    uint8_t index;
    uint32_t width, height, sensor_mode_8, sensor_mode_deep;
    uint16_t constant;
  };
  for (const Mode& m : {Mode{0, 2992, 3000, 0x80, 0x40, 19}, Mode{1, 1488, 1500, 0x84, 0x84, 11},
                        Mode{2, 992, 998, 0x88, 0x88, 13}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CTb2992& d = Started(m.index, format);
      // The record starts in low-noise readout; it only tells at full resolution.
      const bool ln = d.PlbIsLowNoise() && m.index == 0;
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{m.index});
      EXPECT_EQ(ValuesOf(0, 0x0300), m.index == 0 ? Values{deep ? 2u : 1u} : Values{});
      EXPECT_EQ(Reg(0xBF00), 0x009Eu);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Sensor(0x0001), (deep ? m.sensor_mode_deep : m.sensor_mode_8) | (ln ? 1u : 0u));
      EXPECT_EQ(Sensor(0x0000), 0x04u);
      EXPECT_EQ(Sensor(0x00A4), 0x00u);
      EXPECT_EQ(Reg(0xA200), m.width / 4);
      EXPECT_EQ(Reg(0xA400), m.height);
      EXPECT_EQ(Reg(0xA800), ln ? 17u : m.constant);
      EXPECT_EQ(d.line_length(), LineLength2992(d.m_speed, m.index, deep, ln, Usb3(), false));
      EXPECT_EQ(Reg(0x8000), d.line_length());
      EXPECT_EQ(Reg(0x1D00), deep ? 2048u : 1024u);
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);  // video: frames run
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      EXPECT_EQ(ValuesOf(0, 0xF600), Values{4});  // demosaic 4
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 120}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 120, deep ? 2 : 1, buffer_);
      const double period_us = double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 72.0;
      cooled_a::testing::ExpectFramesInSequence(frames, period_us);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
      EXPECT_EQ(Sensor(0x0000, mark), 0x01u);  // standby
      EXPECT_EQ(ValuesOf(mark, 0xE000), Values{0});
      EXPECT_EQ(ValuesOf(mark, 0xF000), Values{0});
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      stream_.reset();
      driver.reset();
      sim.Unplug(*cam);
      cam = nullptr;
    }
  }
}

TEST_P(Family2992DriverTest, ExposureGainLowNoiseRegionAndStill) {
  CTb2992& d = Started();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const Exposure2992NoIo x = ExposureOf2992NoIo(10000, d.line_length(), 3000, 0, d.PlbIsLowNoise());
  EXPECT_EQ(Reg(0x5000), x.frame & 0xFFFF);
  EXPECT_EQ(Sensor(0x0016), x.shutter & 0xFF);
  EXPECT_EQ(Reg(0x4600), uint32_t(x.long_count & 0xFFFF));
  ASSERT_EQ(d.SetExpoGainInternal(10000), S_OK);
  EXPECT_EQ(Sensor(0x0030), 0xD7u);
  EXPECT_EQ(Sensor(0x0031), 0x0Fu);
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Sensor(0x002D), 1u);
  // Low noise: the full readout's list and mode constant, either way.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoise(false), S_OK);
  EXPECT_EQ(Sensor(0x0001, mark), 0x80u);
  EXPECT_EQ(Reg(0xA800), 19u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoise(true), S_OK);
  EXPECT_EQ(Sensor(0x0001, mark), 0x81u);
  EXPECT_EQ(Reg(0xA800), 17u);
  EXPECT_EQ(d.line_length(), LineLength2992(d.m_speed, 0, false, true, Usb3(), false));
  // Depth: the full readout's list again, the packing for two bytes a sample.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Sensor(0x0001, mark), 0x41u);
  EXPECT_EQ(Reg(0x5A00), (2992u >> 3 & 0x3F) << 8 | 2992u >> 9);
  // A region: the sensor crops the columns at x / 16, the camera keeps offset 3.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({2900, 10, 2990, 20}));  // {2896, 0, 2992, 24}
  EXPECT_EQ(Sensor(0x00A6, mark), 181u);
  EXPECT_EQ(Sensor(0x00A7, mark), 0u);
  EXPECT_EQ(Reg(0xA200), 24u);
  EXPECT_EQ(Reg(0xA400), 24u);
  EXPECT_EQ(Reg(0xA600), 3u);
  EXPECT_EQ(d.window_height(), 24u);
  // A region outside the readout falls back to the full frame.
  d.WriteRoiRegisters({2900, 0, 4000, 100});
  EXPECT_EQ(Reg(0xA200), 2992u / 4);
  // The still switch: frames held, standby, the 3 x 3 list, frames again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{2});
  EXPECT_EQ(Sensor(0x0001, mark), 0x88u);
  EXPECT_EQ(Reg(0xA200), 248u);
  EXPECT_EQ(Reg(0xA400), 998u);
  EXPECT_EQ(Sensor(0x0000, mark), 0x00u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoiseInternal(1), S_OK);  // away from the full readout: nothing
  EXPECT_EQ(Writes(mark).size(), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family2992DriverTest, FrameCounterTriggerAndTheLongSingleFrame) {
  CTb2992& d = Started(0, 0, 1);
  EXPECT_NE(Reg(0x0A00), 0xFFFFu);  // a trigger start holds the frames
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0x0A00), 0u);
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);  // exactly 5 s: the ordinary count
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1}));
  EXPECT_EQ(Sensor(0x0002, mark), 0x10u);
  EXPECT_EQ(Sensor(0x019E, mark), 0x01u);
  ASSERT_EQ(d.SetExpoTime(5000001), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB600), (Values{1, 1}));
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1, 0, 1}));
  EXPECT_EQ(Sensor(0x0002, mark), 0x11u);
  EXPECT_EQ(Sensor(0x019E, mark), 0x05u);
  // Two frames of a long exposure take the ordinary count, which restores the sensor.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{0});
  EXPECT_EQ(Sensor(0x0002, mark), 0x10u);
  EXPECT_EQ(Reg(0x0A00), 2u);
  // A refused write is answered.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(3)));
  cam->SetFaults({});
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family2992DriverTest, CoolerFanHeaterAndThermometer) { ExpectTheHeatedBoardsCooling(OpenRecord()); }

INSTANTIATE_TEST_SUITE_P(Records, Family2992DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
