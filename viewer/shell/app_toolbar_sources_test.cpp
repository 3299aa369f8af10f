#include "app_toolbar_sources.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

class AppToolbarSourcesTest : public ::testing::Test {
 protected:
  AppToolbarSourcesTest() {
    magnifications_.Set(0, u"4x", 2.5, u"um");
    magnifications_.Set(1, u"10x", 1.0, u"um");
    magnifications_.Set(3, u"after a gap", 9.0, u"mm");  // not part of the named run
    magnifications_.current = 1;
    units_.entries[2] = {true, 1000, QStringLiteral("Micrometre"), QStringLiteral("um")};
  }
  MagnificationTable magnifications_;
  TargetList targets_{std::string()};
  UnitsTable units_ = PixelOnlyUnits();
  AppToolbarSources sources_{magnifications_, targets_, units_};
};

TEST_F(AppToolbarSourcesTest, CalibrationListsTheNamedRunWithItsUnits) {
  const CalibrationTables tables = sources_.Calibration();
  ASSERT_EQ(tables.magnifications.size(), 2u);
  EXPECT_EQ(tables.magnifications[1].name, "10x");
  EXPECT_EQ(tables.magnifications[1].unit, "um");
  EXPECT_EQ(tables.current_magnification, 1);
  EXPECT_FALSE(tables.nosepiece.in_use());
}

TEST_F(AppToolbarSourcesTest, OnlyValidChoicesBecomeCurrent) {
  const struct {
    int index;
    int magnification_after;
  } magnification_cases[] = {{0, 0}, {-1, -1}, {2, 1}, {3, 1}, {-2, 1}, {1024, 1}};
  for (const auto& c : magnification_cases) {
    SCOPED_TRACE(c.index);
    magnifications_.current = 1;
    sources_.SetCurrentMagnification(c.index);
    EXPECT_EQ(magnifications_.current, c.magnification_after);
  }
  const struct {
    int index;
    int unit_after;
  } unit_cases[] = {{2, 2}, {1, 0}, {-1, 0}, {kUnitCount, 0}, {0, 0}};
  for (const auto& c : unit_cases) {
    SCOPED_TRACE(c.index);
    units_.current = 0;
    sources_.SetCurrentUnit(c.index);
    EXPECT_EQ(units_.current, c.unit_after);
  }
}

TEST_F(AppToolbarSourcesTest, TargetsComeFromTheListAndNoneIsChosenAtFirst) {
  const QStringList names = sources_.Targets();
  ASSERT_EQ(names.size(), qsizetype(DefaultTargetNames().size()));
  EXPECT_EQ(sources_.CurrentTarget(), QString::fromLatin1(kNoTarget));
  sources_.SetCurrentTarget(QStringLiteral("M31"));
  EXPECT_EQ(sources_.CurrentTarget(), "M31");
}

}  // namespace
}  // namespace kestrix
