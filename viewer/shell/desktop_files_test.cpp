// The desktop entry and MIME types: the entry validates and the installed types name
// our files; FITS keeps the standard type.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

bool RunTool(const QString& program, const QStringList& args, QString* output = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(20000)) return false;
  if (output) *output = QString::fromLocal8Bit(p.readAll());
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(DesktopFiles, EntryValidates) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  if (tool.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed (scripts/install-deps)";
  QString output;
  EXPECT_TRUE(RunTool(tool, {QString::fromUtf8(KX_SHELL_DATA) + QStringLiteral("/kestrix.desktop")}, &output))
      << output.toStdString();
  EXPECT_TRUE(output.trimmed().isEmpty()) << output.toStdString();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(DesktopFiles, InstalledTypesNameOurFiles) {
  const QString update = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
  ASSERT_FALSE(update.isEmpty());
  QTemporaryDir data;
  const QString mime_dir = data.filePath(QStringLiteral("mime"));
  QDir().mkpath(mime_dir + QStringLiteral("/packages"));
  ASSERT_TRUE(QFile::copy(QString::fromUtf8(KX_SHELL_DATA) + QStringLiteral("/kestrix-mime.xml"),
                          mime_dir + QStringLiteral("/packages/kestrix-mime.xml")));
  QString output;
  ASSERT_TRUE(RunTool(update, {mime_dir}, &output)) << output.toStdString();

  // The database is read on first use, so XDG_DATA_DIRS must be set before it.
  qputenv("XDG_DATA_DIRS", (data.path() + QStringLiteral(":/usr/share")).toLocal8Bit());
  const QMimeDatabase db;
  QTemporaryDir files;
  // A SER file is recognised by its file id even under another name.
  QByteArray ser("LUCAM-RECORDER");
  ser.append(QByteArray(164, '\0'));
  WriteFile(files.filePath(QStringLiteral("capture.bin")), ser);
  WriteFile(files.filePath(QStringLiteral("capture.ser")), ser);
  WriteFile(files.filePath(QStringLiteral("slide.tft")), QByteArray("II*\0", 4));
  QByteArray fits("SIMPLE  =                    T");
  fits.append(QByteArray(2880 - fits.size(), ' '));
  WriteFile(files.filePath(QStringLiteral("m31.fits")), fits);
  struct Case {
    const char* file;
    const char* type;
  } cases[] = {{"capture.ser", "video/x-kestrix-ser"},
               {"capture.bin", "video/x-kestrix-ser"},
               {"slide.tft", "application/x-kestrix-tft"},
               {"m31.fits", "image/fits"}};
  // The standard FITS type may be the canonical name or an alias of it (this
  // system's database names it application/fits with image/fits as alias).
  for (const Case& c : cases) {
    const QMimeType type = db.mimeTypeForFile(files.filePath(QString::fromLatin1(c.file)));
    const QString want = QString::fromLatin1(c.type);
    EXPECT_TRUE(type.name() == want || type.aliases().contains(want))
        << c.file << ": " << type.name().toStdString();
  }
}

}  // namespace
