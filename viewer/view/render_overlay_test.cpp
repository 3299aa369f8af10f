/*
 * Renders small pictures through RenderPictureWithOverlay with a fake layer that fills one square,
 * then compares the output sample by sample. Pixels inside the square must have the mark's colour,
 * the others the source's own value reduced to 8 bits.
 */
#include "view/render_overlay.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

using fixtures::Byte;

// The square the fake layers fill (top-down picture coordinates) and its colour.
constexpr QRect kMark(1, 1, 2, 2);
constexpr uint8_t kRed = 10, kGreen = 20, kBlue = 30;

// Keeps the pointer, not a copy, so `seen` must outlive the returned function.
OverlayDraw FillMark(OverlayOptions* seen) {
  return [seen](QPainter& painter, const OverlayOptions& options) {
    *seen = options;
    painter.fillRect(kMark, QColor(kRed, kGreen, kBlue));
  };
}

// Stored rows run bottom-up while kMark is top-down: with height 4, stored row 2 is picture row 1,
// inside the mark.
bool InMark(int x, int storedRow, int height) { return kMark.contains(x, height - 1 - storedRow); }

TEST(RenderPictureWithOverlay, DeepPicturesBecomeTheir24BitFormWithTheMarksOver) {
  for (const int bitCount : {48, 42}) {
    Dib picture = fixtures::Blank(6, 4, bitCount);
    fixtures::Noise(picture, 7);
    picture.header().biXPelsPerMeter = 3780;
    picture.header().biYPelsPerMeter = 3781;
    OverlayOptions seen{};
    // Sets the zoom and the weight; fontSize keeps its default 0.
    const Dib out = RenderPictureWithOverlay(picture, {250, 2}, FillMark(&seen));
    ASSERT_TRUE(out) << bitCount;
    EXPECT_EQ(seen.fontZoom, 250);
    EXPECT_EQ(seen.fontWeight, 2);
    EXPECT_EQ(out.bitCount(), 24);
    EXPECT_EQ(out.width(), 6u);
    EXPECT_EQ(out.height(), 4u);
    EXPECT_EQ(out.header().biXPelsPerMeter, 3780);
    EXPECT_EQ(out.header().biYPelsPerMeter, 3781);
    EXPECT_EQ(out.header().biCompression, 0u);
    // The bits to drop from each sample: 48 / 3 - 8 = 8 for 16-bit channels, 42 / 3 - 8 = 6 for
    // 14-bit ones.
    const int shift = bitCount / 3 - 8;
    // In the stored channel order, blue first.
    const uint8_t mark[3] = {kBlue, kGreen, kRed};
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) {
        for (int c = 0; c < 3; ++c) {
          const int want = InMark(x, y, 4) ? mark[c] : (fixtures::Sample(picture, x, y, c) >> shift) & 0xFF;
          EXPECT_EQ(Byte(out, x, y, c), want) << bitCount << " at " << x << "," << y << " channel " << c;
        }
      }
    }
  }
}

TEST(RenderPictureWithOverlay, PalettePicturesAndPlainCopies) {
  Dib grey = fixtures::Grey8({{0, 50, 100, 150}, {200, 250, 1, 2}, {3, 4, 5, 6}, {7, 8, 9, 10}});
  OverlayOptions seen{};
  const Dib out = RenderPictureWithOverlay(grey, {}, FillMark(&seen));
  ASSERT_TRUE(out);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Channel 0 is blue, so the mark shows as 30; elsewhere the grey level equals the palette
      // index.
      const uint8_t want = InMark(x, y, 4) ? kBlue : fixtures::Index(grey, x, y);
      EXPECT_EQ(Byte(out, x, y, 0), want) << x << "," << y;
    }
  }
  // Without anything to draw the result is the picture itself, in 24 bits.
  Dib rgb = fixtures::Blank(5, 3, 24);
  fixtures::Noise(rgb, 3);
  // A null draw function is allowed and simply skips the overlay step.
  const Dib copy = RenderPictureWithOverlay(rgb, {}, nullptr);
  ASSERT_TRUE(copy);
  EXPECT_EQ(fixtures::Pixels(copy), fixtures::Pixels(rgb));
  EXPECT_FALSE(RenderPictureWithOverlay(Dib(), {}, nullptr));
}

}  // namespace
}  // namespace kestrix
