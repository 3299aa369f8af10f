// Test side: a workbook read back by openpyxl (Debian's python3-openpyxl), a reader
// independent of the writer.
#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <vector>

namespace office::testing {

struct OracleCell {
  QString type;  // openpyxl's data type: "s" text, "n" number
  QJsonValue value;
  QString numberFormat;  // "General", "0.00", ...
  bool bold = false;
  QString fill;  // the solid fill's colour ("FFFFFF00"), empty for none
};

// A picture of a sheet: its anchor cell (from 0) and offsets and extent in EMU, what
// PIL reads of it, and its RGB pixels top row first when it has at most 4096.
struct OracleImage {
  QString sheet;
  QString anchor;  // "OneCellAnchor", "TwoCellAnchor", "AbsoluteAnchor"; extent 0 for two cells
  int row = 0, column = 0;
  qint64 rowOffset = 0, columnOffset = 0, cx = 0, cy = 0;
  QString format;
  int width = 0, height = 0;
  double dpiX = 0, dpiY = 0;
  std::vector<std::array<int, 3>> pixels;
};

struct OracleWorkbook {
  QString error;  // empty when the workbook was read; names the missing package when absent
  QStringList sheets;
  std::map<QString, OracleCell> cells;  // by "Sheet!A1", only cells that hold a value
  std::map<QString, double> widths;     // by "Sheet!A", only columns given a width
  std::map<QString, double> heights;    // by "Sheet!5", only rows given a height
  std::map<QString, QStringList> merged;  // by sheet, the merged ranges in text order
  std::vector<OracleImage> images;
};

OracleWorkbook ReadWithOpenpyxl(const QString& path);
// Several workbooks read by one interpreter, in their order.
std::vector<OracleWorkbook> ReadWithOpenpyxl(const QStringList& paths);

}  // namespace office::testing
