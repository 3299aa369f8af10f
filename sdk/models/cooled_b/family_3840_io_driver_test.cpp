// The 3840 x 2160 colour class of the later board with the I/O block on its simulated
// cameras, both records: open with the revision byte and version word, start at both
// readouts and depths with frames paced and stamped by the camera, bandwidth and frame
// rate, exposure, gain with the conversion gain, black level, depth, a mirrored region,
// the still switch, the trigger engine, cooler, heater and thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/cooled_b/family_3840_io.h"
#include "models/cooled_b/later_board_io_sim_test.h"
#include "models/common/io_family_timing.h"
#include "models/common/cm2901_driver.h"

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
    {"M1449", 839, "SIM-M1449", true},
    {"M1449_USB2", 840, "SIM-M1449-USB2", false},
};

class Family3840IoDriverTest : public testing::LaterBoardIoSimTest<CTb3840Io, Sensor3840IoRow>,
                               public ::testing::WithParamInterface<Record> {
 protected:
  CTb3840Io& OpenRecord() { return Open(GetParam().record, GetParam().model, kTB21); }
  CTb3840Io& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CTb3840Io& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    // The camera object's second pipeline step sets the bandwidth before the stream.
    EXPECT_EQ(d.SetBandwidth(100, true), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  // The sensor register's last value since `mark` (0xFFFF: none).
  uint32_t SensorReg(uint32_t reg, size_t mark = 0) const {
    uint32_t v = 0xFFFF;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite))
      if (op.space == Space::kSonyI2c && op.address == reg) v = op.value;
    return v;
  }
  bool Usb3() const { return GetParam().usb3; }
};

TEST_P(Family3840IoDriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, "M1449");
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CTb3840Io& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0400);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family3840IoDriverTest, StartsAtBothReadoutsAndDepthsWithFramesPacedAndStamped) {
  struct Mode {
    uint8_t index;
    uint32_t width, height, mode_byte;
  };
  for (const Mode& m : {Mode{0, 3840, 2160, 0x14}, Mode{1, 1920, 1080, 0x10}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CTb3840Io& d = Started(m.index, format);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(SensorReg(0x3018), m.mode_byte);
      EXPECT_EQ(SensorReg(0x3002), 1u);
      EXPECT_EQ(SensorReg(0x3000), 0u);  // out of standby
      EXPECT_EQ(Reg(0x0800), m.width / 4);
      EXPECT_EQ(Reg(0x0900), m.height);
      EXPECT_EQ(d.line_length(), LineLengthFor(group2::Cm2807BaseLine(Usb3(), m.index, deep), 100));
      EXPECT_EQ(Reg(0x0700), d.line_length());
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);
      EXPECT_EQ(Reg(0xEC00), 0u);
      EXPECT_EQ(ValuesOf(0, 0xF600), Values{2});  // demosaic 2
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 320, 372}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const uint32_t w = Reg(0x0800) * 4, h = Reg(0x0900);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, w, h, deep ? 2 : 1, buffer_);
      const double period_us = double(Reg(0x0500) << 16 | Reg(0x0600)) * Reg(0x0700) / 24.0;
      cooled_a::testing::ExpectFramesInSequence(frames, period_us);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(SensorReg(0x3000, mark), 1u);  // standby
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Family3840IoDriverTest, BandwidthFrameRateExposureGainAndBlackLevel) {
  CTb3840Io& d = Started();
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  EXPECT_EQ(d.line_length(), Usb3() ? 240u : 2700u);
  ASSERT_EQ(d.SetBandwidth(1, true), S_OK);
  EXPECT_EQ(Reg(0x0700), Usb3() ? 24000u : 0xFFFEu);
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), MaxPreciseOf(240000000, 2250, d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  ASSERT_EQ(d.SetPrecise(d.GetMaxFrameRate()), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const ExposureResult x = group3::Cm2901Exposure(
      {.line_length = d.line_length(), .min_frame = d.min_frame(), .precise = d.m_precise}, 10000);
  EXPECT_EQ(Reg(0x0600), x.frame_length & 0xFFFF);
  EXPECT_EQ(SensorReg(0x3050), x.shutter & 0xFF);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 240000u);
  // The conversion gain on the sensor; the gain code takes the pipeline's (the record's
  // default without a pipeline): x 1.67 with the high gain.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(SensorReg(0x3030, mark), 1u);
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(SensorReg(0x306C), d.PlbGetCG() != 0 ? 14u : 0u);
  ASSERT_EQ(d.SetBlackLevel(20), S_OK);
  EXPECT_EQ(SensorReg(0x30DC), 80u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family3840IoDriverTest, DepthMirroredRegionAndStillSwitch) {
  CTb3840Io& d = Started();
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), LineLengthFor(group2::Cm2807BaseLine(Usb3(), 0, true), uint8_t(d.m_bandwidth)));
  // The full readout is mirrored: a region at the right edge starts the sensor at x 0.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({3600, 0, 3840, 100}));  // {3536, 0, 3840, 372}
  EXPECT_EQ(Reg(0x0800), 304u / 4);
  EXPECT_EQ(Reg(0x0900), 372u);
  EXPECT_EQ(SensorReg(0x303C, mark), 0u);
  EXPECT_EQ(d.window_height(), 372u);
  // The still switch: standby while the binned tables go in, frames out again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  EXPECT_EQ(SensorReg(0x3018, mark), 0x10u);
  EXPECT_EQ(Reg(0x0800), 1920u / 4);
  EXPECT_EQ(Reg(0x0900), 1080u);
  EXPECT_EQ(SensorReg(0x3000, mark), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family3840IoDriverTest, TriggerEngineBurstAndRearm) {
  CTb3840Io& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);  // the count is written every time
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family3840IoDriverTest, CoolerHeaterAndThermometer) { ExpectTheBoardsCooling(OpenRecord()); }

INSTANTIATE_TEST_SUITE_P(Records, Family3840IoDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
