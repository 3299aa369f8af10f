// The cube-root exposure scale and the gain texts.
#include "exposure_slider_scale.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrix::camera {
namespace {

// Checks the slider scale in both directions and the texts for a gain, mostly as tables of inputs
// and expected results. One test pins known points of a single range, the next walks several
// ranges and feeds the exposures it gets back into the inverse, and a third works near the 32-bit
// limit.
TEST(ExposureScale, SpansTheRangeOnACubeRootScale) {
  const ExposureSliderRange range = ExposureSliderRangeOf(100, 1'000'000);
  EXPECT_EQ(range.lo, 47u);
  EXPECT_EQ(range.hi, 1000u);
  struct Case {
    uint32_t position, exposure;
  };
  // The lowest position returns the minimum itself, not the 103 of the cube law; 48 gives
  // 1,000,000 x 0.048^3 = 110.59, cut to 110.
  for (const Case& c : {Case{1000, 1'000'000}, Case{47, 100}, Case{48, 110}, Case{500, 125'000}}) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(SliderPosToExposure(c.position, 100, 1'000'000), c.exposure);
  }
  EXPECT_EQ(ExposureToSliderPos(125'000, 100, 1'000'000), 500u);
  EXPECT_EQ(ExposureToSliderPos(1'000'000, 100, 1'000'000), 1000u);
  // Outside the range: the ends.
  EXPECT_EQ(ExposureToSliderPos(0, 100, 1'000'000), 47u);
  EXPECT_EQ(ExposureToSliderPos(5'000'000, 100, 1'000'000), 1000u);
  EXPECT_EQ(SliderPosToExposure(3, 100, 1'000'000), 100u);
  EXPECT_EQ(SliderPosToExposure(4000, 100, 1'000'000), 1'000'000u);
}

TEST(ExposureScale, EveryPositionMapsBackIntoTheRangeInOrder) {
  // Short, single-valued and the longest ranges: never an empty or inverted slider,
  // never a division by zero, exposures rising with the position.
  struct Case {
    uint32_t min, max;
  };
  // The first three ranges shrink to a single position, lo == hi.
  for (const Case& c : {Case{50, 800}, Case{5000, 5000}, Case{0, 999}, Case{1, 4'294'967'295u},
                        Case{100, 1'000'000}, Case{32, 3'600'000'000u}}) {
    SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max);
    const ExposureSliderRange range = ExposureSliderRangeOf(c.min, c.max);
    ASSERT_GE(range.hi, 1u);
    ASSERT_LE(range.lo, range.hi);
    uint32_t previous = 0;
    // About 97 strides per range, and at least 1 so that the loop advances.
    const uint32_t step = std::max<uint32_t>(1, (range.hi - range.lo) / 97);
    for (uint64_t p = range.lo; p <= range.hi; p += step) {
      const uint32_t e = SliderPosToExposure(uint32_t(p), c.min, c.max);
      ASSERT_GE(e, c.min) << p;
      ASSERT_LE(e, c.max) << p;
      ASSERT_GE(e, previous) << p;
      previous = e;
      // Only the bounds are checked, since truncation can lose a step: in 100..1,000,000, position
      // 48 gives 110, which maps back to 47.
      const uint32_t back = ExposureToSliderPos(e, c.min, c.max);
      ASSERT_GE(back, range.lo);
      ASSERT_LE(back, range.hi);
    }
    // The strides may miss the top, so it is tested apart. With a single position the minimum
    // wins.
    EXPECT_EQ(SliderPosToExposure(range.hi, c.min, c.max), range.lo == range.hi ? c.min : c.max);
  }
}

TEST(ExposureScale, TheTopOfTheLongestRangeDoesNotOverflow) {
  // One step below the top of an hour-long range is still near an hour.
  const uint32_t max = 3'600'000'000u;
  // One step here is about 3000 microseconds, giving roughly 3,599,997,000, above the signed
  // 32-bit limit.
  const uint32_t e = SliderPosToExposure(ExposureSliderRangeOf(1, max).hi - 1, 1, max);
  EXPECT_GT(e, 3'590'000'000u);
  EXPECT_LT(e, max);
}

TEST(GainText, ReadsAsPercentMultipleOrDecibels) {
  struct Case {
    uint16_t gain, gainMin;
    int mode;
    const char* text;
  };
  // Without a unity gain (0) the raw gain is printed, avoiding a division by zero. Percentages are
  // cut: 700 / 3 reads 233.
  const Case cases[] = {
      {200, 100, 0, "200%"}, {200, 100, 1, "2.00"},  {200, 100, 2, "6.02dB"}, {100, 100, 2, "0.00dB"},
      {1000, 100, 2, "20.00dB"}, {150, 100, 0, "150%"}, {333, 100, 1, "3.33"},  {7, 3, 0, "233%"},
      {200, 0, 0, "200%"},   {200, 0, 1, "200"},     {200, 0, 2, "200"},      {200, 100, 9, "200%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GainText(c.gain, c.gainMin, c.mode), QString::fromLatin1(c.text));
  }
}

}  // namespace
}  // namespace kestrix::camera
