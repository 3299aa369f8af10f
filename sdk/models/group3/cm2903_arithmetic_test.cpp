// The 4096 x 4096 pair's arithmetic: exposure words, the frame-rate bound of each model,
// the HDR correction pair, region alignment and burst, sample bits and fan levels.
#include "models/group3/cm2903_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "catalogue/model_pixel_format.h"

namespace ostrel::models::group3 {
namespace {

// Every register checked here sits on the FPGA target, so an expected triple needs only the
// register and its value.
constexpr HwTriple F(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
using Triples = std::vector<HwTriple>;

TEST(Cm2903Exposure, MicrosecondsInTwoHalvesWithTheFrameRate) {
  EXPECT_EQ(Cm2903ExposureList(10000, 140).triples(), (Triples{F(0x1F05, 0), F(0x1F06, 10000), F(0x5100, 140)}));
  // 5,000,000 us is 0x4C4B40, so the high half is 0x4C and the low half 0x4B40.
  EXPECT_EQ(Cm2903ExposureList(5000000, 0).triples(), (Triples{F(0x1F05, 0x4C), F(0x1F06, 0x4B40), F(0x5100, 0)}));
  // A frame-rate value wider than 16 bits keeps its low half: 0x1FFFF goes out as 0xFFFF.
  EXPECT_EQ(Cm2903ExposureList(0xFFFFFFFF, 0x1FFFF).triples(),
            (Triples{F(0x1F05, 0xFFFF), F(0x1F06, 0xFFFF), F(0x5100, 0xFFFF)}));
}

TEST(Cm2903Rate, UpperBoundOfTheFrameRateByModel) {
  struct Case {
    const char* name;
    const Cm2903Row* row;
    Cm2903RateInputs in;
    uint32_t bound;
  };
  const Cm2903Row* a = &kCM2903;
  const Cm2903Row* b = &kCM2907;
  // The 16-line case gives 4113 * 100 / 33 = 12463, the fraction dropped before the bandwidth is
  // applied. The two ceiling cases start from 1041 * 800 / 17 = 48988: times 133 it stays under
  // 6,553,500 and gives 65154, times 134 it passes that limit and gives 0xFFFE.
  const Case cases[] = {
      {"full window, 12-bit", a, {0, RAW12, 4096, 4096, 100}, 100},
      {"full window, 8-bit", a, {0, RAW8, 4096, 4096, 100}, 200},
      {"binned, 8-bit", a, {1, RAW8, 2048, 2048, 100}, 800},
      {"binned, 16-bit", a, {1, RAW16, 2048, 2048, 100}, 400},
      {"a 16-line window", a, {0, RAW12, 4096, 16, 100}, 12463},
      {"an empty window divides by 17", a, {0, RAW12, 4096, 0, 100}, 24194},
      {"half the bandwidth", a, {0, RAW8, 4096, 4096, 50}, 100},
      {"no bandwidth", a, {0, RAW8, 4096, 4096, 0}, 0},
      {"just below the ceiling", a, {1, RAW8, 2048, 0, 133}, 65154},
      {"at the ceiling", a, {1, RAW8, 2048, 0, 134}, 0xFFFE},
      {"CM2907 full, 12-bit", b, {0, RAW12, 4096, 4096, 100}, 100},
      {"CM2907 full, 8-bit", b, {0, RAW8, 4096, 4096, 100}, 200},
      {"CM2907 binned runs one formula", b, {1, RAW12, 2048, 2048, 100}, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cm2903MaxPrecise(c.row->model, c.in), c.bound);
  }
}

TEST(Cm2903Hdr, CorrectionPairWithTheBinnedOffsets) {
  struct Case {
    const Cm2903Row* row;
    uint8_t resolution;
    uint16_t k, b;
    uint16_t k_reg, b_reg;
  };
  // With offsets, K 100 becomes (100 + 1768) * 1.28 = 2391.04, cut to 2391, and B 10 becomes 217.
  // The 1899 case tells truncation from rounding: 2430.72 must give 2430. The last row shows B
  // held at 0xFFFF when the added 207 would pass it.
  const Case cases[] = {
      {&kCM2903, 1, 100, 10, 2391, 217},  {&kCM2903, 0, 100, 10, 128, 10},
      {&kCM2907, 1, 100, 10, 128, 10},    {&kCM2903, 0, 1899, 1285, 2430, 1285},
      {&kCM2903, 0, 60000, 0, 0xFFFF, 0},  // 76,800 does not fit the register: saturated
      {&kCM2903, 1, 0, 0xFFFF, 2263, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " index " << int(c.resolution) << " K " << c.k);
    EXPECT_EQ(Cm2903HdrKbList(c.row->model, c.resolution, c.k, c.b).triples(),
              (Triples{F(0x1F0C, c.k_reg), F(0x1F0D, c.b_reg)}));
  }
}

TEST(Cm2903Roi, GrownTo128By16AndSentAsOneBurst) {
  struct Case {
    RoiRect in, out;
  };
  // At the far corner the window cannot grow to the right or downwards, so its origin moves back:
  // 4096 - 128 = 3968 and 4096 - 16 = 4080. The last case moves left 3 to 0 and top 5 to 4 before
  // growing.
  const Case cases[] = {
      {{0, 0, 100, 10}, {0, 0, 128, 16}},
      {{0, 0, 0, 0}, {0, 0, 4096, 4096}},
      {{4000, 4090, 4096, 4096}, {3968, 4080, 4096, 4096}},
      {{3, 5, 40, 9}, {0, 4, 128, 20}},
  };
  for (const Case& c : cases) EXPECT_EQ(Cm2903AlignRoi(c.in, 4096, 4096), c.out);
  // The comparison is ordered, so it also holds 0x1F03 to the last place, after the four window
  // values.
  EXPECT_EQ(Cm2903RoiList({16, 8, 1040, 520}).triples(),
            (Triples{F(0x0B00, 8), F(0x0900, 512), F(0x0A00, 16), F(0x0800, 1024), F(0x1F03, 1)}));
}

TEST(Cm2903Formats, SampleBitsAndDualGain) {
  struct Case {
    uint8_t format;
    uint16_t bits;
    bool dual;
  };
  // RAW10 and RAW11 travel in 16-bit samples; only RAW8 and RAW12 have a width of their own.
  const Case cases[] = {{RAW8, 8, false},     {RAW10, 16, false},  {RAW12, 12, false}, {RAW16, 16, false},
                        {RAW11, 16, false},   {HDR8HL, 16, true},  {HDR12HL, 16, true}, {HDR14HL, 16, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    EXPECT_EQ(Cm2903SampleBits(c.format), c.bits);
    EXPECT_EQ(Cm2903DualGain(c.format), c.dual);
  }
}

TEST(Cm2903Fan, LevelsToTheSpeedRegister) {
  // Levels 5 and 9 stand for those without a case of their own, which share the value of level 3.
  const std::pair<int32_t, uint16_t> cases[] = {{1, 450}, {2, 300}, {3, 150}, {4, 0}, {5, 150}, {9, 150}};
  for (const auto& [level, value] : cases) EXPECT_EQ(Cm2903FanValue(level), value) << level;
}

}  // namespace
}  // namespace ostrel::models::group3
