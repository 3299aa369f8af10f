/*
 * Checks the rectangle and line editing through tables of cases, mostly against a 640 x 480
 * extent. The functions change their arguments in place, so each table loop works on a fresh copy
 * and the cases do not depend on each other. One test instead feeds the rectangle and handle of
 * one call into the next, as a continued drag does.
 */
#include "view/area_edit.h"

#include <gtest/gtest.h>

#include <optional>

namespace kestrix {

// GoogleTest finds this through the namespace of AreaRect, so it has to stay outside the unnamed
// namespace. With it a failed comparison shows the four edges as numbers.
void PrintTo(const AreaRect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

constexpr AreaExtent kVga{640, 480};

TEST(AreaEdit, HandleHitTest) {
  EXPECT_EQ(AreaHandleHalfSize(96), 5);
  EXPECT_EQ(AreaHandleHalfSize(192), 10);
  // A 20 x 20 rectangle at 96 DPI: handle squares of 10 x 10.
  const RECT rect{100, 100, 120, 120};
  // Far larger than the rectangle on both sides, so the rule for areas that fill their reference
  // stays out of these cases.
  const RECT picture{0, 0, 640, 480};
  struct Case {
    ViewPoint pointer;
    int expected;
  };
  // The pairs sit on the borders. The first square covers 95 to 104, so 95 hits and 94 misses. The
  // right middle one ends before 125. (106, 106) is past the first square and within the inside,
  // which runs from 105 to 114.
  const Case cases[] = {
      {{102, 102}, 1}, {{95, 95}, 1},   {{94, 94}, -1},   {{110, 100}, 2}, {{120, 100}, 3},
      {{120, 110}, 4}, {{119, 119}, 5}, {{110, 120}, 6},  {{100, 120}, 7}, {{100, 110}, 8},
      {{110, 110}, 0}, {{106, 106}, 0}, {{125, 110}, -1}, {{300, 300}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HitTestAreaHandles(c.pointer, rect, picture, 5, std::nullopt, kVga), c.expected)
        << c.pointer.x << ", " << c.pointer.y;
  }
  // At 192 DPI the centre lies in the right-middle square already ([110, 130) x [100, 120)).
  EXPECT_EQ(HitTestAreaHandles({110, 110}, rect, picture, 10, std::nullopt, kVga), 4);
}

TEST(AreaEdit, AreasThatCannotMoveAnswerNothingInside) {
  // Larger than the shown area, so the first two checks get past the reference test and are
  // decided by the extent alone.
  const RECT client{0, 0, 200, 200};
  const RECT shown{0, 0, 100, 100};
  // An area spanning the whole extent; one a pixel narrower can move.
  EXPECT_EQ(HitTestAreaHandles({50, 50}, shown, client, 5, AreaRect{0, 0, 640, 480}, kVga), -1);
  // One unit to spare in x is enough, although the height fills the extent.
  EXPECT_EQ(HitTestAreaHandles({50, 50}, shown, client, 5, AreaRect{0, 0, 639, 480}, kVga), 0);
  // A rectangle as large as the reference: its inside cannot be dragged, its handles can.
  EXPECT_EQ(HitTestAreaHandles({100, 100}, client, client, 5, std::nullopt, kVga), -1);
  // The square around the corner runs from -5 to 4 and is tested before the size, so the handle
  // still answers.
  EXPECT_EQ(HitTestAreaHandles({2, 2}, client, client, 5, std::nullopt, kVga), 1);
}

TEST(AreaEdit, MovingStopsAtTheExtent) {
  struct Case {
    const char* name;
    AreaRect rect;
    float dx, dy;
    AreaExtent extent;
    bool moved;
    AreaRect expected;
  };
  // Each axis is limited on its own: right and down at the right edge loses its x part but still
  // moves 5 down and counts as moved. Past 0, -20 shrinks to -10, which keeps the width of 40. An
  // extent with one side of 0 is already empty.
  const Case cases[] = {
      {"at the right edge, further right", {600, 10, 640, 50}, 5, 0, kVga, false, {600, 10, 640, 50}},
      {"at the right edge, right and down", {600, 10, 640, 50}, 5, 5, kVga, true, {600, 15, 640, 55}},
      {"left past 0", {10, 10, 50, 50}, -20, 0, kVga, true, {0, 10, 40, 50}},
      {"down past the bottom", {10, 400, 50, 470}, 0, 30, kVga, true, {10, 410, 50, 480}},
      {"empty extent", {10, 10, 50, 50}, 5, 5, {640, 0}, false, {10, 10, 50, 50}},
  };
  for (const Case& c : cases) {
    AreaRect r = c.rect;
    EXPECT_EQ(MoveAreaRect(c.dx, c.dy, r, c.extent), c.moved) << c.name;
    EXPECT_EQ(r, c.expected) << c.name;
  }
}

TEST(AreaEdit, MinimumSizeResize) {
  struct Case {
    int handle;
    float dx, dy;
    AreaRect expected;
  };
  // For handle 1, left and top both reach 400, beyond 200, and are pushed back to 200 - 48 = 152
  // and 200 - 32 = 168. For handle 3, right lands on 110 and top on 190, so each leaves 10 and is
  // pushed back to 148 and 168.
  const Case cases[] = {
      {1, 300, 300, {152, 168, 200, 200}},      // past the opposite corner: minimum width, height 32
      {5, -1000, -1000, {100, 100, 148, 132}},  // clamped to 0, then pushed back out
      {3, -90, 90, {100, 168, 148, 200}},
      {7, 90, -90, {152, 100, 200, 132}},
      {4, 1000, 0, {100, 100, 640, 200}},       // clamped to the extent
      {2, 7, -10, {100, 90, 200, 200}},         // the top edge only
      {6, 0, 20, {100, 100, 200, 220}},
      {8, -150, 0, {0, 100, 200, 200}},
  };
  for (const Case& c : cases) {
    AreaRect r{100, 100, 200, 200};
    // The minimum width of 48 is an argument, while the minimum height of 32 is fixed in the
    // header.
    EXPECT_TRUE(ResizeAreaRectMin(c.dx, c.dy, c.handle, r, 48, kVga)) << c.handle;
    EXPECT_EQ(r, c.expected) << "handle " << c.handle;
  }
  AreaRect r{100, 100, 200, 200};
  // A width of 0 makes the extent empty, and the call returns before it touches the rectangle.
  EXPECT_FALSE(ResizeAreaRectMin(10, 10, 1, r, 48, {0, 480}));
  EXPECT_EQ(r, (AreaRect{100, 100, 200, 200}));
}

TEST(AreaEdit, CrossingHandlesSwapEdgesAndMirrorTheHandle) {
  // Every handle dragged across horizontally, vertically and both ways; a
  // handle that moves no edge on an axis stays as it is on that axis.
  struct Case {
    int handle;
    float dx, dy;
    int expectedHandle;
    AreaRect expected;
  };
  // Handle 1 by 150 in x puts left at 250, beyond right at 200. The edges swap to 200..250 and the
  // code becomes 3. Handle 2 has no horizontal edge, so the same 150 changes nothing.
  const Case cases[] = {
      {1, 150, 0, 3, {200, 100, 250, 200}},   {1, 0, 150, 7, {100, 200, 200, 250}},
      {1, 150, 150, 5, {200, 200, 250, 250}}, {2, 150, 0, 2, {100, 100, 200, 200}},
      {2, 0, 150, 6, {100, 200, 200, 250}},   {2, 150, 150, 6, {100, 200, 200, 250}},
      {3, -150, 0, 1, {50, 100, 100, 200}},   {3, 0, 150, 5, {100, 200, 200, 250}},
      {3, -150, 150, 7, {50, 200, 100, 250}}, {4, -150, 0, 8, {50, 100, 100, 200}},
      {4, 0, 150, 4, {100, 100, 200, 200}},   {4, -150, 150, 8, {50, 100, 100, 200}},
      {5, -150, 0, 7, {50, 100, 100, 200}},   {5, 0, -150, 3, {100, 50, 200, 100}},
      {5, -150, -150, 1, {50, 50, 100, 100}}, {6, -150, 0, 6, {100, 100, 200, 200}},
      {6, 0, -150, 2, {100, 50, 200, 100}},   {6, -150, -150, 2, {100, 50, 200, 100}},
      {7, 150, 0, 5, {200, 100, 250, 200}},   {7, 0, -150, 1, {100, 50, 200, 100}},
      {7, 150, -150, 3, {200, 50, 250, 100}}, {8, 150, 0, 4, {200, 100, 250, 200}},
      {8, 0, -150, 8, {100, 100, 200, 200}},  {8, 150, -150, 4, {200, 100, 250, 200}},
  };
  for (const Case& c : cases) {
    AreaRect r{100, 100, 200, 200};
    // The call overwrites the handle, and the failure message needs the one the case started with.
    int handle = c.handle;
    EXPECT_TRUE(ResizeAreaRectFlip(c.dx, c.dy, handle, r, kVga));
    EXPECT_EQ(handle, c.expectedHandle) << c.handle << " by " << c.dx << ", " << c.dy;
    EXPECT_EQ(r, c.expected) << c.handle << " by " << c.dx << ", " << c.dy;
  }
}

TEST(AreaEdit, ACrossedLeftEdgeGoesOnAsTheRightOne) {
  AreaRect r{100, 100, 200, 200};
  int handle = 8;
  // Left goes from 100 to 250 and crosses right at 200, so the moving edge is now the right one,
  // at 250.
  ASSERT_TRUE(ResizeAreaRectFlip(150, 0, handle, r, kVga));
  ASSERT_EQ(handle, 4);
  // The new handle moves right from 250 to the limit of 640 while left stays at 200. With the old
  // code 8 the left edge would have moved instead.
  ASSERT_TRUE(ResizeAreaRectFlip(1000, 0, handle, r, kVga));  // stops at the extent
  EXPECT_EQ(handle, 4);
  EXPECT_EQ(r, (AreaRect{200, 100, 640, 200}));
  EXPECT_FALSE(ResizeAreaRectFlip(1, 0, handle, r, {0, 0}));
}

TEST(AreaEdit, CalibrationLine) {
  struct Case {
    const char* name;
    CalibrationLine line;
    int which;
    double dx, dy;
    AreaExtent extent;
    CalibrationLine expected;
  };
  const CalibrationLine line{10, 20, 100, 200};
  // Moving the whole line left by 30 stops after 10, when x1 reaches 0. Moving it down by 500 is
  // cut to 480 - 200 = 280, so y1 becomes 300. In the reversed case the second point allows the
  // full 600, and the first, at 700, is clamped to 640, so the line's x span shrinks from 90 to
  // 30.
  const Case cases[] = {
      {"first end past the left edge", line, 0, -50, 1000, kVga, {0, 480, 100, 200}},
      {"second end past the right edge", line, 1, 1000, -5, kVga, {10, 20, 640, 195}},
      {"whole line left stops at x = 0", line, 2, -30, 0, kVga, {0, 20, 90, 200}},
      {"whole line down stops at the bottom", line, 2, 0, 500, kVga, {10, 300, 100, 480}},
      // Drawn right to left: the second point limits, the first is clamped.
      {"reversed line right", {100, 20, 10, 200}, 2, 600, 0, kVga, {640, 20, 610, 200}},
      {"empty extent", line, 2, 5, 5, {0, 0}, line},
      {"unknown part", line, 3, 5, 5, kVga, line},
  };
  for (const Case& c : cases) {
    CalibrationLine l = c.line;
    MoveCalibrationLine(c.which, c.dx, c.dy, l, c.extent);
    EXPECT_EQ(l, c.expected) << c.name << ": " << l.x1 << ", " << l.y1 << " - " << l.x2 << ", " << l.y2;
  }
}

TEST(AreaEdit, Extents) {
  LiveGeometry g;
  g.videoWidth = 640;
  g.videoHeight = 480;
  // The region's sides differ, as do the video's, so a missing or an extra exchange shows in the
  // result.
  g.roiWidth = 100;
  g.roiHeight = 300;
  g.digitalBin = 2;
  // The displayed size is asked for here too, but an image view answers with the picture's size
  // before looking at that or at the live geometry.
  EXPECT_EQ(AreaEditExtent(false, true, 33, 44, g).width, 33);
  EXPECT_EQ(AreaEditExtent(false, true, 33, 44, g).height, 44);
  struct Case {
    bool roiOn;
    int rotation;
    int width, height;
  };
  // 90 and 270 exchange the sides, with the region on or off, and 180 does not.
  const Case cases[] = {{false, 0, 640, 480}, {true, 0, 100, 300}, {true, 90, 300, 100}, {false, 270, 480, 640},
                        {false, 180, 640, 480}};
  for (const Case& c : cases) {
    g.roiOn = c.roiOn;
    g.rotation = c.rotation;
    const AreaExtent e = AreaEditExtent(true, false, 33, 44, g);
    EXPECT_EQ(e.width, c.width) << c.roiOn << " " << c.rotation;
    EXPECT_EQ(e.height, c.height) << c.roiOn << " " << c.rotation;
    // The displayed size is the binned live picture's.
    const AreaExtent shown = AreaEditExtent(true, true, 33, 44, g);
    // Compared with the live geometry's own functions, so this size follows them for every region
    // and rotation in the table.
    EXPECT_EQ(shown.width, GetLiveWidth(g));
    EXPECT_EQ(shown.height, GetLiveHeight(g));
  }
}

}  // namespace
}  // namespace kestrix
