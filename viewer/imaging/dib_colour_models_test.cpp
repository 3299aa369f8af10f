/*
 * Checks the pixel conversions against known colours and by round trips, then the hue segments and
 * the sum limits of the highlight and shadow steps.
 */
#include "imaging/dib_colour_models.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

TEST(ColourModels, HslOfPrimariesAndBack) {
  struct Case {
    uint8_t r, g, b;
    double hue, lightness, saturation;
  };
  // Magenta covers the negative angle that is wrapped to 300, and the grey row covers the early
  // return with its marker hue.
  const Case cases[] = {{255, 0, 0, 0.0, 0.5, 1.0},
                        {0, 255, 0, 120.0, 0.5, 1.0},
                        {0, 0, 255, 240.0, 0.5, 1.0},
                        {255, 0, 255, 300.0, 0.5, 1.0},
                        {128, 128, 128, -1.0, 128 / 255.0, 0.0}};
  for (const Case& c : cases) {
    double h, l, s;
    RgbToHslPixel(c.r, c.g, c.b, h, l, s);
    EXPECT_NEAR(h, c.hue, 1e-9) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_NEAR(l, c.lightness, 1e-9);
    EXPECT_NEAR(s, c.saturation, 1e-9);
    uint8_t r, g, b;
    HslToRgbPixel(h, l, s, r, g, b);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
  }
}

TEST(ColourModels, HsiOfGreyIsUndefinedHueAndGreyComesBack) {
  double h, s, i;
  RgbToHsiPixel(90, 90, 90, h, s, i);
  EXPECT_EQ(h, -1.0);
  EXPECT_EQ(s, 0.0);
  EXPECT_NEAR(i, 90 / 255.0, 1e-12);
  uint8_t r, g, b;
  // With zero saturation the hue of 200 has no effect; 0.4 x 255 + 0.5 = 102.5 truncates to 102.
  HsiToRgbPixel(200.0, 0.0, 0.4, r, g, b);
  EXPECT_EQ(r, 102);
  EXPECT_EQ(g, 102);
  EXPECT_EQ(b, 102);
}

TEST(ColourModels, HsiRoundTripKeepsColours) {
  // The colours reach all three hue sectors, and (0, 0, 1) is nearly black yet still above the
  // intensity cutoff. One level of rounding error is allowed.
  const uint8_t colours[][3] = {{255, 0, 0}, {10, 200, 30}, {40, 50, 220}, {120, 60, 90}, {0, 0, 1}};
  for (const auto& c : colours) {
    double h, s, i;
    RgbToHsiPixel(c[0], c[1], c[2], h, s, i);
    uint8_t r, g, b;
    HsiToRgbPixel(h, s, i, r, g, b);
    EXPECT_NEAR(r, c[0], 1) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
    EXPECT_NEAR(g, c[1], 1);
    EXPECT_NEAR(b, c[2], 1);
  }
  double h, s, i;
  RgbToHsiPixel(255, 0, 0, h, s, i);
  EXPECT_NEAR(h, 0.0, 1e-9);
  EXPECT_NEAR(s, 1.0, 1e-12);
}

TEST(ColourModels, HueToChannelFollowsTheSixtyDegreeSegments) {
  EXPECT_EQ(HueToChannel(0.0, 1.0, 30.0), 128);   // 0.5 x 255 + 0.5
  EXPECT_EQ(HueToChannel(0.0, 1.0, 90.0), 255);
  // On the falling segment (240 - 210) / 60 = 0.5, the same value as at 30 degrees.
  EXPECT_EQ(HueToChannel(0.0, 1.0, 210.0), 128);
  EXPECT_EQ(HueToChannel(0.0, 1.0, 300.0), 0);
  EXPECT_EQ(HueToChannel(0.0, 1.0, -330.0), 128);  // brought into range once
  EXPECT_EQ(HueToChannel(0.0, 1.0, 450.0), 255);
}

TEST(ColourModels, HighlightAndShadowStepsActOnlyAboveOrBelowTheirSums) {
  struct Case {
    void (*step)(int, uint8_t&, uint8_t&, uint8_t&);
    int amount;
    uint8_t in[3], out[3];
  };
  // The sums sit close to the limits: 511 is changed, 254 is changed and 255 is not. Rows that
  // reach 0 or 255 show that each channel is limited by itself, so 250, 250, 20 raised by 10
  // becomes 255, 255, 30.
  const Case cases[] = {{RaiseHighlight, 10, {250, 250, 20}, {255, 255, 30}},
                        {RaiseHighlight, 10, {200, 200, 100}, {200, 200, 100}},
                        {RaiseHighlight, -30, {255, 255, 1}, {225, 225, 0}},
                        {RaiseShadow, 20, {100, 100, 54}, {120, 120, 74}},
                        {RaiseShadow, 20, {100, 100, 55}, {100, 100, 55}},
                        {RaiseShadow, -50, {10, 60, 100}, {0, 10, 50}}};
  for (const Case& c : cases) {
    // The steps write through references, so they work on copies of the constant table's bytes.
    uint8_t a = c.in[0], b = c.in[1], d = c.in[2];
    c.step(c.amount, a, b, d);
    EXPECT_EQ(a, c.out[0]);
    EXPECT_EQ(b, c.out[1]);
    EXPECT_EQ(d, c.out[2]);
  }
}

}  // namespace
}  // namespace kestrix
