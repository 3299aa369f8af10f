// The keep-awake inhibitors against a private message bus: a dbus-daemon of the
// test's own, with a small service in its own thread that answers for the login
// manager and the screen saver and records what it is asked.
#include "capture/keep_awake.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace kestrix {

// What the service was asked, in order; read by the test thread.
struct InhibitLog {
  // Guards calls and lastPipeWriter, which the service thread writes while the test thread reads.
  std::mutex mutex;
  QStringList calls;
  int lastPipeWriter = -1;  // the write end of the last sleep inhibitor handed out
  void Add(const QString& call) {
    const std::lock_guard<std::mutex> lock(mutex);
    calls << call;
  }
  // Returns a copy made under the lock, so the caller can compare it while the service goes on
  // recording.
  QStringList Calls() {
    const std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
};

// Stands in for the login manager. The class info gives the exported slots the interface name that
// the client calls.
class FakeLoginManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
 public:
  explicit FakeLoginManager(InhibitLog& log) : log_(log) {}
 public slots:
  // Hands out the read end of a pipe as the inhibitor and keeps the write end, through which the
  // test can later tell whether the client has closed its side. A failed pipe gives an invalid
  // descriptor, which the client treats as a failed take.
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString&, const QString&, const QString& mode) {
    log_.Add(QStringLiteral("login1 Inhibit %1 %2").arg(what, mode));
    int ends[2];
    if (pipe(ends) != 0) return {};
    {
      const std::lock_guard<std::mutex> lock(log_.mutex);
      log_.lastPipeWriter = ends[1];
    }
    QDBusUnixFileDescriptor held(ends[0]);  // a copy of the read end
    // The original must go, or this process would keep a read end open and the inhibitor would
    // look held for good.
    close(ends[0]);
    return held;
  }

 private:
  InhibitLog& log_;
};

class FakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
 public:
  explicit FakeScreenSaver(InhibitLog& log) : log_(log) {}
 public slots:
  uint Inhibit(const QString&, const QString&) {
    log_.Add(QStringLiteral("ScreenSaver Inhibit"));
    // A fixed cookie, so that the test can recognise it when UnInhibit brings it back.
    return 42;
  }
  void UnInhibit(uint cookie) { log_.Add(QStringLiteral("ScreenSaver UnInhibit %1").arg(cookie)); }

 private:
  InhibitLog& log_;
};

namespace {

// The bus and the service for one test.
class PrivateBusTest : public testing::Test {
 protected:
  // Starts the daemon, reads its address from the first line of its standard output, then brings
  // up the service and waits for it. Without dbus-daemon the test is skipped, not failed.
  void SetUp() override {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000)) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(daemon_.waitForReadyRead(5000));
    address_ = QString::fromLatin1(daemon_.readLine()).trimmed();
    ASSERT_FALSE(address_.isEmpty());
    // Both variables name the private daemon, so code that opens a default bus from here on does
    // not reach the desktop's own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toLatin1());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toLatin1());

    // The client blocks the test thread while it waits for a reply, so the service needs another
    // thread to answer. Both objects are created inside it, which makes their slots run there, and
    // they live until the event loop ends.
    service_ = QThread::create([this] {
      QDBusConnection bus = QDBusConnection::connectToBus(address_, QStringLiteral("kx-inhibit-service"));
      FakeLoginManager login(log_);
      FakeScreenSaver saver(log_);
      const bool ok = bus.registerService(QStringLiteral("org.freedesktop.login1")) &&
                      bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")) &&
                      bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &login,
                                         QDBusConnection::ExportAllSlots) &&
                      bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                         QDBusConnection::ExportAllSlots);
      // Publishes the outcome to the waiting test thread: 0 is still starting, 1 is ready, -1
      // means that a name or object could not be registered.
      serviceReady_.store(ok ? 1 : -1);
      QEventLoop loop;  // ends with the thread's quit()
      loop.exec();
      QDBusConnection::disconnectFromBus(QStringLiteral("kx-inhibit-service"));
    });
    service_->start();
    while (serviceReady_.load() == 0) QThread::msleep(1);
    ASSERT_EQ(serviceReady_.load(), 1);
  }
  // Also runs after a skipped or failed SetUp, hence the checks for a thread and a pipe that may
  // not exist. The thread is joined first, so lastPipeWriter can then be read without the lock.
  void TearDown() override {
    if (service_ != nullptr) {
      service_->quit();
      service_->wait();
      delete service_;
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("kx-client"));
    if (log_.lastPipeWriter >= 0) close(log_.lastPipeWriter);
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }
  // Connecting again under the same name returns the existing connection, so two calls give one
  // connection that plays both system and session bus.
  QDBusConnection Client() { return QDBusConnection::connectToBus(address_, QStringLiteral("kx-client")); }
  // Whether anyone still holds the read end of the last sleep inhibitor.
  bool SleepInhibitorOpen() {
    int writer = -1;
    {
      const std::lock_guard<std::mutex> lock(log_.mutex);
      writer = log_.lastPipeWriter;
    }
    // The write end of an empty pipe is writable while a reader exists and reports POLLERR once
    // the last read end is closed. With a writer of -1 poll skips the entry and returns 0, so the
    // answer is false.
    pollfd p{writer, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLERR) == 0;
  }

  QProcess daemon_;
  QString address_;
  QThread* service_ = nullptr;
  std::atomic<int> serviceReady_{0};
  InhibitLog log_;
};

// The cycle runs from take through hold to release. The second identical tick must add no call to
// the log.
TEST_F(PrivateBusTest, HeldWhileTheEngineRunsAndReleasedAfter) {
  DbusAwakeInhibitors bus(Client(), Client());
  KeepAwake awake(bus);
  awake.Tick(true, false, 1);
  awake.Tick(true, false, 1);  // held: not asked again
  EXPECT_TRUE(awake.HoldsSleep());
  EXPECT_TRUE(awake.HoldsScreenSaver());
  EXPECT_EQ(log_.Calls(), (QStringList{QStringLiteral("login1 Inhibit idle:sleep block"),
                                       QStringLiteral("ScreenSaver Inhibit")}));
  EXPECT_TRUE(SleepInhibitorOpen());

  awake.Tick(false, false, 1);
  EXPECT_FALSE(awake.HoldsSleep() || awake.HoldsScreenSaver());
  // Tick releases sleep before the screen saver, and closing a descriptor sends no method call, so
  // UnInhibit is the last entry.
  EXPECT_EQ(log_.Calls().last(), QStringLiteral("ScreenSaver UnInhibit 42"));
  EXPECT_FALSE(SleepInhibitorOpen());
}

// Recording without preview is enough to hold off sleep, and the user's setting of 0 affects the
// screen saver alone.
TEST_F(PrivateBusTest, ScreenSaverSettingZeroKeepsOnlyTheSleepInhibitor) {
  DbusAwakeInhibitors bus(Client(), Client());
  KeepAwake awake(bus);
  awake.Tick(false, true, 0);
  EXPECT_TRUE(awake.HoldsSleep());
  EXPECT_FALSE(awake.HoldsScreenSaver());
  EXPECT_EQ(log_.Calls(), QStringList{QStringLiteral("login1 Inhibit idle:sleep block")});
}

// Global because Qt's message handler is a plain function that cannot carry state.
int g_unavailableLines = 0;
void CountUnavailable(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (text.contains(QStringLiteral("cannot be kept awake"))) ++g_unavailableLines;
}

// Needs no daemon and so no fixture: the socket path does not exist and both connections fail. The
// second tick tries again because the first left nothing held, yet the log stays at one line.
TEST(KeepAwakeWithoutABus, HoldsNothingAndLogsOnce) {
  g_unavailableLines = 0;
  const QtMessageHandler previous = qInstallMessageHandler(CountUnavailable);
  DbusAwakeInhibitors none(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kx-bus"),
                                                         QStringLiteral("kx-no-bus")),
                           QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kx-bus"),
                                                         QStringLiteral("kx-no-bus")));
  KeepAwake awake(none);
  awake.Tick(true, true, 1);
  awake.Tick(true, true, 1);
  // Put back before the checks, so that later Qt messages are no longer swallowed by the counter.
  qInstallMessageHandler(previous);
  EXPECT_FALSE(awake.HoldsSleep() || awake.HoldsScreenSaver());
  EXPECT_EQ(g_unavailableLines, 1);
  QDBusConnection::disconnectFromBus(QStringLiteral("kx-no-bus"));
}

}  // namespace
}  // namespace kestrix

#include "keep_awake_test.moc"
