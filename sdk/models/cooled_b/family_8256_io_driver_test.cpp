// The 8256 x 5616 classes of the boards with the I/O block on their simulated cameras,
// both rows on both records: open, start in every readout mode at both depths with
// frames, the start-up tables, exposure and gain, conversion gain by row and mode, the
// region counted from each row's edge, depth, the still switch (the first board's
// stills read twice), the trigger engine with counted, stopped and re-armed frames,
// cooler and thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "models/cooled_b/family_8256_io.h"
#include "models/cooled_b/later_board_io_sim_test.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Sensor8256IoRow* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M13FC", 273, "SIM-M13FC", &kTB09, true},
    {"M13FC_USB2", 274, "SIM-M13FC-USB2", &kTB09, false},
    {"M143D", 664, "SIM-M143D", &kTB19, true},
    {"M143D_USB2", 665, "SIM-M143D-USB2", &kTB19, false},
};

class Family8256IoDriverTest : public testing::LaterBoardIoSimTest<CTb8256Io, Sensor8256IoRow>,
                               public ::testing::WithParamInterface<Record> {
 protected:
  CTb8256Io& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  CTb8256Io& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CTb8256Io& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), 1);  // the base's: the start-up already runs the frames
    return d;
  }
  bool First() const { return GetParam().row->first_board; }
  // The data last written to sensor `reg` since `mark` (0xFFFF: none).
  uint32_t Own(uint32_t reg, size_t mark = 0) const {
    uint32_t data = 0xFFFF;
    for (const auto& [address, value] : Writes(mark, camsim::Space::kSonyI2c))
      if (address == reg) data = value;
    return data;
  }
};

TEST_P(Family8256IoDriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, First() ? "M13FC" : "M143D");
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTb8256Io& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(d.version(), 0x0103);
  EXPECT_EQ(d.GetCaps() & 0xFFFFu, First() ? 0x0043u : 0x0001u);
  EXPECT_EQ(d.line_length(), First() ? 2320u : 430u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family8256IoDriverTest, StartsInEveryModeAtBothDepthsWithFrames) {
  for (uint8_t mode = 0; mode < 8; ++mode) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << " format " << int(format));
      const bool deep = format != 0;
      CTb8256Io& d = Started(mode, format);
      const ResolutionEntry& full = Models().at(GetParam().record)->restab[mode];
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Own(0x31E8), 0x20u);  // table A
      EXPECT_EQ(Own(0x3047) != 0xFFFF, true);  // table C
      EXPECT_EQ(Own(0x3004), uint32_t(group2::EightModeTable(mode)[0].value));
      EXPECT_EQ(Own(0x3017), 0xABu);
      EXPECT_EQ(Own(0x3000), 0x00u);
      EXPECT_EQ(Reg(0x0800), full.width / 4);
      EXPECT_EQ(Reg(0x0900), full.height);
      EXPECT_EQ(Reg(0x0700), d.line_length());
      EXPECT_EQ(d.line_length(), group2::EightModeLineLength(GetParam().row->sensor, d.m_speed, GetParam().usb3,
                                                             mode, deep));
      EXPECT_EQ(Reg(0xB600), d.ring_frames());
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      // 384 columns sit on both grids (16 and 96).
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 384, 128}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, 384, 128, deep ? 2 : 1, buffer_);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      if (First()) {
        EXPECT_EQ(Own(0x3033, mark), 0x10u);
      } else {
        EXPECT_EQ(Own(0x3000, mark), 0x13u);
        EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));  // stopped and re-armed
      }
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Family8256IoDriverTest, ExposureGainConversionGainLowNoiseAndRegion) {
  CTb8256Io& d = Started();
  ASSERT_EQ(d.SetExpoTimeInternal(60000000), S_OK);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 3000000000u);
  EXPECT_EQ(ValuesOf(0, 0xEC05).empty(), First());  // only the later board writes bits 32-47
  ASSERT_EQ(d.SetExpoGainInternal(5000), S_OK);
  EXPECT_EQ(Own(0x300A), 2007u & 0xFF);
  EXPECT_EQ(Own(0x300B), 2007u >> 8);
  // Conversion gain: every mode on the first board, none of the full modes on the later.
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(0), First() ? S_OK : S_FALSE);
  EXPECT_EQ(Own(0x3092, mark), First() ? 0u : 0xFFFFu);
  // Low noise: the first board's ten rows follow the exposure; the later board has none.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetLowNoise(true), First() ? S_OK : E_NOTIMPL);
  EXPECT_EQ(Own(0x332C, mark) != 0xFFFF, First());
  // A region: its window offset counted from the right edge on the first board.
  const ResolutionEntry& full = Models().at(GetParam().record)->restab[0];
  mark = cam->trace().Mark();
  const int32_t right = int32_t(full.width);
  d.WriteRoiRegisters(d.AlignRoi({right - 512, 64, right, 192}));
  EXPECT_EQ(Reg(0x0800), 128u);
  EXPECT_EQ(Reg(0x0900), 128u);
  const uint32_t x = First() ? 0u : uint32_t(full.width - 512);
  EXPECT_EQ(Own(0x3036, mark) | Own(0x3037, mark) << 8, x + 96);
  EXPECT_EQ(Reg(0xB600), d.ring_frames());
  EXPECT_EQ(d.ring_frames(), 512000000u / (512 * 128 + 4096) - 1);
  // The depth: the later board holds the stream around it.
  mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), group2::EightModeLineLength(GetParam().row->sensor, d.m_speed, GetParam().usb3, 0, true));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family8256IoDriverTest, StillSwitchRescalesTheExposure) {
  CTb8256Io& d = Started();
  ASSERT_EQ(d.SetExpoTime(100000), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 1);
  EXPECT_EQ(Reg(0x0800), 4080u / 4);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), uint32_t(StillExposure8256(*GetParam().row, 100000, 0, 1,
                                                                                 d.PlbGetCG() != 0) * 50));
  EXPECT_EQ(ValuesOf(mark, 0x0100).front(), First() ? 0xFFFFu : 0u);
  EXPECT_EQ(d.FrameRead().still_reads, First() ? 2 : 1);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family8256IoDriverTest, TriggerEngineCountsStopsAndRearms) {
  CTb8256Io& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Reg(0x0100), 0u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ReadFrames(d, 1, 256, 128, 1, buffer_).size(), 1u);
  // An external source: the first board fires only for the software source.
  d.m_trigger_source = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A).empty(), First());
  d.m_trigger_source = 5;
  // Stopped and re-armed with the burst count again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{2});
  // A refused write ends the trigger with its error.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
  cam->SetFaults({});
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family8256IoDriverTest, CoolerAndThermometer) {
  CTb8256Io& d = OpenRecord();
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(0x4300), 0xFF9Cu);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  win::SleepMs(120000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_LT(tenths, 0);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Family8256IoDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
