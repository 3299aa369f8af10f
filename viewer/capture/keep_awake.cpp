/*
 * Turns the wanted state of each tick into D-Bus calls, made when an inhibitor has to change hands
 * and not while it is already held. KeepAwake remembers what it got, and DbusAwakeInhibitors
 * remembers the descriptor and the cookie that give it back. A take that fails leaves nothing
 * held, so the next tick that wants it asks again. The calls block the calling thread until the
 * reply or the timeout.
 */
#include "capture/keep_awake.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QtGlobal>

#include "capture/live_timers.h"

namespace kestrix {

namespace {

// Upper limit for one blocking call; a tick that takes both inhibitors can wait this long twice.
constexpr int kCallTimeoutMs = 2000;
const char* const kWho = "Kestrix";
const char* const kWhy = "A live camera is running";

}  // namespace

DbusAwakeInhibitors::DbusAwakeInhibitors(QDBusConnection system, QDBusConnection session)
    : system_(std::move(system)), session_(std::move(session)) {}

DbusAwakeInhibitors DbusAwakeInhibitors::ForDesktop() {
  return DbusAwakeInhibitors(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
}

// The cookie must go back while session_ still exists, which holds here because members are
// destroyed after this body.
DbusAwakeInhibitors::~DbusAwakeInhibitors() {
  ReleaseScreenSaver();
  ReleaseSleep();
}

// Both inhibitors share logged_ and it is not reset, so the first reason is the one logged,
// however many ticks fail later.
void DbusAwakeInhibitors::LogUnavailable(const char* what) {
  if (logged_) return;
  logged_ = true;
  qInfo("The desktop cannot be kept awake (%s): the screen may sleep during long captures.", what);
}

bool DbusAwakeInhibitors::TakeSleep() {
  if (sleep_.isValid()) return true;
  if (!system_.isConnected()) {
    LogUnavailable("no system bus");
    return false;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
  // With "block" the login manager holds off sleep until the descriptor closes; its "delay" mode
  // would merely postpone it briefly.
  call << QStringLiteral("idle:sleep") << QString::fromLatin1(kWho) << QString::fromLatin1(kWhy)
       << QStringLiteral("block");
  const QDBusReply<QDBusUnixFileDescriptor> reply = system_.call(call, QDBus::Block, kCallTimeoutMs);
  if (!reply.isValid() || !reply.value().isValid()) {
    LogUnavailable("no login manager");
    return false;
  }
  // The stored descriptor keeps the inhibition alive after the reply is gone.
  sleep_ = reply.value();
  return true;
}

void DbusAwakeInhibitors::ReleaseSleep() {
  // Closing the descriptor ends the inhibition.
  sleep_ = QDBusUnixFileDescriptor();
}

bool DbusAwakeInhibitors::TakeScreenSaver() {
  if (screenSaverHeld_) return true;
  if (!session_.isConnected()) {
    LogUnavailable("no session bus");
    return false;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                                     QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
  call << QString::fromLatin1(kWho) << QString::fromLatin1(kWhy);
  const QDBusReply<uint> reply = session_.call(call, QDBus::Block, kCallTimeoutMs);
  if (!reply.isValid()) {
    LogUnavailable("no screen saver service");
    return false;
  }
  cookie_ = reply.value();
  // A flag marks the hold because the cookie is the service's choice, and 0 in cookie_ could not
  // be told from "none".
  screenSaverHeld_ = true;
  return true;
}

void DbusAwakeInhibitors::ReleaseScreenSaver() {
  if (!screenSaverHeld_) return;
  // Cleared before the call, whose result is ignored: a failed UnInhibit is not repeated.
  screenSaverHeld_ = false;
  QDBusMessage call =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                                     QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
  call << uint(cookie_);
  session_.call(call, QDBus::Block, kCallTimeoutMs);
}

// Gives back just what this object took. The inhibitors are held by reference and must outlive it.
KeepAwake::~KeepAwake() {
  if (screenSaver_) inhibitors_.ReleaseScreenSaver();
  if (sleep_) inhibitors_.ReleaseSleep();
}

// The flags store the result of the take, so false after a failure makes the next tick try again,
// while true suppresses further calls.
void KeepAwake::Tick(bool previewing, bool capturing, int screenSaverSetting) {
  const KeepAwakeRequest want = KeepAwakeFor(previewing, capturing, screenSaverSetting);
  if (want.sleep && !sleep_) {
    sleep_ = inhibitors_.TakeSleep();
  } else if (!want.sleep && sleep_) {
    inhibitors_.ReleaseSleep();
    sleep_ = false;
  }
  if (want.screenSaver && !screenSaver_) {
    screenSaver_ = inhibitors_.TakeScreenSaver();
  } else if (!want.screenSaver && screenSaver_) {
    inhibitors_.ReleaseScreenSaver();
    screenSaver_ = false;
  }
}

}  // namespace kestrix
