// Writes the shipped report templates into a folder (the build's and the
// installation's "mso"): kx-report-templates <folder> [product].
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

#include "report/default_templates.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: kx-report-templates <folder> [product]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString product = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("Kestrix");
  // An existing folder counts as success, so the tool can run again; the files are then truncated
  // and rewritten.
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "kx-report-templates: cannot make %s\n", argv[1]);
    return 1;
  }
  // The first failure ends the run with code 1 and leaves the files already written in place. Code
  // 2 is kept for missing arguments, so a build step can tell the two apart.
  for (const auto& [name, bytes] : kestrix::DefaultTemplateFiles(product)) {
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
      std::fprintf(stderr, "kx-report-templates: cannot write %s\n", qPrintable(file.fileName()));
      return 1;
    }
  }
  return 0;
}
