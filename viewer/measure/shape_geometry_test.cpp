/*
 * Checks the shared geometry with figures that can be worked out by hand, including degenerate
 * input and coordinates whose squares exceed 32 bits. Two further groups use the measure fixture:
 * one looks at the label keys a new point takes from the preset lists, the other at the tool
 * states that make an object busy. Those tests change the fixture's state step by step, so the
 * order of their statements matters.
 */
#include "shape_geometry.h"

#include <gtest/gtest.h>

#include <numbers>

#include "point_object.h"
#include "testing/measure_fixture.h"
#include "testing/test_shapes.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;
using measure_test::TestShape;

TEST(Ellipses, FivePointsGiveTheirEllipse) {
  // Four points are the ends of the axes. The fifth fits as well: 6² / 100 + 4² / 25 = 0.36 + 0.64
  // = 1.
  const std::optional<EllipseResult> e =
      FitEllipseFivePoints({QPoint(0, 10), QPoint(20, 10), QPoint(10, 5), QPoint(10, 15), QPoint(16, 14)});
  ASSERT_TRUE(e);
  EXPECT_NEAR(e->centre.x(), 10, 1e-9);
  EXPECT_NEAR(e->centre.y(), 10, 1e-9);
  EXPECT_NEAR(e->a, 10, 1e-9);
  EXPECT_NEAR(e->b, 5, 1e-9);
  // An axis has no heading, so directions that differ by half a turn are equal. For the same
  // reason either focus may come first, and the checks below use a distance and a sum.
  EXPECT_NEAR(std::remainder(e->theta, std::numbers::pi), 0, 1e-9);
  EXPECT_NEAR(std::fabs(e->focus1.x() - 10), 8.660254, 1e-6);
  EXPECT_NEAR(e->focus1.x() + e->focus2.x(), 20, 1e-9);
  EXPECT_NEAR(e->focus1.y(), 10, 1e-9);
}

TEST(Ellipses, DegenerateFivePointSetsGiveNone) {
  EXPECT_FALSE(FitEllipseFivePoints({QPoint(0, 0), QPoint(1, 1), QPoint(2, 2), QPoint(3, 3), QPoint(5, 0)}))
      << "four on one line";
  // The repeated (5, 7) leaves fewer than five independent rows.
  EXPECT_FALSE(FitEllipseFivePoints({QPoint(0, 0), QPoint(10, 0), QPoint(20, 0), QPoint(5, 7), QPoint(5, 7)}));
  // A hyperbola x·y = 4 through five of its points: not an ellipse.
  EXPECT_FALSE(FitEllipseFivePoints({QPoint(1, 4), QPoint(2, 2), QPoint(4, 1), QPoint(-1, -4), QPoint(-2, -2)}));
}

TEST(Ellipses, ACircleHasNoDirectionAndGivesNone) {
  // x² + y² = 25: the solve gives A = C and B = 0 exactly.
  EXPECT_FALSE(FitEllipseFivePoints({QPoint(5, 0), QPoint(-5, 0), QPoint(0, 5), QPoint(0, -5), QPoint(3, 4)}));
}

TEST(Ellipses, MosaicCoordinatesAreFormedExactly) {
  const std::array<double, 5> row = FivePointMatrixRow(QPoint(60000, 60001));
  // 60000² is above the largest 32-bit signed value, 2,147,483,647, yet a double holds it exactly,
  // so equality can be asked for.
  EXPECT_EQ(row[0], 3'600'000'000.0);
  EXPECT_EQ(row[1], 3'600'060'000.0);
  EXPECT_EQ(row[2], 3'600'120'001.0);
  EXPECT_EQ(row[3], 60000.0);
  EXPECT_EQ(row[4], 60001.0);
  // This is the ellipse of the first test moved by 59,990 in both directions. The solve loses
  // digits at such coordinates, hence the wider tolerance.
  const std::optional<EllipseResult> e = FitEllipseFivePoints(
      {QPoint(59990, 60000), QPoint(60010, 60000), QPoint(60000, 59995), QPoint(60000, 60005), QPoint(60006, 60004)});
  ASSERT_TRUE(e);
  EXPECT_NEAR(e->centre.x(), 60000, 1e-3);
  EXPECT_NEAR(e->a, 10, 1e-3);
  EXPECT_NEAR(e->b, 5, 1e-3);
}

TEST(Ellipses, ThreeCornersGiveTheBoxsEllipse) {
  const std::optional<EllipseResult> e = EllipseFromThreePoints(QPoint(0, 0), QPoint(40, 0), QPoint(40, 20));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->centre, QPointF(20, 10));
  EXPECT_EQ(e->a, 20);
  EXPECT_EQ(e->b, 10);
  EXPECT_EQ(e->theta, 0);
  // The foci lie sqrt(20² - 10²), about 17.32, from the centre.
  EXPECT_NEAR(e->focus1.x(), 20 + 17.320508, 1e-6);
  EXPECT_NEAR(e->focus2.x(), 20 - 17.320508, 1e-6);
  EXPECT_EQ(e->focus1.y(), 10);
  // The second side is the longer one here, so the semi-axes 5 and 20 change places and the
  // direction turns from 0 to a quarter turn.
  const std::optional<EllipseResult> tall = EllipseFromThreePoints(QPoint(0, 0), QPoint(10, 0), QPoint(10, 40));
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->a, 20);
  EXPECT_NEAR(tall->theta, std::numbers::pi / 2, 1e-12);
  // Either side of length zero is refused, first A-B and then B-C.
  EXPECT_FALSE(EllipseFromThreePoints(QPoint(3, 3), QPoint(3, 3), QPoint(9, 9)));
  EXPECT_FALSE(EllipseFromThreePoints(QPoint(0, 3), QPoint(3, 3), QPoint(3, 3)));
}

TEST(Projection, ASegmentMovesOntoTheParallelThroughAPoint) {
  using P = std::array<QPointF, 2>;
  EXPECT_EQ(ProjectSegmentOntoParallel(QPoint(0, 0), QPoint(10, 0), QPoint(3, 5)), (P{QPointF(0, 5), QPointF(10, 5)}));
  EXPECT_EQ(ProjectSegmentOntoParallel(QPoint(2, 0), QPoint(2, 10), QPoint(7, 3)), (P{QPointF(7, 0), QPointF(7, 10)}));
  // The parallel through (0, 10) is y = x + 10. The perpendicular from (0, 0) is y = -x and meets
  // it at (-5, 5); the one from (10, 10) meets it at (5, 15).
  const P slanted = ProjectSegmentOntoParallel(QPoint(0, 0), QPoint(10, 10), QPoint(0, 10));
  EXPECT_NEAR(slanted[0].x(), -5, 1e-12);
  EXPECT_NEAR(slanted[0].y(), 5, 1e-12);
  EXPECT_NEAR(slanted[1].x(), 5, 1e-12);
  EXPECT_NEAR(slanted[1].y(), 15, 1e-12);
}

TEST(PerpendicularGuide, TheNearerSideEndsTheGuideForBothSlopes) {
  const RectI clip{0, 0, 100, 100};
  using G = std::array<QPoint, 3>;
  // The perpendicular is x + y = 80. It meets the left edge at (0, 80) before the bottom line at
  // (-20, 100), and the top at (80, 0) before the right line at (100, -20).
  EXPECT_EQ(PerpendicularGuidePoints(clip, QPoint(30, 50), QPoint(20, 40), 0),
            (G{QPoint(0, 80), QPoint(30, 50), QPoint(80, 0)}));
  // With the other slope the line is y = x + 20, which leaves through the left edge and the
  // bottom.
  EXPECT_EQ(PerpendicularGuidePoints(clip, QPoint(30, 50), QPoint(40, 40), 0),
            (G{QPoint(0, 20), QPoint(30, 50), QPoint(80, 100)}));
  EXPECT_EQ(PerpendicularGuidePoints(clip, QPoint(20, 40), QPoint(30, 50), 1),
            (G{QPoint(0, 80), QPoint(30, 50), QPoint(80, 0)}))
      << "through the second end";
  EXPECT_FALSE(PerpendicularGuidePoints(clip, QPoint(0, 5), QPoint(10, 5), 0));
  EXPECT_FALSE(PerpendicularGuidePoints(clip, QPoint(5, 0), QPoint(5, 10), 0));
}

TEST(DefaultLabelKeys, NewObjectsTakeTheShownCalculationsOfTheirType) {
  MeasureFixture f;
  f.state.defaults[TypeKey::POINT].labelMix = 2;
  // Makes a new point at each call, so the result reflects the lists as they stand at that moment.
  const auto keysOfNewPoint = [&] { return Point(f.state, QPoint(1, 1)).labelKeys; };
  EXPECT_TRUE(keysOfNewPoint().empty()) << "no lists";
  f.state.presets.CustomCalculationList = std::vector<CustomCalculation>(4);
  const std::array<std::pair<const char*, int>, 4> calcs = {{{"a", 2}, {"b", 3}, {"c", 2}, {"d", 2}}};
  for (size_t i = 0; i < calcs.size(); ++i) {
    (*f.state.presets.CustomCalculationList)[i].guid = calcs[i].first;
    (*f.state.presets.CustomCalculationList)[i].objectType = calcs[i].second;
  }
  EXPECT_TRUE(keysOfNewPoint().empty()) << "no type label defaults";
  f.state.presets.TypeLabelDefaultsList = std::vector<TypeLabelDefaults>{
      {"line", {5}, {{"a", true}}},
      {"point", {2}, {{"d", true}, {"a", true}, {"b", true}, {"c", false}}},
      {"point-too", {2}, {{"c", true}}}};
  // Of the enabled items, b is dropped because its calculation has object type 3, while c has type
  // 2 but is switched off. The group lists d before a, and the result still follows the list of
  // calculations.
  EXPECT_EQ(keysOfNewPoint(), (std::vector<std::string>{"a", "d"})) << "calculation order, first group only";
  (*f.state.presets.TypeLabelDefaultsList)[1].label = {{"a", false}, {"d", false}};
  // The later group for the same type has c enabled, but it does not step in for the first.
  EXPECT_TRUE(keysOfNewPoint().empty()) << "a group with no enabled item";
}

TEST(Busy, ToolsAndSelectionDragsMakeAnObjectBusy) {
  MeasureFixture f;
  Point* p = f.Add<Point>(QPoint(1, 1));
  ToolState& tools = f.services.tools;
  EXPECT_FALSE(p->IsBusy());
  tools.building[20] = p;
  EXPECT_TRUE(p->IsBusy());
  // Each state is undone before the next is set, so every check rests on one cause.
  tools.building[20] = nullptr;
  tools.tracked = p;
  EXPECT_TRUE(p->IsBusy());
  tools.tracked = nullptr;
  tools.selectDragging = true;
  for (const int mode : {1, 2, 3, 4, 5}) {
    tools.selectMode = mode;
    // The round before left the point selected; without clearing, the check for an unselected
    // point would fail in modes 3 to 5 or test nothing.
    f.container->selection.selected.clear();
    EXPECT_FALSE(p->IsBusy()) << mode;
    f.container->selection.selected = {p};
    // A selection drag makes a selected object busy in modes 2, 3 and 4 only.
    EXPECT_EQ(p->IsBusy(), mode >= 2 && mode <= 4) << mode;
  }
}

}  // namespace
}  // namespace kestrix
