// The two-line objects' geometry and values: distances, lengths, centre lines and
// the any-point forms' per-point distances, uncalibrated and calibrated.
#include "line2_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "testing/line2_shapes.h"
#include "testing/measure_fixture.h"

namespace kestrix {
namespace {

using measure_test::MakeLine2;
using measure_test::MeasureFixture;

// Calling through the pointer to member still dispatches virtually, so `&Mobj::GetLength` runs the
// Line2 override. A getter that returns false becomes nullopt, whatever it left in `v`, which
// keeps "no value" distinct from a value of 0.
std::optional<double> Value(const Mobj& o, bool (Mobj::*get)(double*) const) {
  double v = 0;
  if (!(o.*get)(&v)) return std::nullopt;
  return v;
}

// A refused index stays in the list as nullopt instead of being skipped, so entry i always belongs
// to measured point i and the size equals GetSegmentCount().
std::vector<std::optional<double>> PointDistances(const Line2& o) {
  std::vector<std::optional<double>> out;
  for (int i = 0; i < o.GetSegmentCount(); ++i) {
    double v = 0;
    out.push_back(o.GetSegmentLength(i, v) ? std::optional(v) : std::nullopt);
  }
  return out;
}


TEST(Line2Geometry, PointLineDistanceOverItsBranches) {
  struct Case {
    QPointF p, a, b;
    double expected;
  };
  // The two nearly axis-parallel cases pass only if the shortcut is taken. In the first, the line
  // has drifted to x = 3 + 2e-8 at y = 100, so the general formula would miss 4 by 2e-8, far
  // outside the 1e-12 tolerance. In the fourth, the cross product is 40 * 4 + 30 * 3 = 250 over a
  // length of 50, which gives 5.
  const Case cases[] = {
      {{7, 100}, {3, 0}, {3 + 1e-8, 50}, 4},   // nearly vertical: the x difference
      {{-20, 9}, {0, 2}, {40, 2 - 1e-8}, 7},   // nearly horizontal: the y difference
      {{0, 10}, {0, 0}, {10, 10}, 10 / std::numbers::sqrt2},
      {{-3, 4}, {0, 0}, {40, 30}, 5},
      {{40, 30}, {0, 0}, {40, 30}, 0},  // on the line
  };
  for (const Case& c : cases) EXPECT_NEAR(PointLineDistance(c.p, c.a, c.b), c.expected, 1e-12) << c.p.x();
}

TEST(Line2Geometry, FeetAndProjections) {
  // The truncated foot keeps (11, 3) where rounding gives (11, 4).
  EXPECT_EQ(FootTruncated({0, 0}, {9, 3}, {10, 7}), QPoint(11, 3));
  EXPECT_EQ(FootRounded({0, 0}, {9, 3}, {10, 7}), QPoint(11, 4));
  // On an axis-parallel line the foot takes one coordinate from the line and the other from the
  // point. (40, 7) against x = 5 gives (5, 7).
  EXPECT_EQ(FootRounded({5, 0}, {5, 9}, {40, 7}), QPoint(5, 7));
  EXPECT_EQ(FootRounded({0, 4}, {9, 4}, {40, 7}), QPoint(40, 4));
  // The dot product 10 * 9 + 7 * 3 = 111 over the squared length 90 puts the foot at 1.2333 times
  // (9, 3), that is (11.1, 3.7). The factor is above 1: the foot lies on the endless line, beyond
  // B, and must not be clamped to the segment.
  const QPointF exact = FootOnLine({0, 0}, {9, 3}, {10, 7});
  EXPECT_NEAR(exact.x(), 11.1, 1e-12);
  EXPECT_NEAR(exact.y(), 3.7, 1e-12);

  // Onto the parallel through N: the point keeps its place along the line.
  QPoint t(230, 170);
  // `t` is both input and result, so it is set afresh before each further projection.
  ProjectParallel(t, {120, 150}, {100, 100}, {200, 100});
  EXPECT_EQ(t, QPoint(230, 150));
  t = QPoint(50, 0);
  ProjectParallel(t, {0, 10}, {0, 0}, {10, 10});
  EXPECT_EQ(t, QPoint(20, 30));  // on y = x + 10, at the foot of (50, 0)
  // Onto the perpendicular through N.
  t = QPoint(230, 170);
  ProjectPerpendicular(t, {120, 150}, {100, 100}, {200, 100});
  EXPECT_EQ(t, QPoint(120, 170));
  t = QPoint(2, 0);
  // Measured from N, (2, 0) is (2, -10). Its dot product with the direction (1, -1) is 12, over a
  // squared length of 2 that is 6 steps, and (0, 10) + 6 * (1, -1) = (6, 4).
  ProjectPerpendicular(t, {0, 10}, {0, 0}, {10, 10});
  EXPECT_EQ(t, QPoint(6, 4));  // on y = -x + 10

  // Each end of the first line pairs with the end on its side, whichever way the
  // second was drawn.
  for (const auto& [p2, p3] : {std::pair{QPoint(0, 10), QPoint(100, 10)}, std::pair{QPoint(100, 10), QPoint(0, 10)}}) {
    // Pairing the ends by index would fail for the second line drawn backwards: (0, 0) with (100,
    // 10) and (100, 0) with (0, 10) both have the midpoint (50, 5), and the centre line would
    // shrink to a point.
    const auto centre = CentreLine({0, 0}, {100, 0}, p2, p3);
    EXPECT_EQ(centre[0], QPointF(0, 5));
    EXPECT_EQ(centre[1], QPointF(100, 5));
  }
}

TEST(Line2Values, DistancesLengthsAndPoints) {
  // An empty optional means that the getter must return false, which is not the same as an
  // expected 0. Expected values are in pixels; the loop below divides them by the scale.
  struct Case {
    const char* what;
    int32_t subtype;
    std::vector<QPoint> pts;
    int32_t options;
    std::optional<double> distance, length, second, mean;
    std::vector<std::optional<double>> perPoint;
  };
  // The length from (10, 7) to its stored foot (11, 3) is hypot(1, 4). The exact distance from the
  // line would be 33 / sqrt(90), about 3.48, so this form's length follows the whole-pixel foot in
  // `points[3]`.
  const double root17 = std::sqrt(17.0);
  // The parallels' distance is taken at p2, even where the second line is not truly parallel: x =
  // 40 against x = 10 gives 30, while p3 at x = 77 would give 67. For the any-point forms, spacing
  // measures a point from the one before it: offsets 5, 12 and 20 give 5, 7 and 8. Cumulative
  // keeps 5, 12 and 20, so the total stays 20 while the mean becomes 37 / 3. The perpendiculars
  // add their lengths instead: 40 + 10 = 50.
  const Case cases[] = {
      {"parallels, vertical first line", Line2::kParallel2, {{10, 0}, {10, 50}, {40, 5}, {77, 90}}, 0, 30, 50,
       std::hypot(37, 85), (50 + std::hypot(37, 85)) / 2, {}},
      {"parallels, horizontal first line", Line2::kParallel2, {{0, 20}, {50, 20}, {5, 65}, {99, 3}}, 0, 45, 50,
       std::hypot(94, 62), (50 + std::hypot(94, 62)) / 2, {}},
      {"parallels, sloped", Line2::kParallel2, {{0, 0}, {10, 10}, {0, 10}, {10, 20}}, 0, 10 / std::numbers::sqrt2,
       std::hypot(10, 10), std::hypot(10, 10), std::hypot(10, 10), {}},
      {"parallels, empty second line", Line2::kParallel2, {{0, 0}, {10, 10}, {4, 4}, {4, 4}}, 0, {}, std::hypot(10, 10),
       0, std::hypot(10, 10) / 2, {}},
      {"parallels, empty first line", Line2::kParallel2, {{3, 3}, {3, 3}, {4, 9}, {8, 9}}, 0, {}, 0, 4, 2, {}},
      {"parallels being placed", Line2::kParallel2, {{0, 0}, {10, 0}, {4, 4}}, 0, {}, 10, {}, {}, {}},
      {"two pairs, seven points", Line2::kParallel4, {{0, 0}, {100, 0}, {0, 10}, {100, 10}, {0, 30}, {100, 30}, {0, 40}},
       0, {}, {}, {}, {}, {}},
      {"two pairs", Line2::kParallel4,
       {{0, 0}, {100, 0}, {0, 10}, {100, 10}, {0, 30}, {100, 30}, {0, 40}, {100, 40}}, 0, 30, {}, {}, {}, {}},
      {"two sloped pairs, second pair drawn backwards", Line2::kParallel4,
       {{0, 0}, {40, 30}, {-6, 8}, {34, 38}, {22, 54}, {-18, 24}, {-24, 32}, {16, 62}}, 0, 30, {}, {}, {}, {}},
      {"perpendicular from a point", Line2::kVertical3P, {{0, 0}, {9, 3}, {10, 7}, {11, 3}}, 0, {}, root17, {}, {}, {}},
      {"perpendiculars, one measured point", Line2::kVerticalAny, {{0, 0}, {100, 0}, {30, 40}}, 0, {}, 100, {}, {},
       {40}},
      {"perpendiculars, two measured points", Line2::kVerticalAny, {{0, 0}, {100, 0}, {30, 40}, {70, -10}}, 0, 50, 100,
       {}, 25, {40, 10}},
      {"parallels through points, spacing", Line2::kParallelAny, {{0, 0}, {100, 0}, {10, 5}, {50, 12}, {80, 20}}, 0, 20,
       {}, {}, 20.0 / 3, {5, 7, 8}},
      {"parallels through points, cumulative", Line2::kParallelAny, {{0, 0}, {100, 0}, {10, 5}, {50, 12}, {80, 20}},
       Line2::kCumulative, 20, {}, {}, 37.0 / 3, {5, 12, 20}},
      {"parallels through points on a sloped base", Line2::kParallelAny, {{0, 0}, {40, 30}, {-3, 4}, {31, 42}, {-4, 22}},
       0, 20, {}, {}, 20.0 / 3, {5, 10, 5}},
      {"parallels through points, base only", Line2::kParallelAny, {{0, 0}, {100, 0}}, 0, {}, {}, {}, {}, {}},
      {"parallel through a point", Line2::kParallel3, {{0, 0}, {40, 30}, {-3, 4}}, 0, 5, {}, {}, {}, {}},
      {"profile degree", Line2::kProfileDegree, {{0, 0}, {8, 0}, {0, 5}, {6, 13}}, 0, {}, 8, 10, 9, {}},
  };
  // The whole table runs first in plain pixels and then calibrated, so a getter that skips the
  // calibration, or applies it twice, fails in the second pass.
  for (const double scale : {1.0, 2000.0}) {
    for (const Case& c : cases) {
      // A new fixture for each case keeps the calibration and the objects of one case out of the
      // next.
      MeasureFixture f;
      if (scale != 1.0) {
        f.state.units.CurrentUnit = 3;  // millimetre: 2000 pixels each
        f.container->resolution = 2'000'000;
      }
      const Line2* o = MakeLine2(f, c.subtype, c.pts, c.options);
      // ASSERT_EQ inside the lambda returns from the lambda alone. The check of this value stops
      // before `*got` is read, and the remaining values are still tested.
      const auto near = [&](std::optional<double> got, std::optional<double> want, const char* value) {
        ASSERT_EQ(got.has_value(), want.has_value()) << c.what << ": " << value;
        if (want) {
          EXPECT_NEAR(*got, *want / scale, 1e-9) << c.what << ": " << value;
        }
      };
      near(Value(*o, &Mobj::GetDistance), c.distance, "distance");
      near(Value(*o, &Mobj::GetLength), c.length, "length");
      near(Value(*o, &Mobj::GetSecondLength), c.second, "second length");
      near(Value(*o, &Mobj::GetMeanSegmentLength), c.mean, "mean");
      const auto perPoint = PointDistances(*o);
      // This has to be an ASSERT: the loop after it indexes `c.perPoint` by the size of
      // `perPoint`.
      ASSERT_EQ(perPoint.size(), c.perPoint.size()) << c.what;
      for (size_t i = 0; i < perPoint.size(); ++i) near(perPoint[i], c.perPoint[i], "point distance");
    }
  }
}

TEST(Line2Values, ProfileDegreeAndFlatnessTexts) {
  MeasureFixture f;
  // The lines are 8 and hypot(6, 8) = 10 long. Their difference of 2 against 10 is 20 percent;
  // against 8 it would read 25.00. The flatness ratio is 8 / 10.
  const Line2* degree = MakeLine2(f, Line2::kProfileDegree, {{0, 0}, {8, 0}, {0, 5}, {6, 13}});
  const Line2* flat = MakeLine2(f, Line2::kFlatnessRatio, {{0, 0}, {8, 0}, {0, 5}, {6, 13}});
  const Line2* flatZero = MakeLine2(f, Line2::kFlatnessRatio, {{0, 0}, {8, 0}, {6, 13}, {6, 13}});
  QString text;
  ASSERT_TRUE(degree->FormatLengthDifference(text));
  EXPECT_EQ(text, QStringLiteral("20.00"));
  ASSERT_TRUE(flat->FormatLengthRatio(text));
  EXPECT_EQ(text, QStringLiteral("0.80"));
  EXPECT_FALSE(flatZero->FormatLengthRatio(text)) << "a ratio over a zero length is no value";
  EXPECT_FALSE(Value(*degree, &Mobj::GetAngle)) << "the two lines are independent";
}

TEST(Line2Values, CentreLinesAnglesAndFoot) {
  MeasureFixture f;
  f.state.units.CurrentUnit = 3;
  f.container->resolution = 2'000'000;
  std::vector<std::array<double, 2>> pts;
  const Line2* pairs =
      MakeLine2(f, Line2::kParallel4, {{0, 0}, {40, 30}, {-6, 8}, {34, 38}, {22, 54}, {-18, 24}, {-24, 32}, {16, 62}});
  // The two pairs report the ends of their centre lines, not their eight points. p4 (22, 54) pairs
  // with p7 (16, 62) to give (19, 58), because the second pair's lines run in opposite directions.
  ASSERT_EQ(pairs->GetCalibratedPoints(pts), 4);
  const std::array<std::array<double, 2>, 4> centres = {{{-3, 4}, {37, 34}, {19, 58}, {-21, 28}}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(pts[i][0], centres[i][0] / 2000) << i;
    EXPECT_DOUBLE_EQ(pts[i][1], centres[i][1] / 2000) << i;
  }
  // With only the first pair placed there is no second centre line, so no point at all is
  // reported.
  EXPECT_EQ(MakeLine2(f, Line2::kParallel4, {{0, 0}, {40, 30}, {-6, 8}, {34, 38}})->GetCalibratedPoints(pts), 0);

  const Line2* foot = MakeLine2(f, Line2::kVertical3P, {{0, 0}, {9, 3}, {10, 7}, {11, 3}});
  double end1[2], end2[2];
  // The ends run from the measured point p2 to its foot p3, in calibrated units. A y of 3 / 2000
  // shows that the stored foot is used, not the exact 3.7.
  ASSERT_TRUE(foot->GetEndPoint1(end1) && foot->GetEndPoint2(end2));
  EXPECT_DOUBLE_EQ(end1[0], 10.0 / 2000);
  EXPECT_DOUBLE_EQ(end2[0], 11.0 / 2000);
  EXPECT_DOUBLE_EQ(end2[1], 3.0 / 2000);
  ASSERT_EQ(foot->GetCalibratedPoints(pts), 4);
  EXPECT_DOUBLE_EQ(pts[3][0], 11.0 / 2000);
  Line2* onLine = MakeLine2(f, Line2::kVertical3P, {{0, 0}, {9, 3}, {5, 5}});
  // Writing the array directly leaves `pointCount` unchanged. The segment p2-p3 has zero length
  // and the foot does not yet count as placed.
  onLine->points[3] = onLine->points[2];
  EXPECT_FALSE(Value(*onLine, &Mobj::GetLength)) << "a point still on its foot has no perpendicular";
  EXPECT_FALSE(onLine->GetEndPoint1(end1)) << "the foot is placed with the fourth point";

  const Line2* cross = MakeLine2(f, Line2::kVertical4P, {{0, 0}, {10, 0}, {4, 9}, {4, -3}});
  EXPECT_DOUBLE_EQ(*Value(*cross, &Mobj::GetAngle), 0);
  // The second line goes from y = 9 to y = -3. A plain atan2 of the differences would give -pi/2,
  // so the positive sign expected here is part of the contract.
  EXPECT_DOUBLE_EQ(*Value(*cross, &Mobj::GetSecondAngle), std::numbers::pi / 2);
  ASSERT_TRUE(cross->GetIntersection());
  EXPECT_EQ(*cross->GetIntersection(), QPointF(4, 0));
  EXPECT_FALSE(Value(*MakeLine2(f, Line2::kParallel2, {{0, 0}, {10, 0}, {4, 9}, {9, 9}}), &Mobj::GetSecondAngle));
}

TEST(Line2Values, KindsTypesAndToolTypes) {
  struct Case {
    int32_t subtype;
    int kind, type;
  };
  // Subtypes 1 and 2 share kind 9 and differ only in their measure type, 11 and 18. A kind alone
  // therefore does not identify the form; the type does, in both directions.
  const Case cases[] = {{0, 8, 10}, {1, 9, 11},  {2, 9, 18},  {3, 14, 23}, {4, 20, 35},
                        {5, 23, 38}, {6, 25, 39}, {7, 27, 40}, {8, 28, 41}};
  MeasureFixture f;
  for (const Case& c : cases) {
    const Line2* o = f.Add<Line2>(c.subtype, QPoint(5, 6));
    EXPECT_EQ(o->GetKind(), c.kind) << c.subtype;
    EXPECT_EQ(o->GetMeasureType(), c.type) << c.subtype;
    EXPECT_EQ(Line2::SubtypeOfToolType(c.type), c.subtype);
    EXPECT_EQ(o->GetHandleCount(), 2) << "the first click places both ends of the first line";
  }
  EXPECT_EQ(Line2::KindOfSubtype(9), -1);
  EXPECT_EQ(Line2::KindOfSubtype(-1), -1);
  EXPECT_EQ(Line2::SubtypeOfToolType(12), -1);
}

TEST(Line2Values, StyleDefaultsOfEachGroup) {
  MeasureFixture f;
  // `d` refers to the fixture's own settings, and the values must be set before the objects are
  // added, since the constructor takes them over. A different colour for each key shows which
  // group a pen came from.
  MeasureTypeDefaults& d = f.state.defaults;
  d[TypeKey::PARALLELANY].cumulative = 1;
  d[TypeKey::PARALLEL].auxPenColor = 0x111111;
  d[TypeKey::VERTICAL].auxPenColor = 0x222222;
  d[TypeKey::PARALLEL4].auxPenColor = 0x333333;
  d[TypeKey::PROFILEDEGREE].penColor = 0x444444;
  struct Case {
    int32_t subtype;
    uint32_t auxColour;
  };
  // Profile degree and flatness take their auxiliary pen from PARALLEL, although the main pen of
  // the profile degree comes from its own key, as the 0x444444 check shows.
  for (const Case& c : {Case{0, 0x111111}, Case{1, 0x222222}, Case{2, 0x222222}, Case{3, 0x333333},
                        Case{4, 0x111111}, Case{5, 0x111111}}) {
    EXPECT_EQ(f.Add<Line2>(c.subtype, QPoint())->logpenx.lopnColor, c.auxColour) << c.subtype;
  }
  EXPECT_EQ(f.Add<Line2>(Line2::kProfileDegree, QPoint())->logpen.lopnColor, 0x444444u);
  const Line2* three = f.Add<Line2>(Line2::kParallel3, QPoint());
  EXPECT_EQ(three->blogpenx, 0) << "the parallel through a point has no auxiliary lines";
  EXPECT_EQ(three->logpenx, LOGPEN{});
  // `cumulative` was set for PARALLELANY alone, so the perpendicular any-point form must keep its
  // flags at 0.
  EXPECT_EQ(f.Add<Line2>(Line2::kParallelAny, QPoint())->optionFlags, Line2::kCumulative);
  EXPECT_EQ(f.Add<Line2>(Line2::kVerticalAny, QPoint())->optionFlags, 0);
}

}  // namespace
}  // namespace kestrix
