/*
 * Checks the colour tables against the library and against a separate calculation, then checks the
 * strip's pixels against the tables. GetColors is the usual way in, and the 16-bit functions are
 * called directly to test a maximum other than 255. Since the planes lie one after another, index
 * length + j is the green value of entry j and 2 * length + j the blue one.
 */
#include "colour_gradient.h"

#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cmath>

#include "kernels/pseudo_colour.h"
#include "kernels/pseudo_colour_maps.h"

namespace {

// Maps count from 1, so this is the entry at index 6 of ColorMapNames().
constexpr int kJet = 7;

// The stretch rule written out in double precision: output j sits at
// j (n - 1) / (L - 1) entries along the map and blends its two neighbours.
std::vector<int> ExpectedStretch(const ostrel::ColorMapEntry& map, int length) {
  std::vector<int> out(3 * size_t(length));
  const float* planes[3] = {map.red, map.green, map.blue};
  for (int c = 0; c < 3; ++c) {
    for (int j = 0; j < length; ++j) {
      // For a map of 256 entries and length 10, output 1 sits at 255 / 9 = 28.33 and takes a third
      // of the step from entry 28 to 29.
      const double p = double(j) * (map.n - 1) / (length - 1);
      // The last output sits exactly on entry n - 1. Limiting k to n - 2 keeps k + 1 inside the
      // map, and the fraction of 1 then yields the last entry.
      const int k = std::min(int(p), int(map.n) - 2);
      const double v = planes[c][k] + (planes[c][k + 1] - planes[c][k]) * (p - k);
      out[size_t(c) * size_t(length) + size_t(j)] = int(v * 255);
    }
  }
  return out;
}

TEST(CPddllGradient, TheRampFromRedEqualsTheLibrarysTable) {
  CPddllGradient strip;
  strip.colorMap = -1;
  strip.startColor = RGB(255, 0, 0);
  strip.endColor = RGB(255, 128, 64);
  std::array<uint8_t, 768> table{};
  // The same two colours as above, written as fractions of 255.
  ostrel::BuildColorRamp({1, 0, 0}, {1, 128 / 255.0, 64 / 255.0}, table);
  const std::vector<uint8_t> colours = strip.GetColors(256);
  ASSERT_EQ(colours.size(), 768u);
  EXPECT_TRUE(std::equal(colours.begin(), colours.end(), table.begin()));
  EXPECT_EQ(colours[0], 255);    // starts at the start colour: red
  EXPECT_EQ(colours[256], 0);
  EXPECT_EQ(colours[512], 0);
}

TEST(CPddllGradient, JetIsStretchedToAnyLength) {
  const ostrel::ColorMapEntry& jet = *ostrel::ColorMapFor(kJet);
  ASSERT_STREQ(jet.name, "Jet");
  CPddllGradient strip;
  strip.colorMap = kJet;
  for (int length : {256, 10}) {
    SCOPED_TRACE(length);
    const std::vector<uint8_t> colours = strip.GetColors(length);
    const std::vector<int> expected = ExpectedStretch(jet, length);
    ASSERT_EQ(colours.size(), expected.size());
    for (size_t i = 0; i < colours.size(); ++i)  // float against double: one step at most
      EXPECT_NEAR(colours[i], expected[i], 1) << "entry " << i;
    // The first output sits exactly on the map's first entry, so nothing is blended and no
    // tolerance is needed; the second check does the same for green.
    EXPECT_EQ(colours[0], expected[0]);
    EXPECT_EQ(colours[size_t(length)], expected[size_t(length)]);
  }
}

TEST(CPddllGradient, IndexesOutsideTheTableAndShortLengthsGiveNoColours) {
  CPddllGradient strip;
  // 0 and 27 are the nearest values outside 1..26, and -2 is next to the ramp's -1.
  for (int index : {0, 27, -2, 1000}) {
    strip.colorMap = index;
    EXPECT_TRUE(strip.GetColors(256).empty()) << index;
  }
  strip.colorMap = kJet;
  for (int length : {1, 0, -5}) EXPECT_TRUE(strip.GetColors(length).empty()) << length;
  strip.colorMap = -1;
  // The ramp has its own length check, separate from that of the maps.
  EXPECT_TRUE(strip.GetColors(1).empty());
}

TEST(CPddllGradient, SixteenBitFormsStayWithinTheMaximum) {
  constexpr uint16_t kMax = 4095;
  for (int map = 1; map <= ostrel::kColorMapCount; ++map) {
    const std::vector<uint16_t> planes = StretchColorMap16(map, 4096, kMax);
    ASSERT_EQ(planes.size(), 3u * 4096) << map;
    EXPECT_LE(*std::max_element(planes.begin(), planes.end()), kMax) << map;
  }
  const std::vector<uint16_t> ramp = BuildGradientColors16(RGB(255, 0, 0), RGB(255, 255, 255), 4096, kMax);
  ASSERT_EQ(ramp.size(), 3u * 4096);
  EXPECT_LE(*std::max_element(ramp.begin(), ramp.end()), kMax);
  // One step below the maximum is allowed for rounding.
  EXPECT_GE(ramp[4095], kMax - 1);  // the ramp reaches white at the top
  // The "Red" map runs from black to the full channel at that maximum.
  const std::vector<uint16_t> red = StretchColorMap16(24, 4096, kMax);
  EXPECT_EQ(red[0], 0);
  EXPECT_GE(red[4095], kMax - 1);
  // Index 8191 is the last green entry, which must stay 0 where red is at its peak.
  EXPECT_EQ(red[4096 + 4095], 0);
}

TEST(ColorMapNames, ListsTheTwentySixMapsInTableOrder) {
  const std::vector<QString> expected = {
      "Spot",    "Spring",  "Summer",  "Autumn",  "Winter",   "Bone",      "Jet",
      "Rainbow", "Deepgreen", "Ocean", "Cool",    "Hsv",      "Pink",      "Hot",
      "Parula",  "Magma",   "Inferno", "Plasma",  "Viridis",  "Cividis",   "Twilight",
      "Twshifted", "Turbo", "Red",     "Green",   "Blue"};
  EXPECT_EQ(ColorMapNames(), expected);
}

TEST(CPddllGradient, PaintsOneColumnPerEntryOrAsAPlainStatic) {
  CPddllGradient strip;
  strip.colorMap = kJet;
  strip.resize(64, 12);
  const QImage shown = strip.grab().toImage();
  const std::vector<uint8_t> colours = strip.GetColors(64);
  // Both ends and two inner columns, each at the top and bottom row, show that the lines fill the
  // full width and height.
  for (int x : {0, 17, 40, 63})
    for (int y : {0, 11})
      EXPECT_EQ(shown.pixelColor(x, y), QColor(colours[size_t(x)], colours[64 + size_t(x)], colours[128 + size_t(x)]))
          << x << "," << y;

  // Three pixels wide or without colours: the label's own background.
  CPddllGradient plain;
  // Index 0 has no colours, so the width of 64 does not matter here.
  plain.colorMap = 0;
  plain.resize(64, 12);
  const QImage empty = plain.grab().toImage();
  EXPECT_EQ(empty.pixelColor(17, 5), plain.palette().color(plain.backgroundRole()));
  // The map is still Jet, so only the width of 3 can cause the plain label now.
  strip.resize(3, 12);
  const QImage narrow = strip.grab().toImage();
  EXPECT_EQ(narrow.pixelColor(1, 5), strip.palette().color(strip.backgroundRole()));
}

}  // namespace
