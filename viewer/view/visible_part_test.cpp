/*
 * Table-driven check of ComputeVisiblePart. Each row gives a picture size, zoom, client size and
 * scroll position, and the loop derives the displayed size before comparing both resulting
 * rectangles with the expected ones. The rows cover the whole-picture branch, the unscaled branch
 * with its pull-back at the far edges, and the snapping branch.
 */
#include "view/visible_part.h"

#include <gtest/gtest.h>

#include "foundation/screen_dpi.h"

namespace kestrix {
namespace {

// Rectangles are compared as text, so a failed expectation prints all four edges at once.
std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

TEST(VisiblePart, SourceAndDestinationTable) {
  struct Case {
    const char* what;
    int pictureW, pictureH;
    ZoomRatio zoom;
    int clientW, clientH;
    ViewPoint scroll;
    RECT destination, source;
  };
  // In the 5/2 row the period is 5 source pixels: the right edge 100 maps to 40, then steps
  // through 45 and 50 to 55, stopping after three periods although the margin is still below 128.
  // 55 scales back to 137.5, which MulDiv rounds to 138.
  const Case cases[] = {
      {"fits the window", 100, 80, {1, 1}, 200, 200, {}, {0, 0, 100, 80}, {0, 0, 100, 80}},
      {"only the height fits: the whole picture", 1000, 50, {1, 1}, 300, 100, {40, 0}, {0, 0, 1000, 50},
       {0, 0, 1000, 50}},
      {"1/1 scrolled: source is the destination", 1000, 800, {1, 1}, 300, 200, {100, 50}, {100, 50, 400, 250},
       {100, 50, 400, 250}},
      {"scrolled past the end is pulled back", 1000, 800, {1, 1}, 300, 200, {800, 700}, {700, 600, 1000, 800},
       {700, 600, 1000, 800}},
      {"3/1 snaps to multiples of 3", 1000, 800, {3, 1}, 300, 200, {600, 900}, {576, 882, 927, 1125},
       {192, 294, 309, 375}},
      {"1/2 widens by two source pixels", 4000, 3000, {1, 2}, 300, 200, {100, 100}, {99, 99, 402, 302},
       {198, 198, 803, 603}},
      {"5/2 at the top-left edge", 200, 200, {5, 2}, 100, 100, {}, {0, 0, 138, 138}, {0, 0, 55, 55}},
      {"101/100 keeps a 128-pixel margin, clamped to the picture", 1000, 1000, {101, 100}, 300, 300, {500, 500},
       {306, 306, 1010, 1010}, {303, 303, 1000, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rounded with MulDiv like the code under test, so a full-width source edge lands exactly on
    // the displayed width: 1000 at 101/100 gives 1010.
    const int dw = MulDiv(c.pictureW, c.zoom.numerator, c.zoom.denominator);
    const int dh = MulDiv(c.pictureH, c.zoom.numerator, c.zoom.denominator);
    const VisiblePart v = ComputeVisiblePart(dw, dh, c.pictureW, c.pictureH, c.zoom, c.clientW, c.clientH, c.scroll);
    EXPECT_EQ(Text(v.destination), Text(c.destination));
    EXPECT_EQ(Text(v.source), Text(c.source));
    // Stored rows run bottom-up.
    EXPECT_EQ(Text(v.sourceBottomUp),
              Text({c.source.left, c.pictureH - c.source.bottom, c.source.right, c.pictureH - c.source.top}));
  }
}

}  // namespace
}  // namespace kestrix
