/*
 * Checks AppToolbarSources against the live tables it is built on: a chosen index goes in through
 * a setter and the result is read back from the table itself, or from the lists made for the
 * toolbar boxes. The fixture owns the magnifications, the targets and the measurement state, and
 * the tests change these directly to stage a case. Two tests fit a nosepiece table, whose
 * objectives then take precedence over the magnifications. Another saves units and measure types
 * to a temporary folder and loads them into the state the sources already hold.
 */
#include "app_toolbar_sources.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "profile_store.h"

namespace kestrix {
namespace {

class AppToolbarSourcesTest : public ::testing::Test {
 protected:
  AppToolbarSourcesTest() {
    // Rows 0 and 1 are named and row 2 is left empty, so the run ends there. Row 3 has a name but
    // must stay out of reach of both the list and the setter.
    magnifications_.Set(0, u"4x", 2.5, u"um");
    magnifications_.Set(1, u"10x", 1.0, u"um");
    magnifications_.Set(3, u"after a gap", 9.0, u"mm");  // not part of the named run
    magnifications_.current = 1;
  }
  MagnificationTable magnifications_;
  TargetList targets_{std::string()};
  MeasurementState measure_ = BuiltInUnitsOnly();
  // Declared last because members are built in declaration order and this one takes the three
  // above.
  AppToolbarSources sources_{magnifications_, targets_, measure_};
};

TEST_F(AppToolbarSourcesTest, CalibrationListsTheNamedRunWithItsUnits) {
  const CalibrationTables tables = sources_.Calibration();
  ASSERT_EQ(tables.magnifications.size(), 2u);
  EXPECT_EQ(tables.magnifications[1].name, "10x");
  EXPECT_EQ(tables.magnifications[1].unit, "um");
  EXPECT_EQ(tables.current_magnification, 1);
  EXPECT_FALSE(tables.nosepiece.IsActive());
}

TEST_F(AppToolbarSourcesTest, AnActiveNosepieceListsItsObjectivesFirstAndDecidesTheScale) {
  // The filled com field is what makes the nosepiece active here; clearing it further down
  // switches it off again.
  measure_.nosepiece.table = NosepieceTable{QStringLiteral("COM3"), "orlin", true,
                                            {{4e6, QStringLiteral("10x"), QStringLiteral("mm")},
                                             {1.6e7, QStringLiteral("40x"), QStringLiteral("mm")}}};
  EXPECT_EQ(CalibrationItems(sources_.Calibration(), QStringLiteral("NA")),
            (QStringList{"10x", "40x", "4x", "10x", "NA"}));
  // Index 1 counts through the combined list, where the objectives take places 0 and 1, so it
  // means the 40x objective and not magnification row 1.
  const CalibrationChoice choice = ChooseCalibration(sources_.Calibration(), 1);
  ASSERT_TRUE(choice.objective);
  sources_.SetCurrentObjective(choice.index);
  EXPECT_EQ(measure_.nosepiece.CurrentObjective, 1);
  const std::optional<ObjectiveCalibration> objective = CurrentObjectiveCalibration(measure_.nosepiece);
  ASSERT_TRUE(objective.has_value());
  double scale = 0;
  // The magnifications' current row holds 1.0, so reading 1.6e7 shows that the objective was
  // preferred.
  ASSERT_TRUE(GetPixelScale(magnifications_, &*objective, &scale));
  EXPECT_EQ(scale, 1.6e7);
  std::u16string name;
  ASSERT_TRUE(GetCalibrationName(magnifications_, &*objective, &name));
  EXPECT_EQ(name, u"40x");

  // Two objectives allow indexes 0 and 1; 2 is one past the end and must leave the current one
  // alone.
  sources_.SetCurrentObjective(2);  // no such objective
  EXPECT_EQ(measure_.nosepiece.CurrentObjective, 1);
  measure_.nosepiece.table->com.clear();  // inactive: the magnifications decide again
  EXPECT_FALSE(CurrentObjectiveCalibration(measure_.nosepiece).has_value());
  EXPECT_EQ(CalibrationItems(sources_.Calibration(), QStringLiteral("NA")), (QStringList{"4x", "10x", "NA"}));
}

// The nosepiece group hears of an objective chosen in the list, and only of one that
// became current.
TEST_F(AppToolbarSourcesTest, AChosenObjectiveIsHandedToTheNosepiece) {
  std::vector<int> chosen;
  sources_.SetObjectiveChosen([&chosen](int index) { chosen.push_back(index); });
  measure_.nosepiece.table = NosepieceTable{QStringLiteral("ttyUSB0"), "orlin", true,
                                            {{4e6, QStringLiteral("10x"), QStringLiteral("mm")},
                                             {1.6e7, QStringLiteral("40x"), QStringLiteral("mm")}}};
  // Of the four indexes, 1 and 0 exist while 2 and -1 do not, so two calls are expected, in the
  // order of choosing.
  for (int index : {1, 2, -1, 0}) sources_.SetCurrentObjective(index);
  EXPECT_EQ(chosen, (std::vector<int>{1, 0}));
  measure_.nosepiece.table->com.clear();
  // Index 1 still has an entry in the table, but the nosepiece is inactive now and the callback
  // must stay silent.
  sources_.SetCurrentObjective(1);
  EXPECT_EQ(chosen, (std::vector<int>{1, 0}));
}

TEST_F(AppToolbarSourcesTest, OnlyValidChoicesBecomeCurrent) {
  // The -1 is accepted and stored. Index 2 is the empty row, 3 lies behind it, and -2 and 1024 are
  // out of range.
  const struct {
    int index;
    int magnification_after;
  } magnification_cases[] = {{0, 0}, {-1, -1}, {2, 1}, {3, 1}, {-2, 1}, {1024, 1}};
  for (const auto& c : magnification_cases) {
    SCOPED_TRACE(c.index);
    // Put back to 1 before each case, so a refused index shows up as an unchanged 1.
    magnifications_.current = 1;
    sources_.SetCurrentMagnification(c.index);
    EXPECT_EQ(magnifications_.current, c.magnification_after);
  }
  // With built-in units alone, 0 to 9 are in use; 10 is the first free slot and is refused like -1
  // and kUnitCount.
  const struct {
    int index;
    int unit_after;
  } unit_cases[] = {{2, 2}, {9, 9}, {10, 0}, {-1, 0}, {kUnitCount, 0}, {0, 0}};
  for (const auto& c : unit_cases) {
    SCOPED_TRACE(c.index);
    measure_.units.CurrentUnit = 0;
    sources_.SetCurrentUnit(c.index);
    EXPECT_EQ(measure_.units.CurrentUnit, c.unit_after);
    EXPECT_EQ(sources_.Units().current, c.unit_after);
  }
}

TEST_F(AppToolbarSourcesTest, TheUnitsBoxListsTheUnitsFileAndTheToolListsTheUserTypes) {
  QTemporaryDir home;
  MemoryProfileStore profile;
  // A user unit, saved by one run and read by the next.
  MeasurementState first;
  InitMeasurementModule(first, profile, {home.path(), QStringLiteral("Co"), QStringLiteral("Pr")}, QFont(), 96, 96);
  // Slot 10 follows the ten built-in units. A furlong is 201.168 m, so the ratio counts furlongs
  // per metre.
  first.units.table[10] = UnitEntry{.kind = 0, .inUse = 1, .ratio = 1 / 201.168, .name = QStringLiteral("Furlong"),
                                    .abbreviation = QStringLiteral("fur"), .key = QStringLiteral("fur")};
  first.presets.UserMeasureTypeList = std::vector<UserMeasureType>{{"a", QStringLiteral("Gap"), {5, 5}, {}, true},
                                                                   {"b", QStringLiteral("Pair"), {13, 13}, {}, true}};
  ASSERT_TRUE(SaveUnitsFile(first));
  ASSERT_TRUE(SaveUserMeasureTypeFile(first.presets.UserMeasureTypeList, first.files.PathOf("joj"), nullptr));

  // Assigned in place, not replaced by a second object, so sources_ goes on reading this same
  // state. The same folder and names as before lead the second start to the saved files.
  measure_ = MeasurementState{};
  InitMeasurementModule(measure_, profile, {home.path(), QStringLiteral("Co"), QStringLiteral("Pr")}, QFont(), 96, 96);
  const QStringList items = UnitItems(sources_.Units());
  // Ten built-in units and the furlong, which comes last because of its slot.
  ASSERT_EQ(items.size(), 11);
  EXPECT_EQ(items.back(), QStringLiteral("Furlong (fur)"));
  EXPECT_EQ(UserMeasureTypeNames(measure_), (QStringList{"Gap", "Pair"}));
}

TEST_F(AppToolbarSourcesTest, TargetsComeFromTheListAndNoneIsChosenAtFirst) {
  const QStringList names = sources_.Targets();
  // The fixture builds the target list from an empty string, which yields the default names.
  ASSERT_EQ(names.size(), qsizetype(DefaultTargetNames().size()));
  EXPECT_EQ(sources_.CurrentTarget(), QString::fromLatin1(kNoTarget));
  sources_.SetCurrentTarget(QStringLiteral("M31"));
  EXPECT_EQ(sources_.CurrentTarget(), "M31");
}

}  // namespace
}  // namespace kestrix
