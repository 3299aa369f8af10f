// The 6224 x 4168 later-board class (I/O block) on its simulated cameras, both rows on
// both records: open, start at every readout mode and both depths with frames paced by
// the camera, exposure, the long-exposure state in a trigger mode, gain and conversion
// gain, black level, depth and low noise, the still switch, a region, the trigger
// engine, cooler, heater and thermometer on the thermal model, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "models/common/family_6224_io.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/cooled_b/later_board_io_sim_test.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

struct Record {
  const char* name;
  const char* key;
  size_t record;
  const char* model;
  const Sensor6224IoRow* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M13DE", "M13DE", 660, "SIM-M13DE", &kTB17, true},
    {"M13DE_USB2", "M13DE", 661, "SIM-M13DE-USB2", &kTB17, false},
    {"M13DC", "M13DC", 662, "SIM-M13DC", &kTB18, true},
    {"M13DC_USB2", "M13DC", 663, "SIM-M13DC-USB2", &kTB18, false},
};

class Family6224IoDriverTest : public testing::LaterBoardIoSimTest<CTb6224Io, Sensor6224IoRow>,
                               public ::testing::WithParamInterface<Record> {
 protected:
  CTb6224Io& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  CTb6224Io& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CTb6224Io& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  const Sensor6224IoRow& Row() const { return *GetParam().row; }
};

TEST_P(Family6224IoDriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTb6224Io& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0406);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0406);
  EXPECT_EQ(d.GetCaps() & 0x5u, 0x5u);
  // No pipeline gain yet: the range byte counts 100 %, never divides by 0.
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Sensor(0x002F), 0x01u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family6224IoDriverTest, StartsInEveryModeAtBothDepthsWithFramesPacedByTheCamera) {
  struct Mode {
    uint8_t index;
    uint32_t width, height, sensor_mode;
  };
  for (const Mode& m : {Mode{0, 6224, 4168, 0x00}, Mode{1, 3104, 2084, 0x05}, Mode{2, 2064, 1386, 0x07}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CTb6224Io& d = Started(m.index, format);
      EXPECT_EQ(ValuesOf(0, 0x0400), Values{m.index});
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Sensor(0x0001), m.sensor_mode);
      EXPECT_EQ(Sensor(0x0002), m.index == 0 && deep ? 0x80u : 0x54u);
      EXPECT_EQ(Sensor(0x0000), 0x04u);
      EXPECT_EQ(Reg(0x1F04), 0x00EEu);
      EXPECT_EQ(Reg(0x0800), m.width / 4);
      EXPECT_EQ(Reg(0x0900), m.height);
      EXPECT_EQ(Reg(0x0B00), m.index == 0 ? Row().output_top : Row().output_top_binned);
      EXPECT_EQ(Reg(0x0700), d.line_length());
      EXPECT_EQ(d.line_length(), LinePeriod6224(d.m_speed, m.index, deep, false, GetParam().usb3));
      EXPECT_EQ(Reg(0x1A00), deep ? 2000u : 400u);
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);  // frames out continuously
      EXPECT_EQ(Reg(0xEC00), 0u);
      EXPECT_EQ(Reg(0xEC01), 5u);
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      EXPECT_EQ(ValuesOf(0, 0xF600), Row().colour ? Values{2} : Values{});  // demosaic 2
      EXPECT_GE(StreamResets(0), 1u);  // the frame-memory flush
      // A small region keeps the frames small; the camera paces them by its frame length.
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 128, deep ? 2 : 1, buffer_);
      const double period_us = double(Reg(0x0500) << 16 | Reg(0x0600)) * Reg(0x0700) / 72.0;
      cooled_a::testing::ExpectFramesInSequence(frames, period_us);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0});
      EXPECT_EQ(Sensor(0x0000, mark), 0x01u);  // standby
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Family6224IoDriverTest, ExposureGainAndBlackLevelReachTheCamera) {
  CTb6224Io& d = Started();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const Exposure6224 x = ExposureOf6224(10000, {.line_period = d.line_length(), .window_height = 4168, .version = 0x0406});
  EXPECT_EQ(Reg(0x0600), x.frame & 0xFFFF);
  EXPECT_EQ(Reg(0x1F0B), x.frame & 0xFFFF);
  EXPECT_EQ(Sensor(0x0018), x.shutter & 0xFF);
  EXPECT_EQ(Sensor(0x0019), (x.shutter >> 8) & 0x7F);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 500000u);
  EXPECT_EQ(Reg(0xEC63), x.lines + 1);
  EXPECT_EQ(Reg(0xEC66), 4224u);
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(Sensor(0x0030), 3686u & 0xFF);
  EXPECT_EQ(Sensor(0x0031), 3686u >> 8);
  EXPECT_EQ(Sensor(0x004F), 0x04u);
  EXPECT_EQ(Sensor(0x002F) & 0x10u, 0x10u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(Sensor(0x002F, mark) & 0x01u, 0u);
  mark = cam->trace().Mark();
  const HRESULT black = d.SetBlackLevel(20);
  if (Row().colour) {
    EXPECT_EQ(Sensor(0x0042, mark), 0xFFFFu);  // the colour camera keeps its base's
  } else {
    ASSERT_EQ(black, S_OK);
    EXPECT_EQ(Sensor(0x0042, mark), 0x80u);
    EXPECT_EQ(Sensor(0x0043, mark), 20u);
  }
}

TEST_P(Family6224IoDriverTest, LongExposureInATriggerModeIsEnteredAndLeftOnce) {
  CTb6224Io& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(6000000), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(7000000), S_OK);
  EXPECT_TRUE(d.long_exposure());
  EXPECT_EQ(ValuesOf(mark, 0xEC69), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x1F03), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{5});  // 2n - 1 for the remembered 3
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(4999999), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_FALSE(d.long_exposure());
  EXPECT_EQ(ValuesOf(mark, 0xEC69), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{2});
  EXPECT_EQ(Sensor(0x0003, mark), 0x10u);
  // A refused enter table is answered.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(6000000)));
  cam->SetFaults({});
  // Video mode leaves the state with the leave table, a short exposure and a pulse.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_FALSE(d.long_exposure());
  EXPECT_EQ(ValuesOf(mark, 0xEC69), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family6224IoDriverTest, DepthLowNoiseStillSwitchAndARegion) {
  CTb6224Io& d = Started();
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Sensor(0x0002, mark), 0x80u);
  EXPECT_EQ(d.line_length(), LinePeriod6224(d.m_speed, 0, true, false, GetParam().usb3));
  EXPECT_EQ(Reg(0x1A00), 2000u);
  // Low noise re-programs the full readout and lowers the output row by two.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoise(true), S_OK);
  ASSERT_TRUE(d.PlbIsLowNoise());
  EXPECT_EQ(Sensor(0x0001, mark), 0x01u);
  EXPECT_EQ(Sensor(0x0677, mark), 0x33u);
  EXPECT_EQ(Reg(0x0B00), Row().output_top - 2u);
  EXPECT_EQ(d.line_length(), LinePeriod6224(d.m_speed, 0, true, true, GetParam().usb3));
  // The one-line step of the low-noise full readout.
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Sensor(0x0018), (4168u + 56 - 1) & 0xFF);
  // A region: the sensor crops the lines in mode 0.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({100, 10, 110, 20}));  // {96, 8, 192, 40}
  EXPECT_EQ(Reg(0x0800), 24u);
  EXPECT_EQ(Reg(0x0900), 32u);
  EXPECT_EQ(Sensor(0x00A8, mark), 6u);
  EXPECT_EQ(Sensor(0x0008, mark), 33u);
  EXPECT_EQ(Sensor(0x01DD, mark), 136u);
  EXPECT_EQ(d.window_height(), 32u);
  // A region outside the readout falls back to the full frame.
  d.WriteRoiRegisters({6000, 0, 7000, 100});
  EXPECT_EQ(Reg(0x0800), 6224u / 4);
  // The still switch re-programs the sensor for the still's mode.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  EXPECT_EQ(ValuesOf(mark, 0x0400), Values{2});
  EXPECT_EQ(Sensor(0x0001, mark), 0x07u);
  EXPECT_EQ(Reg(0x2000), 2u);
  EXPECT_EQ(Reg(0x0800), 516u);
  EXPECT_EQ(Reg(0x0900), 1386u);
  EXPECT_EQ(Reg(0x0B00), Row().output_top_binned);
  EXPECT_EQ(Sensor(0x0000, mark), 0x00u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family6224IoDriverTest, TriggerEngineBurstAndRearm) {
  CTb6224Io& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0xEC01), 5u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0E), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(StreamResets(mark), 3u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  // A count is kept before its write; a refused write is answered.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
  cam->SetFaults({});
  EXPECT_EQ(d.m_burst_count, 2);
  // Trigger mode 2 arms the engine only on the colour camera.
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  d.m_trigger_mode = 2;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Row().trigger_entry_mode2 ? Values{1} : Values{});
  // Back to video: the engine off and the frames out.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC29), 0u);
  EXPECT_EQ(Reg(0xEC50), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family6224IoDriverTest, CoolerHeaterAndThermometer) { ExpectTheBoardsCooling(OpenRecord()); }

INSTANTIATE_TEST_SUITE_P(Records, Family6224IoDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
