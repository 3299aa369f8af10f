/*
 * Tests how measurement objects build, show, place and paint their labels. Each test sets
 * labelMix, label values, settings or selection state directly on a TestShape from its own
 * MeasureFixture, then compares what BuildLabelText, ShowsLabel, LayoutLabel or DrawLabel make of
 * them. The two geometry tests set the container's label font first and call LayoutLabel before
 * reading labelRect, since the box exists only after a layout.
 */
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "testing/measure_fixture.h"
#include "testing/test_shapes.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;
using measure_test::TestShape;

// Bit 11 of labelMix (0x800) puts the object's name into the label.
constexpr uint64_t kName = 1u << 11;

QString LabelOf(const Mobj& o) {
  QString text;
  o.BuildLabelText(text);
  return text;
}

TEST(Labels, NameAndItemsComposeTheText) {
  MeasureFixture f;
  TestShape* o = f.Add<TestShape>(3, 1);  // an angle: prefix "A"
  o->labelMix = kName;
  EXPECT_EQ(LabelOf(*o), "A1");
  // Bit 2 selects labelValue. A name with a single item is joined to it by "=" and the item gets
  // no caption.
  o->labelMix = kName | (1u << 2);
  o->labelValue = "12.34";
  EXPECT_EQ(LabelOf(*o), "A1=12.34");
  // With bit 9 adding a second item, the name moves to a line of its own and each item gets a
  // caption, so that the two values can be told apart.
  o->labelMix = kName | (1u << 2) | (1u << 9);
  o->secondLabelValue = "5.67";
  EXPECT_EQ(LabelOf(*o), QString("A1\n%1: 12.34\n%2: 5.67").arg(xlate_qstring("ids_sheet5"), xlate_qstring("ids_sheet4")));
  // A single item without the name is the bare value, with neither caption nor "=".
  o->labelMix = 1u << 2;
  o->secondLabelValue.reset();
  EXPECT_EQ(LabelOf(*o), "12.34");
  o->labelMix = 0;
  EXPECT_EQ(LabelOf(*o), "");
  EXPECT_FALSE(o->ShowsLabel());
}

TEST(Labels, ScriptResultsCarryTheirUnits) {
  MeasureFixture f;
  f.state.units.CurrentUnit = 3;
  f.container->resolution = 1000;
  f.state.presets.CustomColumnList = std::vector<CustomColumnType>{{"col", "Gap", false}};
  f.state.presets.CustomCalculationList = std::vector<CustomCalculation>{};
  const std::vector<std::pair<ValueKind, QString>> kinds = {{ValueKind::kLength, "mm"},
                                                            {ValueKind::kAngle, xlate_qstring("ids_anglesym1")},
                                                            {ValueKind::kArea, "mm" + xlate_qstring("ids_square")},
                                                            {ValueKind::kPercent, "%"}};
  TestShape* o = f.Add<TestShape>(3, 1);
  for (size_t i = 0; i < kinds.size(); ++i) {
    CustomCalculation c;
    c.guid = "g" + std::to_string(i);
    c.kind = kinds[i].first;
    c.objectType = 3;
    // The calculations take columns 5 to 8. Only the first also names a custom column, so its
    // cached value is keyed by "col" and the others by their built-in number. The value is i + 1,
    // which makes "g2" show 3.
    c.column = int32_t(i + 5);
    if (i == 0) c.customColumn = "col";
    f.state.presets.CustomCalculationList->push_back(c);
    o->valueCache[i == 0 ? ColumnKey::Custom("col") : ColumnKey::BuiltIn(int32_t(i + 5))] = {QString::number(i + 1), {}};
  }
  o->labelKeys = {"g2"};
  EXPECT_EQ(LabelOf(*o), "3" + kinds[2].second) << "one key alone: no caption";
  // DrawSize_Space puts a space between number and unit.
  f.state.defaults.DrawSize_Space = 1;
  EXPECT_EQ(LabelOf(*o), "3 " + kinds[2].second);
  // The keys are out of order and one is unknown. The label shows g0, g1 and g3 and drops
  // "absent". The space stands before "mm" only: the angle sign and the percent sign stay attached
  // to their numbers.
  o->labelKeys = {"g3", "g0", "g1", "absent"};
  // Definition order, captions from the custom column or the built-in title.
  const QString expected = QString("Gap: 1 %1\n%2: 2%3\n%4: 4%").arg(kinds[0].second, xlate_qstring("ids_angle"), kinds[1].second,
                                                                     xlate_qstring("ids_sheet8"));
  EXPECT_EQ(LabelOf(*o), expected);
  // Without units the separating space goes as well, though DrawSize_Space is still set.
  f.state.defaults.DrawSize_Unit = 0;
  EXPECT_EQ(LabelOf(*o), QString("Gap: 1\n%1: 2\n%2: 4").arg(xlate_qstring("ids_angle"), xlate_qstring("ids_sheet8")));
}

TEST(Labels, HideMovingHidesTheLabelOnlyWhileTheObjectIsBusy) {
  MeasureFixture f;
  TestShape* o = f.Add<TestShape>(3, 1);
  o->labelMix = kName;
  f.state.defaults.HideMoving = 1;
  EXPECT_TRUE(o->ShowsLabel());
  // Being selected is not enough: the object is busy through the selection only while a move drag
  // is running. Clearing selectDragging alone brings the label back below.
  f.container->selection.selected = {o};
  f.services.tools.selectDragging = true;
  f.services.tools.selectMode = kSelectDragMove;
  EXPECT_TRUE(o->IsBusy());
  EXPECT_FALSE(o->ShowsLabel());
  f.services.tools.selectDragging = false;
  EXPECT_TRUE(o->ShowsLabel());
  // An object held by a building tool is busy too, here with no drag running.
  f.services.tools.building[5] = o;
  EXPECT_FALSE(o->ShowsLabel());
  f.state.defaults.HideMoving = 0;
  EXPECT_TRUE(o->ShowsLabel());
  TestShape* text = f.Add<TestShape>(9, 7);
  // Every label bit is set and HideMoving is off, so only the object's type can be what hides the
  // label.
  text->labelMix = ~uint64_t(0);
  text->SetName("T");
  EXPECT_FALSE(text->ShowsLabel()) << "text objects never show a label";
}

TEST(Labels, LongTextsAreCutAt255Characters) {
  MeasureFixture f;
  TestShape* o = f.Add<TestShape>(3, 1);
  o->labelMix = 1u << 2;
  o->labelValue = QString(300, QLatin1Char('x'));
  EXPECT_EQ(LabelOf(*o).size(), 255);
}

TEST(Labels, BoxesSitAtTheAnchorByTheirCode) {
  MeasureFixture f;
  f.container->labelFont = QFont(QStringLiteral("DejaVu Sans"), 11);
  // A scale of one with an offset: the anchor (100, 200) lands at (130, 240).
  f.container->SetMapping({1, 1, QPoint(30, 40)});
  TestShape* o = f.Add<TestShape>(3, 1);
  o->labelMix = kName;
  o->anchor = QPoint(100, 200);
  const QSize size = MeasureTextDWrite("A1", f.container->labelFont);
  ASSERT_GT(size.height(), 0);
  struct Case {
    uint32_t code;
    int top, bottom;
  };
  // Code 1 hangs the box below the anchor, 4 sets it above, and 7 centres it; the left edge stays
  // on the anchor in all three. The halves use integer division, so a height of 15 is expected to
  // give 193 to 207 before the offset.
  for (const Case& c : {Case{1, 200, 200 + size.height()}, Case{4, 200 - size.height(), 200},
                        Case{7, 200 - size.height() / 2, 200 + size.height() / 2}}) {
    o->anchorCode = c.code;
    o->LayoutLabel(f.container->Mapping());
    EXPECT_EQ(o->labelRect.left, 130) << c.code;
    EXPECT_EQ(o->labelRect.right, 130 + size.width()) << c.code;
    EXPECT_EQ(o->labelRect.top, c.top + 40) << c.code;
    EXPECT_EQ(o->labelRect.bottom, c.bottom + 40) << c.code;
  }
  o->anchorCode = 0;
  o->LayoutLabel(f.container->Mapping());
  EXPECT_EQ(o->labelRect.right, o->labelRect.left) << "code 0: no label";
}

TEST(Labels, ASelectedLabelIsFramedByADottedBlueLine) {
  MeasureFixture f;
  f.container->labelFont = QFont(QStringLiteral("DejaVu Sans"), 11);
  TestShape* o = f.Add<TestShape>(3, 1);
  o->labelMix = kName;
  o->anchor = QPoint(20, 20);
  // Black text on a white image leaves the frame as the only source of pure blue pixels.
  o->labelColor = 0x000000;
  const ViewMapping mapping = f.container->Mapping();
  o->LayoutLabel(mapping);
  const RectI box = o->labelRect;
  // Draws the label on a fresh image and counts the pure blue pixels either on the outline of the
  // box or strictly inside it.
  const auto blueCount = [&](bool border) {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    o->DrawLabel(painter, mapping, 0);
    // Painting has to be finished before the image's pixels are read.
    painter.end();
    int blue = 0;
    for (int y = box.top; y <= box.bottom; ++y) {
      for (int x = box.left; x <= box.right; ++x) {
        const bool onBorder = x == box.left || x == box.right || y == box.top || y == box.bottom;
        if (onBorder == border && image.pixel(x, y) == qRgb(0, 0, 255)) ++blue;
      }
    }
    return blue;
  };
  EXPECT_EQ(blueCount(true), 0) << "not selected";
  f.container->selection.selected = {o};
  // The whole outline has about twice the width plus twice the height in pixels, so a dotted one
  // passes half the width with room to spare.
  EXPECT_GT(blueCount(true), (box.right - box.left) / 2) << "dotted: about half the border";
  EXPECT_EQ(blueCount(false), 0);
}

}  // namespace
}  // namespace kestrix
