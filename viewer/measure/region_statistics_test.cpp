// Region statistics against a per-pixel reference written here from the stated
// rules: luminance tables, two passes, and each shape's box and test.
#include "region_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "imaging/dib.h"
#include "imaging/dib_fixtures.h"
#include "testing/region_reference.h"

namespace kestrix {
namespace {

using namespace measure_test;

// Judges each position by itself from the cross product, with no thresholds or sweep, so it shares
// no shortcut with PolygonRegionStats. Coordinates are widened before subtracting, and long double
// takes the place of the 128-bit integers.
bool RefPolygonInside(const std::vector<QPoint>& p, int64_t x, int64_t y) {
  int wn = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const QPoint a = p[i], b = p[(i + 1) % p.size()];
    const long double c = (long double)(b.x() - (int64_t)a.x()) * (y - a.y()) -
                          (long double)(x - a.x()) * ((int64_t)b.y() - a.y());
    // Edges are half-open in y here too; closing either end would count shared vertices twice and
    // disagree with the code under test.
    if (a.y() <= y && y < b.y() && c > 0) ++wn;
    if (b.y() <= y && y < a.y() && c < 0) --wn;
  }
  return wn != 0;
}

// ---- Tables and pixels.

TEST(LuminanceTables, TruncatedDoubleProducts) {
  const LuminanceTables& t = BuildLuminanceTables();
  // Comparing addresses shows that both calls answer the same object, not merely equal tables.
  EXPECT_EQ(&t, &BuildLuminanceTables()) << "built once";
  // The exact products are 15849, 31698 and 32285, but in double they fall just below and truncate
  // one lower. Rounding, or integer arithmetic such as i * 587 / 1000, would fail here.
  EXPECT_EQ(t.green[27000], 15848);
  EXPECT_EQ(t.green[54000], 31697);
  EXPECT_EQ(t.green[55000], 32284);
  EXPECT_EQ(t.red[255] + t.green[255] + t.blue[255], 254) << "white is 254 on 8 bits";
  // 19594 + 38469 + 7470: the three separate truncations cost two levels at full scale.
  EXPECT_EQ(t.red[65535] + t.green[65535] + t.blue[65535], 65533);
  for (int i : {0, 1, 3, 255, 1000, 40000, 65535}) {
    EXPECT_EQ(t.red[size_t(i)], uint16_t(int(i * 0.299)));
    EXPECT_EQ(t.blue[size_t(i)], uint16_t(int(i * 0.114)));
  }
}

TEST(PixelLuminance, PaletteFormsTakeEachPixelsOwnEntry) {
  Dib four = fx::Blank(3, 2, 4);
  // The three entries have different luminances, so a swapped half byte or a swapped channel shows
  // up as a wrong value.
  fx::SetColour(four, 1, 0, 0, 255);   // red: 76
  fx::SetColour(four, 2, 0, 255, 0);   // green: 149
  fx::SetColour(four, 3, 255, 0, 0);   // blue: 29
  fx::SetIndex(four, 0, 1, 1);         // stored row 1 is the top row
  fx::SetIndex(four, 1, 1, 2);
  fx::SetIndex(four, 2, 1, 3);
  EXPECT_EQ(PixelLuminance(four, 0, 0), 76u);
  EXPECT_EQ(PixelLuminance(four, 1, 0), 149u);
  EXPECT_EQ(PixelLuminance(four, 2, 0), 29u);
  // The bottom row was not written, so a source that forgot the bottom-up storage would find 149
  // here instead of 0.
  EXPECT_EQ(PixelLuminance(four, 1, 1), 0u);

  Dib one = fx::Blank(10, 1, 1);
  fx::SetColour(one, 1, 255, 255, 255);
  // Pixel 9 lies in the second byte of the row. Its neighbour 8 shares that byte and must stay 0,
  // which checks the bit order as well as the byte offset.
  fx::SetIndex(one, 9, 0, 1);
  EXPECT_EQ(PixelLuminance(one, 9, 0), 254u);
  EXPECT_EQ(PixelLuminance(one, 8, 0), 0u);
}

TEST(PixelLuminance, DeepPicturesGiveTheSixteenBitScale) {
  // These depths all take the default branch of ForRun, with three 16-bit samples per pixel.
  // Writing to pixel 1 also checks the step of six bytes.
  for (int bits : {30, 36, 48}) {
    Dib dib = fx::Blank(2, 1, bits);
    fx::SetSample(dib, 1, 0, 0, 1000);   // blue
    fx::SetSample(dib, 1, 0, 1, 27000);  // green
    fx::SetSample(dib, 1, 0, 2, 65535);  // red
    EXPECT_EQ(PixelLuminance(dib, 1, 0), uint32_t(int(1000 * 0.114)) + 15848 + uint32_t(int(65535 * 0.299)))
        << bits;
  }
}

// ---- Shapes.

TEST(RegionStats, AWhiteRegionOfAHundredPixels) {
  const Dib dib = fx::Grey8Filled(40, 30, 255);
  RegionStats s;
  ASSERT_TRUE(RectangleRegionStats(dib, {5, 5}, {15, 15}, s));
  EXPECT_EQ(s.count, 100);
  EXPECT_EQ(s.minimum, 254u);
  EXPECT_EQ(s.maximum, 254u);
  // Exact equality is fair here: the sum 25400 divides by 100 without a remainder, so each
  // difference from the mean is exactly 0.
  EXPECT_EQ(s.mean, 254);
  EXPECT_EQ(s.deviation, 0);
  EXPECT_EQ(s.sampleDeviation, 0);
}

TEST(RegionStats, TooFewPixelsOrOutsideGiveNone) {
  const Dib dib = fx::Grey8Filled(40, 30, 100);
  RegionStats s;
  EXPECT_FALSE(RectangleRegionStats(dib, {3, 3}, {4, 4}, s)) << "one pixel";
  // The count is filled in although the call answers false, since the first pass ran before the
  // two-pixel check.
  EXPECT_EQ(s.count, 1);
  EXPECT_FALSE(RectangleRegionStats(dib, {3, 3}, {3, 9}, s)) << "empty";
  EXPECT_FALSE(RectangleRegionStats(dib, {50, 50}, {60, 60}, s)) << "outside";
  // The far corner is exclusive, so a box ending at 0 holds no picture pixel.
  EXPECT_FALSE(RectangleRegionStats(dib, {-20, -20}, {0, 0}, s)) << "outside, before the origin";
  EXPECT_FALSE(PolygonRegionStats(dib, std::vector<QPoint>{{0, 0}, {9, 9}}, s)) << "two vertices";
}

TEST(RegionStats, CornersInAnyOrderAndThinRectangles) {
  // Noise makes the statistics depend on which pixels are taken; on a flat picture a shifted
  // region of equal size would pass unnoticed.
  Dib dib = Noisy(32, 24, 24, 7);
  RegionStats first, other;
  ASSERT_TRUE(RectangleRegionStats(dib, {3, 4}, {20, 17}, first));
  for (auto [a, b] : {std::pair{QPoint(20, 17), QPoint(3, 4)}, {QPoint(3, 17), QPoint(20, 4)},
                      {QPoint(20, 4), QPoint(3, 17)}}) {
    ASSERT_TRUE(RectangleRegionStats(dib, a, b, other));
    ExpectSame(first, other, "corner order");
  }
  // One column wide and rows 5 to 7, so three pixels: the smallest width that is not empty.
  ASSERT_TRUE(RectangleRegionStats(dib, {5, 5}, {6, 8}, other));
  EXPECT_EQ(other.count, 3);
}

TEST(RegionStats, APolygonsRightAndBottomEdgesAreOutside) {
  const Dib dib = fx::Grey8Filled(20, 20, 50);
  RegionStats s;
  ASSERT_TRUE(PolygonRegionStats(dib, std::vector<QPoint>{{2, 2}, {6, 2}, {6, 5}, {2, 5}}, s));
  // Columns 2 to 5 and rows 2 to 4 are taken.
  EXPECT_EQ(s.count, 4 * 3);
  // The same square running the other way round.
  ASSERT_TRUE(PolygonRegionStats(dib, std::vector<QPoint>{{2, 2}, {2, 5}, {6, 5}, {6, 2}}, s));
  // Reversing the vertices turns the winding from 1 to -1, and the non-zero rule keeps the same
  // pixels.
  EXPECT_EQ(s.count, 12);
}

TEST(RegionStats, AStoredRectangleOfTheWholeRangeTakesThePicture) {
  const Dib dib = fx::Grey8Filled(640, 480, 255);
  RegionStats s;
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  ASSERT_TRUE(RectangleRegionStats(dib, {lo, lo}, {hi, hi}, s));
  EXPECT_EQ(s.count, 640 * 480);
  // The edge at x = hi starts at y = lo, at least 2^31 rows before any picture row, so this also
  // goes through the 128-bit threshold branch.
  ASSERT_TRUE(PolygonRegionStats(dib, std::vector<QPoint>{{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}, s));
  EXPECT_EQ(s.count, 640 * 480);
  // The picture lies close to the centre of this ellipse compared with its half axes, so even the
  // corner pixels pass.
  ASSERT_TRUE(EllipseRegionStats(dib, {lo, lo}, {hi, hi}, s));
  EXPECT_EQ(s.count, 640 * 480);
}

TEST(RegionStats, APolygonSpanningAHundredThousandPixelsIsCounted) {
  // A long thin triangle whose far vertex lies 100,000 pixels away: 32-bit products
  // of its edges overflow.
  const Dib dib = Noisy(64, 48, 8, 3);
  const std::vector<QPoint> polygon{{-100000, 10}, {60, 0}, {60, 40}};
  RegionStats ours, ref;
  const bool a = PolygonRegionStats(dib, polygon, ours);
  const bool b = RefStats(dib, {-100000, 0, 60, 40}, [&](int64_t x, int64_t y) { return RefPolygonInside(polygon, x, y); },
                          ref);
  ASSERT_TRUE(a && b);
  ExpectSame(ours, ref, "far vertex");
  // Without a floor on the count, the comparison would also pass if both sides found next to
  // nothing.
  EXPECT_GT(ours.count, 900);
  // With vertices at the ends of the 32-bit range the products need more than 64 bits.
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  const std::vector<QPoint> huge{{lo, hi}, {hi, lo + 7}, {30, hi}};
  // The return values are compared as well as the figures, so the two must also agree on whether
  // enough pixels were taken.
  EXPECT_EQ(PolygonRegionStats(dib, huge, ours),
            RefStats(dib, {lo, lo + 7, hi, hi}, [&](int64_t x, int64_t y) { return RefPolygonInside(huge, x, y); }, ref));
  ExpectSame(ours, ref, "ends of the range");
}

TEST(RegionStats, RandomShapesOnRandomPicturesMatchTheReference) {
  // A fixed seed repeats the same sequence of draws on each run with the same library, so a
  // failure can be reproduced.
  std::mt19937 rng(20261219);
  const auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Together these depths reach every branch of ForRun, 48 standing for the 16-bit samples.
  for (int bits : {1, 4, 8, 24, 32, 48}) {
    // The odd width ends a 4-bit row in the middle of a byte, and a 1-bit row after 5 of the last
    // 8 bits.
    const Dib dib = Noisy(61, 47, bits, uint32_t(bits));
    for (int round = 0; round < 12; ++round) {
      // The range reaches past all four sides of the 61 by 47 picture, so clipped, empty and fully
      // outside shapes can occur.
      const QPoint a(coord(-10, 70), coord(-10, 55)), b(coord(-10, 70), coord(-10, 55));
      RegionStats ours, ref;
      // Rectangle.
      RefBox box{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
      EXPECT_EQ(RectangleRegionStats(dib, a, b, ours), RefStats(dib, box, [](int64_t, int64_t) { return true; }, ref));
      ExpectSame(ours, ref, "rectangle");
      // Two-point ellipse.
      const double xm = (box.left + box.right) * 0.5, ym = (box.top + box.bottom) * 0.5;
      const double ea = (box.right - box.left) * 0.5, eb = (box.bottom - box.top) * 0.5;
      EXPECT_EQ(EllipseRegionStats(dib, a, b, ours),
                RefStats(dib, box,
                         [&](int64_t x, int64_t y) {
                           return (y - ym) * (y - ym) / (eb * eb) + (x - xm) * (x - xm) / (ea * ea) <= 1;
                         },
                         ref));
      ExpectSame(ours, ref, "ellipse");
      // Polygons of 3 to 9 vertices, self-intersecting ones among them.
      std::vector<QPoint> polygon;
      const int n = coord(3, 9);
      for (int i = 0; i < n; ++i) polygon.emplace_back(coord(-15, 75), coord(-15, 60));
      // Follows VertexBox, including the lift of right and bottom to 0, so the reference visits
      // the same box.
      RefBox pbox{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
      for (const QPoint& p : polygon) {
        pbox = {std::min<int64_t>(pbox.left, p.x()), std::min<int64_t>(pbox.top, p.y()),
                std::max<int64_t>(pbox.right, p.x()), std::max<int64_t>(pbox.bottom, p.y())};
      }
      pbox.right = std::max<int64_t>(pbox.right, 0);
      pbox.bottom = std::max<int64_t>(pbox.bottom, 0);
      EXPECT_EQ(PolygonRegionStats(dib, polygon, ours),
                RefStats(dib, pbox, [&](int64_t x, int64_t y) { return RefPolygonInside(polygon, x, y); }, ref));
      ExpectSame(ours, ref, "polygon");
      // Three-point rectangle with its direction.
      const QPoint p0 = a, p1 = b, p2(coord(-10, 70), coord(-10, 55));
      // A vertical side gets the same angle whichever way it runs. Half a turn more would only
      // negate u and v, and the sorted limits then keep the same positions.
      const double theta = p1.x() == p0.x() ? M_PI / 2 : std::atan2(double(p0.y() - p1.y()), double(p0.x() - p1.x()));
      const QPoint p3 = p0 - p1 + p2;
      RefBox tbox{std::min({p0.x(), p1.x(), p2.x(), p3.x()}), std::min({p0.y(), p1.y(), p2.y(), p3.y()}),
                  std::max({p0.x(), p1.x(), p2.x(), p3.x(), 0}), std::max({p0.y(), p1.y(), p2.y(), p3.y(), 0})};
      const auto u = [&](double x, double y) { return x * std::cos(theta) - y * std::sin(theta); };
      const auto v = [&](double x, double y) { return y * std::cos(theta) + x * std::sin(theta); };
      EXPECT_EQ(ThreePointRectRegionStats(dib, p0, p1, p2, theta, ours),
                RefStats(dib, tbox,
                         [&](int64_t x, int64_t y) {
                           const double pu = u(x, y), pv = v(x, y);
                           const double u0 = u(p0.x(), p0.y()), u2 = u(p2.x(), p2.y());
                           const double v0 = v(p0.x(), p0.y()), v2 = v(p2.x(), p2.y());
                           return std::min(u0, u2) < pu && pu < std::max(u0, u2) && std::min(v0, v2) < pv &&
                                  pv < std::max(v0, v2);
                         },
                         ref));
      ExpectSame(ours, ref, "three-point rectangle");
      // Focal ellipse.
      const QPointF c(coord(0, 60) + 0.5, coord(0, 46));
      // `major` is a half axis here, so the test below compares with 2 * major. Drawing `minor` no
      // larger keeps the square root for the focal distance real: half axes 5 and 3 would give 4.
      const double major = coord(2, 30), minor = std::uniform_real_distribution<double>(0.5, major)(rng);
      const double angle = std::uniform_real_distribution<double>(0, M_PI)(rng);
      const double f = std::sqrt(major * major - minor * minor);
      const QPointF f1 = c + QPointF(f * std::cos(angle), f * std::sin(angle));
      const QPointF f2 = c - QPointF(f * std::cos(angle), f * std::sin(angle));
      // Truncated like the library's box, with the same half added on the far sides; a different
      // rounding could add or lose a border row or column.
      const RefBox ebox{int64_t(c.x() - major), int64_t(c.y() - major), int64_t(c.x() + major + 0.5),
                        int64_t(c.y() + major + 0.5)};
      EXPECT_EQ(FocalEllipseRegionStats(dib, c, major, f1, f2, ours),
                RefStats(dib, ebox,
                         [&](int64_t x, int64_t y) {
                           const double d1 = std::sqrt((x - f1.x()) * (x - f1.x()) + (y - f1.y()) * (y - f1.y()));
                           const double d2 = std::sqrt((x - f2.x()) * (x - f2.x()) + (y - f2.y()) * (y - f2.y()));
                           return d1 + d2 < 2 * major;
                         },
                         ref));
      ExpectSame(ours, ref, "focal ellipse");
    }
  }
}

}  // namespace
}  // namespace kestrix
