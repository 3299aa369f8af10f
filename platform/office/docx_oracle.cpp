/*
 * Runs a Python script on the document in a child process and takes the JSON it prints as the
 * result, or fills `error` when the run fails.
 */
#include "office/docx_oracle.h"

#include <QJsonDocument>
#include <QProcess>

namespace office::testing {

OracleDocument ReadWithPythonDocx(const QString& path) {
  OracleDocument document;
  QProcess python;
  python.start(QStringLiteral(OFFICE_PYTHON), {QString::fromUtf8(OFFICE_DOCX_ORACLE), path});
  // The exit code means nothing after a crash, so the exit status is tested first.
  if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
    document.error = QStringLiteral("python-docx could not read %1: %2 %3")
                         .arg(path, python.errorString(), QString::fromUtf8(python.readAllStandardError()));
    return document;
  }
  document.json = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  return document;
}

}  // namespace office::testing
