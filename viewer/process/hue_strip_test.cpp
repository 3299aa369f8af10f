// The HSL arithmetic, the spectrum and nearest hue, and the strip's painted columns.
#include "hue_strip.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

TEST(Hsl, GreyHasNoHueAndNoSaturationBothWays) {
  for (const HueColour grey : {0x000000u, 0x808080u, 0xFFFFFFu}) {
    const HslColour c = ColorRefToHsl(grey);
    EXPECT_EQ(c.h, 0.0f);
    EXPECT_EQ(c.s, 0.0f);
  }
  // Hue is ignored at saturation 0, and 0.5 * 255 = 127.5 is cut to 127, 0x7F, not rounded up to
  // 0x80.
  EXPECT_EQ(HslToColorRef(123.0f, 0.0f, 0.5f), 0x7F7F7Fu);
  EXPECT_EQ(HslToColorRef(300.0f, 0.0f, 1.0f), 0xFFFFFFu);
}

TEST(Hsl, LaterMaximumTestsWin) {
  struct Case {
    HueColour colour;
    float hue;
  };
  // Yellow has red and green at the maximum: green's formula gives 60; red alone 360.
  for (const Case c : {Case{0x00FFFF, 60}, Case{0x0000FF, 360}, Case{0x00FF00, 120}, Case{0xFF0000, 240},
                       Case{0xFFFF00, 180}, Case{0xFF00FF, 300}}) {
    const HslColour hsl = ColorRefToHsl(c.colour);
    EXPECT_FLOAT_EQ(hsl.h, c.hue) << std::hex << c.colour;
    // Each case has one channel at 255 and another at 0, so saturation is 255 / 255 and lightness
    // 255 / 510.
    EXPECT_FLOAT_EQ(hsl.s, 1.0f);
    EXPECT_FLOAT_EQ(hsl.l, 0.5f);
  }
}

// CGradient is a QWidget, so a QApplication has to exist before this test runs.
TEST(Spectrum, StartsAtRedAndFindsNearestHues) {
  CGradient strip;
  int32_t spectrum[360];
  strip.GetSpectrum(spectrum);
  EXPECT_EQ(uint32_t(spectrum[0]), 0x0000FFu);
  EXPECT_EQ(uint32_t(spectrum[120]), 0x00FF00u);
  EXPECT_EQ(uint32_t(spectrum[240]), 0xFF0000u);
  EXPECT_EQ(FindNearestHue(strip, 0x0000FF), 0);
  EXPECT_EQ(FindNearestHue(strip, 0x00FF00), 120);
  // White: the nearest entries are the ones with two full channels; yellow (60) comes
  // first among the equally near.
  const int white = FindNearestHue(strip, 0xFFFFFF);
  auto distance = [&](int i) {
    double d = 0;
    for (int shift : {0, 8, 16}) {
      const double delta = double(255 - int((uint32_t(spectrum[i]) >> shift) & 0xFF));
      d += delta * delta;
    }
    return d;
  };
  for (int i = 0; i < 360; ++i) {
    // Yellow lacks only blue, a squared distance of 255 * 255 = 65025. Entries before it also lack
    // some green, so they must be strictly farther, which pins the answer to the lowest index of
    // the equals.
    if (i < white) {
      EXPECT_GT(distance(i), distance(white)) << i;
    } else {
      EXPECT_GE(distance(i), distance(white)) << i;
    }
  }
  EXPECT_EQ(white, 60);
}

TEST(Strip, NarrowStripsSkipHuesAndWideOnesRepeatThem) {
  struct Case {
    int width;
    std::vector<std::pair<int, int>> columnHue;
  };
  for (const Case& c : {Case{180, {{0, 0}, {1, 2}, {60, 120}, {179, 358}}},
                        Case{720, {{0, 0}, {1, 0}, {2, 1}, {240, 120}, {719, 359}}}}) {
    CGradient strip;
    strip.resize(c.width, 6);
    // grab() paints the widget without showing it. Widget column x is image column x only at a
    // device pixel ratio of 1.
    const QImage painted = strip.grab().toImage();
    const HueSpectrum spectrum = strip.Spectrum();
    // At width 720, column 1 gives 0.5, cut to 0, and column 719 gives 359.5, cut to 359.
    for (const auto& [x, hue] : c.columnHue) {
      EXPECT_EQ(StripColumnHue(x, c.width), hue);
      const QColor want(int(spectrum[hue] & 0xFF), int((spectrum[hue] >> 8) & 0xFF), int((spectrum[hue] >> 16) & 0xFF));
      EXPECT_EQ(painted.pixelColor(x, 3), want) << c.width << " column " << x;
    }
  }
}

TEST(Swatch, ShowsItsColourInsideTheFrameAndTheFaceWhenChecked) {
  CExtraColorButton button;
  button.resize(24, 24);
  button.SetColour(0x00FF00);
  // Pixel 12, 12 lies well inside the fill, which starts 3 pixels from each edge.
  EXPECT_EQ(button.grab().toImage().pixelColor(12, 12), QColor(0, 255, 0));
  // Set without update(): the next grab() paints afresh, so the new state shows anyway.
  button.checked = true;
  EXPECT_EQ(button.grab().toImage().pixelColor(12, 12), button.palette().color(QPalette::Button));
}

}  // namespace
