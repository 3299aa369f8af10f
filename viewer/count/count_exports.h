#pragma once
// The count result table's texts and its two exports: a CSV file and a spreadsheet
// workbook with the view's picture below the table. Numbers use the user's decimal
// separator through one formatter; the area view's shares are fixed-decimal texts.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include "count_statistics.h"

namespace office {
class XlsxWorkbook;
}

namespace kestrix {

class Dib;

// What a cell's text is made of: the view's class names (by class index), the three
// row labels, the decimal-places setting and the user's decimal separator.
struct CountTextContext {
  QStringList classNames;
  QString total, average, other;
  int decimals = 2;
  QChar separator = QLatin1Char('.');
};
// The context with the row labels from the language tables.
CountTextContext MakeCountTextContext(QStringList classNames, int decimals, QChar separator);
QString CountCellText(const CountCell& cell, const CountTextContext& context);
// The header texts of a view, a pair composed as "%s (%s)".
QStringList CountHeaderTexts(CountTableView view);

// Writes the CSV lines of the shown table (no header, no id column, no summary rows;
// CR LF between lines, none after the last; UTF-8 with its byte-order mark or CP1252)
// to a temporary file beside `path` that replaces it at the end. False, with errno
// set and any older file untouched, when it cannot be written.
bool WriteCountCsv(const QString& path, const CountTableInput& input, const CountTextContext& context, bool utf8);

// Fills a workbook with the header row and the rows from row 2 (the category count as
// a number, the rest as texts), widths from the longest text of columns A-J, and the
// picture (when given) as a PNG at column A, one empty row below the data rows (the
// area view: directly below its rest row), two thirds of its size in points.
void FillCountWorkbook(office::XlsxWorkbook& book, const CountTableInput& input, const CountTextContext& context,
                       const Dib* picture);
// The picture as PNG: its pixels (a deep picture reduced to 8 bits a sample), its
// horizontal resolution in both directions; empty for a form it cannot carry.
QByteArray CountPicturePng(const Dib& picture);

}  // namespace kestrix
