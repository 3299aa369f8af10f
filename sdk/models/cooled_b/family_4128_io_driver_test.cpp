// The 4128 x 2808 later-board class (I/O block) on its simulated cameras, both rows on
// both records: open, start at every readout mode and both depths with frames paced by
// the camera, exposure and gain into the sensor and the I/O block, the depth change,
// the still switch, a region from the right edge, the trigger engine, cooler, heater
// and thermometer on the thermal model, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "models/common/family_4128_io.h"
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
  const Sensor4128IoRow* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M1439", "M1439", 658, "SIM-M1439", &kTB16, true},
    {"M1439_USB2", "M1439", 659, "SIM-M1439-USB2", &kTB16, false},
    {"M143B", "M143B", 845, "SIM-M143B", &kTB24, true},
    {"M143B_USB2", "M143B", 846, "SIM-M143B-USB2", &kTB24, false},
};

class Family4128IoDriverTest : public testing::LaterBoardIoSimTest<CTb4128Io, Sensor4128IoRow>,
                               public ::testing::WithParamInterface<Record> {
 protected:
  CTb4128Io& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  CTb4128Io& Started(uint8_t resolution = 0, uint8_t format = 0) {
    CTb4128Io& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }
  uint16_t Top() const { return GetParam().row->output_top_base; }
};

TEST_P(Family4128IoDriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTb4128Io& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0103);
  EXPECT_EQ(d.GetCaps() & 0x40001u, 0x40001u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family4128IoDriverTest, StartsInEveryModeAtBothDepthsWithFramesPacedByTheCamera) {
  struct Mode {
    uint8_t index;
    uint32_t width, height, output_top;
  };
  for (const Mode& m : {Mode{0, 4128, 2808, 4u}, Mode{1, 4096, 2160, 0u}, Mode{2, 2048, 1080, 0u},
                        Mode{3, 1360, 720, 0u}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CTb4128Io& d = Started(m.index, format);
      EXPECT_EQ(ValuesOf(0, 0x0400), (Values{m.index, m.index}));  // the head and the mode table
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0x0800), m.width / 4);
      EXPECT_EQ(Reg(0x0900), m.height);
      EXPECT_EQ(Reg(0x0B00), Top() + m.output_top);
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);  // frames out continuously
      EXPECT_EQ(Reg(0xEC00), 0u);
      EXPECT_EQ(Reg(0x0700), d.line_length());
      EXPECT_EQ(d.line_length(), LineLength4128(d.m_speed, m.index, deep, GetParam().usb3));
      EXPECT_EQ(I2c(0x3084), SensorLine4128(m.index, deep, d.line_length()) & 0xFF);
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      EXPECT_EQ(ValuesOf(0, 0xF600), GetParam().row->colour ? Values{1} : Values{});  // demosaic 1
      EXPECT_EQ(I2c(0x3000), 0x00u);  // out of standby
      // A small region keeps the frames small; the camera paces them by its frame length.
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 128, deep ? 2 : 1, buffer_);
      const double period_us = double(Reg(0x0500) << 16 | Reg(0x0600)) * Reg(0x0700) / 48.0;
      cooled_a::testing::ExpectFramesInSequence(frames, period_us);
      d.StopCamera();
      EXPECT_EQ(I2c(0x3000), 0x13u);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Family4128IoDriverTest, ExposureAndGainReachTheSensorAndTheIoBlock) {
  CTb4128Io& d = Started();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const Exposure4128 x = ExposureOf4128(10000, d.line_length(), 0, 2808);
  EXPECT_EQ(Reg(0x0600), x.frame & 0xFFFF);
  EXPECT_EQ(I2c(0x302C), x.shutter & 0xFF);
  EXPECT_EQ(I2c(0x302D), (x.shutter >> 8) & 0xFF);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 480000u);
  EXPECT_EQ(Reg(0xEC63), x.lines);
  EXPECT_EQ(Reg(0xEC66), 1404u);
  ASSERT_EQ(d.SetExpoGainInternal(5000), S_OK);
  EXPECT_EQ(I2c(0x300A), 2007u & 0xFF);
  EXPECT_EQ(I2c(0x300B), 2007u >> 8);
  EXPECT_EQ(I2c(0x302B), 0u);  // the hold released
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(I2c(0x3092), 1u);
  ASSERT_EQ(d.SetBlackLevel(20), S_OK);
  EXPECT_EQ(I2c(0x3042), 80u);
}

TEST_P(Family4128IoDriverTest, DepthChangeStillSwitchAndARegionFromTheRightEdge) {
  CTb4128Io& d = Started();
  EXPECT_EQ(I2c(0x3005), 0x06u);
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(I2c(0x3005), 0x0Bu);  // the mode table's high-depth set
  EXPECT_EQ(I2c(0x3600), 0x90u);
  EXPECT_EQ(d.line_length(), LineLength4128(d.m_speed, 0, true, GetParam().usb3));
  EXPECT_EQ(Reg(0xB800), (4128u * 2808 * 2 + 4096) & 0xFFF8);  // the ring follows the depth
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // The region counts its sensor window from the right edge.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({100, 10, 110, 20}));  // {96, 8, 224, 72}
  EXPECT_EQ(Reg(0x0800), 32u);
  EXPECT_EQ(Reg(0x0900), 64u);
  EXPECT_EQ(I2c(0x3036), (4128u - 224 + 48) & 0xFF);
  EXPECT_EQ(I2c(0x30E0), 8u / 4 + 1);
  EXPECT_EQ(ValuesOf(mark, 0x0700).size(), 2u);  // the speed again
  // The still switch re-programs the sensor for the still's mode.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100).front(), 0u);
  EXPECT_EQ(ValuesOf(mark, 0x0400), (Values{2, 2}));
  EXPECT_EQ(Reg(0x0800), 512u);
  EXPECT_EQ(Reg(0x0900), 1080u);
  EXPECT_EQ(I2c(0x3035), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family4128IoDriverTest, TriggerEngineBurstAndRearm) {
  CTb4128Io& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(Reg(0x0100), 0u);  // the start-up left the engine armed
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});  // the burst count survives the re-arm
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  // A count is kept before its write; a refused write is answered.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
  cam->SetFaults({});
  EXPECT_EQ(d.m_burst_count, 2);
  // Back to video: the engine off and the frames out.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC29), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family4128IoDriverTest, CoolerHeaterAndThermometer) { ExpectTheBoardsCooling(OpenRecord()); }

INSTANTIATE_TEST_SUITE_P(Records, Family4128IoDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
