// The main frame's device and pane messages: 1164 (refresh the device list, from the
// device monitor's timers), 1426 (the list changed: the camera pane's device group
// refills) and 1927 (show a pane, or the menu bar and main toolbar). Watches the frame
// for them, so the frame's own message handling stays as it is.
#pragma once
#include <QObject>
#include <functional>
#include <utility>
#include <vector>

#include <QString>

namespace kestrix {

class CMainFrame;
class DeviceMonitor;

inline constexpr int kRefreshDeviceList = 1164;

using DeviceList = std::vector<std::pair<QString, QString>>;

class DeviceMessages : public QObject {
  Q_OBJECT
 public:
  // `refresh` reads the device list again and answers whether it changed; `devices`
  // gives the list, which the camera pane shows (FillWith).
  DeviceMessages(CMainFrame* frame, std::function<bool()> refresh, std::function<DeviceList()> devices);

  // Each refresh the monitor asks for becomes message 1164 to the frame.
  void Watch(DeviceMonitor* monitor);

  // Where message 1426 sends the list: the camera pane's device group.
  void FillWith(std::function<void(const DeviceList&)> fill) { fill_ = std::move(fill); }
  // Runs on each refresh of the arrival timer (a device arrived).
  void OnArrival(std::function<void()> arrived) { arrived_ = std::move(arrived); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowPane(uint64_t id);

  CMainFrame* frame_;
  std::function<bool()> refresh_;
  std::function<DeviceList()> devices_;
  std::function<void(const DeviceList&)> fill_;
  std::function<void()> arrived_;
};

}  // namespace kestrix
