// "File Properties..." asks the desktop's file manager over the session bus: off
// while no file manager is on the bus, and with one (a fake registered here on the
// private bus dbus-run-session gives the test) the file's URI goes to it once.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>

#include "imaging/dib_fixtures.h"
#include "view/scope_view.h"
#include "view/view_file_commands.h"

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

TEST(FileProperties, GoToTheFileManagerOnTheBusOnce) {
  ViewServices services{.imageInterp = 0};
  CScopeView view(nullptr, kImageKind, &services);
  view.AttachImage(fixtures::Rgb24Filled(8, 6, 1, 2, 3), {}, 1, 1, QStringLiteral("/data/a b;c.png"), false, 0);
  ASSERT_TRUE(view.HasFile());
  EXPECT_EQ(ViewFileCommandEnabled(view, kCmdFileProperties), false) << "no file manager";
  if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus (run under dbus-run-session)";

  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  QDBusConnection fake = QDBusConnection::connectToBus(address, QStringLiteral("kx-fake-file-manager"));
  FakeFileManager manager;
  ASSERT_TRUE(fake.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                  QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(fake.registerService(QLatin1String(kFileManagerService)));
  EXPECT_EQ(ViewFileCommandEnabled(view, kCmdFileProperties), true);

  // A pasted picture has no file to show.
  CScopeView pasted(nullptr, kImageKind, &services);
  pasted.AttachImage(fixtures::Rgb24Filled(8, 6, 1, 2, 3), {}, 1, 1, QString(), false, 0);
  EXPECT_EQ(ViewFileCommandEnabled(pasted, kCmdFileProperties), false);
  RunViewFileCommand(pasted, kCmdFileProperties);

  QSignalSpy spy(&manager, &FakeFileManager::Asked);
  ASSERT_TRUE(RunViewFileCommand(view, kCmdFileProperties));
  ASSERT_TRUE(spy.wait(5000));
  // Anything more would have arrived before the bus answers this round trip.
  QDBusConnection::sessionBus().interface()->isServiceRegistered(QLatin1String(kFileManagerService));
  QCoreApplication::processEvents();
  ASSERT_EQ(manager.asked.size(), 1);
  EXPECT_EQ(manager.asked[0], QStringList{QUrl::fromLocalFile(QStringLiteral("/data/a b;c.png")).toString(QUrl::FullyEncoded)});
  EXPECT_EQ(manager.asked[0][0], QStringLiteral("file:///data/a%20b;c.png"));
  fake.unregisterService(QLatin1String(kFileManagerService));
  QDBusConnection::disconnectFromBus(QStringLiteral("kx-fake-file-manager"));
}

}  // namespace
}  // namespace kestrix

#include "view_file_properties_test.moc"
