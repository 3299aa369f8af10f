/*
 * Runs a Python script in a child process over a list of workbook paths and turns what it prints
 * into OracleWorkbook values. The paths go in as arguments and the output is cut at newlines, so
 * line i has to be one JSON object describing path i. A failed run is reported through the error
 * field of the returned books, not by an exception.
 */
#include "office/xlsx_oracle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace office::testing {

namespace {

// Missing keys and short arrays are tolerated: Qt hands back an undefined value, which converts to
// an empty string, 0 or false.
OracleWorkbook FromJson(const QJsonObject& root) {
  OracleWorkbook book;
  book.error = root.value(QStringLiteral("error")).toString();
  for (const QJsonValue& s : root.value(QStringLiteral("sheets")).toArray()) book.sheets << s.toString();
  const QJsonObject cells = root.value(QStringLiteral("cells")).toObject();
  for (auto it = cells.begin(); it != cells.end(); ++it) {
    const QJsonArray cell = it.value().toArray();
    // The value stays a QJsonValue, so the number 5 and the text "5" can still be told apart.
    book.cells[it.key()] =
        OracleCell{cell.at(0).toString(), cell.at(1), cell.at(2).toString(), cell.at(3).toBool(), cell.at(4).toString()};
  }
  const QJsonObject heights = root.value(QStringLiteral("heights")).toObject();
  for (auto it = heights.begin(); it != heights.end(); ++it) book.heights[it.key()] = it.value().toDouble();
  const QJsonObject merged = root.value(QStringLiteral("merged")).toObject();
  // A sheet with an empty list gets no entry, because the map is touched only in the inner loop.
  for (auto it = merged.begin(); it != merged.end(); ++it)
    for (const QJsonValue& range : it.value().toArray()) book.merged[it.key()] << range.toString();
  const QJsonObject widths = root.value(QStringLiteral("widths")).toObject();
  for (auto it = widths.begin(); it != widths.end(); ++it) book.widths[it.key()] = it.value().toDouble();
  for (const QJsonValue& v : root.value(QStringLiteral("images")).toArray()) {
    const QJsonObject o = v.toObject();
    OracleImage image;
    image.sheet = o.value(QStringLiteral("sheet")).toString();
    image.anchor = o.value(QStringLiteral("anchor")).toString();
    image.row = o.value(QStringLiteral("row")).toInt();
    image.column = o.value(QStringLiteral("column")).toInt();
    image.rowOffset = o.value(QStringLiteral("rowOffset")).toInteger();
    image.columnOffset = o.value(QStringLiteral("columnOffset")).toInteger();
    image.cx = o.value(QStringLiteral("cx")).toInteger();
    image.cy = o.value(QStringLiteral("cy")).toInteger();
    image.format = o.value(QStringLiteral("format")).toString();
    image.width = o.value(QStringLiteral("width")).toInt();
    image.height = o.value(QStringLiteral("height")).toInt();
    const QJsonArray dpi = o.value(QStringLiteral("dpi")).toArray();
    image.dpiX = dpi.at(0).toDouble();
    image.dpiY = dpi.at(1).toDouble();
    for (const QJsonValue& p : o.value(QStringLiteral("pixels")).toArray()) {
      const QJsonArray rgb = p.toArray();
      image.pixels.push_back({rgb.at(0).toInt(), rgb.at(1).toInt(), rgb.at(2).toInt()});
    }
    book.images.push_back(std::move(image));
  }
  return book;
}

}  // namespace

std::vector<OracleWorkbook> ReadWithOpenpyxl(const QStringList& paths) {
  QProcess python;
  python.start(QStringLiteral(OFFICE_PYTHON), QStringList{QString::fromUtf8(OFFICE_XLSX_ORACLE)} + paths);
  // One minute covers the whole batch, and the exit checks count only once the process has ended.
  const bool ran = python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
  const QList<QByteArray> lines = python.readAllStandardOutput().split('\n');
  std::vector<OracleWorkbook> books;
  for (qsizetype i = 0; i < paths.size(); ++i) {
    // Either branch pushes one book, so the result lines up with paths index by index.
    if (!ran || i >= lines.size()) {
      OracleWorkbook failed;
      failed.error = QStringLiteral("openpyxl could not read %1: %2 %3")
                         .arg(paths[i], python.errorString(), QString::fromUtf8(python.readAllStandardError()));
      books.push_back(std::move(failed));
      continue;
    }
    books.push_back(FromJson(QJsonDocument::fromJson(lines[i]).object()));
  }
  return books;
}

// Passing a list picks the other overload, and one path gives exactly one book, so front() is
// valid.
OracleWorkbook ReadWithOpenpyxl(const QString& path) { return std::move(ReadWithOpenpyxl(QStringList{path}).front()); }

}  // namespace office::testing
