/*
 * Checks the map table, the colour conversions and the table builders against hand-computed values
 * and simpler reference code. Map numbers are the 1-based PseudoEnable values throughout, and
 * tables are read plane by plane, so level j sits at j, 256 + j and 512 + j in an 8-bit table.
 * Exact comparison is used where the arithmetic must come out the same, and a tolerance of one
 * level or a lower bound where rounding may cost a step. Some tests fill the output beforehand so
 * that an unwanted write would show.
 */
#include "kernels/pseudo_colour.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>
#include <cmath>
#include <algorithm>

#include "kernels/pseudo_colour_maps.h"

namespace ostrel {
namespace {

constexpr int kTwilight = 21;
constexpr int kTwshifted = 22;

// The order of the rows is part of the interface, because settings select a map by its number;
// moving a map fails here by name.
TEST(ColorMaps, TableHoldsTheMapsInOrderWithTheirPointCounts) {
  struct Row {
    const char* name;
    uint32_t n;
  };
  const Row rows[kColorMapCount] = {
      {"Spot", 256},    {"Spring", 64},   {"Summer", 64},   {"Autumn", 64},    {"Winter", 11},
      {"Bone", 64},     {"Jet", 256},     {"Rainbow", 64},  {"Deepgreen", 64}, {"Ocean", 64},
      {"Cool", 64},     {"Hsv", 64},      {"Pink", 64},     {"Hot", 64},       {"Parula", 9},
      {"Magma", 256},   {"Inferno", 256}, {"Plasma", 256},  {"Viridis", 256},  {"Cividis", 256},
      {"Twilight", 510}, {"Twshifted", 510}, {"Turbo", 256}, {"Red", 2},        {"Green", 2},
      {"Blue", 2}};
  for (int i = 0; i < kColorMapCount; ++i) {
    const ColorMapEntry* map = ColorMapFor(i + 1);
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->name, rows[i].name);
    EXPECT_EQ(map->n, rows[i].n) << rows[i].name;
    for (uint32_t k = 0; k < map->n; ++k)
      for (const float* channel : {map->red, map->green, map->blue})
        ASSERT_TRUE(channel[k] >= 0.0f && channel[k] <= 1.0f) << rows[i].name << " point " << k;
  }
  // -1 selects the ramp in the settings, so the map lookup must give null for it as well as for 0
  // and 27.
  EXPECT_EQ(ColorMapFor(0), nullptr);
  EXPECT_EQ(ColorMapFor(27), nullptr);
  EXPECT_EQ(ColorMapFor(-1), nullptr);
}

void ExpectPoint(int map, uint32_t k, double red, double green, double blue, double tolerance) {
  const ColorMapEntry* m = ColorMapFor(map);
  SCOPED_TRACE(std::string(m->name) + " point " + std::to_string(k));
  EXPECT_NEAR(m->red[k], red, tolerance);
  EXPECT_NEAR(m->green[k], green, tolerance);
  EXPECT_NEAR(m->blue[k], blue, tolerance);
}

TEST(ColorMaps, EndPointsAndStatedValues) {
  // Wide enough for narrowing to float: below 1 the rounding error is at most about 3e-8.
  constexpr double f32 = 1e-7;
  ExpectPoint(19, 0, 0.267004, 0.004874, 0.329415, f32);   // Viridis
  ExpectPoint(16, 0, 0.001462, 0.000466, 0.013866, f32);   // Magma
  ExpectPoint(17, 0, 0.001462, 0.000466, 0.013866, f32);   // Inferno
  ExpectPoint(23, 0, 0.18995, 0.07176, 0.23217, f32);      // Turbo
  ExpectPoint(kTwilight, 0, 0.88575, 0.850009, 0.887974, 5e-6);
  // Published maps end where they are known to end: bright yellow and dark red.
  ExpectPoint(19, 255, 0.993248, 0.906157, 0.143936, f32);
  ExpectPoint(23, 255, 0.47960, 0.01583, 0.01055, f32);
  // Twilight is cyclic: its last point comes back near its first.
  ExpectPoint(kTwilight, 509, 0.88575, 0.850009, 0.887974, 5e-3);

  ExpectPoint(1, 0, 63 / 255.0, 67 / 255.0, 77 / 255.0, f32);  // Spot
  // Points 1 and 2 share the first pair, and point 254 is the second half of the last one, ahead
  // of the separate white end point.
  ExpectPoint(1, 1, 64 / 255.0, 64 / 255.0, 64 / 255.0, f32);
  ExpectPoint(1, 2, 64 / 255.0, 64 / 255.0, 64 / 255.0, f32);
  ExpectPoint(1, 254, 1, 0, 0, f32);
  ExpectPoint(1, 255, 1, 1, 1, f32);
  ExpectPoint(2, 63, 1, 1, 0, f32);                         // Spring
  ExpectPoint(3, 0, 0, 0.5, 0.4, f32);                      // Summer
  ExpectPoint(5, 10, 0, 1, 0.5, f32);                       // Winter
  ExpectPoint(6, 63, 1, 1, 1, f32);                         // Bone
  ExpectPoint(7, 0, 0, 0, 0.5, f32);                        // Jet: 127.5 / 255
  ExpectPoint(7, 255, 0.5, 0, 0, f32);
  ExpectPoint(12, 0, 1, 0, 0, f32);                         // Hsv
  ExpectPoint(13, 63, 1, 1, 1, f32);                        // Pink
  ExpectPoint(13, 0, 0, 0, 0, f32);
  ExpectPoint(14, 63, 1, 1, 1, f32);                        // Hot
  ExpectPoint(15, 8, 0.9765, 0.9843, 0.0549, f32);          // Parula
  ExpectPoint(24, 1, 1, 0, 0, f32);
  ExpectPoint(25, 1, 0, 1, 0, f32);
  ExpectPoint(26, 0, 0, 0, 0, f32);
}

TEST(ColorMaps, TwshiftedIsTwilightTurnedWithAPositiveRemainder) {
  const ColorMapEntry* twilight = ColorMapFor(kTwilight);
  const ColorMapEntry* shifted = ColorMapFor(kTwshifted);
  ASSERT_EQ(shifted->n, 510u);
  for (uint32_t k = 0; k < 510; ++k) {
    // Needs no remainder, so it does not repeat the store's formula: k = 300 gives 764 - 300 =
    // 464, which is 254 - 300 + 510.
    const uint32_t from = k <= 254 ? 254 - k : 764 - k;  // (254 - k) mod 510
    ASSERT_EQ(shifted->red[k], twilight->red[from]) << k;
    ASSERT_EQ(shifted->green[k], twilight->green[from]) << k;
    ASSERT_EQ(shifted->blue[k], twilight->blue[from]) << k;
  }
  // The wrap: point 255 comes from the last Twilight point, 509 from point 255.
  EXPECT_EQ(shifted->red[255], twilight->red[509]);
  EXPECT_EQ(shifted->red[509], twilight->red[255]);
}

std::array<uint8_t, 768> Lut8(int map) {
  const ColorMapEntry* m = ColorMapFor(map);
  std::array<uint8_t, 768> lut{};
  // EXPECT and not ASSERT, as a failing ASSERT can only return from a void function.
  EXPECT_TRUE(BuildColorMapLut(m->red, m->green, m->blue, m->n, lut));
  return lut;
}

TEST(BuildColorMapLut, RedRampGivesTheGreyLevelItself) {
  const auto lut = Lut8(24);
  for (int j = 0; j < 256; ++j) {
    // The interpolated value is j / 255 x 255. A rounding just below j would truncate to j - 1, so
    // the test also guards the order of the float operations.
    EXPECT_EQ(lut[j], j);
    EXPECT_EQ(lut[256 + j], 0);
    EXPECT_EQ(lut[512 + j], 0);
  }
}

TEST(BuildColorMapLut, SpotEndsInRedThenWhite) {
  const auto lut = Lut8(1);
  EXPECT_EQ((std::array{lut[255], lut[511], lut[767]}), (std::array<uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ((std::array{lut[254], lut[510], lut[766]}), (std::array<uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ((std::array{lut[0], lut[256], lut[512]}), (std::array<uint8_t, 3>{63, 67, 77}));
}

TEST(BuildColorMapLut, MapsOf256PointsTakeEachPointTruncated) {
  // With 256 points every level sits on a point: entry = trunc(point x 255).
  const auto viridis = Lut8(19);
  // Viridis point 0 is 0.267004, 0.004874, 0.329415; times 255 that is 68.09, 1.24 and 84.0008, so
  // the blue entry has very little room above 84.
  EXPECT_EQ((std::array{viridis[0], viridis[256], viridis[512]}),
            (std::array<uint8_t, 3>{68, 1, 84}));
  const auto turbo = Lut8(23);
  EXPECT_EQ((std::array{turbo[0], turbo[256], turbo[512]}), (std::array<uint8_t, 3>{48, 18, 59}));
}

TEST(BuildColorMapLut, InterpolatesBetweenFewPoints) {
  // Winter: 11 points, green k / 10, so levels between points interpolate linearly.
  const auto lut = Lut8(5);
  for (int j = 0; j < 256; ++j) {
    EXPECT_EQ(lut[j], 0);
    // Level 30 lies 4.5 / 25.5 past point 1: 0.1 + 0.1 x 0.1765 = 0.1176, times 255 is 30, where
    // rounding decides between 30 and 29.
    EXPECT_NEAR(lut[256 + j], j, 1) << j;
  }
  EXPECT_EQ(lut[256 + 255], 255);
  EXPECT_EQ(lut[512 + 0], 255);
  // Winter's blue ends at 0.5, and 127.5 is truncated, not rounded to 128.
  EXPECT_EQ(lut[512 + 255], 127);
}

// Each level searched on its own: the last point at or below it.
std::vector<uint16_t> SearchedPlane(const float* v, uint32_t n, uint32_t size, uint32_t top) {
  std::vector<uint16_t> out(size);
  const float a = float(size - 1) / float(n - 1);
  for (uint32_t j = 0; j < size; ++j) {
    // Starts from the highest usable point and walks down, the reverse of the builder's forward
    // pass; n - 2 keeps v[i + 1] in range.
    uint32_t i = n - 2;
    while (i > 0 && float(j) < float(i) * a) --i;
    // Same operations in the same order and precision as the builder, which is what lets the
    // results be compared for equality.
    const float t = std::trunc(((v[i + 1] - v[i]) * (float(j) - float(i) * a) / a + v[i]) * float(top));
    out[j] = !(t > 0.0f) ? 0 : t >= float(top) ? uint16_t(top) : uint16_t(t);
  }
  return out;
}

TEST(BuildColorMapLut, DeepTablesOfEveryMapEqualALevelByLevelSearch) {
  // Every map at the smaller depths; the full 16 bits for maps of few points (the
  // searched form is slow there for the others).
  for (const uint32_t size : {256u, 1024u, 4096u, 65536u}) {
    for (int map = 1; map <= kColorMapCount; ++map) {
      if (size == 65536 && ColorMapFor(map)->n > 11) continue;
      SCOPED_TRACE(testing::Message() << "map " << map << ", " << size << " levels");
      const ColorMapEntry& m = *ColorMapFor(map);
      std::vector<uint16_t> planes(3 * size_t(size));
      ASSERT_TRUE(BuildColorMapLut16(m.red, m.green, m.blue, m.n, size, size - 1, planes));
      const float* channels[] = {m.red, m.green, m.blue};
      for (size_t c = 0; c < 3; ++c) {
        const std::vector<uint16_t> expected = SearchedPlane(channels[c], m.n, size, size - 1);
        // Planes are packed here, so channel c starts at c x size and not at a fixed stride.
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), planes.begin() + ptrdiff_t(c * size)))
            << "channel " << c;
      }
    }
  }
}

TEST(BuildColorMapLut, RefusesFewerThanTwoPoints) {
  const float one[1] = {0.5f};
  std::array<uint8_t, 768> lut{};
  lut.fill(9);
  EXPECT_FALSE(BuildColorMapLut(one, one, one, 1, lut));
  EXPECT_EQ(lut[0], 9);
  // 30 entries suit 10 levels, so the first call below can fail only on its single point; the last
  // one has enough points, but 11 levels need 33 entries.
  std::vector<uint16_t> deep(30);
  EXPECT_FALSE(BuildColorMapLut16(one, one, one, 1, 10, 9, deep));
  const ColorMapEntry* red = ColorMapFor(24);
  EXPECT_FALSE(BuildColorMapLut16(red->red, red->green, red->blue, 2, 11, 10, deep));  // short
}

TEST(BuildColorRamp, BlackToWhiteIsAGreyRamp) {
  std::array<uint8_t, 768> lut{};
  BuildColorRamp({0, 0, 0}, {1, 1, 1}, lut);
  EXPECT_EQ(lut[0], 0);
  // The ramp adds a rounded step 255 times, so the lightness may end just under 1 and truncate to
  // 254.
  EXPECT_GE(lut[255], 254);
  for (int j = 0; j < 256; ++j) {
    EXPECT_EQ(lut[j], lut[256 + j]);
    EXPECT_EQ(lut[j], lut[512 + j]);
    EXPECT_NEAR(lut[j], j, 1);
    if (j > 0) {
      EXPECT_GE(lut[j], lut[j - 1]);
    }
  }
}

TEST(BuildColorRamp, RedToBlueTurnsThroughMagenta) {
  std::array<uint8_t, 768> lut{};
  // Pure red has hue 360 and blue 240, so the hue falls. Were red 0, the ramp would rise through
  // green instead.
  BuildColorRamp({1, 0, 0}, {0, 0, 1}, lut);
  EXPECT_EQ((std::array{lut[0], lut[256], lut[512]}), (std::array<uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ((std::array{lut[255], lut[511], lut[767]}), (std::array<uint8_t, 3>{0, 0, 255}));
  // Half way the hue is 300: full red and blue, no green.
  EXPECT_EQ(lut[256 + 128], 0);
  // Level 128 is just past half way at hue 299.8, which gives red 253; hence the bound below 255.
  EXPECT_GE(lut[128], 250);
  EXPECT_GE(lut[512 + 128], 250);
}

TEST(ColourConversion, HslOfPrimariesAndHueSegments) {
  const Hsl red = RgbToHsl({1, 0, 0});
  EXPECT_EQ(red.hue, 360.0);
  EXPECT_EQ(red.saturation, 1.0);
  EXPECT_EQ(red.lightness, 0.5);
  EXPECT_EQ(RgbToHsl({0, 1, 0}).hue, 120.0);
  EXPECT_EQ(RgbToHsl({0, 0, 1}).hue, 240.0);
  const Hsl grey = RgbToHsl({0.4, 0.4, 0.4});
  EXPECT_EQ(grey.hue, 0.0);
  EXPECT_EQ(grey.saturation, 0.0);
  EXPECT_DOUBLE_EQ(grey.lightness, 0.4);

  // Rising segment: 0.2 + 0.6 x 30 / 60 = 0.5. Hue 210 mirrors it on the falling side with (240 -
  // 210) / 60.
  EXPECT_DOUBLE_EQ(HueToRgb(0.2, 0.8, 30), 0.5);
  EXPECT_DOUBLE_EQ(HueToRgb(0.2, 0.8, 100), 0.8);
  EXPECT_DOUBLE_EQ(HueToRgb(0.2, 0.8, 210), 0.5);
  EXPECT_DOUBLE_EQ(HueToRgb(0.2, 0.8, 300), 0.2);
  EXPECT_DOUBLE_EQ(HueToRgb(0.2, 0.8, 390), 0.5);   // 390 - 360
  EXPECT_DOUBLE_EQ(HueToRgb(0.2, 0.8, -330), 0.5);  // -330 + 360
  EXPECT_DOUBLE_EQ(HueToRgb(-1, 3, 100), 1.0);      // limited to 0..1
}

PseudoColourSettings Settings(int8_t enable, uint8_t channels = 3, uint8_t depth = 8) {
  PseudoColourSettings s;
  s.PseudoEnable = enable;
  s.OutChannels = channels;
  s.BitDepth = depth;
  // Bit 31 alone is a valid black; a plain 0 would count as no colour.
  s.PseudoStart = 0x80000000u;               // black, valid
  s.PseudoEnd = 0x80000000u | 0x00FFFFFFu;   // white, valid
  return s;
}

TEST(BuildPseudoColor, InvalidSettingsSwitchOffAndKeepTheTables) {
  PseudoColourTables tables;
  BuildPseudoColor(Settings(24), tables);  // Red
  ASSERT_EQ(tables.PseudoActive, 1);
  const auto red = tables.PseudoLut8;
  PseudoColourSettings noBit31 = Settings(-1);
  // White without bit 31: only the start colour is invalid, and that alone must refuse the ramp.
  noBit31.PseudoStart = 0x00FFFFFFu;
  for (const PseudoColourSettings& s : {Settings(0), Settings(27), Settings(-2), noBit31,
                                        Settings(19, 1)}) {
    // Set again for each case, or the flag cleared by the first one would hide a later failure.
    tables.PseudoActive = 1;
    BuildPseudoColor(s, tables);
    EXPECT_EQ(tables.PseudoActive, 0) << int(s.PseudoEnable);
    EXPECT_EQ(tables.PseudoLut8, red);
  }
}

TEST(BuildPseudoColor, CustomRampWithValidColours) {
  PseudoColourTables tables;
  BuildPseudoColor(Settings(-1), tables);
  ASSERT_EQ(tables.PseudoActive, 1);
  std::array<uint8_t, 768> expected{};
  BuildColorRamp({0, 0, 0}, {1, 1, 1}, expected);
  EXPECT_EQ(tables.PseudoLut8, expected);
}

TEST(BuildPseudoColor16, BuildsBothDepthsAndCoversStraySamples) {
  PseudoColourTables tables;
  BuildPseudoColor16(Settings(24, 3, 12), tables);
  ASSERT_EQ(tables.PseudoActive, 1);
  ASSERT_EQ(tables.PseudoLut16.size(), 3 * kPseudoLut16Plane);
  for (uint32_t j = 0; j < 4096; ++j) {
    ASSERT_EQ(tables.Plane16(0)[j], j);
    ASSERT_EQ(tables.Plane16(1)[j], 0);
  }
  // Samples above the depth take the top level's colour.
  EXPECT_EQ(tables.Plane16(0)[4096], 4095);
  EXPECT_EQ(tables.Plane16(0)[65535], 4095);
  EXPECT_EQ(tables.Plane8(0)[200], 200);

  // A ramp over 16 bits: grey from 0 to the top.
  BuildPseudoColor16(Settings(-1, 4, 16), tables);
  // At 16 bits the levels fill each plane, overwriting the repeated entries left by the 12-bit
  // build in the same tables.
  ASSERT_EQ(tables.PseudoActive, 1);
  EXPECT_EQ(tables.Plane16(2)[0], 0);
  EXPECT_GE(tables.Plane16(2)[65535], 65534);

  BuildPseudoColor16(Settings(0, 3, 12), tables);
  EXPECT_EQ(tables.PseudoActive, 0);
}

}  // namespace
}  // namespace ostrel
