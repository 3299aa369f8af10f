/*
 * Turns the rows of a count table into texts and sends them out as CSV or into a workbook sheet.
 * Both writers walk the same export rows through ForEachCountRow and take their texts from
 * CountCellText, so a value reads alike in both; the workbook's category count, stored as a
 * number, is the exception. Labels, class names and number format all arrive in the
 * CountTextContext. Progress through the rows lives in locals that the row callbacks capture by
 * reference.
 */
#include "count_exports.h"

#include <QBuffer>
#include <QImage>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cerrno>

#include "bitmap_preview.h"
#include "csv_writer.h"
#include "imaging/dib.h"
#include "office/xlsx_workbook.h"
#include "value_formats.h"
#include "xlate_qt.h"

namespace kestrix {

// The braces fill the struct by position. The three labels share one type, so swapping them would
// still compile and mislabel rows.
CountTextContext MakeCountTextContext(QStringList classNames, int decimals, QChar separator) {
  return {std::move(classNames), xlate_qstring("ids_total"), xlate_qstring("ids_avg"), xlate_qstring("ids_oth"),
          decimals, separator};
}

QString CountCellText(const CountCell& cell, const CountTextContext& c) {
  using K = CountCell::Kind;
  switch (cell.kind) {
    case K::kEmpty: return {};
    // With two names, index 2 or -1 gives an empty text instead of reading outside the list.
    case K::kClassName: return cell.integer >= 0 && cell.integer < c.classNames.size() ? c.classNames[cell.integer] : QString();
    case K::kLabel: {
      const std::array<const QString*, 3> labels = {&c.total, &c.average, &c.other};
      return cell.integer >= 0 && cell.integer < 3 ? *labels[size_t(cell.integer)] : QString();
    }
    case K::kInteger: return QString::number(cell.integer);
    case K::kReal: return FormatValue(cell.x, c.decimals, c.separator);
    case K::kPoint:
      // The pair always parts with ", ", whatever the decimal separator.
      return QLatin1Char('(') + FormatValue(cell.x, c.decimals, c.separator) + QStringLiteral(", ") +
             FormatValue(cell.y, c.decimals, c.separator) + QLatin1Char(')');
    // This text arrives already formatted, so the decimal separator of the context is not applied
    // to it.
    case K::kFixed: {
      const std::string_view text = cell.FixedText();
      return QString::fromLatin1(text.data(), qsizetype(text.size()));
    }
  }
  return {};
}

QStringList CountHeaderTexts(CountTableView view) {
  QStringList texts;
  for (const CountHeaderKey& k : CountHeaderKeys(view)) {
    texts << (k.second ? QStringLiteral("%1 (%2)").arg(xlate_qstring(k.first), xlate_qstring(k.second))
                       : xlate_qstring(k.first));
  }
  return texts;
}

bool WriteCountCsv(const QString& path, const CountTableInput& input, const CountTextContext& context, bool utf8) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    // Callers read errno after a failure, so a zero left by the failed open is replaced.
    if (errno == 0) errno = EACCES;
    return false;
  }
  bool ok = !utf8 || file.write("\xEF\xBB\xBF", 3) == 3;
  bool first = true;
  // The object view leaves out an unknown share; the others keep every field.
  const bool dropEmpty = input.view == CountTableView::kObject;
  // The callback has no way to stop the walk; after a failed write the remaining rows just return
  // at once.
  ForEachCountRow(input, CountRowsFor::kExport, [&](const CountRow& row) {
    if (!ok) return;
    if (!first) ok = file.write("\r\n", 2) == 2;
    first = false;
    bool firstField = true;
    for (int i = 0; i < row.columns && ok; ++i) {
      const CountCell& cell = row.cells[size_t(i)];
      // A dropped cell takes its comma with it, so later fields move one place left.
      if (dropEmpty && cell.kind == CountCell::Kind::kEmpty) continue;
      if (!firstField) ok = file.write(",", 1) == 1;
      firstField = false;
      ok = ok && WriteCsvFieldW(file, utf8, CountCellText(cell, context));
    }
  });
  if (!ok) {
    // Saved first, because cancelling may itself change errno.
    const int error = errno ? errno : EIO;
    file.cancelWriting();
    errno = error;
    return false;
  }
  // Buffered data can still fail to reach the disk here; the old file is replaced only when this
  // succeeds.
  if (!file.commit()) {
    if (errno == 0) errno = EIO;
    return false;
  }
  return true;
}

QByteArray CountPicturePng(const Dib& picture) {
  if (picture.empty()) return {};
  QImage image = DibIsDeep(picture) ? DibToQImage(Dib48To24(picture)) : DibToQImage(picture);
  if (image.isNull()) return {};
  const int dotsPerMetre = picture.header().biXPelsPerMeter;
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
  return png;
}

void FillCountWorkbook(office::XlsxWorkbook& book, const CountTableInput& input, const CountTextContext& context,
                       const Dib* picture) {
  constexpr int kFittedColumns = 10;
  std::array<qsizetype, kFittedColumns> longest{};
  // Columns past J are written too, but their lengths are not tracked.
  auto put = [&](int row, int column, const QString& text) {
    book.SetText(row, column, text);
    if (column < kFittedColumns) longest[size_t(column)] = std::max(longest[size_t(column)], text.size());
  };
  QStringList headers = CountHeaderTexts(input.view);
  // Without this each heading would stand one column to the right of its values.
  if (input.view == CountTableView::kObject) headers.removeFirst();  // the sheet has no id column
  for (int i = 0; i < headers.size(); ++i) put(0, i, headers[i]);
  int row = 1, dataRows = 0;
  ForEachCountRow(input, CountRowsFor::kExport, [&](const CountRow& r) {
    for (int i = 0; i < r.columns; ++i) {
      const CountCell& cell = r.cells[size_t(i)];
      if (cell.kind == CountCell::Kind::kEmpty) continue;
      // This cell bypasses put, so its length is recorded by hand.
      if (input.view == CountTableView::kCategory && i == 1) {
        book.SetNumber(row, i, cell.integer);
        longest[1] = std::max(longest[1], QString::number(cell.integer).size());
      } else {
        put(row, i, CountCellText(cell, context));
      }
    }
    // The area view's rest row is no data row.
    if (!(input.view == CountTableView::kArea && r.cells[0].kind == CountCell::Kind::kLabel)) ++dataRows;
    ++row;
  });
  // What fitting the column to its longest text would give, in characters.
  for (int i = 0; i < kFittedColumns; ++i)
    if (longest[size_t(i)] > 0) book.SetColumnWidth(i, std::min(255.0, double(longest[size_t(i)]) + 2));
  if (!picture) return;
  const QByteArray png = CountPicturePng(*picture);
  if (png.isEmpty()) return;
  // Rows count from 0: with three data rows in 1 to 3 the picture starts at 5, and row 4 is empty
  // or holds the rest row.
  book.SetPicture(png, dataRows + 2, 0, double(picture->width()) * 2 / 3, double(picture->height()) * 2 / 3);
}

}  // namespace kestrix
