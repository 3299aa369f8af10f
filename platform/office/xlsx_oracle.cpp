#include "office/xlsx_oracle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace office::testing {

OracleWorkbook ReadWithOpenpyxl(const QString& path) {
  OracleWorkbook book;
  QProcess python;
  python.start(QStringLiteral(OFFICE_PYTHON), {QStringLiteral(OFFICE_XLSX_ORACLE), path});
  if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
    book.error = QStringLiteral("openpyxl could not read %1: %2 %3")
                     .arg(path, python.errorString(), QString::fromUtf8(python.readAllStandardError()));
    return book;
  }
  const QJsonObject root = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  for (const QJsonValue& s : root.value(QStringLiteral("sheets")).toArray()) book.sheets << s.toString();
  const QJsonObject cells = root.value(QStringLiteral("cells")).toObject();
  for (auto it = cells.begin(); it != cells.end(); ++it) {
    const QJsonArray cell = it.value().toArray();
    book.cells[it.key()] = OracleCell{cell.at(0).toString(), cell.at(1)};
  }
  const QJsonObject widths = root.value(QStringLiteral("widths")).toObject();
  for (auto it = widths.begin(); it != widths.end(); ++it) book.widths[it.key()] = it.value().toDouble();
  return book;
}

}  // namespace office::testing
