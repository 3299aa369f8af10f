/*
 * Passes small fixture pictures to ComputeHistogramFeed and checks the bit depth, the grey flag
 * and single bins of the result. The colour cases index one flat vector of red, green and blue
 * thirds, so an expected index is the third's offset plus the sample value.
 */
#include "view/view_activation.h"

#include <gtest/gtest.h>

#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

TEST(HistogramFeed, GreyPaletteCountsValues) {
  const Dib grey = fixtures::Grey8({{0, 7, 7}, {255, 7, 0}});
  const HistogramFeed feed = ComputeHistogramFeed(grey);
  EXPECT_EQ(feed.bits, 8);
  EXPECT_TRUE(feed.grey);
  ASSERT_EQ(feed.bins.size(), 256u);
  EXPECT_EQ(feed.bins[0], 2u);
  EXPECT_EQ(feed.bins[7], 3u);
  EXPECT_EQ(feed.bins[255], 1u);
}

TEST(HistogramFeed, TrueColourIsGreyOnlyWhenEveryPixelIs) {
  Dib picture = fixtures::Rgb24Filled(3, 2, 40, 40, 40);
  HistogramFeed feed = ComputeHistogramFeed(picture);
  EXPECT_TRUE(feed.grey);
  ASSERT_EQ(feed.bins.size(), 768u);
  EXPECT_EQ(feed.bins[40], 6u);
  EXPECT_EQ(feed.bins[256 + 40], 6u);
  // One pixel of the six is enough to clear the grey flag: its red count moves from bin 40 to bin
  // 41, while blue keeps all six in bin 512 + 40.
  fixtures::SetByte(picture, 2, 1, 2, 41);  // one red sample differs
  feed = ComputeHistogramFeed(picture);
  EXPECT_FALSE(feed.grey);
  EXPECT_EQ(feed.bins[41], 1u);        // red comes first
  EXPECT_EQ(feed.bins[512 + 40], 6u);  // blue last
}

TEST(HistogramFeed, DeepPicturesBinEverySixteenBitValue) {
  Dib picture = fixtures::Blank(2, 1, 48);
  fixtures::SetSample(picture, 0, 0, 2, 65535);  // red
  fixtures::SetSample(picture, 1, 0, 0, 1234);   // blue
  const HistogramFeed feed = ComputeHistogramFeed(picture);
  EXPECT_EQ(feed.bits, 16);
  EXPECT_FALSE(feed.grey);
  ASSERT_EQ(feed.bins.size(), 3u * 65536u);
  EXPECT_EQ(feed.bins[65535], 1u);
  EXPECT_EQ(feed.bins[2 * 65536 + 1234], 1u);
  // Green was set in neither pixel, so both count as 0 in the first bin of the middle third.
  EXPECT_EQ(feed.bins[65536 + 0], 2u);
}

TEST(HistogramFeed, OtherFormsShowNothing) {
  Dib colours = fixtures::Blank(2, 2, 8);  // an all-black table is not the grey ramp
  EXPECT_EQ(ComputeHistogramFeed(colours).bits, 0);
  // A bit depth of 0 marks the empty feed, so it alone is checked here.
  EXPECT_EQ(ComputeHistogramFeed(fixtures::Blank(2, 2, 32)).bits, 0);
  EXPECT_EQ(ComputeHistogramFeed(Dib{}).bits, 0);
}

}  // namespace
}  // namespace kestrix
