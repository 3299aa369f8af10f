// Test side of the reports: a template folder in a private data home, files in it,
// the launcher's URLs, and a launcher that refuses.
#pragma once

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

#include <vector>

#include "app_paths.h"

namespace kestrix::testing {

// Records the URLs handed to the desktop's launcher while it lives; `refuse` makes the
// launcher answer that nothing took the file.
class FileLauncher : public QObject {
  Q_OBJECT
 public:
  explicit FileLauncher(bool refuse = false) {
    // A handler method that does not exist is the launcher that takes nothing.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, refuse ? "NoSuchMethod" : "Open");
  }
  ~FileLauncher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  std::vector<QUrl> urls;
 public slots:
  void Open(const QUrl& url) { urls.push_back(url); }
};

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct TemplateHome {
  QTemporaryDir home;
  UserFilePlace place{home.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix")};
  QString Folder() const { return home.path() + QStringLiteral("/Halvane/Kestrix"); }
  QString Path(const QString& name) const { return Folder() + QLatin1Char('/') + name; }
  void Add(const QString& name, const QByteArray& bytes = "template") const { WriteFile(Path(name), bytes); }
};

}  // namespace kestrix::testing
