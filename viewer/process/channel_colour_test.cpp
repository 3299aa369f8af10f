// The composite's channel test, tint and luminance histogram over small pictures.
#include "channel_colour.h"

#include <gtest/gtest.h>

#include <array>

#include "imaging/dib_fixtures.h"
#include "view/composite_dyeing.h"

namespace {

using namespace kestrix;
namespace fx = kestrix::fixtures;

// Runs through the bit counts a channel may have and two it may not, then a null picture, then an
// 8-bit picture whose acceptance depends on its palette.
TEST(ChannelImage, AcceptsTheChannelFormsOnly) {
  struct Case {
    int bits;
    bool channel;
  };
  for (const Case c : {Case{24, true}, Case{30, true}, Case{33, true}, Case{36, true}, Case{42, true},
                       Case{48, true}, Case{32, false}, Case{16, false}}) {
    const Dib d = fx::Blank(4, 2, c.bits);
    EXPECT_EQ(IsCompositeChannelImage(&d), c.channel) << c.bits;
  }
  EXPECT_FALSE(IsCompositeChannelImage(nullptr));
  Dib grey = fx::Grey8Filled(4, 2, 7);
  EXPECT_TRUE(IsCompositeChannelImage(&grey));
  // Changes palette entry 200 alone. The pixels all hold 7, so the refusal comes from the palette
  // and not from the colours in use.
  fx::SetColour(grey, 200, 200, 201, 200);
  EXPECT_FALSE(IsCompositeChannelImage(&grey)) << "one entry off the grey ramp";
}

TEST(ChannelTint, RedKeepsOnlyRedAndWhiteChangesNothing) {
  Dib d = fx::Rgb24Filled(3, 2, 40, 80, 200);
  const std::vector<uint8_t> before = fx::Pixels(d);
  // White has to be tried first, since the tint works in place and the red one below destroys blue
  // and green.
  ApplyChannelColor(DibGetBits(d), 3, 2, 8, 0xFFFFFF);
  EXPECT_EQ(fx::Pixels(d), before);
  ApplyChannelColor(DibGetBits(d), 3, 2, 8, 0x0000FF);
  // Looks at the second row: three pixels take 9 bytes padded to 12, so a wrong stride would show
  // here.
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(fx::Byte(d, x, 1, 0), 0);
    EXPECT_EQ(fx::Byte(d, x, 1, 1), 0);
    EXPECT_EQ(fx::Byte(d, x, 1, 2), 200);
  }
}

TEST(ChannelTint, TruncatesAndClampsDeepSamplesToTheirBits) {
  Dib d = fx::Blank(2, 1, 36);
  fx::SetSample(d, 0, 0, 0, 1000);  // blue
  fx::SetSample(d, 0, 0, 1, 1000);  // green
  fx::SetSample(d, 0, 0, 2, 5000);  // red, above 12 bits
  ApplyChannelColor(DibGetBits(d), 2, 1, 12, 0x80FF40);  // red 64, green 255, blue 128
  // 128000 / 255 is 501.96, stored as 501.
  EXPECT_EQ(fx::Sample(d, 0, 0, 0), 1000 * 128 / 255);
  EXPECT_EQ(fx::Sample(d, 0, 0, 1), 1000);
  // Scaling brings 5000 down to 1254, below the 12-bit limit, so no clamping takes place.
  EXPECT_EQ(fx::Sample(d, 0, 0, 2), 5000 * 64 / 255);
  // Uses the second pixel, still untouched by a tint that matters; a factor of 255 keeps 5000, and
  // the clamp then gives 4095.
  fx::SetSample(d, 1, 0, 2, 5000);
  ApplyChannelColor(DibGetBits(d), 2, 1, 12, 0x0000FF);
  EXPECT_EQ(fx::Sample(d, 1, 0, 2), 4095);
}

TEST(LuminanceHistogram, BinsByHandComputedLuminance) {
  std::array<int32_t, 256> counts{};
  Dib rgb = fx::Rgb24Filled(2, 2, 10, 100, 200);  // 0.587*100 + 0.299*200 + 0.114*10 = 119.64
  fx::SetByte(rgb, 1, 1, 0, 255);
  fx::SetByte(rgb, 1, 1, 1, 255);
  fx::SetByte(rgb, 1, 1, 2, 255);  // 255.0 exactly
  ASSERT_TRUE(ComputeLuminanceHistogram(&rgb, counts.data()));
  EXPECT_EQ(counts[119], 3);
  // Either bin is accepted because the three weights are binary fractions whose sum may round to
  // just below 255.
  EXPECT_EQ(counts[254] + counts[255], 1);

  Dib grey = fx::Grey8Filled(3, 1, 77);
  // Entry 77 becomes a dark red, so a count in bin 77 would mean the index was used as the
  // brightness.
  fx::SetColour(grey, 77, 0, 0, 100);  // 0.299 * 100 = 29.9
  ASSERT_TRUE(ComputeLuminanceHistogram(&grey, counts.data()));
  EXPECT_EQ(counts[29], 3) << "8-bit pictures go through their palette";
  // The first picture left 3 here.
  EXPECT_EQ(counts[119], 0) << "counts start at zero";
}

TEST(LuminanceHistogram, DeepPicturesBinByTheirTopEightBits) {
  std::array<int32_t, 256> counts{};
  Dib d = fx::Blank(3, 1, 36);
  for (int c = 0; c < 3; ++c) {
    fx::SetSample(d, 0, 0, c, 0x0FF0);  // 4080 >> 4 = 255
    fx::SetSample(d, 1, 0, c, 0x0120);  // 288 >> 4 = 18
    fx::SetSample(d, 2, 0, c, 0xFFFF);  // above 12 bits: clamped to 4095 >> 4 = 255
  }
  ASSERT_TRUE(ComputeLuminanceHistogram(&d, counts.data()));
  EXPECT_EQ(counts[18], 1);
  EXPECT_EQ(counts[255], 2);
}

TEST(LuminanceHistogram, RefusesOtherFormsAndNull) {
  std::array<int32_t, 256> counts;
  // A marker value that tells untouched counts from cleared ones.
  counts.fill(5);
  EXPECT_FALSE(ComputeLuminanceHistogram(nullptr, counts.data()));
  EXPECT_EQ(counts[0], 5) << "a null picture leaves the counts";
  const Dib d = fx::Blank(2, 2, 32);
  EXPECT_FALSE(ComputeLuminanceHistogram(&d, counts.data()));
  // The unsupported form also returns false, but only after the counts were cleared.
  for (int32_t c : counts) ASSERT_EQ(c, 0);
}

}  // namespace
