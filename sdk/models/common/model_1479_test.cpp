// The 5120 x 5120 family's arithmetic against the camera's numbers: exposure lines, frame
// length and ticks (precise 0 and line length 0 included), the two gain laws and the
// sequencer word, the line length by record and depth, the frame-rate bounds, the window
// rows by readout mode, the frame memory, and the strobe ticks with the zero limit; then the
// driver on its simulated camera over the four records: open on chip id 0x0505 (a wrong one
// refused), start at every resolution in 8-bit and deep samples with stamped frames of the
// programmed size, bandwidth, region, the still switch, the sensor's trigger switch sent
// once, software trigger with a count of 3, strobe, the sequencer, stop; no thermometer; a
// refused bandwidth write answered.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/io_series_sim_test.h"
#include "models/common/model_1479.h"

namespace ostrel::models::uncooled_d {
namespace {

using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;
using uncooled_b::testing::Values;

TEST(Model1479Arithmetic, ExposureLinesFrameAndTicks) {
  const struct {
    const char* name;
    uint32_t t, l, precise;
    Exposure1479 want;
  } cases[] = {
      {"10 ms at L 174, 15 fps", 10000, 174, 150, {573, 3827, 500000}},
      {"shorter than the sensor's offset: 0 lines", 16, 174, 150, {0, 3827, 800}},
      {"precise 0: the sensor's shortest frame", 10000, 174, 0, {573, 0, 500000}},
      {"line length 0: no lines, no frame", 10000, 0, 150, {0, 0, 500000}},
      {"a frame rate above the line's: frame 0", 10000, 174, 0xFFFFFFFFu, {573, 0, 500000}},
      {"ticks saturate at 32 bits", 0xFFFFFFFFu, 174, 150, {246837199, 3827, 0xFFFFFFFFu}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf1479(c.t, c.l, c.precise), c.want);
  }
  EXPECT_EQ(PairsOf(ExposureList1479(ExposureOf1479(10000, 174, 150))),
            (Pairs{{0x1002, 1}, {0x1005, 0x00}, {0x1004, 0x02}, {0x1003, 0x3D}, {0x100E, 0xF3}, {0x100F, 0x0E},
                   {0xEC06, 0x0007}, {0xEC10, 0xA120}, {0xEC10, 0xA120}}));
  EXPECT_EQ(PairsOf(SequencerExposureList1479(2, 10005)), (Pairs{{0xEC52, 2}, {0xEC44, 0x0007}, {0xEC46, 0xA120}}));
  EXPECT_EQ(PairsOf(SequencerExposureList1479(1, 3)), (Pairs{{0xEC52, 1}, {0xEC44, 0}, {0xEC46, 0}}));
}

TEST(Model1479Arithmetic, GainCodesByModel) {
  const struct {
    const Row1479* row;
    uint32_t gain;
    uint32_t step;
    Pairs rows;
    uint16_t sequencer;
  } cases[] = {
      {&kRow1479, 100, 4, {{0x10DB, 0x24}, {0x10DD, 0x11}}, 0x1124},
      {&kRow1479, 0, 4, {{0x10DB, 0x24}, {0x10DD, 0x11}}, 0x1124},  // below 100 % as 100 %
      {&kRow1479, 250, 5, {{0x10DB, 0x2C}, {0x10DD, 0x15}}, 0x152C},
      {&kRow1477, 100, 3, {{0x10DB, 0x1C}, {0x10DD, 0x0D}}, 0x0D1C},
      {&kRow1477, 0, 3, {{0x10DB, 0x1C}, {0x10DD, 0x0D}}, 0x0D1C},
      {&kRow1477, 2500, 4, {{0x10DB, 0x24}, {0x10DD, 0x11}}, 0x1124},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->label << " at " << c.gain << " %");
    EXPECT_EQ(GainStepOf1479(*c.row, c.gain), c.step);
    EXPECT_EQ(PairsOf(GainList1479(*c.row, c.gain)), c.rows);
    EXPECT_EQ(SequencerGainWord1479(*c.row, c.gain), c.sequencer);
  }
}

TEST(Model1479Arithmetic, LineLengthAndFrameRateBounds) {
  const struct {
    const Row1479* row;
    bool usb3, deep;
    uint8_t percent;
    uint32_t line;
  } lines[] = {
      {&kRow1479, true, false, 100, 134},  {&kRow1479, false, false, 100, 980}, {&kRow1479, false, true, 50, 3916},
      {&kRow1479, true, true, 100, 268},   {&kRow1477, true, false, 100, 126}, {&kRow1477, false, false, 100, 980},
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << c.row->label << (c.usb3 ? " USB 3" : " USB 2") << (c.deep ? " deep " : " ")
                                      << int(c.percent) << " %");
    EXPECT_EQ(LineLengthFor(LineLengthBase1479(*c.row, c.usb3, c.deep), c.percent), c.line);
  }
  EXPECT_EQ(PairsOf(LineLengthList1479(3916)), (Pairs{{0x10A0, 0x4C}, {0x10A1, 0x0F}}));
  const struct {
    uint32_t l, height, max, min;
  } bounds[] = {{174, 5120, 111, 9}, {134, 5120, 144, 12}, {174, 2560, 220, 9}, {0, 5120, 0, 1}};
  for (const auto& c : bounds) {
    SCOPED_TRACE(::testing::Message() << "L " << c.l << " height " << c.height);
    EXPECT_EQ(MaxPrecise1479(c.l, c.height), c.max);
    EXPECT_EQ(MinPrecise1479(c.l), c.min);
  }
}

TEST(Model1479Arithmetic, WindowRowsByReadoutMode) {
  // (16, 8, 1040, 520) at full resolution: the sensor starts at row 8 and reads 512 + 12.
  EXPECT_EQ(PairsOf(WindowList1479(kRow1479, 0, 1024, 512, 16, 8)),
            (Pairs{{0x1012, 0}, {0x1013, 0x08}, {0x1014, 0}, {0x1015, 0x0C}, {0x1016, 0x02}, {0x1055, 5},
                   {0x1056, 0}, {0x1010, 5}, {0x0800, 256}, {0x0900, 512}, {0x0A00, 34}, {0x0B00, 0x0C}}));
  const struct {
    const Row1479* row;
    uint8_t index;
    uint32_t y, x;
    uint32_t mode, start, column;
  } modes[] = {
      {&kRow1479, 1, 300, 40, 0x0001, 600, 25}, {&kRow1479, 2, 300, 40, 0x0003, 1200, 17},
      {&kRow1477, 1, 300, 40, 0x0002, 600, 25}, {&kRow1477, 2, 300, 40, 0x0006, 1200, 17},
      {&kRow1477, 0, 300, 40, 0x0000, 300, 40},
  };
  for (const auto& c : modes) {
    SCOPED_TRACE(::testing::Message() << c.row->label << " index " << int(c.index));
    const Pairs p = PairsOf(WindowList1479(*c.row, c.index, 256, 32, c.x, c.y));
    ASSERT_EQ(p.size(), 12u);
    EXPECT_EQ(p[0].second, c.mode);
    EXPECT_EQ(p[1].second | (p[2].second << 8), c.start);
    EXPECT_EQ(p[10].second, c.column);
  }
  const RoiRect small = AlignRegion({100, 10, 110, 12}, kRoiGrid1479, 5120, 5120);
  EXPECT_EQ(small.right - small.left, 256);
  EXPECT_EQ(small.bottom - small.top, 32);
}

TEST(Model1479Arithmetic, FrameMemoryRingAndPacking) {
  const struct {
    const char* name;
    uint32_t w, h;
    bool deep, realtime;
    uint32_t slot;
    uint16_t depth, rest, blocks;
    uint32_t b600;
  } cases[] = {
      {"full, 8 bits", 5120, 5120, false, false, 26218496, 18, 0x0400, 0x6400, 18},
      {"full, deep", 5120, 5120, true, false, 52432896, 8, 0x0400, 0xC800, 8},
      {"real time: depth 0 written", 5120, 5120, false, true, 26218496, 18, 0x0400, 0x6400, 0},
      {"4 x 4, 8 bits", 1280, 1280, false, false, 1642496, 310, 0x0400, 0x0640, 310},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameMemory1479 m = FrameMemoryOf1479(c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(m.ring.slot_bytes, c.slot);
    EXPECT_EQ(m.ring.depth, c.depth);
    EXPECT_EQ(m.rest, c.rest);
    EXPECT_EQ(m.blocks, c.blocks);
    EXPECT_EQ(m.blocks_high, 0);
    const uint32_t ring = uint32_t(c.depth) * c.slot;
    EXPECT_EQ(PairsOf(m.table), (Pairs{{0xB600, c.b600},
                                       {0xB800, c.slot & 0xFFF8},
                                       {0xBA00, c.slot >> 16},
                                       {0xBC00, ring & 0xFFFF},
                                       {0xBE00, ring >> 16}}));
  }
}

TEST(Model1479Arithmetic, StrobeTicks) {
  // Video-mode pre-delay limit at L 174: 16 x 174 / 74.25 = 37 us.
  const struct {
    const char* name;
    uint32_t d;
    bool trigger;
    uint32_t l;
    uint32_t pre, delay;
  } cases[] = {
      {"100 us in trigger mode: 5000 ticks", 100, true, 174, 5000, 5000},
      {"video, below the pre-delay limit: counted back", 10, false, 174, 1350, 500},
      {"video, at the pre-delay limit: 1 tick", 37, false, 174, 1, 1850},
      {"video, past it: 1 tick; the zero delay limit caps nothing", 1000, false, 174, 1, 50000},
      {"ticks saturate at 32 bits", 0xFFFFFFFFu, true, 174, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"video with the zero delay limit saturates too", 0xFFFFFFFFu, false, 174, 1, 0xFFFFFFFFu},
      {"line length 0: no pre-delay window", 10, false, 0, 1, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StrobePreDelayTicks1479(c.d, c.trigger, c.l), c.pre);
    EXPECT_EQ(StrobeDelayTicks1479(c.d, c.trigger, c.l), c.delay);
  }
  // A limit that is not 0 still caps the delay in video mode: 12 x 174 / 74.25 = 28 us.
  EXPECT_EQ(StrobeDelayTicks1479(100, false, 174, 12), 27u * 50);
  EXPECT_EQ(StrobeDelayTicks1479(100, true, 174, 12), 5000u);
  EXPECT_EQ(PairsOf(StrobeList1479(0xEC1C, 0xEC1D, 5000)), (Pairs{{0xEC1C, 0}, {0xEC1D, 0x1388}}));
}

TEST(Model1479Arithmetic, StartTables) {
  for (const Row1479* row : {&kRow1479, &kRow1477}) {
    SCOPED_TRACE(row->label);
    const std::span<const HwTriple> t = StartTable1479(*row);
    ASSERT_EQ(t.size(), 255u);
    EXPECT_EQ(PairsOf(HwList().Append(t.first(5))),
              (Pairs{{0x1000, 0x21}, {0x1001, row->start_reg01}, {0x1002, 0}, {0x1003, 0xF4}, {0x1004, 0x01}}));
    EXPECT_EQ(PairsOf(HwList().Append(t.last(2))), (Pairs{{0x10FF, 0}, {0xFFFF, 5}}));
    // Ascending, without the two registers written before the table.
    for (size_t i = 0; i + 1 < 254; ++i) {
      EXPECT_LT(t[i].reg, t[i + 1].reg);
      EXPECT_NE(t[i].reg, 0x10CF);
      EXPECT_NE(t[i].reg, 0x10D2);
    }
    // The gain rows hold what the gain law gives at 100 % on the colour camera.
    EXPECT_EQ(PairsOf(HwList().Add(t[0xDB - 2]).Add(t[0xDD - 2])), PairsOf(GainList1479(kRow1477, 100)));
  }
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record1479 {
  const char* name;
  size_t record;
  const char* model;
  const Row1479* row;
  bool usb3;
};
void PrintTo(const Record1479& r, std::ostream* out) { *out << r.name; }

const Record1479 kRecords1479[] = {{"M1479", 568, "SIM-M1479", &kRow1479, true},
                                   {"M1479_USB2", 569, "SIM-M1479-USB2", &kRow1479, false},
                                   {"M1477", 570, "SIM-M1477", &kRow1477, true},
                                   {"M1477_USB2", 571, "SIM-M1477-USB2", &kRow1477, false}};
constexpr uint32_t kSide1479[] = {5120, 2560, 1280};

class Model1479DriverTest : public uncooled_a::testing::UncooledSimTest<CPid1479, Row1479>,
                            public ::testing::WithParamInterface<Record1479> {
 protected:
  const Row1479& R() const { return *GetParam().row; }
  CPid1479& OpenRecord() { return Open(GetParam().record, GetParam().model, R()); }
  CPid1479& StartedAt(uint8_t resolution, uint8_t format = 0) {
    CPid1479& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  void ExpectFrames(CPid1479& d, size_t n, uint32_t w, uint32_t h, uint8_t format) {
    const std::vector<PlbFrame> frames = ReadFrames(d, n, w, h, format == 0 ? 1 : 2, buffer_, 68);
    ASSERT_EQ(frames.size(), n);
    for (size_t i = 1; i < n; ++i) {
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      EXPECT_GT(frames[i].info.timestamp, frames[i - 1].info.timestamp);
    }
  }
};

TEST_P(Model1479DriverTest, OpensOnItsChipIdWithTheCapabilityByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(R().colour ? "M1477" : "M1479"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid1479& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.GetCaps() & kCaps1479, kCaps1479);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0110);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_FALSE(d.sensor_trigger());
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, R(), 0x0506), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1479DriverTest, StartsAtEveryResolutionAndDepthWithStampedFrames) {
  for (uint8_t resolution = 0; resolution < 3; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << " format " << int(format));
      CPid1479& d = StartedAt(resolution, format);
      const uint32_t side = kSide1479[resolution];
      const uint16_t modes[] = {0, R().mode_binned2, R().mode_binned4};
      EXPECT_EQ(Reg(0x1001), R().start_reg01);  // the start table
      EXPECT_EQ(Reg(0x10CF), 0xF3u);
      EXPECT_EQ(Reg(0x10D1), 0x80u);
      EXPECT_EQ(Reg(0x1000), 0x23u);  // running
      EXPECT_EQ(Reg(0x0400), resolution);
      EXPECT_EQ(Reg(0x1012), modes[resolution]);
      EXPECT_EQ(Reg(0x0200), format != 0 ? 1u : 0u);
      EXPECT_EQ(Reg(0x0800), side / 4);
      EXPECT_EQ(Reg(0x0900), side);
      EXPECT_EQ(Reg(0x1015) | Reg(0x1016) << 8, side + 12);
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(ValuesOf(0, 0xF400), (R().colour ? Values{4} : Values{}));  // Bayer 4, demosaic 1
      EXPECT_EQ(ValuesOf(0, 0xF600), (R().colour ? Values{1} : Values{}));
      const uint64_t n = uint64_t(side) * side * (format != 0 ? 2 : 1);
      EXPECT_EQ(Reg(0xB600), 512000000u / (n + 4096) - 1);
      EXPECT_EQ(d.ring_depth(), Reg(0xB600));
      ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
      const uint32_t line = LineLengthFor(LineLengthBase1479(R(), GetParam().usb3, format != 0), 100);
      EXPECT_EQ(Reg(0x10A0) | Reg(0x10A1) << 8, line);
      EXPECT_EQ(d.reference_line_length(), LineLengthBase1479(R(), GetParam().usb3, format != 0));
      EXPECT_EQ(d.GetMaxFrameRate(), MaxPrecise1479(line, side));
      ASSERT_EQ(d.SetPrecise(50), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      EXPECT_EQ(Engine(0xEC06, 0xEC10), 500000u);
      EXPECT_EQ(Reg(0x1003) | Reg(0x1004) << 8 | Reg(0x1005) << 16, ExposureOf1479(10000, line, d.m_precise).lines);
      ExpectFrames(d, 3, side, side, format);
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(Reg(0x1000), 0x21u);  // standby
      EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model1479DriverTest, RegionStillSwitchTriggerStrobeAndSequencer) {
  CPid1479& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  // The sensor cuts the rows, the FPGA the columns.
  d.WriteRoiRegisters(d.AlignRoi({16, 8, 1040, 520}));
  EXPECT_EQ(Reg(0x1013), 0x08u);
  EXPECT_EQ(Reg(0x1015), 0x0Cu);
  EXPECT_EQ(Reg(0x1016), 0x02u);
  EXPECT_EQ(Reg(0x0800), 256u);
  EXPECT_EQ(Reg(0x0900), 512u);
  EXPECT_EQ(Reg(0x0A00), 34u);
  ExpectFrames(d, 2, 1024, 512, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 1280u);
  // The still switch to 2 x 2: readout mode and its whole window.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0400), Values{1});
  EXPECT_EQ(Reg(0x1012), R().mode_binned2);
  uncooled_a::testing::ExpectRect(d.AlignRoi({}), {0, 0, 2560, 2560});
  ExpectFrames(d, 2, 2560, 2560, 0);
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  // Strobe in video mode: the pre-delay counted back from its limit; the delay with the
  // zero limit programmed as asked (never limit - 1 wrapped).
  ASSERT_EQ(d.SetStrobeDelayTime(10), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), StrobePreDelayTicks1479(10, false, d.line_length()));
  ASSERT_EQ(d.SetStrobeDuration(1000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), 50000u);
  EXPECT_EQ(d.strobe_delay(), 1000u);
  // Software trigger: the sensor's switching table once, 0xEC00 = 1, the software source.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x1000), (Values{0x20, 0x03}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_TRUE(d.sensor_trigger());
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_TRUE(ValuesOf(mark, 0x1000).empty());
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  // The pre-delay in trigger mode: 100 us is 5000 ticks.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Reg(0xEC1C), 0u);
  EXPECT_EQ(Reg(0xEC1D), 0x1388u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(Requests(mark, 0xDA), 1u);  // the pulse as one pair request
  ExpectFrames(d, 3, 5120, 5120, 0);
  // Continuous: the leaving table and free running.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x1000), (Values{0x00, 0x23}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_FALSE(d.sensor_trigger());
  // The sequencer: a step's exposure as one pair request, the gain word.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10005), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 100), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), Values{1});
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 500000u);
  EXPECT_EQ(Reg(0xEC43), SequencerGainWord1479(R(), 100));
  EXPECT_EQ(Reg(0xEC43), R().colour ? 0x0D1Cu : 0x1124u);
  // Video again: the flush, the sequencer and mixed flag off, the exposure, the leaving table.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x1000), (Values{0x00, 0x23}));
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
  ExpectFrames(d, 2, 5120, 5120, 0);
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// No thermometer on these boards: not implemented, the caller's value untouched, nothing sent.
TEST_P(Model1479DriverTest, TheTemperatureIsNotImplemented) {
  CPid1479& d = OpenRecord();
  const size_t mark = cam->trace().Mark();
  int16_t tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), HRESULT(0x80004001));
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(d.GetTemperature(nullptr), HRESULT(0x80004001));
  EXPECT_TRUE(Writes(mark).empty());
}

// A refused packing word or line length is answered and leaves the frame rate alone.
TEST_P(Model1479DriverTest, ARefusedBandwidthWriteIsAnswered) {
  CPid1479& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  // 0x5E00 (after the ring list and two words), then the line rows (their list request is
  // tried a second time after a stall).
  for (const auto& [after, stalls] : {std::pair{3u, 1u}, {4u, 2u}}) {
    SCOPED_TRACE(after);
    camsim::Faults faults;
    faults.stall_next = stalls;
    faults.stall_after = after;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
    cam->SetFaults({});
    EXPECT_TRUE(ValuesOf(mark, 0xEC06).empty());
  }
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1479DriverTest, ::testing::ValuesIn(kRecords1479),
                         [](const auto& info) { return std::string(info.param.name); });

// The trailer's 100 MHz stamps divided by 100 are microseconds: the simulated frames
// come 33 ms apart, so another divisor shows at once.
TEST_P(Model1479DriverTest, FramesAreStampedInMicroseconds) {
  const std::vector<PlbFrame> f = ReadFrames(StartedAt(0), 3, 5120, 5120, 1, buffer_, 68);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[1].info.timestamp - f[0].info.timestamp, 33000u);
  EXPECT_EQ(f[2].info.timestamp - f[1].info.timestamp, 33000u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_d
