/*
 * Checks the texts that objects give for their values, using a TestShape whose values are set
 * directly. Most tests go through one helper, which also checks that the returned flag agrees with
 * whether the text is empty. They cover decimals and separators, angle units, ratios that have no
 * finite value and radii shown as diameters. The last test looks at calibration through the
 * property rows instead.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "testing/measure_fixture.h"
#include "testing/test_shapes.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;
using measure_test::TestShape;

// The text starts non-empty, so a formatter that fails without clearing it is caught.
QString Text(bool (Mobj::*format)(QString&) const, const Mobj& o) {
  QString out = "untouched";
  const bool ok = (o.*format)(out);
  EXPECT_EQ(ok, !out.isEmpty());
  return out;
}

TEST(ValueTexts, DecimalsAndSeparatorShapeEveryForm) {
  MeasureFixture f;
  TestShape* o = f.Add<TestShape>(6);
  o->length = 1.5;
  o->areas = {{2.25, 4}};
  o->centre = {{3, 4.126}};
  // Exact halves go to the even digit: 1.5 becomes 2 and 2.25 becomes 2.2. 4.126 is not a half at
  // any of these places and rounds to the nearest.
  const std::vector<std::tuple<int, QString, QString, QString>> cases = {
      {0, "2", "2, 4", "(3, 4)"},
      {1, "1.5", "2.2, 4.0", "(3.0, 4.1)"},
      {2, "1.50", "2.25, 4.00", "(3.00, 4.13)"},
      {3, "1.500", "2.250, 4.000", "(3.000, 4.126)"},
      {6, "1.500000", "2.250000, 4.000000", "(3.000000, 4.126000)"},
  };
  for (const auto& [decimals, length, areas, centre] : cases) {
    f.state.defaults.Decimal = uint32_t(decimals);
    EXPECT_EQ(Text(&Mobj::FormatLength, *o), length);
    EXPECT_EQ(Text(&Mobj::FormatArea, *o), areas);
    EXPECT_EQ(Text(&Mobj::FormatCenter, *o), centre);
    EXPECT_EQ(o->FormatNumbers(ValueForm::kListItem, 1.5, 0), FormatValues(ValueForm::kListItem, 1.5, 0, decimals, '.'));
  }
  f.state.defaults.Decimal = 2;
  // With a comma as the decimal separator, the two coordinates are parted by a semicolon, so the
  // commas stay unambiguous.
  f.state.decimal_separator = QLatin1Char(',');
  EXPECT_EQ(Text(&Mobj::FormatLength, *o), "1,50");
  EXPECT_EQ(Text(&Mobj::FormatCenter, *o), "(3,00; 4,13)");
}

TEST(ValueTexts, AnglesFollowTheAngleUnit) {
  MeasureFixture f;
  TestShape* o = f.Add<TestShape>(3, 1);
  o->angle = std::numbers::pi / 2;
  // A right angle in degrees, in radians and in multiples of pi.
  for (const auto& [unit, text] : std::vector<std::pair<int, QString>>{{1, "90.00"}, {0, "1.57"}, {2, "0.50"}}) {
    f.state.units.AngleUnit = unit;
    EXPECT_EQ(Text(&Mobj::FormatAngle, *o), text);
  }
}

TEST(ValueTexts, RatiosWithoutAFiniteValueGiveNoText) {
  MeasureFixture f;
  TestShape* o = f.Add<TestShape>(36, 21);
  o->areas = {{50, 50}};
  EXPECT_EQ(Text(&Mobj::FormatHollowness, *o), "100.00");
  EXPECT_EQ(Text(&Mobj::FormatNcrRatio, *o), "") << "equal areas divide by zero";
  // 10 / 40 is 25 per cent, and 10 / (40 - 10) is 0.33.
  o->areas = {{10, 40}};
  EXPECT_EQ(Text(&Mobj::FormatHollowness, *o), "25.00");
  EXPECT_EQ(Text(&Mobj::FormatNcrRatio, *o), "0.33");
  o->areas = {{0, 0}};
  EXPECT_EQ(Text(&Mobj::FormatHollowness, *o), "");
  o->length = 4;
  o->secondLength = 0;
  EXPECT_EQ(Text(&Mobj::FormatLengthRatio, *o), "");
  EXPECT_EQ(Text(&Mobj::FormatLengthDifference, *o), "100.00");
  // Both lengths are now 0, so the percentage is 0 / 0.
  o->length = 0;
  EXPECT_EQ(Text(&Mobj::FormatLengthDifference, *o), "");
  // With no second length there is no ratio, but the plain length still has a text: 0 is a value,
  // not a missing one.
  o->secondLength.reset();
  EXPECT_EQ(Text(&Mobj::FormatLengthRatio, *o), "");
  EXPECT_EQ(Text(&Mobj::FormatLength, *o), "0.00");
}

TEST(ValueTexts, DiametersDoubleRadiiAndMissingValuesGiveNothing) {
  MeasureFixture f;
  TestShape* o = f.Add<TestShape>(13, 10);
  EXPECT_EQ(Text(&Mobj::FormatDiameter, *o), "");
  EXPECT_EQ(Text(&Mobj::FormatArea, *o), "");
  EXPECT_EQ(Text(&Mobj::FormatEndPoint1, *o), "");
  o->radius = 1.25;
  EXPECT_EQ(Text(&Mobj::FormatDiameter, *o), "2.50");
  EXPECT_EQ(Text(&Mobj::FormatSecondDiameter, *o), "");
  // The single radius is still set; the pair takes precedence over it.
  o->radii = {{1, 3}};
  EXPECT_EQ(Text(&Mobj::FormatDiameter, *o), "2.00, 6.00");
  EXPECT_EQ(Text(&Mobj::FormatRadius, *o), "1.00, 3.00");
  EXPECT_EQ(Text(&Mobj::FormatFirstDiameter, *o), "2.00");
  EXPECT_EQ(Text(&Mobj::FormatSecondDiameter, *o), "6.00");
  EXPECT_EQ(Text(&Mobj::FormatSecondRadius, *o), "3.00");
}

TEST(ValueTexts, TheCalibrationDividesLengthsAndAreas) {
  MeasureFixture f;
  f.state.units.CurrentUnit = 3;  // millimetre, 1000 per metre
  // Pixels per metre: 2,000,000 / 1000 gives 2000 pixels per millimetre.
  f.container->resolution = 2'000'000;
  EXPECT_DOUBLE_EQ(f.container->PixelsPerUnit(), 2000);
  f.container->resolution = 2.220446049250313e-16;
  EXPECT_EQ(f.container->PixelsPerUnit(), 1) << "at most the epsilon is not calibrated";
  f.container->resolution = 2'000'000;
  f.state.units.CurrentUnit = 0;
  EXPECT_EQ(f.container->PixelsPerUnit(), 1) << "the pixel unit has no ratio";

  // Lengths read from pixels divide by 2000 in millimetres.
  f.state.units.CurrentUnit = 3;
  TestShape* o = f.Add<TestShape>(6, 3);
  // The box is drawn upwards. Its height is still positive, 3000 / 2000 = 1.50, while a point
  // keeps its sign: -6000 / 2000 = -3.00.
  o->bounds = {0, 0, 5000, -3000};
  CPropertySet set;
  o->AddWidthRow(set);
  o->AddHeightRow(set);
  o->AddPointRowInt(set, "p", QPoint(4000, -6000));
  ASSERT_EQ(set.valueRows.size(), 3u);
  EXPECT_EQ(set.valueRows[0].value, "2.50");
  EXPECT_EQ(set.valueRows[1].value, "1.50");
  EXPECT_EQ(set.valueRows[2].value, "(2.00, -3.00)");
  // Without a calibration the rows show whole pixels, with no decimals despite the setting.
  f.container->resolution = 0;
  // The rows are appended, so the set is emptied to make the indexes below start at 0 again.
  set = {};
  o->AddWidthRow(set);
  o->AddPointRowInt(set, "p", QPoint(4000, -6000));
  EXPECT_EQ(set.valueRows[0].value, "5000");
  EXPECT_EQ(set.valueRows[1].value, "(4000, -6000)");
}

}  // namespace
}  // namespace kestrix
