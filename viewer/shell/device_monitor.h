// Watches for plugged and unplugged capture devices (libudev, subsystems "usb" and
// "video4linux") and turns each burst into a few device-list refreshes through
// DeviceChangeTimers. Where udev cannot be reached (containers) the program refreshes
// only at start and on the maintenance command, and says so in its log.
//
// Lives on the user-interface thread; the udev socket is read there too.
#pragma once
#include <QObject>
#include <QTimer>
#include <memory>

#include "device_change_timers.h"

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace kestrix {

class DeviceMonitor : public QObject {
  Q_OBJECT
 public:
  // `watch_udev` false: only fed by OnDeviceEvent (tests, or no udev wanted).
  explicit DeviceMonitor(bool watch_udev, QObject* parent = nullptr);
  ~DeviceMonitor() override;

  bool watching() const { return monitor_ != nullptr; }

  // A device-change event (kDeviceArrival, kDeviceRemoveComplete, kDeviceNodesChanged).
  void OnDeviceEvent(uint32_t event);
  // Runs the timer ticks due by the Clock's now and arms the wake-up for the next.
  void Poll();

  // The event a udev action stands for (0: none).
  static uint32_t EventOfAction(const char* action);

 signals:
  // One refresh (message 1164, wParam = the timer id).
  void RefreshDue(uint32_t timer_id);

 private:
  void ReadUdev();
  void Arm();

  DeviceChangeTimers timers_;
  QTimer wake_;
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kestrix
