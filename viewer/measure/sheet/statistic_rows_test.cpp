// Statistic rows: the values the rows give in a column, the six statistics and user
// rows, and the measurement sheet of a layer and of a container.
#include "statistic_rows.h"

#include <gtest/gtest.h>

#include <numbers>

#include "angle_object.h"
#include "layer.h"
#include "point_object.h"
#include "testing/circle_shapes.h"
#include "testing/measure_fixture.h"
#include "text_object.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MakeCircle;
using measure_test::MeasureFixture;

// Checks the statistic rows from the single values up to the finished sheet: a fixture layer is
// filled with objects, a column is bound to a Lua script or a built-in id, and the collected
// values or formatted texts are compared with fixed figures. PointsWithX makes the points and
// starts the script list afresh, so tests that add further scripts call it first. AllStatistics
// gathers the values once and formats six texts from them. The last two tests go through
// StatisticCell and the sheet collectors instead, which read rows and columns from the fixture's
// settings.
constexpr const char* kColumn = "5a7e0000-0000-4000-8000-0000000000c1";
constexpr const char* kPreset = "5a7e0000-0000-4000-8000-0000000000a1";
constexpr const char* kUserRow = "5a7e0000-0000-4000-8000-0000000000b1";
const ColumnKey kScriptColumn = ColumnKey::Custom(kColumn);

// The key is copied in both its custom and its built-in half, so one helper binds a script to
// either kind of column.
CustomCalculation ColumnScript(int type, std::string code, ColumnKey key = ColumnKey::Custom(kColumn)) {
  CustomCalculation c;
  // Cut from the code before the move below takes the string away.
  c.guid = "calc-" + std::to_string(type) + code.substr(0, 8);
  c.objectType = type;
  c.code = std::move(code);
  c.customColumn = key.custom;
  c.column = key.builtin;
  return c;
}

Point* CompletePoint(MeasureFixture& f, int x) {
  Point* p = f.Add<Point>(QPoint(x, 10));
  p->bComplete = true;
  return p;
}

// Points at these x with a script column giving x.
void PointsWithX(MeasureFixture& f, std::initializer_list<int> xs) {
  int type = 0;
  for (const int x : xs) type = CompletePoint(f, x)->GetMeasureType();
  // A point that never enters the layer supplies the type, so the script is in place even when
  // `xs` is empty.
  Point probe(f.state, QPoint());
  // Replaces the whole list and gives the optional a value, which tests that push_back through it
  // rely on. Lua counts from 1, so o[1].pt[1].x is the first object's first point.
  f.state.presets.CustomCalculationList =
      std::vector<CustomCalculation>{ColumnScript(probe.GetMeasureType(), "function main(o) return o[1].pt[1].x end")};
  (void)type;
}

// `useCache` is false, so a script changed between two calls counts at once.
std::map<Statistic, QString> AllStatistics(MeasureFixture& f, const ColumnKey& key) {
  std::vector<double> values;
  CollectColumnValues(*f.layer, key, false, values);
  std::map<Statistic, QString> out;
  for (const Statistic s : {Statistic::kCount, Statistic::kMean, Statistic::kMax, Statistic::kMin,
                            Statistic::kDeviation, Statistic::kSampleDeviation}) {
    out[s] = FormatStatistic(s, values, f.state);
  }
  return out;
}

TEST(StatisticRows, TheSixStatistics) {
  struct Case {
    const char* what;
    std::initializer_list<int> xs;
    int decimals;
    std::array<const char*, 6> texts;  // count, mean, max, min, deviation, sample deviation
  };
  // For 1, 2, 3, 4 the mean is 10 / 4 = 2.5 and the squared distances from it add up to 5: the
  // population deviation is sqrt(5 / 4) = 1.118, the sample deviation sqrt(5 / 3) = 1.291. One
  // value leaves the sample form a divisor of 0 and so no text; an empty list has no text even for
  // the count.
  const Case cases[] = {
      {"four values", {1, 2, 3, 4}, 2, {"4", "2.50", "4.00", "1.00", "1.12", "1.29"}},
      {"four values, in another order", {3, 1, 4, 2}, 2, {"4", "2.50", "4.00", "1.00", "1.12", "1.29"}},
      {"one value", {5}, 3, {"1", "5.000", "5.000", "5.000", "0.000", ""}},
      {"no values", {}, 2, {"", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    MeasureFixture f;
    f.state.defaults.Decimal = uint32_t(c.decimals);
    PointsWithX(f, c.xs);
    const auto got = AllStatistics(f, kScriptColumn);
    int i = 0;
    // std::map iterates in key order, here the enum's, and `texts` must keep to the same order.
    for (const auto& [statistic, text] : got) EXPECT_EQ(text, QString::fromLatin1(c.texts[size_t(i++)])) << c.what << " #" << i;
  }
}

TEST(StatisticRows, DirectValuesAndTheirFallbacks) {
  MeasureFixture f;
  f.state.units.AngleUnit = 1;
  // An angle of a quarter turn counts 90 in degrees.
  Angle* angle = f.Add<Angle>(QPoint(100, 100), false);
  // The arms leave (100, 200) straight up and straight right. Each click is a TrackPoint to the
  // place and then an AddPoint there.
  angle->TrackPoint(QPoint(100, 200), 0);
  angle->AddPoint(QPoint(100, 200), 0);
  angle->TrackPoint(QPoint(200, 200), 0);
  angle->AddPoint(QPoint(200, 200), 0);
  angle->bComplete = true;
  double radians = 0;
  // The object answers in radians, while the column has to give pi / 2 as 90.
  ASSERT_TRUE(angle->GetAngle(&radians));
  ASSERT_NEAR(radians, std::numbers::pi / 2, 1e-9);
  EXPECT_EQ(AllStatistics(f, ColumnKey::BuiltIn(6))[Statistic::kMean], QStringLiteral("90.00"));

  // A hollowness of two empty areas is no number: no value.
  MakeCircle(f, Circle::kHollowness, {QPoint(50, 50), QPoint(50, 50), QPoint(50, 50), QPoint(50, 50),
                                      QPoint(50, 50), QPoint(50, 50)})->bComplete = true;
  EXPECT_EQ(AllStatistics(f, ColumnKey::BuiltIn(17))[Statistic::kCount], QString());

  // An annulus gives its diameter and radius only through a script, not doubled.
  Circle* ring = MakeCircle(f, Circle::kAnnulus, {QPoint(300, 300), QPoint(340, 300), QPoint(300, 320), QPoint(330, 300)});
  ring->bComplete = true;
  const ColumnKey diameter = ColumnKey::BuiltIn(3), radius = ColumnKey::BuiltIn(16);
  // The angle and the hollowness are still in the layer, so an empty count shows that none of the
  // three objects gives a diameter.
  EXPECT_EQ(AllStatistics(f, diameter)[Statistic::kCount], QString());
  EXPECT_EQ(AllStatistics(f, radius)[Statistic::kCount], QString());
  f.state.presets.CustomCalculationList = std::vector<CustomCalculation>{
      ColumnScript(ring->GetMeasureType(), "function main() return 7 end", diameter)};
  EXPECT_EQ(AllStatistics(f, diameter)[Statistic::kMean], QStringLiteral("7.00"));
  // The script is bound to the diameter column alone; its 7 does not turn into a radius of 3.5.
  EXPECT_EQ(AllStatistics(f, radius)[Statistic::kCount], QString());

  // A text result is no number.
  (*f.state.presets.CustomCalculationList)[0].code = "function main() return '7' end";
  EXPECT_EQ(AllStatistics(f, diameter)[Statistic::kCount], QStringLiteral("1")) << "Lua reads '7' as a number";
  (*f.state.presets.CustomCalculationList)[0].code = "function main() return '7 mm' end";
  EXPECT_EQ(AllStatistics(f, diameter)[Statistic::kCount], QString());
}

TEST(StatisticRows, MeanIntensityNeedsAStatisticsImage) {
  MeasureFixture f;
  Circle* c = MakeCircle(f, Circle::kCentrePoint, {QPoint(20, 20), QPoint(30, 20)});
  c->bComplete = true;
  EXPECT_EQ(AllStatistics(f, ColumnKey::BuiltIn(24))[Statistic::kCount], QString());
  // Returning a constant needs no image, so the empty count below shows that the column itself is
  // refused.
  f.state.presets.CustomCalculationList =
      std::vector<CustomCalculation>{ColumnScript(c->GetMeasureType(), "function main() return 3 end", ColumnKey::BuiltIn(24))};
  EXPECT_EQ(AllStatistics(f, ColumnKey::BuiltIn(24))[Statistic::kCount], QString()) << "not even a script";
}

TEST(StatisticRows, HiddenMembersCountThroughTheirCombination) {
  for (const bool shown : {true, false}) {
    MeasureFixture f;
    f.state.defaults.ShowSubobj = shown ? 1 : 0;
    PointsWithX(f, {1, 2, 3});
    CCombination c;
    c.typeKey = kPreset;
    c.bLabel = true;
    // Plain pointers to objects the layer owns; the combination holds no copies.
    for (auto& o : f.layer->objects) c.members.push_back(o.get());
    f.layer->combinations.push_back(c);
    // `userType` ties the script to the combination's `typeKey`. Three members give 10 * 3 = 30,
    // which no point has as its x.
    CustomCalculation forPreset = ColumnScript(kUserTypeObject, "function main(o) return 10 * #o end");
    forPreset.userType = kPreset;
    f.state.presets.CustomCalculationList->push_back(forPreset);
    std::vector<double> values;
    CollectColumnValues(*f.layer, kScriptColumn, false, values);
    // Hidden members lose their own entries but still reach the combination's script, so 30 stands
    // either way.
    EXPECT_EQ(values, shown ? std::vector<double>({1, 2, 3, 30}) : std::vector<double>({30}));
  }
}

TEST(StatisticRows, UserRowsRunTheirScriptOverTheRowObjects) {
  MeasureFixture f;
  PointsWithX(f, {1, 2});
  // The text box is not handed to the row's script: #o is 2 below, not 3.
  f.Add<Text>(QPoint(3, 3));
  CustomCalculation first = ColumnScript(kCustomRowObject, "function main(o) return #o end");
  first.customRow = kUserRow;
  // Row, type and column stay the same, so both definitions match and `lastDefinition` decides
  // between them.
  CustomCalculation second = first;
  second.code = "function main(o) return 'last' end";
  f.state.presets.CustomCalculationList->push_back(first);
  f.state.presets.CustomCalculationList->push_back(second);
  const CustomRowType row{kUserRow, QStringLiteral("Mine")};
  EXPECT_EQ(StatisticCell(*f.layer, row, kScriptColumn, true, false), QStringLiteral("2.00")) << "the list: the first";
  EXPECT_EQ(StatisticCell(*f.layer, row, kScriptColumn, false, true), QStringLiteral("last")) << "the export: the last";
  EXPECT_EQ(StatisticCell(*f.layer, row, ColumnKey::BuiltIn(4), false, true), QString()) << "another column";
}

TEST(StatisticRows, TheSheetOfALayerAndOfAContainer) {
  MeasureFixture f;
  f.state.layout.visible.fill(0);
  // Of all positions just 0, 1 and 40 are shown.
  f.state.layout.visible[0] = f.state.layout.visible[1] = 1;
  f.state.layout.ids[40] = kScriptColumn;
  f.state.layout.visible[40] = 1;
  PointsWithX(f, {1, 2, 3});
  f.layer->objects[0]->SetName(QStringLiteral("first"));
  f.state.presets.CustomRowList = std::vector<CustomRowType>{};
  // Count and mean are switched on, making 3 + 2 = 5 rows. Numbering runs on from the points, so
  // the count is row 4; the mean is 6 / 3 = 2.00.
  AddStatisticRows(*f.state.presets.CustomRowList, {true, true, false, false, false, false});

  MeasurementSheet sheet;
  CollectLayerSheet(*f.layer, sheet);
  ASSERT_EQ(sheet.rows.size(), 5u);
  EXPECT_EQ(sheet.rows[0].cells[0], QStringLiteral("1"));
  EXPECT_EQ(sheet.rows[0].cells[1], QStringLiteral("first"));
  EXPECT_EQ(sheet.rows[2].cells[40], QStringLiteral("3.00"));
  EXPECT_EQ(sheet.rows[3].cells[0], QStringLiteral("4"));
  EXPECT_EQ(sheet.rows[3].cells[1], xlate_qstring("ids_count"));
  EXPECT_EQ(sheet.rows[3].cells[40], QStringLiteral("3"));
  EXPECT_EQ(sheet.rows[4].cells[40], QStringLiteral("2.00"));
  EXPECT_TRUE(sheet.rows[4].cells[2].isEmpty()) << "hidden positions stay empty";

  // A second, empty layer adds nothing; the calibration sets the flag.
  f.container->AddLayer();
  struct Calibration {
    double resolution;
    int unit;
    int32_t flag;
  };
  // The flag needs a resolution and a unit together: either one alone leaves it 0. Five rows
  // rather than seven show that the empty layer brings no statistic rows of its own.
  for (const Calibration c : {Calibration{0, 1, 0}, Calibration{1000, 0, 0}, Calibration{1000, 1, 1}}) {
    f.container->resolution = c.resolution;
    f.state.units.CurrentUnit = c.unit;
    MeasurementSheet all;
    CollectSheet(*f.container, all);
    EXPECT_EQ(all.rows.size(), 5u);
    EXPECT_EQ(all.calibrated, c.flag) << c.resolution << " " << c.unit;
  }

  // No statistic rows at all: none in the sheet.
  f.state.presets.CustomRowList.reset();
  MeasurementSheet plain;
  CollectLayerSheet(*f.layer, plain);
  EXPECT_EQ(plain.rows.size(), 3u);
}

}  // namespace
}  // namespace kestrix
