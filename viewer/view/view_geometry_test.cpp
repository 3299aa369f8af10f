/*
 * Checks the view geometry functions against literal numbers, with no widget involved. ImageRect
 * gets its input from DisplayedPictureSize, as in a view, so centring and zoom are tested as one
 * chain. The hit test, selection and pan cases call their functions directly on hand-made
 * rectangles and positions.
 */
#include "view/view_geometry.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

// Compares edge by edge, so two empty rectangles at different places count as different.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ViewGeometry, PictureIsCentredByTheIntegerHalfOrStartsAtZero) {
  struct Case {
    int w, h, clientW, clientH;
    ZoomRatio zoom;
    RECT expected;
  };
  const Case cases[] = {
      {101, 50, 200, 100, {1, 1}, {49, 25, 150, 75}},   // (200 - 101) / 2 = 49
      {400, 50, 200, 100, {1, 1}, {0, 25, 400, 75}},    // wider: starts at 0
      {100, 100, 200, 100, {1, 1}, {50, 0, 150, 100}},  // exactly as tall: top 0
      {100, 60, 200, 100, {3, 2}, {25, 5, 175, 95}},    // zoomed to 150 x 90
  };
  for (const Case& c : cases) {
    const RECT r = ImageRect(DisplayedPictureSize(c.w, c.h, c.zoom, true), c.clientW, c.clientH);
    EXPECT_TRUE(Same(r, c.expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST(ViewGeometry, WithoutAPictureTheRectangleIsEmptyAndNothingHits) {
  const RECT r = ImageRect(DisplayedPictureSize(100, 100, {1, 1}, false), 300, 200);
  EXPECT_TRUE(Same(r, RECT{}));
  for (const ViewPoint p : {ViewPoint{0, 0}, ViewPoint{150, 100}}) {
    EXPECT_FALSE(PointInImage(r, p, {}));
    EXPECT_FALSE(PointInImage(r, p, {}, 3));
  }
}

TEST(ViewGeometry, HitTestsShiftByTheScrollAndNearWidensByTheHandle) {
  const RECT r{10, 10, 110, 60};
  EXPECT_TRUE(PointInImage(r, {10, 10}, {}));
  EXPECT_FALSE(PointInImage(r, {110, 20}, {}));  // right edge exclusive
  // Client (0, 0) plus scroll (20, 20) is (20, 20), inside 10..110 by 10..60.
  EXPECT_TRUE(PointInImage(r, {0, 0}, {20, 20}));
  EXPECT_FALSE(PointInImage(r, {8, 20}, {}));
  // The margin of 3 moves the left edge from 10 to 7: x = 8 now hits, x = 6 still misses.
  EXPECT_TRUE(PointInImage(r, {8, 20}, {}, 3));
  EXPECT_FALSE(PointInImage(r, {6, 20}, {}, 3));
}

TEST(ViewGeometry, SelectionOnScreenRoundsHalfUpBeforeZooming) {
  // The edges round to 2, 2, 11 and 21, double to 4, 4, 22 and 42, then shift by the image's left
  // 5 and top 7.
  const RECT s = SelectionRect({1.5, 2.4, 10.5, 20.6}, {2, 1}, RECT{5, 7, 0, 0});
  EXPECT_TRUE(Same(s, RECT{5 + 4, 7 + 4, 5 + 22, 7 + 42}));
}

TEST(ViewGeometry, PanStopsAtZeroAndNeedsAScrollBar) {
  EXPECT_EQ(PanScrollPosition({30, 40}, {10, -5}, true, true), (ViewPoint{20, 45}));
  EXPECT_EQ(PanScrollPosition({30, 40}, {50, 60}, true, true), (ViewPoint{0, 0}));
  // Without a horizontal bar x is 0 whatever it was before; y still pans, 40 + 10 = 50.
  EXPECT_EQ(PanScrollPosition({30, 40}, {-10, -10}, false, true), (ViewPoint{0, 50}));
  EXPECT_EQ(PanScrollPosition({30, 40}, {-10, -10}, true, false), (ViewPoint{40, 0}));
}

}  // namespace
}  // namespace kestrix
