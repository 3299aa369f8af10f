/*
 * Checks the tone and colour operations on small pictures of one colour across the palette,
 * 24-bit, 32-bit and deep forms. Picture builds the image, an operation changes it, and Colour
 * reads one pixel back through whatever form the image has by then. Colours are written blue,
 * green, red throughout, whereas the colour shift takes its amounts red first in RGB mode. Tables
 * of cases hold the worked values, and separate tests cover refusals, header fields and changes of
 * form.
 */
#include "imaging/dib_tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

using namespace fixtures;
using Bgr = std::array<unsigned, 3>;

// A 2 x 2 picture of `bits` whose every pixel has the colour (b, g, r); palette
// pictures hold it in their last entry, which every pixel uses.
Dib Picture(int bits, Bgr c) {
  Dib dib = Blank(2, 2, bits);
  // This gives entry 1 in a two-colour table and entry 3 in the larger ones. The curve test relies
  // on the 3 when it looks at the reserved byte.
  const unsigned entry = DibPaletteCount(dib) != 0 ? std::min(3u, DibPaletteCount(dib) - 1u) : 0u;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      if (DibPaletteCount(dib) != 0) {
        SetIndex(dib, x, y, entry);
      } else if (DibIsDeep(dib)) {
        for (int k = 0; k < 3; ++k) SetSample(dib, x, y, k, uint16_t(c[size_t(k)]));
      } else {
        for (int k = 0; k < 3; ++k) SetByte(dib, x, y, k, uint8_t(c[size_t(k)]));
        // A recognisable fourth byte shows whether an operation touches more than the three colour
        // bytes.
        if (bits == 32) SetByte(dib, x, y, 3, 77);
      }
    }
  if (DibPaletteCount(dib) != 0) SetColour(dib, entry, uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]));
  return dib;
}

// The colour of pixel (1, 1).
Bgr Colour(const Dib& dib) {
  // The form is read from the image as it is now, so a 24-bit picture that became 8-bit is looked
  // up in its new table.
  if (DibPaletteCount(dib) != 0) {
    const RGBQUAD& e = DibColours(dib)[Index(dib, 1, 1)];
    return {e.rgbBlue, e.rgbGreen, e.rgbRed};
  }
  if (DibIsDeep(dib)) return {Sample(dib, 1, 1, 0), Sample(dib, 1, 1, 1), Sample(dib, 1, 1, 2)};
  return {Byte(dib, 1, 1, 0), Byte(dib, 1, 1, 1), Byte(dib, 1, 1, 2)};
}

// One row of the table: an operation, the form to try it on, and the colour before and after. Deep
// forms give raw samples, up to 1023 at 30 bits and 65535 at 48.
struct ToneCase {
  const char* name;
  std::function<void(Dib&)> op;
  int bits;
  Bgr in, out;
};

TEST(DibTone, EveryOperationOnEveryForm) {
  const auto brightness = [](int a) { return [a](Dib& d) { DibAdjustBrightness(d, a); }; };
  const auto contrast = [](int a) { return [a](Dib& d) { DibAdjustContrast(d, a); }; };
  // The check inside the operation also covers 32-bit images, for which gamma answers true though
  // the pixels stay the same.
  const auto gamma = [](double g) { return [g](Dib& d) { EXPECT_TRUE(DibAdjustGamma(d, g)); }; };
  const auto invert = [](Dib& d) { EXPECT_TRUE(DibInvert(d)); };
  const auto removeRed = [](Dib& d) { EXPECT_TRUE(DibFilterColor(d, 1)); };
  const auto removeBlue = [](Dib& d) { EXPECT_TRUE(DibFilterColor(d, 3)); };
  const auto grey = [](Dib& d) { EXPECT_TRUE(DibToGrey(d)); };
  // Some values traced: +100 at 30 bits takes 1000 to about 1645, limited to 1023. At 48 bits -100
  // takes 65535 x 100 / 255 = 25700 off the maximum, leaving 39835. Contrast 255 at 30 bits
  // doubles the distance from 512, so 700 becomes 888.
  const ToneCase cases[] = {
      {"brightness +100", brightness(100), 8, {100, 200, 0}, {164, 255, 0}},
      {"brightness +100", brightness(100), 24, {100, 200, 0}, {164, 255, 0}},
      {"brightness +100", brightness(100), 4, {100, 200, 0}, {164, 255, 0}},
      {"brightness +100", brightness(100), 32, {100, 200, 0}, {100, 200, 0}},
      {"brightness +100", brightness(100), 30, {100, 1000, 0}, {164, 1023, 0}},
      {"brightness -100", brightness(-100), 24, {200, 255, 0}, {122, 155, 0}},
      {"brightness -100", brightness(-100), 48, {200, 65535, 1}, {122, 39835, 1}},
      {"brightness 255", brightness(255), 24, {100, 200, 0}, {100, 200, 0}},
      {"contrast 255", contrast(255), 24, {0, 128, 200}, {0, 128, 255}},
      {"contrast -255", contrast(-255), 24, {0, 128, 200}, {128, 128, 128}},
      {"contrast -255", contrast(-255), 1, {0, 77, 255}, {128, 128, 128}},
      {"contrast 255", contrast(255), 30, {700, 512, 0}, {888, 512, 0}},
      {"contrast 50", contrast(50), 32, {0, 128, 200}, {0, 128, 200}},
      {"gamma 2", gamma(2.0), 24, {128, 255, 0}, {64, 255, 0}},
      {"gamma 2", gamma(2.0), 8, {128, 255, 0}, {64, 255, 0}},
      {"gamma 2", gamma(2.0), 30, {512, 1023, 0}, {256, 1023, 0}},
      {"gamma 2", gamma(2.0), 32, {128, 255, 0}, {128, 255, 0}},
      {"invert", invert, 24, {0, 10, 255}, {255, 245, 0}},
      {"invert", invert, 8, {0, 10, 255}, {255, 245, 0}},
      {"invert", invert, 32, {0, 10, 255}, {255, 245, 0}},
      {"invert", invert, 30, {0, 10, 1023}, {1023, 1013, 0}},
      {"invert", invert, 48, {0, 10, 65535}, {65535, 65525, 0}},
      {"remove red", removeRed, 24, {1, 2, 3}, {1, 2, 0}},
      {"remove red", removeRed, 32, {1, 2, 3}, {1, 2, 0}},
      {"remove blue", removeBlue, 4, {1, 2, 3}, {0, 2, 3}},
      {"remove blue", removeBlue, 36, {1, 2, 3}, {0, 2, 3}},
      {"grey", grey, 8, {10, 20, 250}, {87, 87, 87}},  // (30 x 250 + 59 x 20 + 11 x 10) / 100
      {"grey", grey, 42, {1000, 2000, 16000}, {6090, 6090, 6090}},
  };
  for (const ToneCase& c : cases) {
    Dib dib = Picture(c.bits, c.in);
    c.op(dib);
    EXPECT_EQ(Colour(dib), c.out) << c.name << " on " << c.bits << " bits";
    if (c.bits == 32) {
      EXPECT_EQ(Byte(dib, 1, 1, 3), 77) << c.name;
    }
  }
}

TEST(DibTone, GammaOfOneAndEmptyImagesAnswerFalse) {
  Dib dib = Picture(24, {128, 0, 0});
  // The difference of about 1e-7 is below the float epsilon of about 1.19e-7, so it counts as 1.
  EXPECT_FALSE(DibAdjustGamma(dib, 1.0000001));
  EXPECT_FALSE(DibAdjustGamma(dib, 1.0));
  EXPECT_EQ(Colour(dib), (Bgr{128, 0, 0}));
  Dib none;
  EXPECT_FALSE(DibAdjustGamma(none, 2.0));
  EXPECT_FALSE(DibInvert(none));
  EXPECT_FALSE(DibToGrey(none));
  EXPECT_FALSE(DibFilterColor(dib, 4));
}

TEST(DibTone, RangeRaisesACoincidingHighBoundAndHandsItBack) {
  Dib dib = Picture(24, {100, 101, 50});
  int low = 100, high = 100;
  ASSERT_TRUE(DibApplyRange(dib, &low, &high));
  EXPECT_EQ(high, 101);
  // With the range 100 to 101, 100 goes to 0 and 101 to 255, while 50 lies below the range and is
  // limited to 0.
  EXPECT_EQ(Colour(dib), (Bgr{0, 255, 0}));
  Dib stretched = Picture(8, {10, 60, 200});
  low = 10;
  high = 110;
  ASSERT_TRUE(DibApplyRange(stretched, &low, &high));
  // 60 lies halfway in 10 to 110 and gives 127.5, cut to 127. 200 is above the range and ends at
  // 255.
  EXPECT_EQ(Colour(stretched), (Bgr{0, 127, 255}));
  for (int bits : {32, 36}) {
    Dib refused = Picture(bits, {100, 101, 50});
    EXPECT_FALSE(DibApplyRange(refused, &low, &high)) << bits;
    // A refusal must leave the colour alone as well as answer false.
    EXPECT_EQ(Colour(refused), (Bgr{100, 101, 50}));
  }
}

TEST(DibTone, ColourShiftsClampAndKeepGreyWhereSaturationVanishes) {
  struct Case {
    int mode;
    double a, b, d;
    Bgr in, out;
  };
  // In the first case red 250 + 10 is limited to 255, green 10 - 20 to 0 and blue 5 + 300 to 255.
  // In the HSI case the intensity of pure red is 255 / 3 = 85. The last case has no shift and
  // returns before any conversion, so no rounding can creep in.
  const Case cases[] = {
      {0, 10, -20, 300, {5, 10, 250}, {255, 0, 255}},
      {1, 50, 0, 0, {0, 0, 20}, {0, 0, 0}},  // cyan 50 on red 20 gives 0, not a wrapped value
      {1, -10, 10, 0, {9, 9, 250}, {9, 0, 255}},
      {2, 0, -100, 0, {0, 0, 255}, {85, 85, 85}},   // saturation 0: grey at the intensity
      {3, 0, -100, 0, {40, 80, 200}, {0, 0, 0}},   // lightness x 0
      {3, 120, 0, 0, {0, 0, 255}, {0, 255, 0}},    // red turned by 120 degrees is green
      {3, -240, 0, 0, {0, 0, 255}, {0, 255, 0}},   // -240 is taken as +120
      {2, 0, 0, 0, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    // The same result is expected whether the colour sits in the pixels or in the table.
    for (int bits : {24, 8}) {
      Dib dib = Picture(bits, c.in);
      EXPECT_TRUE(DibAdjustColor(dib, c.mode, c.a, c.b, c.d));
      EXPECT_EQ(Colour(dib), c.out) << "mode " << c.mode << " on " << bits << " bits";
    }
  }
  Dib dib = Picture(24, {1, 2, 3});
  EXPECT_FALSE(DibAdjustColor(dib, 4, 1, 1, 1));
  Dib wide = Picture(32, {1, 2, 3});
  EXPECT_FALSE(DibAdjustColor(wide, 0, 10, 0, 0));
  EXPECT_EQ(Colour(wide), (Bgr{1, 2, 3}));
}

TEST(DibTone, HighlightsShadowsAndTheMiddleValue) {
  struct Case {
    int h, m, s;
    Bgr in, out;
  };
  // Amounts are highlight, middle and shadow. With 0, 10, 10 the shadow step runs twice, so 50
  // goes to 60 and then 70. In the last case 255 falls to 155, which the following shadow step no
  // longer changes.
  const Case cases[] = {
      {40, 0, 0, {200, 200, 200}, {240, 240, 240}},
      {40, 0, 0, {100, 200, 200}, {100, 200, 200}},  // sum 500: untouched
      {0, 0, -20, {50, 50, 100}, {30, 30, 80}},
      {0, 15, 0, {50, 50, 100}, {65, 65, 115}},      // the middle value acts through the shadow step
      {0, 10, 10, {50, 50, 100}, {70, 70, 120}},
      {-100, 0, 100, {255, 255, 255}, {155, 155, 155}},  // the shadow step sees the lowered values
  };
  for (const Case& c : cases) {
    Dib dib = Picture(24, c.in);
    EXPECT_TRUE(DibAdjustHms(dib, c.h, c.m, c.s));
    EXPECT_EQ(Colour(dib), c.out) << c.h << "," << c.m << "," << c.s;
  }
  Dib dib = Picture(24, {1, 2, 3});
  EXPECT_FALSE(DibAdjustHms(dib, 0, 0, 0));
  Dib deep = Picture(30, {1, 2, 3});
  EXPECT_FALSE(DibAdjustHms(deep, 10, 0, 0));
  EXPECT_EQ(Colour(deep), (Bgr{1, 2, 3}));
}

TEST(DibTone, CurveByForm) {
  std::vector<uint32_t> curve(4 * 256);
  for (uint32_t i = 0; i < 256; ++i) {
    curve[i] = 0xABCD0000u | (255 - i);       // all channels: negative (only the low byte counts)
    curve[256 + i] = std::min(255u, i + 1);   // red
    curve[512 + i] = i / 2;                   // green
    curve[768 + i] = i;                       // blue
  }
  Dib rgb = Picture(24, {10, 20, 30});
  ASSERT_TRUE(DibApplyCurve(rgb, curve.data()));
  // Blue 10 becomes 245 and stays. Green 20 becomes 235, then 117 by halving. Red 30 becomes 225,
  // then 226.
  EXPECT_EQ(Colour(rgb), (Bgr{245, 117, 226}));
  Dib colourTable = Picture(8, {10, 20, 30});
  // A nonzero reserved byte makes it visible that the curve clears it.
  DibColours(colourTable)[3].rgbReserved = 9;
  ASSERT_TRUE(DibApplyCurve(colourTable, curve.data()));
  EXPECT_EQ(Colour(colourTable), (Bgr{245, 117, 226}));
  EXPECT_EQ(DibColours(colourTable)[3].rgbReserved, 0);

  // A grey table takes the curve of its index: entry j becomes table0[j].
  Dib grey = Blank(2, 2, 8);
  // The table is grey but not the identity: entry 200 holds 100. Going by value would give 155,
  // going by index gives 55.
  for (unsigned i = 0; i < 256; ++i) SetColour(grey, i, uint8_t(i / 2), uint8_t(i / 2), uint8_t(i / 2));
  ASSERT_TRUE(DibApplyCurve(grey, curve.data()));
  EXPECT_EQ(DibColours(grey)[200].rgbGreen, 55);
  EXPECT_EQ(DibColours(grey)[200].rgbRed, 55);

  Dib nibbles = Picture(4, {10, 20, 30});
  ASSERT_TRUE(DibApplyCurve(nibbles, curve.data()));
  // With 4 bits the common negative applies alone, so green is 235 and not 117.
  EXPECT_EQ(Colour(nibbles), (Bgr{245, 235, 225}));
  Dib wide = Picture(32, {10, 20, 30});
  EXPECT_TRUE(DibApplyCurve(wide, curve.data()));
  EXPECT_EQ(Colour(wide), (Bgr{10, 20, 30}));
  EXPECT_FALSE(DibApplyCurve(wide, nullptr));
}

TEST(DibTone, GreyOfTrueColourBecomesEightBitWithTheGreyRamp) {
  for (int bits : {24, 32}) {
    Dib dib = Picture(bits, {10, 20, 250});
    // The resolution is set to an unusual value to show that the new image inherits it.
    dib.header().biXPelsPerMeter = 1234;
    ASSERT_TRUE(DibToGrey(dib));
    EXPECT_EQ(dib.bitCount(), 8);
    EXPECT_EQ(dib.header().biClrUsed, 0u);
    EXPECT_EQ(dib.header().biXPelsPerMeter, 1234);
    // (30 x 250 + 59 x 20 + 11 x 10) / 100 is 87.9, cut to 87.
    EXPECT_EQ(Byte(dib, 1, 1), 87);
    for (unsigned i : {0u, 77u, 255u}) {
      EXPECT_EQ(DibColours(dib)[i].rgbBlue, i);
      EXPECT_EQ(DibColours(dib)[i].rgbRed, i);
    }
  }
}

TEST(DibTone, ExtractChannelMakesARampOfThatColour) {
  Dib dib = Picture(24, {10, 200, 30});
  DibExtractChannel(dib, 2);
  ASSERT_EQ(dib.bitCount(), 8);
  // The pixel now holds the green level itself as its index, and entry 200 supplies the matching
  // green.
  EXPECT_EQ(Byte(dib, 0, 0), 200);
  const RGBQUAD e = DibColours(dib)[200];
  EXPECT_EQ(e.rgbBlue, 0);
  EXPECT_EQ(e.rgbGreen, 200);
  EXPECT_EQ(e.rgbRed, 0);
  EXPECT_EQ(e.rgbReserved, 0);
  Dib palette = Picture(8, {10, 200, 30});
  DibExtractChannel(palette, 1);
  // Palette images keep their form; the table entry just loses its blue and green.
  EXPECT_EQ(Colour(palette), (Bgr{0, 0, 30}));
  Dib deep = Picture(36, {10, 200, 30});
  DibExtractChannel(deep, 1);
  EXPECT_EQ(Colour(deep), (Bgr{10, 200, 30}));
  Dib other = Picture(24, {10, 200, 30});
  // Channel 0 is outside 1 to 3, so the image isn't even converted to 8 bits.
  DibExtractChannel(other, 0);
  EXPECT_EQ(other.bitCount(), 24);
}

}  // namespace
}  // namespace kestrix
