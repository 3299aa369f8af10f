#pragma once
// Keeps the desktop awake while a live camera previews or records (the frame's
// 10-second tick): the sleep inhibitor of the login manager, and the screen
// saver's inhibitor unless the user lets the screen saver run ("Settings"
// "ScreenSaver" 0). Both are released when the engine neither previews nor
// records, and when the frame goes.

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <cstdint>

namespace kestrix {

// The desktop services that hold the machine awake.
class AwakeInhibitors {
 public:
  virtual ~AwakeInhibitors() = default;
  // Each take answers whether the inhibitor is now held.
  virtual bool TakeSleep() = 0;
  virtual void ReleaseSleep() = 0;
  virtual bool TakeScreenSaver() = 0;
  virtual void ReleaseScreenSaver() = 0;
};

// The inhibitors over D-Bus: org.freedesktop.login1 "idle:sleep" on the system
// bus (held as long as its descriptor is open) and org.freedesktop.ScreenSaver
// on the session bus (held until its cookie is handed back). Without a bus
// nothing is held and one line is logged.
class DbusAwakeInhibitors final : public AwakeInhibitors {
 public:
  DbusAwakeInhibitors(QDBusConnection system, QDBusConnection session);
  // The desktop's own buses.
  static DbusAwakeInhibitors ForDesktop();
  ~DbusAwakeInhibitors() override;
  DbusAwakeInhibitors(const DbusAwakeInhibitors&) = delete;
  DbusAwakeInhibitors& operator=(const DbusAwakeInhibitors&) = delete;

  bool TakeSleep() override;
  void ReleaseSleep() override;
  bool TakeScreenSaver() override;
  void ReleaseScreenSaver() override;

 private:
  void LogUnavailable(const char* what);

  QDBusConnection system_;
  QDBusConnection session_;
  QDBusUnixFileDescriptor sleep_;
  uint32_t cookie_ = 0;
  bool screenSaverHeld_ = false;
  bool logged_ = false;
};

class KeepAwake {
 public:
  explicit KeepAwake(AwakeInhibitors& inhibitors) : inhibitors_(inhibitors) {}
  ~KeepAwake();
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;

  // The keep-awake tick.
  void Tick(bool previewing, bool capturing, int screenSaverSetting);
  bool HoldsSleep() const { return sleep_; }
  bool HoldsScreenSaver() const { return screenSaver_; }

 private:
  AwakeInhibitors& inhibitors_;
  bool sleep_ = false;
  bool screenSaver_ = false;
};

}  // namespace kestrix
