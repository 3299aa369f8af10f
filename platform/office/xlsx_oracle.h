// Test side: a workbook read back by openpyxl (Debian's python3-openpyxl), a reader
// independent of the writer.
#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <map>

namespace office::testing {

struct OracleCell {
  QString type;  // openpyxl's data type: "s" text, "n" number
  QJsonValue value;
};

struct OracleWorkbook {
  QString error;  // empty when the workbook was read; names the missing package when absent
  QStringList sheets;
  std::map<QString, OracleCell> cells;  // by "Sheet!A1", only cells that hold a value
  std::map<QString, double> widths;     // by "Sheet!A", only columns given a width
};

OracleWorkbook ReadWithOpenpyxl(const QString& path);

}  // namespace office::testing
