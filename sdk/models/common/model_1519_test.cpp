// Cameras 1519, 14C4 and 1431: their arithmetic against the cameras' numbers (exposure lines
// at 24 MHz with the 6-line margin and a sequencer step's 8 with its 20-bit frame, precise 0
// and line length 0, tick saturation and a rest of frame that never wraps, gain codes with
// the conversion gain and the gain floor, line lengths by record, mode and depth, window
// and readout rows, the region grid, the thermometer's law, the start tables), then each
// class on its simulated camera over both records: open on its chip id (a wrong one
// refused), start at both readouts in 8-bit and deep samples with stamped frames of the
// programmed size, bandwidth, a region, the still switch where the class has one, software
// trigger with a count of 3, strobe, the sequencer, the thermometer on both sides of
// revision 1024, 1431's per-line packing below revision 1026, stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/frame/gain_codes.h"
#include "models/common/model_1519.h"
#include "models/common/sim_test_1519_12da.h"

namespace ostrel::models::uncooled_e {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

TEST(Model1519Arithmetic, ExposureLinesFrameShutterAndTicks) {
  const struct {
    const char* name;
    ExposureInputs1519 in;
    Exposure1519 want;
  } cases[] = {
      {"10 ms at L 240, 10 fps: 1000 lines", {10000, 240, 100, 2250, 0},
       {240000, 1000, 10000, 9000, 2160000, 1116000}},
      {"lines at frame - 6: shutter 6, the frame kept", {99940, 240, 100, 2250, 0},
       {2398560, 9994, 10000, 6, 1440, 1116000}},
      {"one line below: shutter 7", {99930, 240, 100, 2250, 0}, {2398320, 9993, 10000, 7, 1680, 1116000}},
      {"past the frame: lines + 6", {200000, 240, 100, 2250, 0}, {4800000, 20000, 20006, 6, 1440, 1116000}},
      {"0 us: 0 lines counted as 1", {0, 240, 100, 2250, 0}, {0, 1, 10000, 9999, 2399760, 1116240}},
      {"the shortest frame from the bound", {10000, 240, 10000, 2250, 0}, {240000, 1000, 2250, 1250, 300000, 1116000}},
      {"precise 0: the shortest frame", {10000, 240, 0, 2250, 0}, {240000, 1000, 2250, 1250, 300000, 1116000}},
      {"line length 0: one line, the shortest frame, no rest", {10000, 0, 100, 2250, 0},
       {240000, 1, 2250, 2249, 0, 0}},
      {"the second readout's rest (K 3570)", {10000, 180, 100, 2250, 1},
       {240000, 1333, 13333, 12000, 2160000, 642540}},
      // 2^32 - 1 lines: the frame stops at 32 bits, the ticks too, and the rest is counted
      // with the whole frame (in 32 bits V + K would wrap to 4649 and the rest go negative).
      {"the frame and ticks stop at 32 bits", {0xFFFFFFFFu, 24, 100, 2250, 0},
       {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 6, 144, 111456}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf1519(c.in), c.want);
  }
  EXPECT_EQ(FrameLength1519(240, 100, 2250), 10000u);
  EXPECT_EQ(FrameLength1519(0, 100, 2250), 2250u);
  EXPECT_EQ(FrameLength1519(240, 0, 2250), 2250u);
  // The 14 rows: the shutter inside the sensor hold, the FPGA frame, ticks, L x s and the rest.
  const HwList l = ExposureList1519(
      {.ticks = 0x12345678, .lines = 1, .frame = 0x12345, .shutter = 0x0A0B0C, .start = 0x00ABCDEF, .rest = 0x123456789ABCull});
  ASSERT_EQ(l.triples().size(), 14u);
  EXPECT_EQ(PairsOf(l), (Pairs{{0x3001, 1},
                               {0x3050, 0x0C},
                               {0x3051, 0x0B},
                               {0x3052, 0x0A},
                               {0x3001, 0},
                               {0x0500, 0x0001},
                               {0x0600, 0x2345},
                               {0xEC06, 0x1234},
                               {0xEC10, 0x5678},
                               {0xEC30, 0x00AB},
                               {0xEC31, 0xCDEF},
                               {0xEC24, 0x1234},
                               {0xEC0C, 0x5678},
                               {0xEC25, 0x9ABC}}));
  EXPECT_EQ(l.triples()[1].target, kTargetSensor34);
  EXPECT_EQ(l.triples()[5].target, kTargetFpga);
}

TEST(Model1519Arithmetic, SequencerStepsCountBackEightLines) {
  const struct {
    const char* name;
    ExposureInputs1519 in;
    uint32_t lines, frame, offset;
  } cases[] = {
      {"10 ms", {10000, 240, 100, 2250, 0}, 1000, 10000, 9000},
      {"lines at frame - 8: offset 8, frame lines + 8", {99940, 240, 100, 2250, 0}, 9994, 10002, 8},
      {"one line short of the margin", {99910, 240, 100, 2250, 0}, 9991, 10000, 9},
      {"lines 0xFFFF6: frame 0xFFFFE", {0xFFFF6, 24, 100, 2250, 0}, 0xFFFF6, 0xFFFFE, 8},
      {"lines 0xFFFF7: the frame held at 0xFFFFF", {0xFFFF7, 24, 100, 2250, 0}, 0xFFFF7, 0xFFFFF, 8},
      {"precise 0", {10000, 240, 0, 2250, 0}, 1000, 2250, 1250},
      {"line length 0", {10000, 0, 100, 2250, 0}, 1, 2250, 2249},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure1519 e = StepExposureOf1519(c.in);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.offset);
    EXPECT_EQ(e.start, c.in.line_length * c.offset);
  }
  EXPECT_EQ(PairsOf(SequencerExposureList1519(2, {.ticks = 0x30004, .frame = 0x10002, .shutter = 8, .start = 1920})),
            (Pairs{{0xEC52, 2}, {0xEC44, 3}, {0xEC46, 4}, {0xEC48, 8}, {0xEC49, 1}, {0xEC4A, 2}, {0xEC40, 0},
                   {0xEC41, 1920}}));
}

TEST(Model1519Arithmetic, GainCodesLineLengthsWindowsAndRegions) {
  // 66.67 x log10(f x 0.01 x g), f 1.67 at high conversion gain; below 100 % as 100 %.
  const struct {
    uint32_t gain;
    bool high_cg;
    uint16_t code;
  } gains[] = {{100, false, 0}, {200, false, 20}, {400, false, 40}, {1000, false, 66}, {50, false, 0},
               {0, false, 0},   {100, true, 14},  {200, true, 34},  {50, true, 14}};
  for (const auto& c : gains) {
    SCOPED_TRACE(::testing::Message() << c.gain << " %" << (c.high_cg ? " high CG" : ""));
    EXPECT_EQ(GainCodeOf(ThirdDbGainAt(c.high_cg), c.gain), c.code);
  }
  EXPECT_EQ(PairsOf(GainList1519(0x3070, 0x7FF)), (Pairs{{0x3001, 1}, {0x3070, 0xFF}, {0x3071, 0x07}, {0x3001, 0}}));
  EXPECT_EQ(PairsOf(GainList1519(0x306C, 40)), (Pairs{{0x3001, 1}, {0x306C, 40}, {0x306D, 0}, {0x3001, 0}}));
  // Line lengths at 100 % by record, mode and depth, then the bandwidth's rule.
  const struct {
    bool usb3;
    uint8_t mode;
    bool deep;
    uint8_t percent;
    uint32_t line;
  } lines[] = {{true, 0, false, 100, 240},   {true, 0, true, 100, 480},    {true, 1, false, 100, 180},
               {true, 1, true, 100, 180},    {false, 0, false, 100, 2700}, {false, 0, true, 100, 5400},
               {false, 1, false, 100, 1342}, {false, 1, true, 100, 2684},  {true, 0, false, 50, 480},
               {true, 0, false, 0, 24000},   {false, 0, true, 1, 0xFFFE},  {true, 1, false, 7, 2558}};
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3" : "USB 2") << " mode " << int(c.mode)
                                      << (c.deep ? " deep " : " 8-bit ") << int(c.percent) << " %");
    EXPECT_EQ(LineLengthFor(LineLengthBase1519(c.usb3, c.mode, c.deep), c.percent), c.line);
  }
  EXPECT_EQ(MinFrame1519(0, 2160), 2250u);
  EXPECT_EQ(MinFrame1519(0, 372), 462u);
  EXPECT_EQ(MinFrame1519(1, 1080), 2250u);
  // The bounds: 240,000,000 / (shortest frame x line length), and 1.
  EXPECT_EQ(uncooled_d::MaxFrameRate240M(2250, 240), 444u);
  EXPECT_EQ(uncooled_d::MaxFrameRate240M(2250, 0), 0u);
  EXPECT_EQ(uncooled_d::MinFrameRate240M(240), 1u);
  // The full readout: the sensor window (x, w + 48, y, h + 48) and the FPGA words; 1431 crops
  // from column 8.
  EXPECT_EQ(PairsOf(WindowList1519(RowCPid1519(), 0, 3840, 2160, 0, 0)),
            (Pairs{{0x303C, 0}, {0x303D, 0}, {0x303E, 0x30}, {0x303F, 0x0F}, {0x3044, 0}, {0x3045, 0}, {0x3046, 0xA0},
                   {0x3047, 0x08}, {0x0800, 960}, {0x0900, 2160}, {0x0A00, 1}, {0x0B00, 21}}));
  EXPECT_EQ(PairsOf(WindowList1519(RowCPid1431(), 0, 304, 372, 3536, 8)),
            (Pairs{{0x303C, 0xD0}, {0x303D, 0x0D}, {0x303E, 0x60}, {0x303F, 0x01}, {0x3044, 8}, {0x3045, 0}, {0x3046, 0xA4},
                   {0x3047, 0x01}, {0x0800, 76}, {0x0900, 372}, {0x0A00, 8}, {0x0B00, 21}}));
  // The second readout: the FPGA crops the whole mode.
  EXPECT_EQ(PairsOf(WindowList1519(RowCPid1519(), 1, 320, 100, 96, 40)),
            (Pairs{{0x0800, 80}, {0x0900, 100}, {0x0A00, 25}, {0x0B00, 51}}));
  EXPECT_EQ(ReadoutModeList1519(RowCPid1519(), 0).triples().size(), 9u);
  EXPECT_EQ(PairsOf(ReadoutModeList1519(RowCPid1519(), 1)),
            (Pairs{{0x3018, 0x04}, {0x301B, 0x01}, {0x3022, 0x00}, {0x302C, 0x28}, {0x302D, 0x05}, {0x3023, 0x01},
                   {0x3040, 0x03}, {0x30A4, 0xA0}, {0x30A6, 0x0F}}));
  const Pairs m0 = PairsOf(ReadoutModeList1519(RowCPid1431(), 0));
  const Pairs m1 = PairsOf(ReadoutModeList1519(RowCPid1431(), 1));
  ASSERT_EQ(m0.size(), 19u);
  ASSERT_EQ(m1.size(), 19u);
  EXPECT_EQ(m0[0], (std::array<uint32_t, 2>{0x3018, 0x14}));
  EXPECT_EQ(m1[0], (std::array<uint32_t, 2>{0x3018, 0x10}));
  EXPECT_EQ(m0[7], (std::array<uint32_t, 2>{0x30D5, 0x04}));
  EXPECT_EQ(m1[7], (std::array<uint32_t, 2>{0x30D5, 0x02}));
  EXPECT_EQ(m0.back(), (std::array<uint32_t, 2>{0x4940, 0x23}));
  for (size_t i = 0; i < m0.size(); ++i) {
    if (i != 0 && i != 1 && i != 7) {
      EXPECT_EQ(m0[i], m1[i]) << i;
    }
  }
  // Regions: at the full readout 16 x 4 steps and at least 304 x 372, grown where there is
  // room; the second readout only rounds.
  const struct {
    const char* name;
    uint8_t mode;
    RoiRect in, want;
  } regions[] = {
      {"a 100 x 100 corner grows", 0, {0, 0, 100, 100}, {0, 0, 304, 372}},
      {"all zero: the whole frame", 0, {0, 0, 0, 0}, {0, 0, 3840, 2160}},
      {"the far corner grows left and up", 0, {3800, 2100, 3840, 2160}, {3536, 1788, 3840, 2160}},
      {"rounded out to the grid", 0, {17, 5, 1000, 999}, {16, 4, 1008, 1000}},
      {"the second readout only rounds", 1, {10, 3, 100, 50}, {0, 0, 112, 52}},
  };
  for (const auto& c : regions) {
    SCOPED_TRACE(c.name);
    uncooled_a::testing::ExpectRect(AlignRoi1519(c.mode, c.in), c.want);
  }
  // The sensor thermometer: raw x 175 / 65535 - 45 degrees, in tenths toward zero.
  EXPECT_EQ(SensorTenths1519(0), -450);
  EXPECT_EQ(SensorTenths1519(0x6000), 206);
  EXPECT_EQ(SensorTenths1519(0xFFFF), 1300);
}

TEST(Model1519Arithmetic, StartTables) {
  const std::span<const ListTriple> s1 = StartTableS1();
  ASSERT_EQ(s1.size(), 362u);
  const std::pair<uint16_t, uint16_t> head1[] = {{0x3015, 0x03}, {0x302C, 0x94}, {0x302D, 0x02}, {0x3050, 0x03}};
  for (size_t i = 0; i < std::size(head1); ++i) {
    EXPECT_EQ(s1[i].reg, head1[i].first);
    EXPECT_EQ(s1[i].value, head1[i].second);
  }
  EXPECT_EQ(s1.back().reg, 0x47C3);
  EXPECT_EQ(s1.back().value, 0x01);
  const std::span<const uint16_t> s2 = StartTableS2();
  ASSERT_EQ(s2.size(), 2u * 216);
  EXPECT_EQ((std::vector<uint16_t>(s2.begin(), s2.begin() + 8)),
            (std::vector<uint16_t>{0x3460, 0x21, 0x3478, 0xA1, 0x347C, 0x01, 0x3480, 0x01}));
  EXPECT_EQ(s2[2 * 215], 0x5226);
  EXPECT_EQ(s2[2 * 215 + 1], 0x82);
  // Every row goes to the sensor and none holds standby, hold, a wait or a register the
  // driver writes itself.
  const uint16_t used[] = {0x3000, 0x3001, 0x3002, 0x3014, 0x3020, 0x3030, 0x3051, 0x3052, 0x3070, 0x3071, 0x306C,
                           0x306D, 0x303C, 0x303E, 0x3044, 0x3046, 0x30DC, 0x30DD, 0x3018, 0x30D5};
  for (size_t i = 0; i < s1.size(); ++i) {
    EXPECT_EQ(s1[i].target, kTargetSensor34);
    for (const uint16_t u : used) EXPECT_NE(s1[i].reg, u);
  }
  for (size_t i = 0; i < s2.size(); i += 2) {
    for (const uint16_t u : used) EXPECT_NE(s2[i], u);
    EXPECT_NE(s2[i], 0xFFFF);
  }
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record1519 {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
  const Row1519& (*row)();
  const char* family;
  uint16_t chip_id;
  uint16_t black_level;  // 0x30DC at start
};
void PrintTo(const Record1519& r, std::ostream* out) { *out << r.name; }

const Record1519 kRecords1519[] = {
    {"M1519", 612, "SIM-M1519", true, &RowCPid1519, "M1519", 0x678E, 0x10},
    {"M1519_USB2", 613, "SIM-M1519-USB2", false, &RowCPid1519, "M1519", 0x678E, 0x10},
    {"M1431", 614, "SIM-M1431", true, &RowCPid1431, "M1431", 0x585A, 0},
    {"M1431_USB2", 615, "SIM-M1431-USB2", false, &RowCPid1431, "M1431", 0x585A, 0},
    {"M14C4", 616, "SIM-M14C4", true, &RowCPid14C4, "M14C4", 0x678E, 0x08},
    {"M14C4_USB2", 617, "SIM-M14C4-USB2", false, &RowCPid14C4, "M14C4", 0x678E, 0x08},
};

class Model1519DriverTest : public testing::SimTest1519<CPid1519, Row1519>,
                            public ::testing::WithParamInterface<Record1519> {
 protected:
  const Row1519& ThisRow() const { return GetParam().row(); }
  bool Pairs1431() const { return ThisRow().form == ListForm1519::kPairs; }
  CPid1519& OpenRecord() { return Open(GetParam().record, GetParam().model, ThisRow()); }
  CPid1519& StartedAt(uint8_t resolution, uint8_t format = 0, uint8_t trigger = 0) {
    CPid1519& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  uint32_t Word(uint16_t low) const { return I2c(low) | I2c(low + 1) << 8; }
  void ExpectExposureOnTheWire(CPid1519& d, uint32_t t) {
    const Exposure1519 e =
        ExposureOf1519({t, d.line_length(), d.m_precise, d.min_frame(), d.mode()});
    EXPECT_EQ(Engine(0x0500, 0x0600), e.frame);
    EXPECT_EQ(Engine(0xEC06, 0xEC10), e.ticks);
    EXPECT_EQ(Engine(0xEC30, 0xEC31), e.start);
    EXPECT_EQ(Engine(0xEC24, 0xEC0C) << 16 | Reg(0xEC25), e.rest);
    EXPECT_EQ(I2c(0x3050) | I2c(0x3051) << 8 | I2c(0x3052) << 16, e.shutter);
    EXPECT_EQ(I2cValues(0, 0x3001).back(), 0u);  // the hold released
  }
};

TEST_P(Model1519DriverTest, OpensOnItsChipIdWithTheCapabilityByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(GetParam().family));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid1519& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.GetCaps() & kCaps1519, kCaps1519);
  EXPECT_EQ(d.GetCaps() & 0x40, 0u);  // no loop trigger
  EXPECT_EQ(d.m_clock_factor, 24.0);
  EXPECT_EQ(d.line_length(), 240u);
  EXPECT_EQ(d.min_frame(), 2250u);
  EXPECT_EQ(d.GetMaxFrameRate(), 444u);
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  // 14C4 tells the processor state 0, 2; the others none.
  const IspStateList isp = d.GetIspState();
  EXPECT_EQ(isp.count, GetParam().black_level == 0x08 ? 2u : 0u);
  if (isp.count == 2) {
    EXPECT_EQ((std::array<uint16_t, 2>{isp.values[0], isp.values[1]}), (std::array<uint16_t, 2>{0, 2}));
  }
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, ThisRow(), uint16_t(GetParam().chip_id ^ 1)),
            HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
}

TEST_P(Model1519DriverTest, StartsAtBothReadoutsAndDepthsWithStampedFrames) {
  for (uint8_t resolution = 0; resolution < 2; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << " format " << int(format));
      const bool deep = format != 0;
      CPid1519& d = StartedAt(resolution, format);
      const uint32_t w = ModeWidth1519(resolution), h = ModeHeight1519(resolution);
      // The start table's last row, the readout mode, black level, operating.
      EXPECT_EQ(I2c(Pairs1431() ? 0x5226 : 0x47C3), Pairs1431() ? 0x82u : 0x01u);
      EXPECT_EQ(I2c(0x3018), ThisRow().modes[resolution][1]);
      EXPECT_EQ(I2c(0x30DC), GetParam().black_level);
      EXPECT_EQ(I2c(0x3014), 0x04u);
      EXPECT_EQ(I2c(0x3000), 0u);
      EXPECT_EQ(I2c(0x3002), 1u);
      // 1519 and 14C4 send their tables as bulk triples, 1431 as one sensor pair request each.
      EXPECT_EQ(Requests(0, 0x22) > 0, !Pairs1431());
      EXPECT_EQ(Requests(0, 0xDB) > 0, Pairs1431());
      EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});  // Bayer 4, demosaic 2
      EXPECT_EQ(ValuesOf(0, 0xF600), Values{2});
      EXPECT_EQ(Reg(0x0400), resolution);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0x0800), w / 4);
      EXPECT_EQ(Reg(0x0900), h);
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);  // free running
      EXPECT_EQ(Reg(0x1F0B), 300u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(Reg(0xEC00), 0u);
      ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
      EXPECT_EQ(d.min_frame(), 2250u);  // 2160 + 90, or 2250 at the second readout
      EXPECT_EQ(Reg(0x0700), LineLengthFor(LineLengthBase1519(GetParam().usb3, resolution, deep), 100));
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      ExpectExposureOnTheWire(d, 10000);
      EXPECT_EQ(Engine(0xEC06, 0xEC10), 240000u);
      // The ring: 60 frames of 3840 x 2160 at 8 bits.
      const uint32_t bytes = w * h * (deep ? 2 : 1) + 4096;
      EXPECT_EQ(Reg(0xB600), 512000000u / bytes - 1);
      if (resolution == 0 && !deep) {
        EXPECT_EQ(Reg(0xB600), 60u);
      }
      EXPECT_EQ(d.ring_count(), Reg(0xB600));
      ExpectFrames(d, 3, w, h, format);
      const size_t stop = cam->trace().Mark();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(I2cValues(stop, 0x3000), Values{1});  // standby
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model1519DriverTest, BandwidthRegionStillSwitchAndLevels) {
  CPid1519& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(Reg(0x0700), GetParam().usb3 ? 480u : 5400u);
  // The precise value is held to the bound of the new line length (19 on USB 2).
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  EXPECT_EQ(d.m_precise, std::min(50u, d.GetMaxFrameRate()));
  // A region counted from the right edge at the full readout; the shortest frame follows.
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 100, 100}));
  EXPECT_EQ(Word(0x303C), 3840u - 304);
  EXPECT_EQ(Word(0x303E), 304u + 48);
  EXPECT_EQ(Word(0x3046), 372u + 48);
  EXPECT_EQ(Reg(0x0800), 76u);
  EXPECT_EQ(Reg(0x0900), 372u);
  EXPECT_EQ(Reg(0x0A00), ThisRow().crop_x);
  EXPECT_EQ(d.min_frame(), 462u);
  EXPECT_EQ(Reg(0xB600), 512000000u / (304 * 372 + 4096) - 1);
  ExpectFrames(d, 2, 304, 372, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 960u);
  EXPECT_EQ(d.min_frame(), 2250u);
  // Black level: x 4 at 8 bits into 0x30DC / 0x30DD.
  ASSERT_EQ(d.SetBlackLevel(0x50), S_OK);
  EXPECT_EQ(Word(0x30DC), 0x140u);
  // Conversion gain on the sensor; the gain is written again with f = 1.67.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(I2c(0x3030), 1u);
  EXPECT_FALSE(I2cValues(mark, ThisRow().gain_reg).empty());
  // Realtime: the ring's count 0, then back.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), 60u);
  // The still switch to 1920 x 1080 and back, where the class has one.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  if (!ThisRow().still_switch) {
    EXPECT_TRUE(Writes(mark).empty());
    EXPECT_TRUE(Writes(mark, camsim::Space::kSonyI2c).empty());
    return;
  }
  EXPECT_EQ(I2cValues(mark, 0x3000), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  EXPECT_EQ(ValuesOf(mark, 0xF200), Values{1});  // the processor on for a processed still
  EXPECT_EQ(Reg(0x0400), 1u);
  EXPECT_EQ(Reg(0x0800), 480u);
  EXPECT_EQ(Reg(0x0700), GetParam().usb3 ? 180u : 1342u);  // at the kept 100 %
  EXPECT_FALSE(ValuesOf(mark, 0x0500).empty());  // the exposure again
  uncooled_a::testing::ExpectRect(d.AlignRoi({}), {0, 0, 0, 0});
  ExpectFrames(d, 2, 1920, 1080, 0);
  // A region at the second readout: the FPGA crops from the left.
  d.WriteRoiRegisters(d.AlignRoi({96, 40, 416, 140}));
  EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00), Reg(0x0B00)}), (Values{80, 100, 25, 51}));
  d.WriteRoiRegisters({});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xF200), Values{1});  // leaving: on whatever the raw flag
  EXPECT_EQ(Reg(0x0400), 0u);
  ExpectFrames(d, 2, 3840, 2160, 0);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xF200), Values{0});  // a raw still: the processor off
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1519DriverTest, TriggerModesCountsStrobeAndSequencer) {
  CPid1519& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ExpectSoftwareTriggerEntered(d, 0x0100);
  // A count of 3 with the pulse: in one triple request, or as pairs on 1431.
  size_t mark = ExpectCountOfThree(d);
  EXPECT_EQ(Requests(mark, Pairs1431() ? 0xDA : 0x22), 1u);
  mark = ExpectCancelThenContinuous(d, 0x0100, 3840, 2160);
  EXPECT_TRUE(ValuesOf(mark, 0xEC03).empty());
  ExpectStrobeTicks(d, 2400, 24000);  // 24 ticks a microsecond
  // The sequencer: a step's eight registers one by one, the gain code without offset.
  mark = ExpectSequencerStepOne(d);
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 240000u);
  EXPECT_EQ(Reg(0xEC48), 9000u);
  EXPECT_EQ(Engine(0xEC49, 0xEC4A), 10000u);
  // 200 %: code 20, or 34 at the high conversion gain these records start with (f = 1.67).
  EXPECT_EQ(Reg(0xEC43), d.PlbGetCG() != 0 ? 34u : 20u);
  EXPECT_EQ(Requests(mark, 0x22) + Requests(mark, 0xDA), 0u);  // no list
  ExpectSequencerOffExternalThenVideo(d, 0x0100, 0x0500, 3840, 2160);
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A start in software trigger mode: the trigger on with the kept source before 0xEE00.
TEST_P(Model1519DriverTest, AStartInTriggerModeArmsTheTrigger) {
  ExpectStartedArmed(StartedAt(0, 0, 1), 0x0100, 3840, 2160);
}

// The depth changes under the legacy stop and the stream hold; line length and ring follow.
TEST_P(Model1519DriverTest, TheDepthChangesUnderTheStreamHold) {
  ExpectDeepUnderTheStreamHold(StartedAt(0), 0x0700, GetParam().usb3 ? 480u : 5400u);
}

// A cancel whose trigger writes fail still starts the stream again (the legacy start runs
// on every exit) and answers the failure.
TEST_P(Model1519DriverTest, AFailedCancelStillResumesTheStream) {
  const size_t mark = ExpectFailedCancelResumes(StartedAt(0, 0, 1));
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());  // nothing after the failed flush
}

// The thermometer: from revision 1024 the sensor's word at 0x1F09, below it the board's;
// an unreadable one fails and leaves the caller's value.
TEST_P(Model1519DriverTest, TheThermometerFollowsTheRevision) {
  for (const uint16_t revision : {uint16_t(1023), uint16_t(1024)}) {
    SCOPED_TRACE(revision);
    CPid1519& d = OpenWithVersion(GetParam().record, GetParam().model, ThisRow(), revision, 0xFE00);
    cam->SetTemperatureEighths(8 * 25 + 4);  // the board at 25.5 degrees
    const size_t mark = cam->trace().Mark();
    int16_t tenths = 1234;
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    if (revision < 1024) {
      EXPECT_EQ(tenths, 255);
      EXPECT_EQ(Reads(mark, 0x1F09), 0u);
      EXPECT_EQ(Requests(mark, 0x28), 1u);
    } else {
      // The simulated sensor's word (or 0: -45 degrees where the profile has none).
      EXPECT_EQ(tenths, Pairs1431() ? -450 : 206);
      EXPECT_GE(Reads(mark, 0x1F09), 1u);
      EXPECT_EQ(Requests(mark, 0x28), 0u);
    }
    camsim::Faults faults;
    faults.stall_request = revision < 1024 ? 0x28 : 0x0A;
    cam->SetFaults(faults);
    tenths = 1234;
    EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
    if (revision < 1024) {
      EXPECT_EQ(d.GetTemperature(&tenths), HRESULT(0x80004005));
    }
    cam->SetFaults({});
    EXPECT_EQ(tenths, 1234);
    EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
    Unplug();
  }
}

// 1431 packs per line below revision 1026 and per frame from it; the others always per frame.
TEST_P(Model1519DriverTest, LinePackingFollowsTheRevision) {
  for (const uint16_t revision : {uint16_t(1025), uint16_t(1026)}) {
    SCOPED_TRACE(revision);
    CPid1519& d = OpenWithVersion(GetParam().record, GetParam().model, ThisRow(), revision, 0xFE00);
    stream_ = Stream();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const size_t mark = cam->trace().Mark();
    (void)d.ProgramFrameRing(3840, 2160);
    const bool per_line = Pairs1431() && revision < 1026;
    const LinePackingValues line = LinePacking(3840, 2160, false);
    if (per_line) {
      EXPECT_EQ(ValuesOf(mark, 0x5A00), Values{line.word});
      EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{line.rows});
      EXPECT_TRUE(ValuesOf(mark, 0x5E00).empty());
    } else {
      // u = 3840 x 2160 / 16 + 4 = 518,404: 4 in 0x5A00's high byte, 8100 blocks.
      EXPECT_EQ(ValuesOf(mark, 0x5A00), Values{0x0400});
      EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{8100});
      EXPECT_EQ(ValuesOf(mark, 0x5E00), Values{0});
    }
    Unplug();
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Model1519DriverTest, ::testing::ValuesIn(kRecords1519),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
