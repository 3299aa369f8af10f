// The two-line objects' value labels, auxiliary lines and property rows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "line2_object.h"
#include "testing/line2_shapes.h"
#include "testing/measure_fixture.h"
#include "value_units.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MakeLine2;
using measure_test::MeasureFixture;


QImage Blank() {
  QImage image(400, 400, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so it must be filled before two pictures can be compared.
  image.fill(Qt::white);
  return image;
}

// What the object's own value labels draw.
QImage ValueLabels(Line2& o, const ViewMapping& m) {
  QImage image = Blank();
  QPainter painter(&image);
  // The lines themselves are not drawn, so the picture can be matched against a lone label from
  // TextAt.
  o.DrawValueLabels(painter, m, 0, 0);
  return image;
}

// `text` drawn as a label at `anchor`.
QImage TextAt(const Line2& o, const ViewMapping& m, QPoint anchor, uint32_t code, const QString& text) {
  QImage image = Blank();
  QPainter painter(&image);
  // Expected pictures come from the object's own label routine, so font and colours match and a
  // difference means another text or place.
  o.DrawTextLabel(painter, m, anchor, code, text, false);
  return image;
}

TEST(Line2Labels, DistanceLabelWithAndWithoutItsValue) {
  MeasureFixture f;
  const ViewMapping m = f.container->Mapping();
  Line2* o = MakeLine2(f, Line2::kParallel2, {{100, 100}, {200, 100}, {100, 130}, {200, 130}});
  o->SetName(QStringLiteral("L1"));
  // The expected text goes through the same formatting and unit calls, so the test does not depend
  // on the number of decimals or the unit.
  QString distance = o->FormatNumber(30);
  AppendLengthUnit(distance, false, f.state);

  o->labelMix = Line2::kLabelName | Line2::kLabelDistance;
  const QImage named = ValueLabels(*o, m);
  // The dimension line runs from the first line's middle (150, 100) to its foot (150, 130), which
  // puts its midpoint at (150, 115).
  EXPECT_EQ(named, TextAt(*o, m, {150, 115}, 7, QStringLiteral("L1=") + distance)) << "at the dimension line's midpoint";
  // Without this, two empty pictures would pass as equal.
  EXPECT_NE(named, Blank());

  o->labelMix = Line2::kLabelName | Line2::kLabelLength;
  EXPECT_EQ(ValueLabels(*o, m), TextAt(*o, m, {150, 115}, 7, QStringLiteral("L1"))) << "the name alone";

  o->labelMix = Line2::kLabelDistance;
  // The first line is horizontal, so the 40 moves the dimension line to x = 190 and leaves the
  // label's y at 115.
  o->secondOffset = QPoint(40, 0);
  EXPECT_EQ(ValueLabels(*o, m), TextAt(*o, m, {190, 115}, 7, distance)) << "slid along the first line";

  int part = -1;
  // The point lies between y = 100 and y = 130 on the line x = 190.
  EXPECT_TRUE(o->HitTestLabel(QPoint(190, 122), &part)) << "on the slid dimension line";
  EXPECT_EQ(part, 1);
  EXPECT_FALSE(o->HitTestLabel(QPoint(120, 60), &part));

  Line2* perpendicular = MakeLine2(f, Line2::kVertical4P, {{100, 100}, {200, 100}, {150, 150}, {150, 300}});
  perpendicular->labelMix = Line2::kLabelLength;
  perpendicular->LayoutLabel(m);
  EXPECT_FALSE(IsEmpty(perpendicular->labelRect));
  EXPECT_FALSE(IsEmpty(perpendicular->secondLabelRect)) << "the second length has a label of its own";
  // The reset has to clear the second rectangle too, or a label no longer drawn could still be
  // found there.
  perpendicular->ResetValueLabelRects();
  EXPECT_TRUE(IsEmpty(perpendicular->secondLabelRect));
}

TEST(Line2Labels, CombinedLabelItems) {
  MeasureFixture f;
  Line2* degree = MakeLine2(f, Line2::kProfileDegree, {{0, 0}, {8, 0}, {0, 5}, {6, 13}});
  degree->labelMix = Line2::kLabelProfileDegree;
  // The lengths are 8 and sqrt(6*6 + 8*8) = 10. Their difference of 2 is taken over 10, since over
  // 8 it would read 25%.
  EXPECT_EQ(measure_test::LabelValueText(*degree), QStringLiteral("20.00%"));
  Line2* any = MakeLine2(f, Line2::kVerticalAny, {{0, 0}, {100, 0}, {30, 40}});
  // The mean is asked for as well, but GetMeanSegmentLength needs four list entries and there are
  // three, so the length stands by itself.
  any->labelMix = Line2::kLabelMeanDistance | Line2::kLabelLength;
  QString length = any->FormatNumber(100);
  AppendLengthUnit(length, false, f.state);
  EXPECT_EQ(measure_test::LabelValueText(*any), xlate_qstring("ids_sheet5") + QStringLiteral(": ") + length)
      << "one measured point has no mean";
  EXPECT_TRUE(any->UsesSingleLabel());
  EXPECT_FALSE(MakeLine2(f, Line2::kParallel2, {{0, 0}, {8, 0}})->UsesSingleLabel());
}

TEST(Line2Drawing, AuxiliaryLineJoinsTheCrossingToTheFirstLine) {
  MeasureFixture f;
  Line2* o = MakeLine2(f, Line2::kVertical4P, {{100, 100}, {200, 100}, {250, 150}, {250, 300}});
  // With no label parts chosen, no text can cover the pixels read below.
  o->labelMix = 0;
  o->blogpenx = 1;
  // The low byte of these colour values is red, the reverse of qRgb.
  o->logpenx = LOGPEN{0, 1, 0, 0x00FF00};  // green
  o->logpen = LOGPEN{0, 1, 0, 0x0000FF};   // red
  QImage image = Blank();
  QPainter painter(&image);
  o->Draw(painter, f.container->Mapping(), 0);
  // The painter is ended before the pixels are read, so that all drawing is in the image.
  painter.end();
  EXPECT_EQ(image.pixel(150, 100), qRgb(255, 0, 0)) << "the first line";
  // The crossing is the foot of (250, 150) on the first line, (250, 100), which lies 50 pixels
  // past that line's end. The auxiliary line bends there, so each leg is sampled at its middle.
  EXPECT_EQ(image.pixel(225, 100), qRgb(0, 255, 0)) << "from the end of the first line to the crossing";
  EXPECT_EQ(image.pixel(250, 125), qRgb(0, 255, 0)) << "from the crossing to the second line";
  // Nothing may run on past the outer ends of the two lines.
  EXPECT_EQ(image.pixel(90, 100), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(250, 320), qRgb(255, 255, 255));
}

// Rows are matched by translated name. The result points into the set, so it is good only while
// the set lives and its rows are not changed. It is null when no row has the name.
const ResultRow* FindRow(const CPropertySet& set, const char* key) {
  for (const ResultRow& row : set.valueRows) {
    if (row.name == xlate_qstring(key)) return &row;
  }
  return nullptr;
}

bool HasStyleRow(const CPropertySet& set, int kind) {
  return std::any_of(set.rows.begin(), set.rows.end(), [kind](const CPropertyRow& r) { return r.kind == kind; });
}

TEST(Line2Properties, RowsByForm) {
  MeasureFixture f;
  struct Case {
    int32_t subtype;
    bool auxiliary, cumulative;
    const char* valueKey;  // a row the form shows
    const char* absentKey;  // and one it does not
  };
  const Case cases[] = {
      {Line2::kParallel2, true, false, "ids_sheet9", "ids_ttldistance"},
      {Line2::kVertical4P, true, false, "ids_foot", "ids_sheet9"},
      {Line2::kParallel4, true, false, "ids_sheet9", "ids_sheet5"},
      {Line2::kProfileDegree, false, false, "ids_pdegree", "ids_slope"},
      {Line2::kFlatnessRatio, false, false, "ids_fratio", "ids_slope"},
      {Line2::kParallelAny, true, true, "ids_segdistance", "ids_sheet5"},
      {Line2::kParallel3, false, false, "ids_sheet9", "ids_sheet5"},
      {Line2::kVerticalAny, true, false, "ids_ttldistance", "ids_sheet9"},
  };
  for (const Case& c : cases) {
    std::vector<QPoint> pts = {{100, 100}, {200, 100}, {100, 150}, {200, 150}, {100, 190}, {200, 190}, {100, 230}, {200, 230}};
    // Each form needs its full number of points, as incomplete objects have no distance or lengths
    // to show. For the open-ended forms, four entries mean a base line and two measured points.
    pts.resize(c.subtype == Line2::kParallel4 ? 8 : c.subtype == Line2::kParallel3 ? 3 : 4);
    Line2* o = MakeLine2(f, c.subtype, pts);
    CPropertySet set;
    set.mode = CPropertySet::kAppearance | CPropertySet::kResults | CPropertySet::kCoordinates;
    o->BuildProperties(set, false);
    // The two numbers are row kinds: 12 marks the auxiliary line rows and 34 the cumulative
    // switch.
    EXPECT_EQ(HasStyleRow(set, 12), c.auxiliary) << c.subtype;
    EXPECT_EQ(HasStyleRow(set, 34), c.cumulative) << c.subtype;
    EXPECT_NE(FindRow(set, c.valueKey), nullptr) << c.subtype << " " << c.valueKey;
    EXPECT_EQ(FindRow(set, c.absentKey), nullptr) << c.subtype << " " << c.absentKey;
  }
  const ResultRow* list = nullptr;
  Line2* any = MakeLine2(f, Line2::kParallelAny, {{0, 0}, {100, 0}, {30, 40}});
  CPropertySet set;
  set.mode = CPropertySet::kResults;
  any->BuildProperties(set, false);
  list = FindRow(set, "ids_segdistance");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->kind, 15u);
  // The row carries the object itself, so the distances are read from it and are not stored as
  // text in the row.
  EXPECT_EQ(list->object, any) << "the list row reads the per-point distances";
}

TEST(Line2Properties, SlopesOfThePerpendiculars) {
  MeasureFixture f;
  // The set dies when the lambda ends, so the value is returned as a string of its own and not as
  // a pointer to the row.
  const auto slopes = [&f](std::vector<QPoint> pts) {
    CPropertySet set;
    set.mode = CPropertySet::kResults;
    MakeLine2(f, Line2::kVertical4P, std::move(pts))->BuildProperties(set, false);
    const ResultRow* row = FindRow(set, "ids_slope");
    return row != nullptr ? row->value : QStringLiteral("(none)");
  };
  // An upright line has no finite slope and gets the text for no value, while its level partner
  // gives 0.00.
  EXPECT_EQ(slopes({{100, 100}, {100, 200}, {50, 150}, {150, 150}}), QStringLiteral("NA, 0.00"));
  EXPECT_EQ(slopes({{100, 100}, {200, 100}, {150, 150}, {150, 300}}), QStringLiteral("0.00, ") + xlate_qstring("ids_na"));
  // Image y grows downwards, so the line from (0, 0) to (10, 10) falls on screen and its slope is
  // -1.
  EXPECT_EQ(slopes({{0, 0}, {10, 10}, {0, 10}, {10, 0}}), QStringLiteral("-1.00, 1.00"));
}

TEST(Line2Properties, EditsNotifyThePanes) {
  MeasureFixture f;
  f.RecordNotifications();
  Line2* o = MakeLine2(f, Line2::kParallelAny, {{0, 0}, {100, 0}, {30, 40}, {60, 80}});
  // The type's defaults may switch the cumulative option on, so it is cleared to make the first
  // edit a real change.
  o->optionFlags = 0;
  // Hands back the notices since the last call and empties the whole record, so each check sees
  // the effect of one edit.
  const auto events = [&f] {
    std::vector<int> out;
    for (const auto& call : f.panes.calls) {
      if (call.what == "notify") out.push_back(call.value);
    }
    f.panes.calls.clear();
    return out;
  };
  events();  // the layer's own notice of the new object
  double before = 0, after = 0;
  // Segment 1 runs to (60, 80). It is measured from the parallel through the point before it,
  // giving 80 - 40 = 40, and from the base at y = 0 once the option is on, giving 80.
  o->GetSegmentLength(1, before);
  EXPECT_TRUE(o->ApplyPropertyEdit(CPropertyRow{34, {}, {}, 1, 0, 0, {}, {}}));
  EXPECT_EQ(events(), (std::vector<int>{13, 20}));
  o->GetSegmentLength(1, after);
  EXPECT_DOUBLE_EQ(before, 40);
  EXPECT_DOUBLE_EQ(after, 80);
  // Setting the value it already has still counts as handled, but must raise no notice.
  EXPECT_TRUE(o->ApplyPropertyEdit(CPropertyRow{34, {}, {}, 1, 0, 0, {}, {}}));
  EXPECT_EQ(events(), std::vector<int>{}) << "unchanged";
  // A colour changes the drawing but no measured value, so one of the two notices above is
  // missing.
  EXPECT_TRUE(o->ApplyPropertyEdit(CPropertyRow{14, {}, {}, 0x123456, 0, 0, {}, {}}));
  EXPECT_EQ(o->logpenx.lopnColor, 0x123456u);
  EXPECT_EQ(events(), std::vector<int>{13});
  // An edit whose kind the form does not handle answers false.
  EXPECT_FALSE(o->ApplyPropertyEdit(CPropertyRow{36, {}, {}, 1, 0, 0, {}, {}}));
  Line2* three = MakeLine2(f, Line2::kParallel3, {{0, 0}, {100, 0}, {30, 40}});
  EXPECT_FALSE(three->ApplyPropertyEdit(CPropertyRow{28, {}, {}, 1, 0, 0, {}, {}}));
}

}  // namespace
}  // namespace kestrix
