// Camera 14CC on camera 1522's design: the camera's own numbers on the shared bodies (the
// exposure offset at 13, 14 and 15 us, the readout wait held at 11 lines, precise 0 and line
// length 0, the binned all-zero region), then the driver on its simulated camera over both
// records: open on chip id 0x304B (a wrong one refused), start at every resolution in 8-bit,
// deep and packed 12-bit samples with stamped frames of the programmed size, bandwidth,
// region, the still switch, software trigger with a count of 3, strobe, the sequencer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/group1/io_family_timing.h"
#include "models/uncooled_a/chip_230b_test_support.h"
#include "models/uncooled_a/uncooled_a_sim_test.h"
#include "models/uncooled_d/model_14cc.h"

namespace ostrel::models::uncooled_d {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Values;
using uncooled_c::CModel1522;
using uncooled_c::Exposure1522;
using uncooled_c::ExposureOf1522;
using uncooled_c::Row1522;

TEST(Model14ccArithmetic, ExposureOffsetAndReadoutWait) {
  // Full frame at 100 % over USB 3 in 8 bits: L 1042, shortest frame 3042 lines; one
  // readout of 3042 lines is 2,134,521 ticks, 11 lines 7718.
  const struct {
    const char* name;
    uint32_t t, line_length, precise;
    uint32_t offset, lines, frame, shutter;
    uint64_t expo, wait;
  } cases[] = {
      {"13 us: offset 12, 1 us exposed", 13, 1042, 280, 12, 1, 3042, 3041, 50, 2134521 - 650},
      {"14 us: offset 14, no exposure ticks, one line", 14, 1042, 280, 14, 1, 3042, 3041, 0, 2134521 - 700},
      {"15 us: 1 us exposed", 15, 1042, 280, 14, 1, 3042, 3041, 50, 2134521 - 750},
      {"0 us: 1 us exposed, offset 0", 0, 1042, 280, 0, 1, 3042, 3041, 50, 2134521},
      {"a long exposure: the wait held at 11 lines", 2000000, 1042, 280, 14, 142513, 142521, 8, 99999300, 7718},
      {"precise 0: the shortest frame", 10000, 1042, 0, 14, 712, 3042, 2330, 499300, 2134521 - 500000},
      {"line length 0: one line, no wait", 10000, 0, 280, 14, 1, 3042, 3041, 499300, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure1522 e = ExposureOf1522({.time_us = c.t,
                                           .line_length = c.line_length,
                                           .precise = c.precise,
                                           .vmax_min = 3042,
                                           .trigger_frame_lines = 3042});
    EXPECT_EQ(e.offset_us, c.offset);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame_lines, c.frame);
    EXPECT_EQ(e.shutter_line, c.shutter);
    EXPECT_EQ(std::min<uint64_t>(e.exposure_ticks, 0xFFFFFFFFu), c.expo);
    EXPECT_EQ(e.wait_ticks, c.wait);
  }
}

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords14cc[] = {{"M14CC", 528, "SIM-M14CC", true}, {"M14CC_USB2", 529, "SIM-M14CC-USB2", false}};

struct Size14cc {
  uint32_t w, h;
};
constexpr Size14cc kSizes14cc[] = {{4096, 3000}, {2048, 1500}, {1008, 750}};

class Model14ccDriverTest : public uncooled_a::testing::UncooledSimTest<CModel1522, Row1522>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CModel1522& OpenRecord() { return Open(GetParam().record, GetParam().model, RowCPid14CC()); }
  CModel1522& StartedAt(uint8_t resolution, uint8_t format = 0) {
    CModel1522& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_FALSE);
    return d;
  }
  uint32_t LineLength() const { return Sensor(0x0214) | Sensor(0x0215) << 8; }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  void ExpectFrames(CModel1522& d, size_t n, uint32_t w, uint32_t h, uint8_t format) {
    const std::vector<PlbFrame> frames = ReadFrames(d, n, w, h, format == 0 ? 1 : 2, buffer_, 68);
    ASSERT_EQ(frames.size(), n);
    for (size_t i = 1; i < n; ++i) {
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      EXPECT_GT(frames[i].info.timestamp, frames[i - 1].info.timestamp);
    }
  }
};

TEST_P(Model14ccDriverTest, OpensOnItsChipIdWithItsOwnRow) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M14CC"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CModel1522& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.GetCaps() & 0xFFFF00FFu, uncooled_c::kCaps1522);
  EXPECT_EQ(d.trigger_frame_lines(), 3042u);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid14CC(), 0x541A), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model14ccDriverTest, StartsAtEveryResolutionAndFormatWithStampedFrames) {
  for (uint8_t resolution = 0; resolution < 3; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2), uint8_t(12)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << " format " << int(format));
      CModel1522& d = StartedAt(resolution, format);
      const Size14cc s = kSizes14cc[resolution];
      EXPECT_EQ(Sensor(0x0236), 0xF0u);  // table C's last row on the monochrome camera
      EXPECT_EQ(Reg(0x0400), resolution);
      EXPECT_EQ(Reg(0x0D00), resolution == 2 ? 1u : 0u);
      EXPECT_EQ(Reg(0x0E00), 0u);
      EXPECT_EQ(Reg(0x0800), s.w / 4);
      EXPECT_EQ(Reg(0x0900), s.h);
      EXPECT_EQ(Reg(0xEF00), format == 12 ? 1u : 3u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
      const uint32_t base = GetParam().usb3 ? (resolution != 0 || format == 0 ? 1041u : format == 12 ? 1250u : 1595u)
                                            : (resolution == 0 ? 9132u : 4404u) * (format != 0 ? 2 : 1);
      EXPECT_EQ(d.line_length(), LineLengthFor(base, 100));
      EXPECT_EQ(LineLength(), d.line_length());
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      EXPECT_EQ(Engine(0xEC06, 0xEC10), 9986u * 50);
      ExpectFrames(d, 3, s.w, s.h, format);
      const size_t stop = cam->trace().Mark();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x1002, 0x0001}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model14ccDriverTest, RegionStillSwitchTriggerStrobeAndSequencer) {
  CModel1522& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  // A region: the sensor window on port 0x1005 and the FPGA's output size.
  d.WriteRoiRegisters(d.AlignRoi({16, 20, 816, 620}));
  EXPECT_EQ(Reg(0x0800), 200u);
  EXPECT_EQ(Reg(0x0900), 600u);
  EXPECT_EQ(d.vmax_min(), 642u);
  ExpectFrames(d, 2, 800, 600, 0);
  // The still switch to the 4 x 4 binned resolution: the all-zero region is 1008 x 750.
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  uncooled_a::testing::ExpectRect(d.AlignRoi({}), {0, 0, 1008, 750});
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 1008u / 4);
  EXPECT_EQ(Reg(0x0900), 750u);
  ExpectFrames(d, 2, 1008, 750, 0);
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  d.WriteRoiRegisters({});
  // Strobe: the I/O part's own registers from the request alone.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  ASSERT_EQ(d.SetStrobeDuration(2000), S_OK);
  EXPECT_EQ(Engine(0xEC1E, 0xEC1F), 100000u);
  // Software trigger with a count of 3: three frames.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x020B), Values{1});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  ExpectFrames(d, 3, 4096, 3000, 0);
  // The sequencer: a 2 us step leaves 1 us of ticks.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerNumber(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 2), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 50u);
  EXPECT_EQ(Reg(0xEC43), 61u);
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  ExpectFrames(d, 2, 4096, 3000, 0);
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model14ccDriverTest, ::testing::ValuesIn(kRecords14cc),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
