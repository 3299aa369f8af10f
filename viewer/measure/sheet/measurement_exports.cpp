/*
 * Turns the measurement rows of a container's layers into CSV, XLSX and HTML output. The three
 * exports first hide the columns that hold no text in the rows at hand, judged over the rows of
 * all layers or sheets together, so that one output has one set of columns. The hiding works on a
 * copy, and the layout in the state stays as it is. The CSV path builds its bytes in memory and
 * then replaces the target in one step. The spreadsheet and report paths write a new uniquely
 * named file into a given folder and pass on its path.
 */
#include "measurement_exports.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryFile>
#include <QDir>
#include <cfloat>
#include <cstring>

#include "csv_writer.h"
#include "layer.h"
#include "office/xlsx_workbook.h"
#include "value_units.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "profile_store.h"
#include "units_table.h"
#include "win/atomic_file.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

bool Shown(const MeasureListLayout& table, size_t k) { return IsExportedColumn(table, k, false); }

const UnitEntry& CurrentUnit(const MeasurementState& s) {
  // The stored index is clamped before use, so a setting of -1 reads entry 0 and one past the end
  // reads the last entry.
  return s.units.table[size_t(std::clamp(s.units.CurrentUnit, 0, kUnitCount - 1))];
}

bool Calibrated(const CLayerContainer& c) {
  // The null test has to come first, because CurrentUnit reads through the state. A resolution of
  // zero or a unit without a positive ratio counts as uncalibrated.
  return c.services.state != nullptr && c.resolution > DBL_EPSILON && CurrentUnit(*c.services.state).ratio > 0;
}

}  // namespace

MeasureListLayout DropEmptyColumnsOfSheets(const MeasureListLayout& table, std::span<const MeasurementSheet> sheets) {
  MeasureListLayout out = table;
  // Starts at 1, so position 0 keeps its visibility even when the rows leave it blank.
  for (size_t k = 1; k < kLayoutSlots; ++k) {
    if (!Shown(table, k)) continue;
    bool filled = false;
    for (const MeasurementSheet& sheet : sheets) {
      // A single non-empty cell in one row of one sheet is enough to keep the column.
      for (const ObjectRow& row : sheet.rows) filled = filled || !row.cells[k].isEmpty();
    }
    if (!filled) out.visible[k] = 0;
  }
  return out;
}

MeasureListLayout DropEmptyColumns(const MeasureListLayout& table, const MeasurementSheet& sheet) {
  return DropEmptyColumnsOfSheets(table, std::span(&sheet, 1));
}

bool WriteCsvSheet(QIODevice& file, const MeasureListLayout& exportTable, const MeasurementSheet& sheet, bool asUtf8) {
  // The array also holds a terminating zero, so the length 3 is given by hand to write just the
  // mark.
  if (asUtf8 && file.write(kUtf8Mark, 3) != 3) return false;
  bool first = true;
  for (size_t k = 0; k < kLayoutSlots; ++k) {
    if (!Shown(exportTable, k)) continue;
    // The comma goes before each title except the first one written. Hidden positions are skipped
    // earlier, so they leave no stray separator: with positions 0 and 2 shown, the line is
    // "title0,title2".
    if (!first && file.write(",", 1) != 1) return false;
    first = false;
    if (!WriteCsvFieldW(file, asUtf8, exportTable.titles[k])) return false;
  }
  if (file.write("\r\n", 2) != 2) return false;
  return WriteCsvRows(file, exportTable, sheet.rows, asUtf8, false);
}

bool ExportCsvFile(CLayerContainer& container, const QString& path, QString* error) {
  const MeasurementState* state = container.services.state;
  if (state == nullptr) return true;
  MeasurementSheet sheet;
  for (const auto& layer : container.layers) CollectLayerSheet(*layer, sheet);
  // Returns before the file is touched, so an existing file at the path stays when there are no
  // rows.
  if (sheet.rows.empty()) return true;
  const MeasureListLayout table = DropEmptyColumns(state->layout, sheet);
  const bool asUtf8 = state->store != nullptr && state->store->GetProfileInt("Settings", "CSVUTF8", 0) != 0;
  // The sheet is built in memory because the atomic write takes the finished content as one block.
  QBuffer bytes;
  bytes.open(QIODevice::WriteOnly);
  WriteCsvSheet(bytes, table, sheet, asUtf8);
  const QByteArray& data = bytes.data();
  const win::ReplaceResult done = win::WriteFileAtomically(QFile::encodeName(path).toStdString(), data.constData(),
                                                           size_t(data.size()));
  if (done) return true;
  // The caller may pass null when it does not need the text. The message is the path in the
  // platform's form, a line break, and the system's text for the error number.
  if (error != nullptr) {
    *error = QDir::toNativeSeparators(path) + QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(done.error));
  }
  return false;
}

namespace {

enum class UnitKind { kNone, kLength, kAngle, kArea };

UnitKind UnitKindOf(const ColumnKey& key, const MeasurementState& state) {
  if (key.IsCustom()) {
    // A script column takes the unit of the calculation that fills it.
    const CustomCalculationList& calculations = state.presets.CustomCalculationList;
    if (!calculations) return UnitKind::kNone;
    for (const CustomCalculation& c : *calculations) {
      // The first calculation that names this column decides its unit; later ones for the same
      // column are not looked at.
      if (c.customColumn != key.custom) continue;
      if (c.kind == ValueKind::kLength) return UnitKind::kLength;
      if (c.kind == ValueKind::kAngle) return UnitKind::kAngle;
      if (c.kind == ValueKind::kArea) return UnitKind::kArea;
      return UnitKind::kNone;
    }
    return UnitKind::kNone;
  }
  // Built-in columns are told apart by number. One that is not listed here gets no unit, so its
  // title stays bare.
  switch (key.builtin) {
    case 3: case 5: case 9: case 10: case 11: case 14: case 16: case 21: return UnitKind::kLength;
    case 4: return UnitKind::kArea;
    case 6: case 13: return UnitKind::kAngle;
    default: return UnitKind::kNone;
  }
}

QString HeaderTitle(const MeasureListLayout& table, size_t k, const MeasurementState& state, bool calibrated) {
  QString title = table.titles[k];
  // With the setting off, titles go out unchanged, whatever the calibration.
  if (state.defaults.DrawSize_Unit == 0) return title;
  QString unit;
  switch (UnitKindOf(table.ids[k], state)) {
    case UnitKind::kLength:
      // Without calibration the unit string stays empty and the title keeps its plain form. Angles
      // do not depend on calibration, so their symbol is added either way.
      if (calibrated) AppendLengthUnit(unit, true, state);
      break;
    case UnitKind::kArea:
      if (calibrated) AppendAreaUnit(unit, true, state);
      break;
    case UnitKind::kAngle: {
      static constexpr const char* kSymbols[] = {"ids_anglesym0", "ids_anglesym1", "ids_anglesym2"};
      unit = xlate_qstring(kSymbols[std::clamp(state.units.AngleUnit, 0, 2)]);
      break;
    }
    case UnitKind::kNone: break;
  }
  return unit.isEmpty() ? title : title + QLatin1Char('(') + unit + QLatin1Char(')');
}

// A cell's text, a number where the whole text is one (with the user's separator).
void PutCell(office::XlsxWorkbook& book, int row, int column, const QString& text, QChar separator) {
  QString plain = text;
  if (separator != QLatin1Char('.')) plain.replace(separator, QLatin1Char('.'));
  bool number = false;
  const double v = plain.toDouble(&number);
  const bool digits = !plain.isEmpty() && (plain.back().isDigit()) && !plain.contains(QLatin1Char(' '));
  if (number && digits) {
    book.SetNumber(row, column, v);
  } else {
    book.SetText(row, column, text);
  }
}

}  // namespace

office::XlsxWorkbook SpreadsheetOf(std::span<const MeasurementSheet> sheets, const MeasurementState& state) {
  const MeasureListLayout table = DropEmptyColumnsOfSheets(state.layout, sheets);
  std::vector<size_t> positions;
  for (size_t k = 1; k < kLayoutSlots; ++k) {
    // Collects the slots that get a column, in layout order. Slots 1 and 3 become columns 0 and 1,
    // so the sheet has no gaps where a slot is hidden.
    if (table.visible[k] != 0 && !table.ids[k].IsZero()) positions.push_back(k);
  }
  office::XlsxWorkbook book;
  std::vector<qsizetype> longest;
  const auto widen = [&longest](size_t column, qsizetype n) {
    // Tails can reach past the titled columns, so the list grows on demand and new entries start
    // at 0.
    if (longest.size() <= column) longest.resize(column + 1, 0);
    longest[column] = std::max(longest[column], n);
  };
  // One header serves all sheets, so the first sheet's calibration decides whether length and area
  // units appear in it.
  const bool calibrated = !sheets.empty() && sheets.front().calibrated != 0;
  for (size_t n = 0; n < positions.size(); ++n) {
    const QString title = HeaderTitle(table, positions[n], state, calibrated);
    book.SetText(0, int(n), title);
    widen(n, title.size());
  }
  // Row indexes are zero-based here and row 0 holds the titles. The counter runs on across sheets,
  // so their rows follow each other without a break.
  int row = 1;
  for (const MeasurementSheet& sheet : sheets) {
    for (const ObjectRow& r : sheet.rows) {
      for (size_t n = 0; n < positions.size(); ++n) {
        const QString& cell = r.cells[positions[n]];
        if (cell.isEmpty()) continue;
        PutCell(book, row, int(n), cell, state.decimal_separator);
        widen(n, cell.size());
      }
      if (!r.tail.isEmpty()) {
        const QStringList parts = r.tail.split(QLatin1Char(';'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
          // Tail parts start right after the last titled column. With six columns, "1.5;;x" puts
          // 1.5 in index 6, leaves 7 unset and puts x in 8; an empty part still takes up its
          // column.
          const size_t column = positions.size() + size_t(i);
          if (!parts[i].isEmpty()) PutCell(book, row, int(column), parts[i], state.decimal_separator);
          widen(column, parts[i].size());
        }
      }
      ++row;
    }
  }
  // Auto-fit, approximated: the longest text and a margin.
  for (size_t c = 0; c < longest.size(); ++c) book.SetColumnWidth(int(c), std::min(255.0, double(longest[c]) + 2));
  return book;
}

bool ExportSheetsToExcel(std::span<const MeasurementSheet> sheets, const MeasurementState& state,
                         const QString& folder, const std::function<bool(const QString& path)>& open,
                         QString* error) {
  const QByteArray bytes = SpreadsheetOf(sheets, state).Package();
  QTemporaryFile file(QDir(folder).filePath(QStringLiteral("measurements-XXXXXX.xlsx")));
  // The file has to outlive this object, since another program reads it after the function
  // returns. The failure branch below therefore removes it by hand.
  file.setAutoRemove(false);
  if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
    // The message is taken before remove(), which can change the file's name and error state.
    if (error != nullptr) *error = QDir::toNativeSeparators(file.fileName()) + QLatin1Char('\n') + file.errorString();
    file.remove();
    return false;
  }
  // Closed first, so that the opener gets a finished file.
  file.close();
  if (!open || !open(file.fileName())) {
    if (error != nullptr) *error = xlate_qstring("ids_noexcel");
    return false;
  }
  return true;
}

// Works character by character in one pass, so the "&" of an inserted reference is not escaped
// again. Quotes pass unchanged: the result fits element text, not attribute values.
QString EscapeHtml(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('&')) {
      out += QStringLiteral("&amp;");
    } else if (c == QLatin1Char('<')) {
      out += QStringLiteral("&lt;");
    } else if (c == QLatin1Char('>')) {
      out += QStringLiteral("&gt;");
    } else {
      out += c;
    }
  }
  return out;
}

QByteArray HtmlReport(CLayerContainer& container) {
  const MeasurementState* state = container.services.state;
  if (state == nullptr) return {};
  // The rows of the whole container are gathered once just to choose the columns. Choosing them
  // per layer would give the layers' rows different cell counts under one header.
  MeasurementSheet all;
  CollectSheet(container, all);
  const MeasureListLayout table = DropEmptyColumns(state->layout, all);
  all.rows.clear();
  QString html = QStringLiteral(
      "<html><head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
      "</head><body><br>\r\n<table border=\"1\" align=\"center\" width=\"100%\">\r\n");
  html += QStringLiteral("<tr align=\"center\"><th>") + EscapeHtml(xlate_qstring("ids_layername")) +
          QStringLiteral("</th>");
  int columns = 0;
  for (size_t k = 0; k < kLayoutSlots; ++k) {
    if (!Shown(table, k)) continue;
    // Counted for the footer, whose cell spans these columns plus the one with the layer names.
    ++columns;
    html += QStringLiteral("<th>") + EscapeHtml(table.titles[k]) + QStringLiteral("</th>");
  }
  html += QStringLiteral("</tr>\r\n");
  for (const auto& layer : container.layers) {
    MeasurementSheet sheet;
    CollectLayerSheet(*layer, sheet);
    if (sheet.rows.empty()) continue;
    // arg() is applied to the literal before the name is joined on, so a "%1" inside a layer name
    // is left alone.
    html += QStringLiteral("<tr align=\"center\"><th rowspan=%1>").arg(sheet.rows.size()) +
            EscapeHtml(layer->DisplayName()) + QStringLiteral("</th>");
    bool firstRow = true;
    for (const ObjectRow& row : sheet.rows) {
      // The layer's first row shares the line already opened with its header cell; the later rows
      // open their own. A layer with 3 rows thus gives 3 table rows, matching the rowspan.
      if (!firstRow) html += QStringLiteral("<tr align=\"center\">");
      firstRow = false;
      for (size_t k = 0; k < kLayoutSlots; ++k) {
        if (!Shown(table, k)) continue;
        html += QStringLiteral("<td>") + (row.cells[k].isEmpty() ? QStringLiteral("&nbsp;") : EscapeHtml(row.cells[k])) +
                QStringLiteral("</td>");
      }
      html += QStringLiteral("</tr>\r\n");
    }
  }
  // Without calibration the footer names entry 0 of the unit table instead of the chosen unit.
  const UnitEntry& unit = Calibrated(container) ? CurrentUnit(*state) : state->units.table[0];
  static constexpr const char* kAngleNames[] = {"ids_angle0", "ids_angle1", "ids_angle2"};
  const char* angle = kAngleNames[std::clamp(state->units.AngleUnit, 0, 2)];
  html += QStringLiteral("<tr><td align=\"right\" colspan=%1><font size=-2>").arg(columns + 1) +
          EscapeHtml(xlate_qstring("ids_lengthunit")) + QLatin1Char(':') + EscapeHtml(unit.name) +
          QStringLiteral(", ") + EscapeHtml(xlate_qstring("ids_angleunit")) + QLatin1Char(':') +
          EscapeHtml(xlate_qstring(angle)) + QStringLiteral("</font></td></tr>\r\n</table></body></html>");
  return html.toUtf8();
}

QString WriteHtmlReportFile(CLayerContainer& container, const QString& folder) {
  QTemporaryFile file(QDir(folder).filePath(QStringLiteral("kxreport-XXXXXX.html")));
  file.setAutoRemove(false);
  if (!file.open()) return {};
  const QByteArray bytes = HtmlReport(container);
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    // Automatic removal is off, so a partly written report is deleted here before the empty path
    // tells the caller it failed.
    file.remove();
    return {};
  }
  return file.fileName();
}

}  // namespace kestrix
