// "&Properties...": with a file manager on the session bus (a fake registered on the
// private bus dbus-run-session gives the test) the file's URI goes to it once; without
// one the program's own dialog shows the path, the size and the picture's size.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "browse_file_ops.h"
#include "browse_file_ops_properties.h"
#include "imaging/dib_fixtures.h"
#include "rastio/rastio.h"
#include "view/view_file_commands.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
 public:
  QList<QStringList> asked;
 public slots:
  void ShowItemProperties(const QStringList& uris, const QString&) {
    asked << uris;
    emit Asked();
  }
 signals:
  void Asked();
};

QString WritePicture(const QTemporaryDir& dir, const char* name, int width, int height) {
  const QString path = dir.filePath(QString::fromUtf8(name));
  const Dib dib = fixtures::Rgb24Filled(width, height, 10, 20, 30);
  EXPECT_NE(Rastio_Save(QFile::encodeName(path).constData(), &dib.header(), nullptr), 0);
  return path;
}

// The values the modal dialog shows, read while it runs.
struct Shown {
  QString path, size, picture, modified;
  bool seen = false;
};
Shown RunProperties(const QString& path, std::optional<QSize> picture) {
  Shown shown;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<CBrowsePropertiesDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    shown = {dialog->Value(CBrowsePropertiesDlg::kPath), dialog->Value(CBrowsePropertiesDlg::kSize),
             dialog->Value(CBrowsePropertiesDlg::kPicture), dialog->Value(CBrowsePropertiesDlg::kModified), true};
    dialog->accept();
  });
  ShowBrowseProperties(nullptr, path, picture);
  return shown;
}

TEST(BrowseProperties, WithoutAFileManagerTheOwnDialogShowsPathSizesAndTimes) {
  if (FileManagerAvailable()) GTEST_SKIP() << "a file manager is on this bus";
  QTemporaryDir dir;
  const QString path = WritePicture(dir, "picture one.bmp", 7, 5);
  const QString mul = xlate_qstring("ids_mul");

  const Shown read = RunProperties(path, std::nullopt);
  ASSERT_TRUE(read.seen);
  EXPECT_EQ(read.path, path);
  EXPECT_EQ(read.size, QLocale().toString(QFileInfo(path).size()));
  EXPECT_EQ(read.picture, QStringLiteral("7 %1 5").arg(mul)) << "read from the file";
  EXPECT_FALSE(read.modified.isEmpty());

  // The size the browser knows is shown as it is; a file that is no picture has none.
  EXPECT_EQ(RunProperties(path, QSize(640, 480)).picture, QStringLiteral("640 %1 480").arg(mul));
  QFile text(dir.filePath(QStringLiteral("notes.png")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();
  const Shown notes = RunProperties(text.fileName(), std::nullopt);
  EXPECT_TRUE(notes.seen);
  EXPECT_EQ(notes.picture, QString());
  EXPECT_EQ(notes.size, QLocale().toString(13));
}

TEST(BrowseProperties, GoToTheFileManagerOnTheBusOnce) {
  if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus (run under dbus-run-session)";
  QTemporaryDir dir;
  const QString path = WritePicture(dir, "a b;c.png", 4, 4);
  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  QDBusConnection fake = QDBusConnection::connectToBus(address, QStringLiteral("kx-browse-fake-file-manager"));
  FakeFileManager manager;
  ASSERT_TRUE(fake.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                  QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(fake.registerService(QLatin1String(kFileManagerService)));

  bool dialog = false;
  QTimer::singleShot(0, [&] {
    if (auto* d = QApplication::activeModalWidget()) {
      dialog = true;
      d->close();
    }
  });
  QSignalSpy spy(&manager, &FakeFileManager::Asked);
  ShowBrowseProperties(nullptr, path);
  ASSERT_TRUE(spy.wait(5000));
  // Anything more would have arrived before the bus answers this round trip.
  QDBusConnection::sessionBus().interface()->isServiceRegistered(QLatin1String(kFileManagerService));
  QCoreApplication::processEvents();
  EXPECT_FALSE(dialog) << "the own dialog stays closed";
  ASSERT_EQ(manager.asked.size(), 1);
  EXPECT_EQ(manager.asked[0], QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
  fake.unregisterService(QLatin1String(kFileManagerService));
  QDBusConnection::disconnectFromBus(QStringLiteral("kx-browse-fake-file-manager"));
}

}  // namespace
}  // namespace kestrix

#include "browse_file_ops_properties_test.moc"
