/*
 * Checks BuildReportValues and ReportedColumns against small hand-made inputs. The helpers build
 * settings, a layout and sheets whose texts spell out their own position, so an expected string
 * shows which row and column it came from. The tests then cover stamp order and locale, the choice
 * of unit, column selection, and picture order and orientation.
 */
#include "report/report_data.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "imaging/screen_capture.h"

namespace kestrix {
namespace {

// Month, day, hour and minute have one digit, so padded and unpadded stamps differ; the second,
// 10, shows that two digits stay as they are.
const QDateTime kMoment(QDate(2005, 3, 7), QTime(8, 9, 10));

// Looks a stamp up by key; the first match wins. A missing key is recorded as a failure but does
// not stop the test, which goes on with an empty text.
QString Value(const office::ReportValues& v, const char* key) {
  for (const auto& [placeholder, value] : v.stamps)
    if (placeholder == QLatin1String(key)) return value;
  ADD_FAILURE() << key << " is missing";
  return {};
}

// Only entries 0 and 2 get names here, so with `current` at 2 the stamps tell the pixel unit and
// the chosen unit apart.
UnitSettings Units(int current, int angle) {
  UnitSettings units;
  units.table[0].name = QStringLiteral("pixel");
  units.table[0].abbreviation = QStringLiteral("px");
  units.table[2].name = QStringLiteral("micrometre");
  units.table[2].abbreviation = QString::fromUtf8("µm");
  units.CurrentUnit = current;
  units.AngleUnit = angle;
  return units;
}

MeasureListLayout Layout() {
  MeasureListLayout layout;
  ResetMeasureListLayout(layout, 96);
  layout.visible = {};
  for (const size_t k : {0, 2, 3, 7}) layout.visible[k] = 1;
  layout.visible[60] = 1;  // shown, but no column is defined there
  // Slot 60 gets a title as well, so a wrongly included column would show up as "T60".
  for (size_t k = 0; k < kLayoutSlots; ++k) layout.titles[k] = QStringLiteral("T%1").arg(k);
  return layout;
}

ReportSheet Sheet(int rows, int calibrated, const char* tag) {
  ReportSheet sheet;
  sheet.calibrated = calibrated;
  for (int r = 0; r < rows; ++r) {
    ObjectRow& row = sheet.rows.emplace_back();
    // Tag, row from 1, column from 0: Sheet(2, 0, "a") holds "a2.3" in its second row at column 3.
    for (size_t k = 0; k < ObjectRow::kCells; ++k) row.cells[k] = QStringLiteral("%1%2.%3").arg(QLatin1String(tag)).arg(r + 1).arg(k);
  }
  return sheet;
}

TEST(ReportStamps, DateAndTimeOfOneMomentInTheirOrder) {
  const office::ReportValues v = BuildReportValues({}, {}, Units(0, 1), Layout(), kMoment, QLocale(QLocale::English, QLocale::UnitedStates));
  const std::pair<const char*, const char*> expected[] = {
      {"{{YYYY}}", "2005"}, {"{{YY}}", "5"}, {"{{mm}}", "03"}, {"{{m}}", "3"}, {"{{DD}}", "07"}, {"{{D}}", "7"},
      {"{{SD}}", "3/7/05"}, {"{{LD}}", "Monday, March 7, 2005"}, {"{{HH}}", "08"}, {"{{MM}}", "09"}, {"{{SS}}", "10"},
  };
  // Eleven date and time stamps plus six unit stamps; as an assertion it also guards the indexing
  // in the loop.
  ASSERT_GE(v.stamps.size(), std::size(expected) + 6);
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(v.stamps[i].first, QLatin1String(expected[i].first));
    EXPECT_EQ(v.stamps[i].second, QString::fromUtf8(expected[i].second)) << expected[i].first;
  }
  // The same moment through another locale changes the order, separators and month name, so these
  // two stamps follow the argument.
  const office::ReportValues german = BuildReportValues({}, {}, Units(0, 1), Layout(), kMoment, QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(Value(german, "{{SD}}"), QStringLiteral("07.03.05"));
  EXPECT_EQ(Value(german, "{{LD}}"), QString::fromUtf8("Montag, 7. März 2005"));
  // Without a moment only the units are there.
  const office::ReportValues none = BuildReportValues({}, {}, Units(0, 1), Layout(), QDateTime(), QLocale::c());
  ASSERT_EQ(none.stamps.size(), 6u);
  EXPECT_EQ(none.stamps.front().first, QStringLiteral("{{LU}}"));
}

// The first sheet alone decides: calibrated, the current unit; otherwise (or with no
// sheet at all) the pixel unit. The area unit appends the square sign.
TEST(ReportStamps, UnitsFollowTheFirstSheet) {
  // The second case has its calibrated sheet in second place, where it must not count; the third
  // starts with a calibrated sheet without rows, whose flag must count all the same.
  const struct {
    std::vector<ReportSheet> sheets;
    const char* lu;
    const char* abbreviation;
  } cases[] = {
      {{}, "pixel", "px"},
      {{Sheet(1, 0, "a"), Sheet(1, 1, "b")}, "pixel", "px"},
      {{Sheet(0, 1, "a"), Sheet(1, 0, "b")}, "micrometre", "µm"},
  };
  for (const auto& c : cases) {
    const office::ReportValues v = BuildReportValues({}, c.sheets, Units(2, 1), Layout(), kMoment, QLocale::c());
    EXPECT_EQ(Value(v, "{{LU}}"), QString::fromUtf8(c.lu));
    EXPECT_EQ(Value(v, "{{lu}}"), QString::fromUtf8(c.abbreviation));
    EXPECT_EQ(Value(v, "{{SU}}"), QString::fromUtf8(c.lu) + QString::fromUtf8("²"));
    EXPECT_EQ(Value(v, "{{su}}"), QString::fromUtf8(c.abbreviation) + QString::fromUtf8("²"));
  }
  const char* const names[] = {"Radian", "Degree", "Half-turn", "", ""};
  const char* const symbols[] = {"rad", "°", "π", "", ""};
  // 3 and -1 lie just outside the valid range on either side and must give empty texts.
  const int settings[] = {0, 1, 2, 3, -1};
  for (size_t i = 0; i < std::size(settings); ++i) {
    const office::ReportValues v = BuildReportValues({}, {}, Units(0, settings[i]), Layout(), kMoment, QLocale::c());
    EXPECT_EQ(Value(v, "{{AU}}"), QString::fromUtf8(names[i])) << settings[i];
    EXPECT_EQ(Value(v, "{{au}}"), QString::fromUtf8(symbols[i])) << settings[i];
  }
}

// The reported columns are the shown and defined ones, in slot order; every sheet
// keeps its place, one without rows too.
TEST(ReportCells, TheShownAndDefinedColumnsOfEverySheet) {
  const MeasureListLayout layout = Layout();
  EXPECT_EQ(ReportedColumns(layout), (std::vector<size_t>{0, 2, 3, 7}));
  MeasureListLayout hiddenNumber = layout;
  hiddenNumber.visible[0] = 0;
  EXPECT_EQ(ReportedColumns(hiddenNumber), (std::vector<size_t>{2, 3, 7}));
  const office::ReportValues v =
      BuildReportValues({}, {Sheet(2, 0, "a"), Sheet(0, 0, "b"), Sheet(1, 0, "c")}, Units(0, 1), layout, kMoment, QLocale::c());
  EXPECT_EQ(v.titles, (QStringList{"T0", "T2", "T3", "T7"}));
  ASSERT_EQ(v.sheets.size(), 3u);
  ASSERT_EQ(v.sheets[0].size(), 2u);
  EXPECT_EQ(v.sheets[0][1], (QStringList{"a2.0", "a2.2", "a2.3", "a2.7"}));
  EXPECT_TRUE(v.sheets[1].empty());
  EXPECT_EQ(v.sheets[2][0], (QStringList{"c1.0", "c1.2", "c1.3", "c1.7"}));
}

TEST(ReportCells, PicturesGoInTheirOrderTheRightWayUp) {
  QImage top(3, 2, QImage::Format_RGB888);
  top.fill(Qt::white);
  // One red pixel in the top left corner of a white picture: a vertical flip would move it to (0,
  // 1), which must be white below.
  top.setPixelColor(0, 0, QColor(255, 0, 0));
  QImage other(5, 4, QImage::Format_RGB888);
  other.fill(QColor(0, 0, 255));
  std::vector<Dib> pictures;
  pictures.push_back(DibFromImage(top));
  pictures.push_back(DibFromImage(other));
  const office::ReportValues v = BuildReportValues(pictures, {}, Units(0, 1), Layout(), kMoment, QLocale::c());
  ASSERT_EQ(v.images.size(), 2u);
  EXPECT_EQ(v.images[0].size(), QSize(3, 2));
  EXPECT_EQ(v.images[0].pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(v.images[0].pixelColor(0, 1), QColor(Qt::white));
  EXPECT_EQ(v.images[1].size(), QSize(5, 4));
  EXPECT_EQ(v.images[1].pixelColor(4, 3), QColor(0, 0, 255));
}

}  // namespace
}  // namespace kestrix
