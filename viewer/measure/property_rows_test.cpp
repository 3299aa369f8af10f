/*
 * Checks the shortened name texts, which property edits notify, the rows built for slopes, angles
 * and extents, and the labels of combinations. Edits are judged by the number of entries in the
 * fixture's `hooked` list, and built rows by the contents of a CPropertySet that is emptied
 * between groups. Settings are changed through the fixture's state, and the next call must follow
 * them. The combination tests push a CCombination into the layer and then work on the stored
 * element, because push_back copies it.
 */
#include "property_rows.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <numbers>

#include "point_object.h"
#include "testing/measure_fixture.h"
#include "testing/test_shapes.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;
using measure_test::TestShape;

TEST(PropertyRowTexts, AbbreviationKeepsShortTextsAndWholeCharacters) {
  // One character in two 16-bit units. With "bcde" it makes five characters and is shortened; with
  // "bc" it makes three in four units and stays whole.
  const QString pair = QString::fromUtf16(u"\U0001F600");
  const std::vector<std::pair<QString, QString>> cases = {
      {"abcde", "a..."}, {"ab", "ab"}, {"", "..."}, {"abcd", "abcd"},
      {pair + "bcde", pair + "..."}, {pair + "bc", pair + "bc"}, {"  ", "  "}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(AbbreviateText(text, false), expected) << text.toStdString();
  EXPECT_EQ(AbbreviateText("  ", true), "...");
  EXPECT_EQ(AbbreviateText(" Sample ", true), "S...");
}

TEST(PropertyRowEdits, OnlyChangesTellThePanes) {
  MeasureFixture f;
  f.RecordNotifications();
  TestShape* o = f.Add<TestShape>(6, 3);
  // Adding the shape may notify as well, so the list is emptied to count edits only.
  f.hooked.clear();
  const CPropertyRow fillOn{4, {}, {}, 1, 0, 0, {}, {}};
  EXPECT_TRUE(o->ApplyFillEdit(fillOn));
  // The 7 is stored as 1, which the fill already is, so the count below stays at one.
  EXPECT_TRUE(o->ApplyFillEdit(CPropertyRow{4, {}, {}, 7, 0, 0, {}, {}})) << "any nonzero value is on";
  EXPECT_EQ(o->bBrush, 1);
  EXPECT_EQ(f.hooked.size(), 1u);
  CPropertySet set;
  o->AddLabelItemsRow(set);
  // The row goes back exactly as it was built; only the new key further down makes it a change.
  EXPECT_TRUE(o->ApplyLabelItemsEdit(set.rows[0]));
  EXPECT_EQ(f.hooked.size(), 1u) << "unchanged items and keys";
  set.rows[0].keys = {"k"};
  EXPECT_TRUE(o->ApplyLabelItemsEdit(set.rows[0]));
  EXPECT_EQ(o->labelKeys, std::vector<std::string>{"k"});
  EXPECT_EQ(f.hooked.size(), 2u);
  EXPECT_TRUE(o->ApplyStyleEdit(CPropertyRow{3, {}, {}, 2, 0, 0, {}, {}}));
  EXPECT_EQ(o->logpen.lopnStyle, 2u);
  // A fill row is not a style row: it is refused and adds no notification.
  EXPECT_FALSE(o->ApplyStyleEdit(fillOn));
  // Only the low byte fits the field, so 0x101 is stored as 1.
  EXPECT_TRUE(o->ApplyLabelPosEdit(CPropertyRow{28, {}, {}, 0x101, 0, 0, {}, {}}));
  EXPECT_EQ(o->labelpos, 1);
  // One each for the fill, the label keys, the pen style and the label position.
  EXPECT_EQ(f.hooked.size(), 4u);
}

TEST(PropertyRowBuilders, SlopesAnglesAndStatistics) {
  MeasureFixture f;
  TestShape* o = f.Add<TestShape>(5, 2);
  CPropertySet set;
  o->AddSlopeRow(set, 10, 0);
  o->AddSlopeRow(set, 0, 10);
  // Both differences are taken start minus end, giving dx -10 and dy 10. The signs cancel in the
  // quotient, so the slope is the same in either direction.
  o->AddSlopeRow(set, 0 - 10, 10 - 0);  // from (0, 10) to (10, 0)
  ASSERT_EQ(set.valueRows.size(), 3u);
  EXPECT_EQ(set.valueRows[0].value, "0.00");
  EXPECT_EQ(set.valueRows[1].value, xlate_qstring("ids_na"));
  EXPECT_EQ(set.valueRows[2].value, "1.00");
  EXPECT_EQ(set.valueRows[2].kind, 3u);

  set = {};
  o->angle = std::numbers::pi / 2;
  o->AddAngleRows(set);
  ASSERT_EQ(set.valueRows.size(), 1u);
  EXPECT_EQ(set.valueRows[0].value, "90.00");
  f.state.defaults.ShowAllAngle = 1;
  set = {};
  o->AddAngleRows(set);
  ASSERT_EQ(set.valueRows.size(), 3u);
  // The same quarter turn in all three units: pi / 2 radians, 90 degrees and 0.5 times pi.
  EXPECT_EQ(set.valueRows[0].value, "1.57");
  EXPECT_EQ(set.valueRows[1].value, "90.00");
  EXPECT_EQ(set.valueRows[2].value, "0.50");
  EXPECT_EQ(set.valueRows[1].name, QString("%1 (%2)").arg(xlate_qstring("ids_angle"), xlate_qstring("ids_angle1")));

  set = {};
  o->AddAreaRow(set);
  // A value the shape cannot give still gets its row, whereas statistics without a picture add
  // nothing.
  EXPECT_EQ(set.valueRows[0].value, xlate_qstring("ids_na"));
  o->AddStatsRow(set);
  EXPECT_TRUE(set.intensityTexts.empty()) << "no picture, no statistics";
  // The bottom lies above the top, so the height of 3 shows that the sign is dropped. Without
  // calibration there are no decimals.
  o->bounds = {0, 0, 4, -3};
  set = {};
  o->AddWidthRow(set);
  o->AddHeightRow(set);
  EXPECT_EQ(set.valueRows[0].value, "4");
  EXPECT_EQ(set.valueRows[1].value, "3");
}

TEST(Combinations, ANameOnlyLabelNeedsAutomaticNaming) {
  MeasureFixture f;
  f.state.presets.UserMeasureTypeList = std::vector<UserMeasureType>{{"t1", "Pair", {2, 2}, {}, true}};
  Point* a = f.Add<Point>(QPoint(0, 0));
  Point* b = f.Add<Point>(QPoint(3, 1));
  CCombination c;
  c.typeKey = "t1";
  c.bLabel = true;
  c.members = {a, b};
  c.labelKeys = {"name"};
  c.labelOffset = QPoint(5, 6);
  f.layer->combinations.push_back(c);
  // A reference into the vector: another push_back could move the elements and leave it dangling.
  const CCombination& comb = f.layer->combinations[0];
  QString text;
  EXPECT_TRUE(f.layer->BuildCombinationLabel(text, comb));
  EXPECT_EQ(text, "Pair1");
  f.state.defaults.Auto_Name = 0;
  EXPECT_FALSE(comb.HasLabel());
  EXPECT_FALSE(f.layer->BuildCombinationLabel(text, comb));
  // The text still held "Pair1" from the first call, so a refused label must clear it.
  EXPECT_TRUE(text.isEmpty());

  QPoint at;
  ASSERT_TRUE(f.layer->GetCombinationLabelPoint(&at, comb));
  EXPECT_EQ(at, QPoint(1 + 5, 0 + 6)) << "integer means of (0, 0) and (3, 1)";
  f.container->SetMapping({2, 1, QPoint(100, 100)});
  ASSERT_TRUE(f.layer->GetCombinationLabelPoint(&at, comb));
  // Twice (6, 6): the factor 2 scales the mean point and the offset together, and the mapping's
  // (100, 100) is not added.
  EXPECT_EQ(at, QPoint(12, 12));
}

TEST(Combinations, ScriptValuesJoinTheName) {
  MeasureFixture f;
  f.state.presets.UserMeasureTypeList = std::vector<UserMeasureType>{{"t1", "Pair", {2, 2}, {}, true}};
  f.state.presets.CustomCalculationList = std::vector<CustomCalculation>(2);
  for (int i = 0; i < 2; ++i) {
    CustomCalculation& c = (*f.state.presets.CustomCalculationList)[size_t(i)];
    c.guid = "c" + std::to_string(i);
    c.objectType = kUserTypeObject;
    c.userType = "t1";
    c.column = 5 + i;
    c.kind = ValueKind::kReal;
  }
  CCombination c;
  c.typeKey = "t1";
  c.bLabel = true;
  c.members = {f.Add<Point>(QPoint(0, 0))};
  c.labelKeys = {"name", "c1"};
  // The values are supplied ready-made and the calculations have no code, so the label must use
  // the cached texts: "7", not "7.00".
  c.valueCache["c1"] = {"7", 7.0};
  c.valueCache["c0"] = {"6", 6.0};
  f.layer->combinations.push_back(c);
  QString text;
  EXPECT_TRUE(f.layer->BuildCombinationLabel(text, f.layer->combinations[0]));
  EXPECT_EQ(text, "Pair1=7");
  // The keys are deliberately out of order. The name still comes first and the values follow their
  // calculations, c0 before c1. A single value is joined with "=", several get a captioned line
  // each.
  f.layer->combinations[0].labelKeys = {"c1", "name", "c0"};
  EXPECT_TRUE(f.layer->BuildCombinationLabel(text, f.layer->combinations[0]));
  EXPECT_EQ(text, QString("Pair1\n%1: 6\n%2: 7").arg(xlate_qstring("ids_sheet5"), xlate_qstring("ids_angle")));
}

// A label drawn before the measurement list has evaluated the combination runs the
// scripts itself and keeps their values; a script that fails leaves its value out.
TEST(Combinations, ALabelEvaluatesScriptsTheListHasNotRunYet) {
  MeasureFixture f;
  f.state.presets.UserMeasureTypeList = std::vector<UserMeasureType>{{"t1", "Pair", {2, 2}, {}, true}};
  f.state.presets.CustomCalculationList = std::vector<CustomCalculation>(2);
  // The first script multiplies the point's x of 4 by 10; the second does not parse.
  const char* codes[] = {"function main(o) return o[1].pt[1].x * 10 end", "function main( return"};
  for (int i = 0; i < 2; ++i) {
    CustomCalculation& c = (*f.state.presets.CustomCalculationList)[size_t(i)];
    c.guid = "c" + std::to_string(i);
    c.code = codes[i];
    c.objectType = kUserTypeObject;
    c.userType = "t1";
    c.column = 5 + i;
    c.kind = ValueKind::kReal;
  }
  CCombination c;
  c.typeKey = "t1";
  c.bLabel = true;
  c.members = {f.Add<Point>(QPoint(4, 9))};
  c.labelKeys = {"name", "c0"};
  f.layer->combinations.push_back(c);
  const CCombination& shown = f.layer->combinations[0];
  QString text;
  EXPECT_TRUE(f.layer->BuildCombinationLabel(text, shown));
  EXPECT_EQ(text, "Pair1=40.00");
  ASSERT_TRUE(shown.valueCache.count("c0"));
  // The result is kept as a number beside its text, in the very combination that was passed as
  // const.
  EXPECT_EQ(shown.valueCache.at("c0").value, std::optional<double>(40.0));
  // Changed through the layer; `shown` refers to the same element and sees the new keys.
  f.layer->combinations[0].labelKeys = {"name", "c1"};
  EXPECT_TRUE(f.layer->BuildCombinationLabel(text, shown));
  EXPECT_EQ(text, "Pair1") << "the failing script adds nothing";
}

TEST(Combinations, TheLabelIsFramedWhenEveryMemberIsSelected) {
  MeasureFixture f;
  f.container->labelFont = QFont(QStringLiteral("DejaVu Sans"), 11);
  Point* a = f.Add<Point>(QPoint(20, 20));
  Point* b = f.Add<Point>(QPoint(40, 20));
  CCombination c;
  c.bLabel = true;
  c.members = {a, b};
  c.name = "Both";
  c.labelKeys = {"name"};
  c.labelColor = 0;
  f.layer->combinations.push_back(c);
  CCombination& comb = f.layer->combinations[0];
  // Draws the label on a white image and counts pure blue pixels along the top edge of its
  // rectangle. The rectangle is read only after DrawCombinationLabel has run, and the painter is
  // ended before the pixels are examined.
  const auto framePixels = [&] {
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QString text;
    f.layer->BuildCombinationLabel(text, comb);
    f.layer->DrawCombinationLabel(comb, painter, text, 0);
    painter.end();
    int blue = 0;
    for (int x = comb.labelRect.left(); x <= comb.labelRect.right(); ++x) {
      blue += image.pixel(x, comb.labelRect.top()) == qRgb(0, 0, 255) ? 1 : 0;
    }
    return blue;
  };
  f.container->selection.selected = {a};
  EXPECT_EQ(framePixels(), 0);
  f.container->selection.selected = {a, b};
  // A third of the width is enough, so a frame line with gaps passes too.
  EXPECT_GT(framePixels(), comb.labelRect.width() / 3);
  // The mean of (20, 20) and (40, 20), as no label offset was set.
  EXPECT_EQ(comb.labelRect.topLeft(), QPoint(30, 20));
}

}  // namespace
}  // namespace kestrix
