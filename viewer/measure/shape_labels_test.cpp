// The label lines of the rectangle and polygon families, and the statistics the
// rectangle family reads from its container's picture.
#include <gtest/gtest.h>

#include "imaging/dib_fixtures.h"
#include "poly_object.h"
#include "rect_object.h"
#include "testing/measure_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::LabelValueText;
using measure_test::MeasureFixture;

TEST(ShapeLabels, RectangleEllipseAndLineLines) {
  MeasureFixture f;
  // The fixture's defaults are read when a label is formatted, so units and the number of decimals
  // are fixed before the first label is asked for.
  f.state.defaults.DrawSize_Unit = 1;  // units on
  f.state.defaults.Decimal = 1;
  Rect* r = f.Add<Rect>(uint32_t(Rect::kRectangle), QPoint(0, 0));
  r->bounds = {0, 0, 30, 20};
  r->labelMix = 0x200 | 0x8;  // area and perimeter: two items, so each has its caption
  const QStringList lines = LabelValueText(*r).split('\n');
  ASSERT_EQ(lines.size(), 2);
  // The bounds of 30 by 20 give an area of 30 * 20 = 600 and a perimeter of 2 * (30 + 20) = 100.
  // Only the start is compared, which leaves the unit text open.
  EXPECT_TRUE(lines[0].startsWith(xlate_qstring("ids_sheet4") + ": 600.0")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith(xlate_qstring("ids_perimeter") + ": 100.0")) << lines[1].toStdString();
  Rect* e = f.Add<Rect>(uint32_t(Rect::kEllipse), QPoint(0, 0));
  e->bounds = {0, 0, 40, 20};
  e->labelMix = 0x1000;  // the eccentricity alone: no caption, no unit
  // The semi-axes are 20 and 10, so the eccentricity is sqrt(1 - 100 / 400) = sqrt(0.75).
  EXPECT_EQ(LabelValueText(*e), e->FormatNumber(std::sqrt(0.75)));
  Rect* l = f.Add<Rect>(uint32_t(Rect::kLine), QPoint(0, 0));
  l->bounds = {0, 0, 30, 40};
  l->labelMix = 0x4;
  // The length is the diagonal of the bounds, sqrt(30 * 30 + 40 * 40) = 50; a single item stands
  // without a caption.
  EXPECT_TRUE(LabelValueText(*l).startsWith("50.0")) << LabelValueText(*l).toStdString();
  l->labelMix = 0x200;  // an area a line does not have
  EXPECT_TRUE(LabelValueText(*l).isEmpty());
}

TEST(ShapeLabels, HollownessCarriesItsPercentSign) {
  MeasureFixture f;
  f.state.defaults.Decimal = 0;
  Poly* h = f.Add<Poly>(22, QPoint(0, 0), 0u);
  h->points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  h->points2 = {{0, 0}, {5, 0}, {5, 10}, {0, 10}};
  h->labelMix = 0x20000;
  f.state.defaults.DrawSize_Unit = 1;
  // The inner outline covers 5 * 10 = 50 of the outer 10 * 10 = 100, hence 50. The same object is
  // asked again below with units off, so the sign must follow the setting at each call.
  EXPECT_EQ(LabelValueText(*h), "50%");
  f.state.defaults.DrawSize_Unit = 0;
  EXPECT_EQ(LabelValueText(*h), "50");
  Poly* curve = f.Add<Poly>(17, QPoint(0, 0), 0u);
  curve->points = {{0, 0}, {10, 0}, {10, 10}};
  curve->labelMix = 0x8000;
  EXPECT_EQ(LabelValueText(*curve), "10");
}

TEST(ShapeLabels, TheMeanIntensityLineNeedsAPictureAndACompleteShape) {
  MeasureFixture f;
  const Dib picture = fixtures::Grey8Filled(64, 48, 255);
  Rect* r = f.Add<Rect>(uint32_t(Rect::kRectangle), QPoint(2, 2));
  r->bounds = {2, 2, 12, 12};
  r->labelMix = 0x80000;
  r->bComplete = true;
  EXPECT_TRUE(LabelValueText(*r).isEmpty()) << "no picture";
  f.container->statsImage = &picture;
  EXPECT_EQ(LabelValueText(*r), r->FormatNumber(254));
  // Asking for the label fills the object's own stats. Bounds from 2 to 12 count 10 * 10 = 100
  // pixels, so the right and bottom edges are not included.
  EXPECT_EQ(r->stats.count, 100) << "kept";
  Rect* busy = f.Add<Rect>(uint32_t(Rect::kEllipse), QPoint(2, 2));
  busy->bounds = {2, 2, 30, 30};
  RegionStats s;
  EXPECT_FALSE(busy->GetRegionStats(s)) << "still being created";
  busy->bComplete = true;
  ASSERT_TRUE(busy->GetRegionStats(s));
  // An ellipse in 28 by 28 bounds covers about pi * 14 * 14 = 615 pixels; the loose limit does not
  // depend on how edge pixels are counted.
  EXPECT_GT(s.count, 500);
  Rect* line = f.Add<Rect>(uint32_t(Rect::kLine), QPoint(2, 2));
  line->bounds = {2, 2, 30, 30};
  line->bComplete = true;
  EXPECT_FALSE(line->GetRegionStats(s)) << "lines have no region";
  // The container holds a plain pointer to a local that is destroyed before the fixture, so the
  // pointer is cleared first.
  f.container->statsImage = nullptr;
}

TEST(ShapeLabels, APolygonsLabelHangsAtItsFirstPoint) {
  MeasureFixture f;
  f.container->SetMapping(ViewMapping{2, 1, {}});
  Poly* p = f.Add<Poly>(6, QPoint(0, 0), 0u);
  p->points = {{10, 20}, {50, 20}, {30, 60}};
  p->labelOffset = {1, 2};
  QPoint anchor;
  EXPECT_EQ(p->GetLabelAnchor(&anchor), 4u);
  // The offset is added before the mapping scales by two: (10 + 1) * 2 = 22 and (20 + 2) * 2 = 44.
  EXPECT_EQ(anchor, QPoint(22, 44));
}

}  // namespace
}  // namespace kestrix
