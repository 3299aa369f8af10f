/*
 * Turns the program's measurement data into the plain texts, titles, rows and images that a report
 * template is filled from. BuildReportValues drives it: it appends the date stamps, then the unit
 * stamps, to one ordered list, asks ReportedColumns once for the column positions, and uses those
 * same positions for the titles and for each row's cells. Nothing is kept between calls; the
 * moment and the locale come in as arguments.
 */
#include "report/report_data.h"

#include <algorithm>
#include <array>

#include "bitmap_preview.h"
#include "csv_writer.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The system's date texts are cut where the fixed buffers of stored reports ended.
constexpr qsizetype kDateTextMax = 256;

QString Number(int value) { return QString::number(value); }
// Two is a minimum width: 7 gives "07", 10 stays "10".
QString TwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Appends the stamps in table order. Keys differ by case: "{{mm}}" is the month, "{{MM}}" the
// minute. "{{YY}}" is not padded, so 2005 gives "5".
void AddDateStamps(std::vector<std::pair<QString, QString>>& stamps, const QDateTime& now, const QLocale& locale) {
  const QDate d = now.date();
  const QTime t = now.time();
  const std::pair<const char*, QString> rows[] = {
      {"{{YYYY}}", Number(d.year())},
      {"{{YY}}", Number(d.year() % 100)},
      {"{{mm}}", TwoDigits(d.month())},
      {"{{m}}", Number(d.month())},
      {"{{DD}}", TwoDigits(d.day())},
      {"{{D}}", Number(d.day())},
      {"{{SD}}", locale.toString(d, QLocale::ShortFormat).left(kDateTextMax)},
      {"{{LD}}", locale.toString(d, QLocale::LongFormat).left(kDateTextMax)},
      {"{{HH}}", TwoDigits(t.hour())},
      {"{{MM}}", TwoDigits(t.minute())},
      {"{{SS}}", TwoDigits(t.second())},
  };
  for (const auto& [key, value] : rows) stamps.emplace_back(QString::fromLatin1(key), value);
}

// A key of the three angle units, or empty for any other setting.
// The angle unit's name and symbol, by the "AngleUnit" setting; any other value is empty.
constexpr const char* kAngleNames[] = {"ids_angle0", "ids_angle1", "ids_angle2"};
constexpr const char* kAngleSymbols[] = {"ids_anglesym0", "ids_anglesym1", "ids_anglesym2"};

// The array reference fixes the length at three, which is what makes the check against 2 a full
// bounds check.
QString AngleText(const char* const (&keys)[3], int unit) {
  if (unit < 0 || unit > 2) return {};
  return xlate_qstring(keys[unit]);
}

void AddUnitStamps(std::vector<std::pair<QString, QString>>& stamps, const UnitSettings& units, bool calibrated) {
  // The clamp keeps a setting outside the table from indexing past it: -1 reads entry 0. Without
  // calibration entry 0 is used whatever the setting.
  const size_t index = calibrated ? size_t(std::clamp(units.CurrentUnit, 0, kUnitCount - 1)) : 0;
  const UnitEntry& unit = units.table[index];
  const QString square = xlate_qstring("ids_square");
  const std::pair<const char*, QString> rows[] = {
      {"{{LU}}", unit.name},
      {"{{lu}}", unit.abbreviation},
      {"{{SU}}", unit.name + square},
      {"{{su}}", unit.abbreviation + square},
      {"{{AU}}", AngleText(kAngleNames, units.AngleUnit)},
      {"{{au}}", AngleText(kAngleSymbols, units.AngleUnit)},
  };
  for (const auto& [key, value] : rows) stamps.emplace_back(QString::fromLatin1(key), value);
}

}  // namespace

std::vector<size_t> ReportedColumns(const MeasureListLayout& layout) {
  std::vector<size_t> columns;
  for (size_t k = 0; k < kLayoutSlots; ++k)
    if (IsExportedColumn(layout, k, false)) columns.push_back(k);
  return columns;
}

office::ReportValues BuildReportValues(const std::vector<Dib>& pictures, const std::vector<ReportSheet>& sheets,
                                       const UnitSettings& units, const MeasureListLayout& layout,
                                       const QDateTime& now, const QLocale& locale) {
  office::ReportValues values;
  if (now.isValid()) AddDateStamps(values.stamps, now, locale);
  // The emptiness test must come first, since front() on an empty vector is undefined.
  AddUnitStamps(values.stamps, units, !sheets.empty() && sheets.front().calibrated != 0);
  const std::vector<size_t> columns = ReportedColumns(layout);
  for (const size_t k : columns) values.titles << layout.titles[k];
  for (const ReportSheet& sheet : sheets) {
    // Added before the rows are looked at, so a sheet without rows still holds its place and later
    // sheets keep their index.
    std::vector<QStringList>& rows = values.sheets.emplace_back();
    for (const ObjectRow& row : sheet.rows) {
      QStringList& cells = rows.emplace_back();
      for (const size_t k : columns) cells << row.cells[k];
    }
  }
  for (const Dib& picture : pictures) values.images.push_back(DibToQImage(picture));
  return values;
}

}  // namespace kestrix
