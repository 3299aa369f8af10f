// Cameras 14CC and 14CE on camera 1522's design. 14CC: the camera's own numbers on the
// shared bodies (the exposure offset at 13, 14 and 15 us, the readout wait held at 11 lines,
// precise 0 and line length 0, the binned all-zero region), then the driver on its
// simulated camera over both records: open on chip id 0x304B (a wrong one refused), start
// at every resolution in 8-bit, deep and packed 12-bit samples with stamped frames of the
// programmed size, bandwidth, region, the still switch, software trigger with a count of 3,
// strobe, the sequencer, stop. 14CE: its own window, readout modes, line length, exposure
// rows and frame memory as tables, then the same scenario on its records with its start
// rows, processor, strobe windows against the frame and the raw still.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/model_150f.h"
#include "models/common/model_1359.h"
#include "models/uncooled_d/model_14cc.h"

namespace ostrel::models::uncooled_d {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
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

// One camera's driver on its simulated camera, over the records of `RowOf`'s row.
template <class D, const Row1522& (*RowOf)()>
class Driver14ccTest : public uncooled_a::testing::UncooledSimTest<D, Row1522>,
                       public ::testing::WithParamInterface<Record> {
 protected:
  D& OpenRecord() { return this->Open(this->GetParam().record, this->GetParam().model, RowOf()); }
  HRESULT OpenWithWrongChipId() {
    return this->OpenWithChipId(this->GetParam().record, this->GetParam().model, RowOf(), 0x541A);
  }
  D& StartedAt(uint8_t resolution, uint8_t format = 0) {
    D& d = OpenRecord();
    this->stream_ = this->Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_FALSE);
    return d;
  }
  uint32_t LineLength() const { return this->Sensor(0x0214) | this->Sensor(0x0215) << 8; }
  uint32_t ShutterLine() const { return this->Sensor(0x028D) | this->Sensor(0x028E) << 8 | this->Sensor(0x028F) << 16; }
  uint32_t FrameLines() const { return this->Sensor(0x0210) | this->Sensor(0x0211) << 8 | this->Sensor(0x0212) << 16; }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(this->Reg(high)) << 16 | this->Reg(low); }
  void ExpectFrames(D& d, size_t n, uint32_t w, uint32_t h, uint8_t format) {
    const std::vector<PlbFrame> frames = this->ReadFrames(d, n, w, h, format == 0 ? 1 : 2, this->buffer_, 68);
    ASSERT_EQ(frames.size(), n);
    for (size_t i = 1; i < n; ++i) {
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      EXPECT_GT(frames[i].info.timestamp, frames[i - 1].info.timestamp);
    }
  }
  // Bandwidth 100 % with the line length at 100 % `base`, then a 10 ms exposure at precise 100.
  void BandwidthAndExposure(D& d, uint32_t base) {
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.line_length(), LineLengthFor(base, 100));
    EXPECT_EQ(LineLength(), d.line_length());
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  }
  // The stop puts the sensor in standby and nothing else; no request the camera does not know.
  void ExpectStop(D& d) {
    const size_t stop = this->cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(this->Writes(stop), (group2::testing::WriteList{{0x1002, 0x0001}}));
    EXPECT_EQ(this->cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  }
};

class Model14ccDriverTest : public Driver14ccTest<CModel1522, RowCPid14CC> {};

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
  EXPECT_EQ(OpenWithWrongChipId(), HRESULT(0x8007001F));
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
      BandwidthAndExposure(d, GetParam().usb3 ? (resolution != 0 || format == 0 ? 1041u : format == 12 ? 1250u : 1595u)
                                              : (resolution == 0 ? 9132u : 4404u) * (format != 0 ? 2 : 1));
      EXPECT_EQ(Engine(0xEC06, 0xEC10), 9986u * 50);
      ExpectFrames(d, 3, s.w, s.h, format);
      ExpectStop(d);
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
  ExpectStop(d);
}

INSTANTIATE_TEST_SUITE_P(Records, Model14ccDriverTest, ::testing::ValuesIn(kRecords14cc),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 14CE ------------------------------------------------------------------------------------

TEST(Model14ceArithmetic, WindowReadoutModesLineLengthExposureAndFrameMemory) {
  // Full frame: the sensor window (x, y, w + 16, h + 8) and the FPGA start (2, 11).
  EXPECT_EQ(PairsOf(Window14ce(0, 4096, 3000, 0, 0)),
            (Pairs{{0x1005, 0x1000}, {0x1005, 0x1100}, {0x1005, 0x1200}, {0x1005, 0x1300}, {0x1005, 0x1410},
                   {0x1005, 0x1510}, {0x1005, 0x16C0}, {0x1005, 0x170B}, {0x0800, 1024}, {0x0900, 3000},
                   {0x0A00, 2}, {0x0B00, 11}}));
  // Binned: the FPGA crop only; at 4 x 4 on the 2 x 2 image (w / 2, 2 h, offsets doubled).
  const struct {
    uint8_t resolution;
    uint32_t w, h, x, y;
    Pairs want;
  } crops[] = {
      {1, 2048, 1500, 0, 0, {{0x0800, 512}, {0x0900, 1500}, {0x0A00, 1}, {0x0B00, 11}}},
      {1, 512, 400, 64, 100, {{0x0800, 128}, {0x0900, 400}, {0x0A00, 17}, {0x0B00, 111}}},
      {2, 1024, 750, 0, 0, {{0x0800, 512}, {0x0900, 1500}, {0x0A00, 1}, {0x0B00, 11}}},
      {2, 256, 100, 64, 100, {{0x0800, 128}, {0x0900, 200}, {0x0A00, 33}, {0x0B00, 211}}},
  };
  for (const auto& c : crops) {
    SCOPED_TRACE(::testing::Message() << "resolution " << int(c.resolution) << " x " << c.x);
    EXPECT_EQ(PairsOf(Window14ce(c.resolution, c.w, c.h, c.x, c.y)), c.want);
  }
  EXPECT_EQ(PairsOf(ReadoutMode14ce(0)),
            (Pairs{{0x1002, 0x0D00}, {0x1005, 0x0003}, {0x0400, 0}, {0x0D00, 0}, {0x0E00, 0}}));
  EXPECT_EQ(PairsOf(ReadoutMode14ce(1)),
            (Pairs{{0x1002, 0x0D11}, {0x1005, 0x0000}, {0x0400, 1}, {0x0D00, 0}, {0x0E00, 0}}));
  EXPECT_EQ(PairsOf(ReadoutMode14ce(2)),
            (Pairs{{0x1002, 0x0D11}, {0x1005, 0x0000}, {0x0400, 3}, {0x0D00, 1}, {0x0E00, 1}}));
  // The line length at 100 % by depth (no packed format on this camera).
  const struct {
    bool usb3;
    uint8_t resolution;
    bool deep;
    uint32_t base;
  } bases[] = {{true, 0, false, 1041}, {true, 0, true, 1595},  {true, 1, true, 1041},
               {true, 2, false, 1041}, {false, 0, false, 9132}, {false, 0, true, 18264},
               {false, 1, false, 4404}, {false, 2, true, 8808}};
  for (const auto& c : bases) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3" : "USB 2") << " resolution " << int(c.resolution)
                                      << (c.deep ? " deep" : " 8-bit"));
    EXPECT_EQ(LineLengthBase14ce(c.usb3, c.resolution, c.deep), c.base);
  }
  // 15 exposure rows: 1522's 13, then the shutter line high and low.
  const HwList expo = ExposureList14ce({.frame_lines = 0x12350, .shutter_line = 0x12345});
  const Pairs rows = PairsOf(expo);
  ASSERT_EQ(rows.size(), 15u);
  EXPECT_EQ(Pairs(rows.begin(), rows.begin() + 13), PairsOf(uncooled_c::ExposureList1522({.frame_lines = 0x12350,
                                                                                          .shutter_line = 0x12345})));
  EXPECT_EQ(Pairs(rows.begin() + 13, rows.end()), (Pairs{{0xEC30, 0x0001}, {0xEC31, 0x2345}}));
}

TEST(Model14ceArithmetic, StartRowsOfTheColourCamera) {
  const uncooled_c::Row1522& row = RowCPid14CE();
  ASSERT_EQ(row.timing.size(), 7u);
  EXPECT_EQ(row.timing.back(), uncooled_c::BridgeTriple(2, 0x36, 0xC0));
  EXPECT_EQ(row.timing.front(), uncooled_c::BridgeTriple(2, 0x05, 0x10));
  EXPECT_EQ(PairsOf(HwList().Append(row.run)),
            (Pairs{{0x1002, 0x0000}, {0xFFFF, 10}, {0x1002, 0x0A00}, {0xEE00, 1}, {0xEC32, 1}}));
  EXPECT_TRUE(RowCPid14CC().timing.empty());
  EXPECT_TRUE(RowCPid14CC().run.empty());
}

const Record kRecords14ce[] = {{"M14CE", 532, "SIM-M14CE", true}, {"M14CE_USB2", 533, "SIM-M14CE-USB2", false}};
constexpr Size14cc kSizes14ce[] = {{4096, 3000}, {2048, 1500}, {1024, 750}};

class Model14ceDriverTest : public Driver14ccTest<CPid14CE, RowCPid14CE> {};

TEST_P(Model14ceDriverTest, OpensOnItsChipIdWithTheSixEntryIspState) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M14CE"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid14CE& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.GetCaps() & 0xFFFF00FFu, uncooled_c::kCaps1522);
  const IspStateList isp = d.GetIspState();
  EXPECT_EQ(isp.count, 6u);
  EXPECT_EQ(std::vector<uint16_t>(isp.values.begin(), isp.values.begin() + 6),
            (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0}));
  EXPECT_EQ(d.shutter_line(), 10u);
  EXPECT_EQ(d.frame_lines(), 0u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithWrongChipId(), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model14ceDriverTest, StartsAtEveryResolutionAndDepthWithStampedFrames) {
  for (uint8_t resolution = 0; resolution < 3; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << " format " << int(format));
      CPid14CE& d = StartedAt(resolution, format);
      const Size14cc s = kSizes14ce[resolution];
      EXPECT_EQ(Sensor(0x0236), 0xC0u);  // table C's last row on the colour camera
      EXPECT_EQ(ValuesOf(0, 0xEC32), Values{1});
      EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});  // the processor: Bayer 4, demosaic 2
      EXPECT_EQ(ValuesOf(0, 0xF600), Values{2});
      EXPECT_TRUE(ValuesOf(0, 0xEF00).empty());  // no packing word
      EXPECT_EQ(Reg(0x0400), resolution == 2 ? 3u : resolution);
      EXPECT_EQ(Reg(0x0E00), resolution == 2 ? 1u : 0u);
      EXPECT_EQ(Reg(0x0B00), 11u);
      // The frame memory: the image and 4096 bytes a slot, the line blocks of 16 (8 deep)
      // pixels + 4 in units of 64.
      const uint64_t n = uint64_t(s.w) * s.h;
      const uint64_t slot = (format != 0 ? 2 * n : n) + 4096;
      EXPECT_EQ(Reg(0xB600), 512000000u / slot - 1);
      const uint64_t units = (format != 0 ? n / 8 : n / 16) + 4;
      EXPECT_EQ(Reg(0x5A00), (units % 64) << 8);
      EXPECT_EQ(Reg(0x5C00), (units / 64) & 0xFFFF);
      BandwidthAndExposure(d, GetParam().usb3 ? (resolution == 0 && format != 0 ? 1595u : 1041u)
                                              : (resolution == 0 ? 9132u : 4404u) * (format != 0 ? 2 : 1));
      // The shutter line also at 0xEC30 / 0xEC31, and kept with the frame length.
      EXPECT_EQ(Engine(0xEC30, 0xEC31), ShutterLine());
      EXPECT_EQ(d.shutter_line(), ShutterLine());
      EXPECT_EQ(d.frame_lines(), FrameLines());
      ExpectFrames(d, 3, s.w, s.h, format);
      ExpectStop(d);
      Unplug();
    }
  }
}

// In video mode the delay counts back from the shutter line + 4 (1 tick once it reaches it)
// and the duration stops 1 us short of the frame; in trigger mode both are the times.
TEST_P(Model14ceDriverTest, StrobeWindowsFollowTheLastExposure) {
  CPid14CE& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const double l = d.line_length();
  const uint32_t k = uint32_t((ShutterLine() + 4) * l / 74.25);
  const uint32_t o = uint32_t(FrameLines() * l / 74.25);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), uint64_t(k - 100) * 50);
  ASSERT_EQ(d.SetStrobeDelayTime(int32_t(k)), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 1u);
  ASSERT_EQ(d.SetStrobeDuration(1000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), 50000u);
  ASSERT_EQ(d.SetStrobeDuration(int32_t(o) + 5000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), uint64_t(o - 1) * 50);
  EXPECT_EQ(d.strobe_duration(), o + 5000);
  // A new exposure does not rewrite the strobe registers.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(20000), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC1C).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEC20).empty());
  // A refused first write is answered; the second is not sent.
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetStrobeDelayTime(200)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC1D).empty());
  // Trigger mode: the times themselves, the duration not cut.
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  ASSERT_EQ(d.SetStrobeDuration(int32_t(o) + 5000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), uint64_t(o + 5000) * 50);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model14ceDriverTest, RegionRawStillTriggerAndSequencer) {
  CPid14CE& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({16, 20, 816, 620}));
  EXPECT_EQ(Reg(0x0800), 200u);
  EXPECT_EQ(Reg(0x0900), 600u);
  ExpectFrames(d, 2, 800, 600, 0);
  // A raw still at 4 x 4: the processor off; back to video, on again.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 1, 1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xF200), Values{0});
  uncooled_a::testing::ExpectRect(d.AlignRoi({}), {0, 0, 1024, 750});
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 512u);
  EXPECT_EQ(Reg(0x0900), 1500u);
  ExpectFrames(d, 2, 1024, 750, 0);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xF200), Values{1});
  d.WriteRoiRegisters({});
  // Software trigger with a count of 3.
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  ExpectFrames(d, 3, 4096, 3000, 0);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerNumber(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 19997u * 50);
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  ExpectFrames(d, 2, 4096, 3000, 0);
  ExpectStop(d);
}

INSTANTIATE_TEST_SUITE_P(Records, Model14ceDriverTest, ::testing::ValuesIn(kRecords14ce),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
