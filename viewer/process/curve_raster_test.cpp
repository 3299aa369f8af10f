// The curve rasteriser: control points against an independent dense solve, the
// chain's connectivity and ends, the root finders and the buffer limit.
#include "curve_raster.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The control points from the interpolation and end conditions written out as one
// dense system and solved by pivoted LU: no shared code with the rasteriser.
std::vector<CurvePoint> DenseControlPoints(const std::vector<CurvePoint>& d) {
  const int n = int(d.size()), m = n + 2;
  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(m, m);
  Eigen::MatrixXd b = Eigen::MatrixXd::Zero(m, 2);
  for (int i = 0; i < n; ++i) {
    a(i, i) = 1, a(i, i + 1) = 4, a(i, i + 2) = 1;
    b(i, 0) = 6 * d[size_t(i)].x, b(i, 1) = 6 * d[size_t(i)].y;
  }
  // Parabolic ends: no third difference in the first and last segment.
  const double third[] = {-1, 3, -3, 1};
  for (int k = 0; k < 4; ++k) {
    a(n, k) = third[k];
    a(n + 1, n - 2 + k) = third[k];
  }
  const Eigen::MatrixXd c = a.partialPivLu().solve(b);
  std::vector<CurvePoint> out(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) out[size_t(i)] = {c(i, 0), c(i, 1)};
  return out;
}

std::vector<CurvePoint> RandomCurve(std::mt19937& random, int n) {
  // Ascending distinct columns, as the editor keeps them, rows anywhere.
  std::vector<CurvePoint> points;
  std::uniform_int_distribution<int> row(0, 255);
  std::vector<int> columns(256);
  for (int i = 0; i < 256; ++i) columns[size_t(i)] = i;
  std::shuffle(columns.begin(), columns.end(), random);
  columns.resize(size_t(n));
  std::sort(columns.begin(), columns.end());
  for (const int c : columns) points.push_back({double(c), double(row(random))});
  return points;
}

void ExpectEightConnected(std::span<const ChainPoint> chain) {
  ASSERT_FALSE(chain.empty());
  for (size_t i = 1; i < chain.size(); ++i) {
    ASSERT_LE(std::abs(chain[i].x - chain[i - 1].x), 1) << "at " << i;
    ASSERT_LE(std::abs(chain[i].y - chain[i - 1].y), 1) << "at " << i;
  }
}

TEST(SplineControlPoints, EqualADenseSolveForThreeToAHundredPoints) {
  std::mt19937 random(20261220);
  // Every small count, then samples up to a hundred (around 65 too, where a
  // truncated closed form would show).
  for (const int n : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 23, 31, 47, 64, 65, 66, 67, 83, 99, 100}) {
    SCOPED_TRACE(n);
    const std::vector<CurvePoint> points = RandomCurve(random, n);
    std::vector<CurvePoint> control(size_t(n + 2));
    ASSERT_EQ(SplineRaster::SolveBSplineControlPoints(points.data(), n, control.data(), n + 2), 0);
    const std::vector<CurvePoint> expected = DenseControlPoints(points);
    for (int i = 0; i < n + 2; ++i) {
      EXPECT_NEAR(control[size_t(i)].x, expected[size_t(i)].x, 1e-9) << i;
      EXPECT_NEAR(control[size_t(i)].y, expected[size_t(i)].y, 1e-9) << i;
    }
  }
}

TEST(SplineControlPoints, TwoPointsGiveTheStraightLineAndTooSmallAnOutputIsRefused) {
  const CurvePoint d[] = {{10, 20}, {30, 60}};
  CurvePoint c[4];
  ASSERT_EQ(SplineRaster::SolveBSplineControlPoints(d, 2, c, 4), 0);
  EXPECT_DOUBLE_EQ(c[0].x, -10);
  EXPECT_DOUBLE_EQ(c[0].y, -20);
  EXPECT_DOUBLE_EQ(c[1].x, 10);
  EXPECT_DOUBLE_EQ(c[2].y, 60);
  EXPECT_DOUBLE_EQ(c[3].x, 50);
  EXPECT_DOUBLE_EQ(c[3].y, 100);
  const CurvePoint three[] = {{0, 0}, {1, 1}, {2, 0}};
  CurvePoint small[4];
  EXPECT_EQ(SplineRaster::SolveBSplineControlPoints(three, 3, small, 4), SplineRaster::kBufferFull);
}

TEST(SplineRaster, ThreePointsGiveTheParabolaThroughThem) {
  const CurvePoint d[] = {{0, 255}, {100, 100}, {255, 0}};
  CurvePoint c[5];
  ASSERT_EQ(SplineRaster::SolveBSplineControlPoints(d, 3, c, 5), 0);
  for (int segment = 0; segment < 2; ++segment) {
    SCOPED_TRACE(segment);
    double ax[4], ay[4];
    SplineRaster::BSplineSegmentCoefficients(c + segment, ax, ay);
    EXPECT_NEAR(ax[3], 0, 1e-12);
    EXPECT_NEAR(ay[3], 0, 1e-12);
    // The segment runs from one given point to the next.
    EXPECT_NEAR(ax[0], d[segment].x, 1e-9);
    EXPECT_NEAR(ay[0], d[segment].y, 1e-9);
    EXPECT_NEAR(ax[0] + ax[1] + ax[2] + ax[3], d[segment + 1].x, 1e-9);
    EXPECT_NEAR(ay[0] + ay[1] + ay[2] + ay[3], d[segment + 1].y, 1e-9);
  }
  // One parabola: the second segment continues the first's second derivative.
  double a0[2][4], a1[2][4];
  SplineRaster::BSplineSegmentCoefficients(c, a0[0], a0[1]);
  SplineRaster::BSplineSegmentCoefficients(c + 1, a1[0], a1[1]);
  EXPECT_NEAR(a0[0][2], a1[0][2], 1e-9);
  EXPECT_NEAR(a0[1][2], a1[1][2], 1e-9);

  ASSERT_TRUE(RasterizeCurve(d, 3));
  const CurveChain& chain = CurrentCurveChain();
  ExpectEightConnected(chain.points);
  EXPECT_EQ(chain.points.front(), (ChainPoint{0, 255}));
  EXPECT_EQ(chain.points.back(), (ChainPoint{255, 0}));
  EXPECT_EQ(chain.bounds.left, 0);
  EXPECT_EQ(chain.bounds.right, 255);
  EXPECT_EQ(chain.bounds.top, 0);
  EXPECT_EQ(chain.bounds.bottom, 255);
}

TEST(SplineRaster, EveryChainIsEightConnectedAndPassesThroughItsPoints) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 60; ++trial) {
    const int n = 3 + trial % 30;
    SCOPED_TRACE(trial);
    const std::vector<CurvePoint> points = RandomCurve(random, n);
    ASSERT_TRUE(RasterizeCurve(points.data(), n));
    const std::span<const ChainPoint> chain = CurrentCurveChain().points;
    ExpectEightConnected(chain);
    // Every given point is a knot of the spline, so a pixel of the chain.
    for (const CurvePoint& p : points) {
      const ChainPoint pixel{int32_t(p.x), int32_t(p.y)};
      EXPECT_NE(std::find(chain.begin(), chain.end(), pixel), chain.end()) << p.x << ", " << p.y;
    }
  }
}

TEST(SplineRaster, LinesStepTheLongerAxisFromTheRoundedStartToTheRoundedEnd) {
  struct Case {
    CurvePoint from, to;
    size_t length;  // pixels: the longer axis's steps plus one
  };
  const Case cases[] = {
      {{0, 0}, {10, 3}, 11},       {{0, 0}, {3, 10}, 11},        {{20.4, 5.6}, {2.2, 0.1}, 19},
      {{5, 5}, {5, 200}, 196},     {{0, 255}, {255, 0}, 256},    {{7.5, 7.5}, {7.5, 7.5 + 1e-13}, 1},
  };
  std::vector<ChainPoint> buffer(1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
    SplineRaster raster(buffer.data(), buffer.size() * sizeof(ChainPoint));
    ASSERT_EQ(raster.RasterizeLine(c.from, c.to), 0);
    const std::span<const ChainPoint> chain = raster.Chain();
    ExpectEightConnected(chain);
    EXPECT_EQ(chain.size(), c.length);
    EXPECT_EQ(chain.front(), (ChainPoint{int32_t(std::floor(c.from.x + 0.5)), int32_t(std::floor(c.from.y + 0.5))}));
    EXPECT_EQ(chain.back(), (ChainPoint{int32_t(std::floor(c.to.x + 0.5)), int32_t(std::floor(c.to.y + 0.5))}));
  }
}

TEST(SplineRaster, OneAndTwoPointsAfterDroppingRepeats) {
  std::vector<ChainPoint> buffer(600);
  SplineRaster raster(buffer.data(), buffer.size() * sizeof(ChainPoint));
  const CurvePoint one[] = {{12.7, 40.2}, {12.7, 40.2}, {12.7, 40.2}};
  ASSERT_EQ(raster.Rasterize(one, 3), 0);
  ASSERT_EQ(raster.Length(), 1);
  EXPECT_EQ(raster.Chain()[0], (ChainPoint{12, 40}));
  EXPECT_EQ(raster.Bounds().left, 11);
  EXPECT_EQ(raster.Bounds().bottom, 41);
  const CurvePoint two[] = {{0, 255}, {0, 255}, {255, 0}};
  ASSERT_EQ(raster.Rasterize(two, 3), 0);
  EXPECT_EQ(raster.Length(), 256) << "a line, not a spline through a repeated point";
}

TEST(SplineRaster, ACurveLongerThanTheBufferIsErrorOne) {
  // Rows 0 and 255 by turns at every column: far more than 16,384 pixels.
  std::vector<CurvePoint> zigzag;
  for (int x = 0; x < 256; ++x) zigzag.push_back({double(x), x % 2 ? 255.0 : 0.0});
  EXPECT_FALSE(RasterizeCurve(zigzag.data(), int(zigzag.size())));
  EXPECT_EQ(CurrentCurveChain().error, SplineRaster::kBufferFull);
  EXPECT_TRUE(CurrentCurveChain().points.empty());
  // The same curve fits a larger buffer, and the chain is whole there.
  std::vector<ChainPoint> big(400000);
  SplineRaster raster(big.data(), big.size() * sizeof(ChainPoint));
  ASSERT_EQ(raster.Rasterize(zigzag.data(), int(zigzag.size())), 0);
  EXPECT_GT(raster.Length(), kCurveChainCapacity);
  ExpectEightConnected(raster.Chain());
}

TEST(SplineRoots, QuadraticRootsInTheOpenUnitInterval) {
  struct Case {
    double p, q, r;
    std::vector<double> roots;
  };
  const Case cases[] = {
      {1, -0.5, 0.1875, {0.25, 0.75}},   // (t - 0.25)(t - 0.75)
      {1, -0.5, 0.25 - 1e-13, {0.5, 0.5}},  // two roots, close together
      {1, -0.5, 0.25 + 1e-13, {0.5}},    // slightly negative discriminant counts as double
      {1, -0.5, 0.3, {}},                // no real root
      {0, 0.5, -0.4, {0.4}},             // linear: t + ... = 0
      {1e-12, 0.5, -0.4, {0.4}},         // a tiny square term is linear
      {0, 1e-12, -0.4, {}},              // nothing left
      {1, -0.75, 0.5, {0.5}},            // roots 0.5 and 1: 1 is outside
      {1, 0, 0, {}},                     // a root at 0 only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p << " " << c.q << " " << c.r);
    const PolynomialRoots roots = SplineRaster::QuadraticRootsInUnit(c.p, c.q, c.r);
    ASSERT_EQ(roots.count, int(c.roots.size()));
    for (int i = 0; i < roots.count; ++i) EXPECT_NEAR(roots.t[i], c.roots[size_t(i)], 1e-6);
  }
}

TEST(SplineRoots, CubicFormsSolveForAValue) {
  struct Case {
    const char* what;
    double a[4];
    double value;
    std::vector<double> roots;
  };
  const Case cases[] = {
      {"three real", {-0.006, 0.11, -0.6, 1}, 0, {0.1, 0.2, 0.3}},  // (t-.1)(t-.2)(t-.3)
      {"one real", {-1, 1, 0, 1}, 1, {1}},                          // t^3 + t - 2 = 0
      {"double", {0, -3, 0, 1}, -2, {-2, 1}},                       // t^3 - 3t + 2 = (t-1)^2 (t+2)
      {"quadratic", {2, -3, 1, 1e-12}, 0, {1, 2}},
      {"linear", {4, 2, 1e-12, 0}, 10, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CubicSolve solve;
    ASSERT_TRUE(SplineRaster::PrepareCubicSolve(c.a, &solve));
    const PolynomialRoots roots = SplineRaster::SolveFor(solve, c.value);
    ASSERT_GE(roots.count, int(c.roots.size()));
    // Each expected root is found (a double root may come twice).
    for (const double expected : c.roots) {
      bool found = false;
      for (int i = 0; i < roots.count; ++i) found |= std::fabs(roots.t[i] - expected) < 1e-6;
      EXPECT_TRUE(found) << expected;
    }
  }
  const double flat[4] = {5, 1e-12, -1e-12, 0};
  CubicSolve solve;
  EXPECT_FALSE(SplineRaster::PrepareCubicSolve(flat, &solve));
}

}  // namespace
