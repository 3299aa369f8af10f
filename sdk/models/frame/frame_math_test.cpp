#include "models/frame/frame_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

TEST(FrameMathTicks, LongExposuresSaturateInsteadOfWrapping) {
  struct Case {
    double time_us;
    double ticks_per_us;
    TickWidth width;
    TickWords words;
  };
  const Case cases[] = {
      {992, 50.0, TickWidth::k32, {0, 0, 49600, 49600}},
      {1000000, 74.25, TickWidth::k32, {0, 0x046C, 0xF710, 74250000}},
      // The longest exposure (one hour) at 50 ticks per us: 0x29_E8D6_0800 ticks.
      {3600000000.0, 50.0, TickWidth::k32, {0, 0xFFFF, 0xFFFF, 0xFFFFFFFF}},
      {3600000000.0, 50.0, TickWidth::k48, {0x29, 0xE8D6, 0x0800, 180000000000}},
      {3600000000.0, 74.25, TickWidth::k48, {0x3E, 0x3C52, 0x5100, 267300000000}},
      // 2^32 exactly: one past the 32-bit range.
      {4294967296.0, 1.0, TickWidth::k32, {0, 0xFFFF, 0xFFFF, 0xFFFFFFFF}},
      {4294967296.0, 1.0, TickWidth::k48, {1, 0, 0, 4294967296}},
      // Past 48 bits the three words saturate too.
      {1e15, 1.0, TickWidth::k48, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFFFFFF}},
      {0, 50.0, TickWidth::k32, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitTicks(TicksOf(c.time_us, c.ticks_per_us), c.width), c.words)
        << c.time_us << " x " << c.ticks_per_us;
  }
}

TEST(FrameMathTicks, ProductsOutsideTheRangeAreBounded) {
  EXPECT_EQ(TicksOf(-5, 50.0), 0u);
  EXPECT_EQ(TicksOf(5, -50.0), 0u);
  EXPECT_EQ(TicksOf(std::nan(""), 50.0), 0u);
  EXPECT_EQ(TicksOf(1e300, 1e10), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(TicksOf(99.99, 1.0), 99u);  // truncated, never rounded
}

TEST(FrameMathFrameLines, ZeroDivisorsAnswerTheMinimumFrame) {
  struct Case {
    const char* what;
    FrameLineInputs in;
    uint32_t lines;
  };
  const Case cases[] = {
      {"K / (L x P)",
       {.numerator = 742500000, .line_length = 1100, .precise = 300, .min_frame = 1000},
       2250},
      {"below the minimum is left to the caller",
       {.numerator = 742500000, .line_length = 1100, .precise = 3000, .min_frame = 1000},
       225},
      {"binned HDR divisor",
       {.numerator = 742500000, .line_length = 1100, .precise = 300, .min_frame = 0, .divisor = 2},
       1125},
      {"P = 0 before the first frame-rate set",
       {.numerator = 742500000, .line_length = 1100, .precise = 0, .min_frame = 1234},
       1234},
      {"L = 0 before the start-up sets it",
       {.numerator = 742500000, .line_length = 0, .precise = 300, .min_frame = 1234},
       1234},
      {"P = 0 and L = 0",
       {.numerator = 742500000, .line_length = 0, .precise = 0, .min_frame = 1234},
       1234},
      {"divisor 0",
       {.numerator = 742500000, .line_length = 1100, .precise = 300, .min_frame = 77, .divisor = 0},
       77},
      // The product of the divisors would wrap at 64 bits.
      {"huge divisors",
       {.numerator = 1,
        .line_length = 0xFFFFFFFF,
        .precise = 0xFFFFFFFF,
        .min_frame = 5,
        .divisor = 0xFFFFFFFF},
       0},
      {"quotient past 32 bits",
       {.numerator = 1ull << 40, .line_length = 1, .precise = 1, .min_frame = 5},
       0xFFFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameLines(c.in), c.lines) << c.what;
}

TEST(FrameMathGain, EveryLawFloorsTheGainAtUnity) {
  struct Case {
    GainLaw law;
    double at_0, at_50, at_100, at_400;
  };
  const Case cases[] = {
      {GainLaw::kLog10Ratio, 0, 0, 0, std::log10(4.0)},
      {GainLaw::kQuotient409500, 4095, 4095, 4095, 1023.75},
      {GainLaw::kQuotient16000, 160, 160, 160, 40},
      {GainLaw::kTimes1_5, 150, 150, 150, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.law));
    EXPECT_EQ(GainLawValue(c.law, 0), c.at_0);
    EXPECT_EQ(GainLawValue(c.law, 50), c.at_50);
    EXPECT_EQ(GainLawValue(c.law, 99.9), c.at_100);
    EXPECT_EQ(GainLawValue(c.law, 100), c.at_100);
    EXPECT_EQ(GainLawValue(c.law, 400), c.at_400);
  }
  EXPECT_EQ(GainLawValue(GainLaw::kQuotient409500, std::nan("")), 4095);
}

TEST(FrameMathGain, IntegerQuotientsOfTheSensorCodes) {
  struct Case {
    uint32_t numerator, gain, quotient;
  };
  // 4095 - 409500 / g: 100 % gives code 0, 200 % 2048, 794 % 3580; 16000 / g - 1: 159 at 100 %.
  const Case cases[] = {{409500, 0, 4095},   {409500, 50, 4095}, {409500, 100, 4095},
                        {409500, 200, 2047}, {409500, 794, 515}, {409500, 10000, 40},
                        {16000, 0, 160},     {16000, 99, 160},   {16000, 400, 40},
                        {204800, 0, 2048}};
  for (const Case& c : cases)
    EXPECT_EQ(GainQuotient(c.numerator, c.gain), c.quotient) << c.numerator << "/" << c.gain;
}

TEST(FrameMathRing, SlotsAndDepthOfTheFrameMemory) {
  struct Case {
    uint64_t image;
    uint32_t margin;
    RingLayout ring;
  };
  const Case cases[] = {
      {1920 * 1200, kRingMargin, {2308096, 220, 507781120}},
      {1920 * 1200 * 2, kRingMargin, {4612096, 110, 507330560}},
      {1920 * 1200, kRingMarginWide, {2308104, 220, 507782880}},
      // A frame that fits only once leaves no ring; one past the memory too.
      {300000000, kRingMargin, {300004096, 0, 0}},
      {600000000, kRingMargin, {600004096, 0, 0}},
      // Tiny frames: 124,999 slots keep their low 16 bits, as the register does.
      {0, kRingMargin, {4096, 124999 - 65536, (124999 - 65536) * 4096u}},
      {32 * 32, kRingMargin, {5120, 34463, 34463 * 5120u}},
      // An image past 32 bits never wraps into a small slot.
      {1ull << 33, kRingMargin, {0xFFFFFFFF, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameRing(c.image, c.margin), c.ring) << c.image;
}

TEST(FrameMathRing, LinePackingInBlocksOf1024Bytes) {
  struct Case {
    uint32_t width, height;
    bool deep;
    LinePackingValues v;
  };
  const Case cases[] = {
      {1920, 1200, false, {1, 56, 0x3801, 2400}},
      {1920, 1200, true, {3, 48, 0x3003, 4800}},
      {2048, 100, false, {2, 0, 0x0002, 200}},
      {1024, 100, true, {2, 0, 0x0002, 200}},
      {0, 100, false, {0, 0, 0, 0}},
      // The row count is kept to 16 bits, as its register.
      {1920, 40000, false, {1, 56, 0x3801, uint16_t(80000)}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LinePacking(c.width, c.height, c.deep), c.v) << c.width << " " << c.deep;
}

}  // namespace
}  // namespace ostrel
