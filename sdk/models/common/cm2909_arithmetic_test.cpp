// The arithmetic of the small short-wave infrared five, as tables of cases: the frame
// memory ring and transfer blocks per format and model, the frame-rate bound, the
// exposure registers, the region alignment, the denoise burst as these cameras take it,
// and the correction and flash values.
#include "models/common/cm2909_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/sensor/isp_denoise.h"
#include "catalogue/model_pixel_format.h"
#include "models/common/cooler_forms.h"

namespace ostrel::models::group3 {
namespace {

using Triples = std::vector<HwTriple>;

// Builds the expected write for the FPGA target, so a list that sends the right value to another
// target still fails the comparison.
HwTriple F(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}

// Holds one window and format with the register values expected for it. The deep flag is a field
// of its own because the ring takes the sample size from it for formats other than RAW12PACK,
// while the transfer blocks go by format alone.
struct RingCase {
  const char* name;
  const Cm2909Row* row;
  uint32_t width, height;
  uint8_t format;
  bool deep;
  // 0xB600 frames, 0xB800, 0xBA00, 0xBC00, 0xBE00; 0x5A00 rest, 0x5C00, 0x5E00
  uint16_t frames, size_low, size_high, ring_low, ring_high, rest, blocks, blocks_high;
};

// Raw8Full, traced: 640 x 512 pixels plus 4096 is 331,776 bytes a frame, or 5 x 65,536 + 4096.
// 256,000,000 bytes hold 771 of these and one is left out, giving 770. The ring is 770 x 331,776 =
// 255,467,520 bytes, or 3898 x 65,536 + 8192. For the blocks, (327,680 + 64) / 1024 gives 320 with
// 64 over, and 64 / 32 is the rest of 2.
const RingCase kRingCases[] = {
    {"Raw8Full", &kCM2909, 640, 512, RAW8, false, 770, 4096, 5, 8192, 3898, 2, 320, 0},
    {"Raw14Full", &kCM2909, 640, 512, RAW14, true, 387, 4096, 10, 12288, 3894, 2, 640, 0},
    {"Packed12Full", &kCM2909, 640, 512, RAW12PACK, true, 515, 36864, 7, 45056, 3894, 2, 480, 0},
    {"Packed12BitsOffTheGrid", &kCM2909, 100, 30, RAW12PACK, true, 29780, 8592, 0, 5264, 3906, 15, 4, 0},
    {"Raw8Small", &kCM2911, 320, 256, RAW8, false, 2975, 20480, 1, 45056, 3904, 2, 80, 0},
    {"Raw14Large", &kCM2912, 1280, 1024, RAW14, true, 96, 4096, 40, 0, 3846, 2, 2560, 0},
    {"Raw8Region", &kCM2915, 100, 30, RAW8, false, 36075, 7096, 0, 4584, 3906, 31, 2, 0},
    // CM2916: half the memory, remainders twice as fine.
    {"HalfMemoryRaw8", &kCM2916, 640, 512, RAW8, false, 384, 4096, 5, 0, 1944, 4, 320, 0},
    {"HalfMemoryRaw14", &kCM2916, 640, 512, RAW14, true, 193, 4096, 10, 4096, 1942, 4, 640, 0},
    {"HalfMemoryPacked12", &kCM2916, 640, 512, RAW12PACK, true, 257, 36864, 7, 36864, 1943, 4, 480, 0},
    {"HalfMemoryPacked12OffTheGrid", &kCM2916, 100, 30, RAW12PACK, true, 14889, 8592, 0, 59572, 1952, 30, 4, 0},
    // A 14-bit format on a record without deep samples counts one byte per pixel.
    {"Raw14NotDeep", &kCM2909, 640, 512, RAW14, false, 770, 4096, 5, 8192, 3898, 2, 640, 0},
};

class Cm2909RingTest : public ::testing::TestWithParam<RingCase> {};

// The lists are compared whole, so the order of the writes is fixed along with the registers and
// values; a reordered chain in Cm2909DdrRing fails here.
TEST_P(Cm2909RingTest, FramesSizesAndTransferBlocks) {
  const RingCase& c = GetParam();
  const DdrRing r = Cm2909DdrRing(c.row->model, c.width, c.height, c.format, c.deep, false);
  EXPECT_EQ(r.count, c.frames);
  EXPECT_EQ(r.frames.triples(), (Triples{F(0xB600, c.frames), F(0xB800, c.size_low), F(0xBA00, c.size_high),
                                         F(0xBC00, c.ring_low), F(0xBE00, c.ring_high)}));
  EXPECT_EQ(r.blocks.triples(), (Triples{F(0x5A00, c.rest), F(0x5C00, c.blocks), F(0x5E00, c.blocks_high)}));
  // Real-time mode keeps the count but tells the camera to hold none.
  const DdrRing realtime = Cm2909DdrRing(c.row->model, c.width, c.height, c.format, c.deep, true);
  // The count must survive real-time mode, because the driver keeps it in m_ring_count and writes
  // it back when the mode is switched off.
  EXPECT_EQ(realtime.count, c.frames);
  EXPECT_EQ(realtime.frames.triples().front(), F(0xB600, 0));
}

// The case name becomes part of the test name, so it must be unique within the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Cm2909RingTest, ::testing::ValuesIn(kRingCases),
                         [](const ::testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

struct RateCase {
  const char* name;
  const Cm2909Row* row;
  Cm2909RateInputs in;
  uint32_t bound;
};

// The two CM2912 rows show the bounds changing places: 3,800,000,000 / 1,310,720 pixels is 2899,
// above the line bound of 2074 in 8-bit, but halved to 1449 for 14-bit it becomes the lower one.
const RateCase kRateCases[] = {
    // The line bound 420,000,000 / 57,987 is below the bandwidth bound 11,596.
    {"FullRaw8", &kCM2909, {.width = 640, .height = 512, .format = RAW8, .bandwidth = 100}, 7243},
    // 14-bit halves the bandwidth bound to 5,798, now the lower one.
    {"FullRaw14", &kCM2909, {.width = 640, .height = 512, .format = RAW14, .bandwidth = 100}, 5798},
    // Packed 12-bit takes two thirds (7,730): the line bound still holds.
    {"FullPacked12", &kCM2909, {.width = 640, .height = 512, .format = RAW12PACK, .bandwidth = 100}, 7243},
    {"HalfBandwidth", &kCM2909, {.width = 640, .height = 512, .format = RAW8, .bandwidth = 50}, 3621},
    {"ZeroBandwidth", &kCM2909, {.width = 640, .height = 512, .format = RAW8, .bandwidth = 0}, 0},
    // A small window reaches the 88,000 cap on the models that have it ...
    {"SmallWindowCapped", &kCM2909, {.width = 32, .height = 32, .format = RAW8, .bandwidth = 100}, 88000},
    {"SmallWindowCappedToo", &kCM2915, {.width = 32, .height = 32, .format = RAW8, .bandwidth = 100}, 88000},
    // ... and passes it on the others (480,000,000 / 2,154).
    {"SmallWindowUncapped", &kCM2911, {.width = 32, .height = 32, .format = RAW8, .bandwidth = 100}, 222841},
    {"SmallFormatFull", &kCM2911, {.width = 320, .height = 256, .format = RAW8, .bandwidth = 100}, 15427},
    {"LargeFormatFull", &kCM2912, {.width = 1280, .height = 1024, .format = RAW8, .bandwidth = 100}, 2074},
    {"LargeFormatRaw14", &kCM2912, {.width = 1280, .height = 1024, .format = RAW14, .bandwidth = 100}, 1449},
    {"SlowLineFull", &kCM2916, {.width = 640, .height = 512, .format = RAW8, .bandwidth = 100}, 4042},
    // An empty window divides by nothing: the line bound alone (capped).
    {"EmptyWindow", &kCM2909, {.width = 0, .height = 0, .format = RAW8, .bandwidth = 100}, 88000},
};

class Cm2909RateTest : public ::testing::TestWithParam<RateCase> {};

// HalfBandwidth shows that the percentage scales the lower of the two bounds and not the pixel
// bound alone: 7243 x 50 / 100 is 3621, whereas halving only 11,596 would give 5798.
TEST_P(Cm2909RateTest, MaxPreciseIsTheLowerBoundTimesBandwidth) {
  EXPECT_EQ(Cm2909MaxPrecise(GetParam().row->model, GetParam().in), GetParam().bound);
}

INSTANTIATE_TEST_SUITE_P(Cases, Cm2909RateTest, ::testing::ValuesIn(kRateCases),
                         [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

// The time is split at 16 bits over two registers: 50,000,000 is 0x2FAF080, so 0x5300 takes 0xF080
// and 0x5200 takes 0x2FA.
TEST(Cm2909ArithmeticTest, ExposureGoesAsMicrosecondsWithTheFrameRate) {
  struct Case {
    uint32_t time, precise;
    Triples list;
  } const cases[] = {
      {10000, 300, {F(0x5100, 300), F(0x5300, 10000), F(0x5200, 0)}},
      {50000000, 10, {F(0x5100, 10), F(0x5300, 0xF080), F(0x5200, 0x2FA)}},
      // A frame-rate value of 65,536 or more lands on the next register, low 16 bits.
      {100000, 70000, {F(0x5101, 4464), F(0x5300, 34464), F(0x5200, 1)}},
      {0, 0, {F(0x5100, 0), F(0x5300, 0), F(0x5200, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.time) + " us at " + std::to_string(c.precise));
    EXPECT_EQ(Cm2909ExposureList(c.time, c.precise).triples(), c.list);
  }
}

// Past the right edge, traced: left 620 becomes 608, the width of 42 grows to 64, right lands on
// 672, and the window moves 32 columns left to 576..640. Near the bottom, traced: rows 500..506 at
// 128 columns are 768 pixels, under the minimum of 1024, so 8 lines are needed; only 6 are free
// below, so the top moves up to 498.
TEST(Cm2909ArithmeticTest, RegionsAlignGrowAndStayInside) {
  struct Case {
    const char* what;
    RoiRect in;
    int32_t width, height;
    RoiRect out;
  } const cases[] = {
      {"10 x 10 grows to 32 x 32", {100, 100, 110, 110}, 640, 512, {96, 100, 128, 132}},
      {"all zero is the full frame", {0, 0, 0, 0}, 640, 512, {0, 0, 640, 512}},
      {"all zero, small format", {0, 0, 0, 0}, 320, 256, {0, 0, 320, 256}},
      {"past the right edge moves left", {620, 0, 650, 100}, 640, 512, {576, 0, 640, 100}},
      {"odd rows go even", {0, 3, 64, 17}, 640, 512, {0, 2, 64, 18}},
      {"64 wide grows 16 lines", {0, 0, 64, 10}, 640, 512, {0, 0, 64, 16}},
      {"near the bottom grows upwards", {0, 500, 128, 505}, 640, 512, {0, 498, 128, 506}},
      {"large enough stays", {32, 40, 96, 56}, 640, 512, {32, 40, 96, 56}},
      // Wider and taller than the sensor: inside it, not at a negative column.
      {"oversized stays inside", {0, 0, 700, 600}, 640, 512, {0, 0, 640, 512}},
      {"oversized from the middle", {16, 8, 1000, 520}, 640, 512, {0, 8, 640, 512}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Cm2909AlignRoi(c.in, c.width, c.height), c.out);
  }
}

// Entry i of the first 28 belongs to register 0x8100 + i * 0x100, and the switch at 0x8000 comes
// last, when the weights have been sent.
TEST(Cm2909ArithmeticTest, DenoiseSendsTheWeightsInRegisterOrderThenTheSwitch) {
  for (uint8_t strength : {uint8_t(0), uint8_t(50), uint8_t(100)}) {
    SCOPED_TRACE(int(strength));
    DenoiseRangeTable range{};
    DenoiseSpatialTable spatial{};
    // The HRESULT carries a mode number here and not just success: 8 for strength 0, and 0 for the
    // other two strengths. The list has to write that same number to 0x8000.
    const HRESULT mode = CalcDenoiseCoef(strength, range, spatial);
    const Triples list = DenoiseList(strength).triples();
    ASSERT_EQ(list.size(), 29u);
    EXPECT_EQ(list[0], F(0x8100, range[0]));
    EXPECT_EQ(list[10], F(0x8B00, range[10]));
    // The range table is sampled, not copied in step: entry 10 still takes range[10], but entry 11
    // takes range[13] and entry 21 takes range[51].
    EXPECT_EQ(list[11], F(0x8C00, range[13]));
    EXPECT_EQ(list[21], F(0x9600, range[51]));
    EXPECT_EQ(list[22], F(0x9700, spatial[0]));
    EXPECT_EQ(list[24], F(0x9900, spatial[6]));
    EXPECT_EQ(list[27], F(0x9C00, spatial[12]));
    EXPECT_EQ(list[28], F(0x8000, strength == 0 ? 8 : 0));
    EXPECT_EQ(uint32_t(mode), strength == 0 ? 8u : 0u);
  }
}

// The values -3 to -1 are commands with short lists of their own. Zero is an ordinary level and
// still sends all three writes, the level first and 0x5400 last.
TEST(Cm2909ArithmeticTest, FixedPatternCorrectionChoices) {
  struct Case {
    int32_t value;
    Triples list;
  } const cases[] = {
      {-3, {F(0x5500, 1)}},
      {-2, {F(0x5400, 0)}},
      {-1, {F(0x5600, 1), F(0x5400, 1)}},
      {0, {F(0x5700, 0), F(0x5600, 0), F(0x5400, 1)}},
      {200, {F(0x5700, 200), F(0x5600, 0), F(0x5400, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Cm2909FpncList(c.value).triples(), c.list);
  }
}

TEST(Cm2909ArithmeticTest, CdsAndFlashValues) {
  // The scaled level is cut, not rounded: 50 x 0.15 = 7.5 gives 7, and 1 x 0.15 gives 0.
  const std::pair<int32_t, uint16_t> cds[] = {{100, 15}, {50, 7}, {7, 1}, {1, 0}, {255, 38}};
  for (const auto& [level, value] : cds) EXPECT_EQ(Cm2909CdsValue(level), value) << level;
  EXPECT_EQ(Cm2909FlashSize(0), 0xF00000u);
  EXPECT_EQ(Cm2909FlashSize(1), 0x10000u);
  EXPECT_EQ(Cm2909FlashSize(2), 0x10000u);
  EXPECT_EQ(Cm2909FlashSize(3), 0u);
  EXPECT_EQ(Cm2909FlashAddress(0, 0x1234), 0x1234u);
  EXPECT_EQ(Cm2909FlashAddress(1, 0x10), 0xF00010u);
  // Region 2 starts at 0xF10000, straight after the 0x10000 bytes of region 1, so offset 0xFFFF is
  // its last byte.
  EXPECT_EQ(Cm2909FlashAddress(2, 0xFFFF), 0xF1FFFFu);
  EXPECT_EQ(Cm2909FlashAddress(7, 0), 0xFFFFFFFFu);
}

TEST(Cm2909ArithmeticTest, RowsDifferOnlyWhereTheModelsDo) {
  EXPECT_EQ(kCM2909.frame.io_clock, 25.0);
  EXPECT_EQ(kCM2911.frame.io_clock, 48.0);
  EXPECT_EQ(kCM2912.frame.io_clock, 42.0);
  EXPECT_EQ(kCM2915.frame.io_clock, 42.0);
  EXPECT_EQ(kCM2916.frame.io_clock, 40.0);
  EXPECT_EQ(kCM2912.frame.caps, 0x3201A163u);
  // CM2912 is left out of this loop: it has the other capability set and is the one row whose
  // footer names a flag byte, so it is checked by itself.
  for (const Cm2909Row* row : {&kCM2909, &kCM2911, &kCM2915, &kCM2916}) {
    EXPECT_EQ(row->frame.caps, 0x3011A163u) << row->frame.label;
    EXPECT_EQ(row->frame.trailer[0].form.flag200_byte, -1) << row->frame.label;
  }
  EXPECT_EQ(kCM2912.frame.trailer[0].form.flag200_byte, 0);
  EXPECT_FALSE(kCM2912.model.gate_at_start);
  EXPECT_TRUE(kCM2909.model.sequencer_gain);
  EXPECT_FALSE(kCM2915.model.sequencer_gain);
  // kCM2909 leaves fan_levels unset in its row, so this line also pins the default that the other
  // four rows override.
  EXPECT_TRUE(kCM2909.model.fan_levels);
  EXPECT_FALSE(kCM2911.model.fan_levels);
}

}  // namespace
}  // namespace ostrel::models::group3
