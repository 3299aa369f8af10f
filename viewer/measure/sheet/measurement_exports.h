// Exports of the measurement sheet: the export column table without the columns that
// are empty in every row, the CSV file (written beside the target and renamed over it,
// so a failed write keeps the old file), and the HTML report.
#pragma once

#include <QString>
#include <functional>
#include <span>

#include "column_layout.h"
#include "statistic_rows.h"

class QIODevice;

namespace office {
class XlsxWorkbook;
}

namespace kestrix {

struct MeasurementState;

class CLayerContainer;

// A copy of `table` in which every position from 1 on that no row of the sheets
// fills is hidden.
MeasureListLayout DropEmptyColumns(const MeasureListLayout& table, const MeasurementSheet& sheet);
MeasureListLayout DropEmptyColumnsOfSheets(const MeasureListLayout& table, std::span<const MeasurementSheet> sheets);

// The CSV form of a sheet: the byte-order mark when `asUtf8`, the titles of the
// exported positions, then one line per row (tails are not written). False at the
// first failed write.
bool WriteCsvSheet(QIODevice& file, const MeasureListLayout& exportTable, const MeasurementSheet& sheet, bool asUtf8);
// Every layer of the container to the CSV file at `path`; the profile's "CSVUTF8"
// chooses UTF-8 with its mark over CP1252. Nothing is written without rows (true).
// False with the error text in `error` when the file could not be written; an
// existing file then keeps its bytes.
bool ExportCsvFile(CLayerContainer& container, const QString& path, QString* error);

// The HTML report of the container: a header row of titles, each layer's rows under
// a header cell spanning them, and a footer naming the length and angle units. Every
// text is escaped.
QByteArray HtmlReport(CLayerContainer& container);
// Writes the report to a new "*.html" file in `folder` (made exclusively) and gives
// its path; empty when the file could not be made or written.
QString WriteHtmlReportFile(CLayerContainer& container, const QString& folder);

// The workbook of the sheets: row 1 the titles of the exported columns (the row
// number is not one) with their units when "DrawSize_Unit" is on, the rows from row 2
// on across the sheets, each row's tail split at ";" into the columns after the last
// one, numbers as numbers, and each column as wide as its longest text.
office::XlsxWorkbook SpreadsheetOf(std::span<const MeasurementSheet> sheets, const MeasurementState& state);
// The workbook written as a new "*.xlsx" file in `folder` and opened with `open`.
// False with the text to show in `error` ("ids_noexcel" when nothing opens it).
bool ExportSheetsToExcel(std::span<const MeasurementSheet> sheets, const MeasurementState& state,
                         const QString& folder, const std::function<bool(const QString& path)>& open,
                         QString* error);

// "&", "<" and ">" as character references.
QString EscapeHtml(const QString& text);

}  // namespace kestrix
