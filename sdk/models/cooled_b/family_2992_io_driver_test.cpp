// The 2992 x 3000 later-board class (I/O block) on its simulated cameras, both rows on
// both records: open, start at every readout and both depths with frames paced by the
// camera and stamped by its clock, exposure, gain, conversion gain, black level, depth
// and low noise, the still switch, a region (mirrored on the monochrome camera), the
// trigger engine with its dummy frame, the long-exposure state and the long single
// frame, cooler, heater and thermometer on the thermal model, stop (cooler off with it).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/cooled_b/family_2992_io.h"
#include "models/cooled_b/later_board_io_sim_test.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using cooled_c::LineLength2992;
using Values = std::vector<uint32_t>;

struct Record {
  const char* name;
  const char* key;
  size_t record;
  const char* model;
  const Sensor2992IoRow* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M141E", "M141E", 654, "SIM-M141E", &kTB14, true},
    {"M141E_USB2", "M141E", 655, "SIM-M141E-USB2", &kTB14, false},
    {"M141C", "M141C", 656, "SIM-M141C", &kTB15, true},
    {"M141C_USB2", "M141C", 657, "SIM-M141C-USB2", &kTB15, false},
};

class Family2992IoDriverTest : public testing::LaterBoardIoSimTest<CTb2992Io, Sensor2992IoRow>,
                               public ::testing::WithParamInterface<Record> {
 protected:
  CTb2992Io& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  CTb2992Io& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CTb2992Io& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }
  const Sensor2992IoRow& Row() const { return *GetParam().row; }
  bool Usb3() const { return GetParam().usb3; }
};

TEST_P(Family2992IoDriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CTb2992Io& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0501);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0501);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family2992IoDriverTest, StartsAtEveryReadoutAndDepthWithFramesPacedAndStamped) {
  struct Mode {
    uint8_t index;
    uint32_t width, height, sensor_mode_8, sensor_mode_deep;
  };
  for (const Mode& m : {Mode{0, 2992, 3000, 0x80, 0x40}, Mode{1, 1488, 1500, 0x84, 0x84},
                        Mode{2, 992, 998, 0x88, 0x88}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CTb2992Io& d = Started(m.index, format);
      EXPECT_EQ(ValuesOf(0, 0x0400), Values{m.index});
      EXPECT_EQ(ValuesOf(0, 0x1F02), m.index == 0 ? Values{deep ? 2u : 1u} : Values{});
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Sensor(0x0001), deep ? m.sensor_mode_deep : m.sensor_mode_8);
      EXPECT_EQ(Sensor(0x0000), 0x04u);
      EXPECT_EQ(Sensor(0x0002), 0x10u);
      EXPECT_EQ(Reg(0x0800), m.width / 4);
      EXPECT_EQ(Reg(0x0900), m.height);
      EXPECT_EQ(Reg(0x0B00), m.index == 0 ? Row().variant.window.full : m.index == 1 ? Row().variant.window.bin2 : Row().variant.window.bin3);
      EXPECT_EQ(d.line_length(), LineLength2992(d.m_speed, m.index, deep, false, Usb3(), true));
      EXPECT_EQ(Reg(0x0700), d.line_length());
      EXPECT_EQ(Reg(0x1A00), deep ? 2048u : 1024u);
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);  // video: frames out continuously, engine off
      EXPECT_EQ(Reg(0xEC00), 0u);
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      EXPECT_EQ(ValuesOf(0, 0xF600), Row().variant.colour ? Values{2} : Values{});  // demosaic 2
      EXPECT_GE(StreamResets(0), 1u);  // the frame-memory flush
      // A small region keeps the frames small; the camera paces them by its frame length
      // and stamps them at 150 MHz, which the driver divides by for this version.
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 120}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 120, deep ? 2 : 1, buffer_);
      const double period_us = double(Reg(0x0500) << 16 | Reg(0x0600)) * Reg(0x0700) / 72.0;
      cooled_a::testing::ExpectFramesInSequence(frames, period_us);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Family2992IoDriverTest, ExposureGainConversionGainAndBlackLevelReachTheCamera) {
  CTb2992Io& d = Started();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const cooled_c::Exposure2992Io x = cooled_c::ExposureOf2992Io(
      10000, {.lines = {.line_length = d.line_length(), .window_height = 3000}, .version = 0x0501});
  EXPECT_EQ(Reg(0x0600), x.lines.frame);
  EXPECT_EQ(Reg(0x1F0B), x.lines.frame);
  EXPECT_EQ(Sensor(0x0016), x.lines.shutter & 0xFF);
  EXPECT_EQ(Sensor(0x0017), (x.lines.shutter >> 8) & 0x7F);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 500000u);
  EXPECT_EQ(Reg(0xEC63), x.lines.lines + 1);
  EXPECT_EQ(Reg(0xEC66), 3048u);
  ASSERT_EQ(d.SetExpoGainInternal(10000), S_OK);
  EXPECT_EQ(Sensor(0x0030), 0xD7u);
  EXPECT_EQ(Sensor(0x0031), 0x0Fu);
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Sensor(0x002D), 1u);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(Sensor(0x002D), 0u);
  const size_t mark = cam->trace().Mark();
  const HRESULT black = d.SetBlackLevel(20);
  if (Row().variant.colour) {
    EXPECT_EQ(Sensor(0x0040, mark), 0xFFFFu);  // the colour camera keeps its base's
  } else {
    ASSERT_EQ(black, S_OK);
    EXPECT_EQ(Sensor(0x0040, mark), 0x20u);
    EXPECT_EQ(Sensor(0x0043, mark), 0x05u);
  }
}

TEST_P(Family2992IoDriverTest, TriggerModeRunsTheDummyFrameAndTheEngineCountsBursts) {
  CTb2992Io& d = Started(0, 0, 1);
  // The start-up in trigger mode: engine on, one frame of 100 us triggered, the count back.
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(ValuesOf(0, 0xEC03), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(0, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0E), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // The same count again is not rewritten.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // Cancel: stopped, re-armed at the dummy line length, the line length back.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0x0700), (Values{750, d.line_length()}));
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  // Switching to software trigger from video: dummy frame at line length 750.
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0xEC29), 0u);
  EXPECT_EQ(Reg(0xEC50), 0u);
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x0700), (Values{750, d.line_length()}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), (Values{1, 3}));
  // Continuous again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family2992IoDriverTest, LongExposureStateAndTheLongSingleFrame) {
  CTb2992Io& d = Started(0, 0, 1);
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(4999999), S_OK);
  EXPECT_FALSE(d.long_exposure());
  ASSERT_EQ(d.SetExpoTimeInternal(5000000), S_OK);  // exactly 5 s enters
  EXPECT_TRUE(d.long_exposure());
  ASSERT_EQ(d.SetExpoTimeInternal(7000000), S_OK);  // once
  EXPECT_EQ(ValuesOf(mark, 0xEC69), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x1F03), Values{1});
  EXPECT_EQ(Sensor(0x0002, mark), 0x11u);
  EXPECT_EQ(ValuesOf(mark, 0xEC0E), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{5});  // 2n - 1 for the remembered 3
  // A long single frame: one frame counts 1, the exposure lines go to 0x1F0A / 0x1F0B.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  ASSERT_EQ(d.SetExpoTimeInternal(6000000), S_OK);
  const uint32_t lines = uint32_t((6000000ull * 72 + d.line_length() / 2) / d.line_length());
  EXPECT_EQ(Reg(0x1F0A) << 16 | Reg(0x1F0B), lines);
  EXPECT_EQ(Sensor(0x0016), 3u);
  EXPECT_EQ(Reg(0xEC05), 0u);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 300000000u);
  // 4,999,999 us leaves the state with the leave table.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(4999999), S_OK);
  EXPECT_FALSE(d.long_exposure());
  EXPECT_EQ(ValuesOf(mark, 0xEC69), Values{0});
  EXPECT_EQ(Sensor(0x0002, mark), 0x10u);
  EXPECT_EQ(Sensor(0x019E, mark), 0x01u);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  // A refused enter table is answered (the state has changed already).
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(6000000)));
  cam->SetFaults({});
  EXPECT_TRUE(d.long_exposure());
  // Video mode leaves the state with the leave table, a short exposure and a pulse.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_FALSE(d.long_exposure());
  EXPECT_EQ(ValuesOf(mark, 0xEC69), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  // In video mode a long exposure changes no state.
  ASSERT_EQ(d.SetExpoTimeInternal(6000000), S_OK);
  EXPECT_FALSE(d.long_exposure());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family2992IoDriverTest, DepthLowNoiseStillSwitchAndARegion) {
  CTb2992Io& d = Started();
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x1F02), Values{2});
  EXPECT_EQ(Sensor(0x0001, mark), 0x40u);
  EXPECT_EQ(d.line_length(), LineLength2992(d.m_speed, 0, true, false, Usb3(), true));
  EXPECT_EQ(Reg(0x1A00), 2048u);
  // Low noise re-programs the full readout and its mode constant.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoise(true), S_OK);
  ASSERT_TRUE(d.PlbIsLowNoise());
  EXPECT_EQ(Sensor(0x0001, mark), 0x41u);
  EXPECT_EQ(ValuesOf(mark, 0x0400), Values{});
  EXPECT_EQ(Reg(0x0B00), Row().variant.window.full_low_noise);
  EXPECT_EQ(d.line_length(), LineLength2992(d.m_speed, 0, true, true, Usb3(), true));
  // A region: {96, 0, 192, 24}; the monochrome camera's window counted from the right.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({100, 10, 110, 20}));
  EXPECT_EQ(Reg(0x0800), 24u);
  EXPECT_EQ(Reg(0x0900), 24u);
  EXPECT_EQ(Reg(0x0A00), Row().variant.colour ? (96u + 4) / 4 : (2992u - 192 + 4) / 4);
  EXPECT_EQ(Sensor(0x0006, mark), 15u);
  EXPECT_EQ(d.window_height(), 24u);
  // A region outside the readout falls back to the full frame.
  d.WriteRoiRegisters({2900, 0, 4000, 100});
  EXPECT_EQ(Reg(0x0800), 2992u / 4);
  // The still switch: standby while the mode table goes in, then frames out again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  EXPECT_EQ(ValuesOf(mark, 0x0400), Values{2});
  EXPECT_EQ(Sensor(0x0001, mark), 0x88u);
  EXPECT_EQ(Reg(0x0800), 248u);
  EXPECT_EQ(Reg(0x0900), 998u);
  EXPECT_EQ(Reg(0x0B00), Row().variant.window.bin3);
  EXPECT_EQ(Sensor(0x0000, mark), 0x00u);
  // Away from the full readout, low noise writes nothing.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoiseInternal(1), S_OK);
  EXPECT_EQ(Writes(mark).size(), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family2992IoDriverTest, StopSwitchesTheCoolerOffAndARestartLeavesItOff) {
  CTb2992Io& d = Started();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  ASSERT_EQ(d.cooler_flag(), 1);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0});
  EXPECT_EQ(Sensor(0x0000, mark), 0x01u);  // standby
  EXPECT_EQ(Sensor(0x0002, mark), 0x10u);
  EXPECT_EQ(ValuesOf(mark, 0x4200), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x4A00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x4500), Values{0});
  EXPECT_EQ(d.cooler_flag(), 0);
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.cooler_flag(), 0);
  EXPECT_EQ(ValuesOf(mark, 0x4200), Values{});
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
}

TEST_P(Family2992IoDriverTest, CoolerHeaterAndThermometer) { ExpectTheBoardsCooling(OpenRecord()); }

INSTANTIATE_TEST_SUITE_P(Records, Family2992IoDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
