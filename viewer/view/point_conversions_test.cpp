#include "view/point_conversions.h"

#include <gtest/gtest.h>

#include <optional>

namespace kestrix {
namespace {

// A view's placement as the view computes it: the picture centred where smaller.
ViewPlacement Placed(int pictureW, int pictureH, ZoomRatio zoom, int clientW, int clientH, ViewPoint scroll = {}) {
  ViewPlacement v;
  v.hasPicture = true;
  v.imageRect = ImageRect(DisplayedPictureSize(pictureW, pictureH, zoom, true), clientW, clientH);
  v.scroll = scroll;
  v.clientWidth = clientW;
  v.clientHeight = clientH;
  v.zoom = zoom;
  v.pictureWidth = pictureW;
  v.pictureHeight = pictureH;
  return v;
}

TEST(PointConversions, ClientPointsBecomePicturePixels) {
  struct Case {
    const char* name;
    ViewPlacement view;
    ViewPoint client;
    ViewPoint expected;
    bool inside;
  };
  // 100 x 80 at 1/2 is 50 x 40, centred in 200 x 100 at (75, 30).
  const ViewPlacement half = Placed(100, 80, {1, 2}, 200, 100);
  const Case cases[] = {
      {"10 right of the left edge at 1/2", half, {85, 30}, {20, 0}, true},
      {"left of the picture", half, {74, 40}, {-2, 20}, false},
      {"last pixel", half, {124, 69}, {98, 78}, true},
      {"one past the right edge", half, {125, 69}, {100, 78}, false},
      {"scrolled at 3/1", Placed(100, 80, {3, 1}, 200, 100, {30, 60}), {5, 6}, {11, 22}, true},
      // 100 x 80 at 2/1 is 200 x 160, centred in 300 across: left edge at 50.
      {"the screen pixel left of the picture at 2/1", Placed(100, 80, {2, 1}, 300, 100), {49, 3}, {-1, 1}, false},
      {"first column at 2/1", Placed(100, 80, {2, 1}, 300, 100), {50, 3}, {0, 1}, true},
  };
  for (const Case& c : cases) {
    ViewPoint p = c.client;
    EXPECT_EQ(ClientToImagePoint(c.view, p), c.inside) << c.name;
    EXPECT_EQ(p, c.expected) << c.name << ": " << p.x << ", " << p.y;
  }
  ViewPlacement none = half;
  none.hasPicture = false;
  ViewPoint p{85, 30};
  EXPECT_FALSE(ClientToImagePoint(none, p));
}

TEST(PointConversions, TheExtentIsThePlacementsPictureSize) {
  // A live view converts against the live picture size, not a stored picture.
  ViewPlacement live = Placed(640, 480, {1, 1}, 800, 600);
  live.pictureWidth = 320;
  ViewPoint p{80 + 330, 60 + 10};
  EXPECT_FALSE(ClientToImagePoint(live, p));
  EXPECT_EQ(p.x, 330);
}

TEST(PointConversions, CentrePoint) {
  ViewPoint out;
  // 1000 x 800 at 1/1 in 200 x 100 scrolled to (300, 100): centre (400, 150).
  EXPECT_TRUE(GetCentreImagePoint(Placed(1000, 800, {1, 1}, 200, 100, {300, 100}), out));
  EXPECT_EQ(out, (ViewPoint{400, 150}));
  // At 2/1 the rectangle is twice the picture: half the offset.
  EXPECT_TRUE(GetCentreImagePoint(Placed(1000, 800, {2, 1}, 200, 100, {300, 100}), out));
  EXPECT_EQ(out, (ViewPoint{200, 75}));

  // A 1 x 1 picture centred in 200 x 100 covers [99, 100): the centre 100 lies beside it.
  EXPECT_FALSE(GetCentreImagePoint(Placed(1, 1, {1, 1}, 200, 100), out));
  EXPECT_EQ(out, (ViewPoint{100, 50}));

  ViewPlacement none = Placed(1000, 800, {1, 1}, 200, 100);
  none.hasPicture = false;
  out = {-7, -7};
  EXPECT_FALSE(GetCentreImagePoint(none, out));
  EXPECT_EQ(out, (ViewPoint{-7, -7}));
}

TEST(PointConversions, ScrollingToAPointOnlyOnAxesLargerThanTheClient) {
  struct Case {
    const char* name;
    ViewPlacement view;
    ViewPoint point;
    std::optional<ViewPoint> expected;
  };
  const Case cases[] = {
      {"wider only", Placed(1000, 50, {1, 1}, 200, 100), {500, 25}, ViewPoint{400, 0}},
      {"taller only at 2/1", Placed(50, 400, {2, 1}, 200, 100), {10, 300}, ViewPoint{0, 550}},
      {"both", Placed(1000, 800, {1, 2}, 200, 100), {600, 400}, ViewPoint{200, 150}},
      {"fits: nothing", Placed(100, 80, {1, 1}, 200, 100), {50, 40}, std::nullopt},
      {"both values 0: nothing", Placed(1000, 800, {1, 1}, 200, 100), {100, 50}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<ViewPoint> s = ScrollForImagePoint(c.view, c.point);
    ASSERT_EQ(s.has_value(), c.expected.has_value()) << c.name;
    if (s) {
      EXPECT_EQ(*s, *c.expected) << c.name << ": " << s->x << ", " << s->y;
    }
  }
  ViewPlacement none = Placed(1000, 800, {1, 1}, 200, 100);
  none.hasPicture = false;
  EXPECT_FALSE(ScrollForImagePoint(none, {600, 400}).has_value());
}

TEST(PointConversions, NearALine) {
  struct Case {
    NearLineTest t;
    bool near;
  };
  const Case cases[] = {
      {{14, 50, 10, 0, 10, 100}, true},        // 4 beside a vertical line
      {{14.01, 50, 10, 0, 10, 100}, false},    // 4.01 beside
      {{6, 500, 10, 0, 10, 100}, true},        // far beyond its end, on the extension
      {{50, 24, 0, 20, 100, 20}, true},        // 4 below a horizontal line
      {{50, 15.99, 0, 20, 100, 20}, false},
      {{-300, -296, 0, 0, 10, 10}, true},      // diagonal, on the extension, 2.83 off
      {{0, 6, 0, 0, 10, 10}, false},           // 4.24 off a diagonal
      {{3, 0, 0, 0, 8, 6}, true},              // distance exactly 1.8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNearLine(c.t), c.near) << c.t.x << ", " << c.t.y;
  }
}

}  // namespace
}  // namespace kestrix
