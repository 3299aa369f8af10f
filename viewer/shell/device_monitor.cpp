/*
 * Turns udev events into delayed RefreshDue signals. Activity on the udev socket leads to
 * ReadUdev, which maps the action to an event code for OnDeviceEvent; that feeds timers_ and sets
 * the one wake-up timer. When it fires, Poll emits what is due and sets it again, so timers_ holds
 * the schedule and wake_ only follows it.
 */
#include "device_monitor.h"

#include <QDebug>
#include <QSocketNotifier>
#include <cstring>
#include <libudev.h>

#include "win/clock.h"

namespace kestrix {

DeviceMonitor::DeviceMonitor(bool watch_udev, QObject* parent) : QObject(parent) {
  wake_.setSingleShot(true);
  connect(&wake_, &QTimer::timeout, this, &DeviceMonitor::Poll);
  if (!watch_udev) return;
  udev_ = udev_new();
  if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  // Both filters go in before receiving starts. If a step fails, the monitor is released and the
  // pointer cleared, so watching() answers false and the destructor does not release it again.
  if (monitor_ && (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", nullptr) < 0 ||
                   udev_monitor_filter_add_match_subsystem_devtype(monitor_, "video4linux", nullptr) < 0 ||
                   udev_monitor_enable_receiving(monitor_) < 0)) {
    udev_monitor_unref(monitor_);
    monitor_ = nullptr;
  }
  if (!monitor_) {
    qInfo("Device changes are not watched (no udev here): the device list is read at start "
          "and on the maintenance command only.");
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &DeviceMonitor::ReadUdev);
}

DeviceMonitor::~DeviceMonitor() {
  // The notifier goes first, since releasing the monitor closes the socket it watches.
  notifier_.reset();
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
}

uint32_t DeviceMonitor::EventOfAction(const char* action) {
  if (!action) return 0;
  if (std::strcmp(action, "add") == 0) return kDeviceArrival;
  if (std::strcmp(action, "remove") == 0) return kDeviceRemoveComplete;
  if (std::strcmp(action, "change") == 0) return kDeviceNodesChanged;
  return 0;
}

void DeviceMonitor::ReadUdev() {
  while (udev_device* device = udev_monitor_receive_device(monitor_)) {
    if (const uint32_t event = EventOfAction(udev_device_get_action(device))) OnDeviceEvent(event);
    udev_device_unref(device);
  }
}

void DeviceMonitor::OnDeviceEvent(uint32_t event) {
  timers_.OnDeviceEvent(event);
  Arm();
}

void DeviceMonitor::Poll() {
  timers_.RunDue([this](uint32_t id) { emit RefreshDue(id); });
  Arm();
}

void DeviceMonitor::Arm() {
  const auto next = timers_.NextDueNs();
  if (!next) {
    wake_.stop();
    return;
  }
  const uint64_t now = win::CurrentClock().SteadyNs();
  // Rounds up to whole milliseconds: 1,200,000 ns left gives 2 ms, where rounding down would wake
  // with nothing due yet. An overdue tick gives 0.
  const uint64_t wait_ms = *next > now ? (*next - now + 999'999) / 1'000'000 : 0;
  wake_.start(int(wait_ms));
}

}  // namespace kestrix
