/*
 * Checks the point mark from creation to storage, with a fixture that supplies the settings, a
 * layer, a container and the list of notifications received. Most of the work runs one way: a
 * Point is added through the fixture, its fields or the shared settings are changed directly, and
 * the result is read back through the object's own methods. Because the settings are shared state,
 * a later expectation in the same test depends on the changes made before it. The last test takes
 * another way in and builds its objects from record bytes.
 */
#include "point_object.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <limits>

#include "object_record.h"
#include "testing/measure_fixture.h"
#include "testing/point_record_bytes.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

TEST(PointObject, ATheToolMakesItWithTheTypesDefaults) {
  MeasureFixture f;
  TypeDefaults& d = f.state.defaults[TypeKey::POINT];
  // Set before Add, because the point takes its defaults when it is constructed.
  d.len = 6;
  d.penColor = 0x00112233;
  d.labelMix = 0x802;
  const Point* p = f.Add<Point>(QPoint(5, 7));
  EXPECT_EQ(p->len, 6);
  EXPECT_EQ(p->logpen.lopnColor, 0x00112233u);
  EXPECT_EQ(p->labelMix, 0x802u);
  EXPECT_EQ(p->GetMeasureType(), 2);
  EXPECT_EQ(p->GetKind(), 0);
  EXPECT_EQ(p->GetHandleCount(), 1);
  EXPECT_EQ(p->GetHandleCursor(1), Qt::SizeAllCursor);
  ObjectGeometry g;
  p->GetGeometry(g);
  EXPECT_EQ(g.kind, 0);
  EXPECT_EQ(g.points, std::vector<QPoint>{QPoint(5, 7)});
  EXPECT_EQ(g.name, "Pt1");
}

TEST(PointObject, DraggingMovesItInsideTheImageOnly) {
  MeasureFixture f;
  f.RecordNotifications();
  Point* p = f.Add<Point>(QPoint(5, 7));
  // Cleared after Add so that the checks below see the drags alone.
  f.hooked.clear();
  f.container->modified = false;
  // The handle is already at (5, 7), so even a final move neither notifies nor marks the container
  // as modified.
  p->MoveHandle(1, QPoint(5, 7), kKeyFinal);
  EXPECT_TRUE(f.hooked.empty());
  EXPECT_FALSE(f.container->modified) << "nothing redrawn";
  p->MoveHandle(1, QPoint(5, 5), kKeyFinal);
  EXPECT_EQ(p->Position(), QPoint(5, 5));
  EXPECT_EQ(f.hooked.size(), 1u);
  EXPECT_TRUE(f.container->modified);
  p->MoveHandle(1, QPoint(639, 479), kKeyFinal);
  // (700, 500) is limited to the last pixel, (639, 479), where the point already stands.
  p->MoveHandle(1, QPoint(700, 500), kKeyFinal);
  EXPECT_EQ(p->Position(), QPoint(639, 479));
  EXPECT_EQ(p->bounds.right, 639);
}

TEST(PointObject, ItIsHitWithinItsArms) {
  MeasureFixture f;
  Point* p = f.Add<Point>(QPoint(100, 100));
  p->len = 8;
  // With len 8 the hit area runs from 92 to 108 on both axes, borders included, so 108 hits and
  // 109 misses. The corner (92, 108) hits too: the area is the square around the arms, not the
  // arms alone.
  EXPECT_TRUE(p->HitTest(QPoint(108, 100)));
  EXPECT_FALSE(p->HitTest(QPoint(109, 100)));
  EXPECT_TRUE(p->HitTest(QPoint(92, 108)));
  EXPECT_FALSE(p->HitTest(QPoint(100, 91)));
  // The rectangle may come with its corners swapped. Its edges count as inside, but the whole
  // cross must fit: a left edge of 93 leaves out the arm that starts at 92.
  EXPECT_TRUE(p->IsInsideRect(RectI{108, 108, 92, 92}));
  EXPECT_FALSE(p->IsInsideRect(RectI{93, 92, 108, 108}));
  double box[4];
  ASSERT_TRUE(p->GetHandleBox(box, 1));
  EXPECT_EQ(box[0], 92);
  EXPECT_EQ(box[3], 108);
}

TEST(PointObject, ItsLabelShowsTheCoordinates) {
  MeasureFixture f;
  Point* p = f.Add<Point>(QPoint(4000, 6000));
  p->labelMix = 1u << kLabelItemCoordinates;
  // Builds the text anew at each call, so the changes to units and labelMix below show at once.
  const auto label = [&] {
    QString text;
    p->BuildLabelText(text);
    return text;
  };
  EXPECT_EQ(label(), "(4000.00, 6000.00)px");
  f.state.units.CurrentUnit = 3;
  f.container->resolution = 2'000'000;  // 2000 pixels per millimetre
  // 4000 / 2000 = 2.00 and 6000 / 2000 = 3.00.
  EXPECT_EQ(label(), "(2.00, 3.00)mm");
  // Zero drops the unit suffix and leaves the numbers calibrated.
  f.state.defaults.DrawSize_Unit = 0;
  EXPECT_EQ(label(), "(2.00, 3.00)");
  p->labelMix |= 1u << kLabelItemName;
  EXPECT_EQ(label(), "Pt1=(2.00, 3.00)");
  std::vector<std::array<double, 2>> points;
  EXPECT_EQ(p->GetCalibratedPoints(points), 1);
  EXPECT_EQ(points[0][0], 2.0);
  EXPECT_EQ(points[0][1], 3.0);
}

TEST(PointObject, TheLabelSitsAboveTheCross) {
  MeasureFixture f;
  f.container->SetMapping({2, 1, QPoint(5, 5)});
  Point* p = f.Add<Point>(QPoint(10, 20));
  p->len = 4;
  p->labelOffset = QPoint(1, -1);
  QPoint anchor;
  EXPECT_EQ(p->GetLabelAnchor(&anchor), 4u);
  // x is (10 + 1) * 2 = 22 and y is (20 - 4 - 1) * 2 = 30: the offset is in image pixels and
  // scales with the zoom, the arm length lifts the label, and the view origin (5, 5) is not added.
  EXPECT_EQ(anchor, QPoint(22, 30));
  QPoint reference;
  EXPECT_EQ(*p->GetReferencePoint(&reference), QPoint(10, 20));
}

TEST(PointObject, PropertyRowsAndTheirEdits) {
  MeasureFixture f;
  f.RecordNotifications();
  Point* p = f.Add<Point>(QPoint(3, 4));
  p->SetName("abcde");
  CPropertySet set;
  set.mode = CPropertySet::kAppearance | CPropertySet::kCoordinates | CPropertySet::kResults;
  ASSERT_TRUE(p->BuildProperties(set, false));
  std::vector<int> kinds;
  for (const CPropertyRow& r : set.rows) kinds.push_back(r.kind);
  EXPECT_EQ(kinds, (std::vector<int>{23, 17, 38, 0, 2}));
  EXPECT_EQ(set.rows[0].text, "a...");
  EXPECT_EQ(set.rows[1].value, 2);
  EXPECT_EQ(set.rows[1].third, int64_t(p->labelMix));
  EXPECT_EQ(set.rows[3].second, 2);
  EXPECT_EQ(set.rows[3].third, 16);
  ASSERT_EQ(set.valueRows.size(), 1u);
  EXPECT_EQ(set.valueRows[0].name, xlate_qstring("ids_position"));
  EXPECT_EQ(set.valueRows[0].value, "(3, 4)");
  EXPECT_EQ(set.valueRows[0].kind, 12u);
  ASSERT_EQ(set.coordinateRows.size(), 1u);
  EXPECT_EQ(set.coordinateRows[0].point, QPoint(3, 4));

  f.hooked.clear();
  for (CPropertyRow row : set.rows) {
    if (row.kind == 23) continue;
    EXPECT_TRUE(p->ApplyPropertyEdit(row)) << row.kind;
  }
  EXPECT_TRUE(f.hooked.empty()) << "unchanged rows tell nothing";
  CPropertyRow size = set.rows[3];
  size.value = 12;
  EXPECT_TRUE(p->ApplyPropertyEdit(size));
  EXPECT_EQ(p->len, 12);
  ASSERT_EQ(f.hooked.size(), 1u);
  EXPECT_EQ(f.hooked[0].event, kStyleChangedEvent);
  EXPECT_FALSE(p->ApplyPropertyEdit(CPropertyRow{4, {}, {}, 1, 0, 0, {}, {}}));
  CoordinateEntry entry = set.coordinateRows[0];
  // An unchanged point gives false here, while ApplyPropertyEdit above returns true for an
  // unchanged row that it handles.
  EXPECT_FALSE(p->ApplyPointEdit(0, entry));
  entry.point = QPoint(9, 9);
  EXPECT_TRUE(p->ApplyPointEdit(0, entry));
  EXPECT_EQ(p->bounds.right, 9);
}

TEST(PointObject, StoredValuesAtTheLimitsDrawAndHitTestSafely) {
  MeasureFixture f;
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  for (const QPoint at : {QPoint(kMax, kMax), QPoint(kMin, kMin), QPoint(0, 0)}) {
    measure_test::PointRecordFields fields;
    fields.left = fields.right = at.x();
    fields.top = fields.bottom = at.y();
    fields.len = kMax;
    fields.offsetX = kMax;
    fields.offsetY = kMin;
    const std::string bytes = measure_test::PointRecordBytes(22, fields);
    // The span only points into `bytes`, which therefore has to outlive the read.
    std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::unique_ptr<Mobj> o = ReadObjectRecord(data, 22, f.layer);
    ASSERT_NE(o, nullptr);
    Mobj* p = f.layer->AddObject(std::move(o));
    p->labelMix = (1u << kLabelItemCoordinates) | (1u << kLabelItemName);
    // Asks for a hit at the origin only in the pass that places the point there.
    EXPECT_TRUE(p->HitTest(QPoint(0, 0)) || at != QPoint(0, 0));
    EXPECT_TRUE(p->HitTest(at));
    // The result is dropped; the call only has to cope with the extreme coordinates.
    p->IsInsideRect(RectI{kMin, kMin, kMax, kMax});
    for (const int zoom : {1, 16}) {
      QImage image(64, 64, QImage::Format_RGB32);
      QPainter painter(&image);
      p->LayoutLabel({zoom, 1, QPoint(kMax, kMin)});
      p->Draw(painter, {zoom, 1, QPoint(kMax, kMin)}, 0);
      p->DrawHandles(painter, {zoom, 1, {}});
    }
    std::vector<uint8_t> written;
    RecordWriter out(written);
    p->WriteRecord(out, kMin, kMax);
  }
}

}  // namespace
}  // namespace kestrix
