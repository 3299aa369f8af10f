/*
 * Turns the frame's device and pane messages into actions through an event filter on the frame. A
 * monitor tick is posted as 1164; handling that reads the device list again and posts 1426, which
 * refills the camera pane if the list changed. Handled messages stop here and do not reach the
 * frame.
 */
#include "device_messages.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QMenuBar>
#include <QToolBar>

#include "camera_panes.h"
#include "device_monitor.h"
#include "main_frame.h"
#include "tab_group_area.h"

namespace kestrix {

DeviceMessages::DeviceMessages(CMainFrame* frame, std::function<bool()> refresh, std::function<DeviceList()> devices)
    : QObject(frame), frame_(frame), refresh_(std::move(refresh)), devices_(std::move(devices)) {
  frame->installEventFilter(this);
}

void DeviceMessages::Watch(DeviceMonitor* monitor) {
  connect(monitor, &DeviceMonitor::RefreshDue, this, [this](uint32_t timer_id) {
    // The event queue takes ownership of the posted message.
    QCoreApplication::postEvent(frame_, new FrameMessage(kRefreshDeviceList, timer_id));
  });
}

bool DeviceMessages::eventFilter(QObject* watched, QEvent* event) {
  if (watched != frame_) return false;
  const int message = int(event->type());
  if (message == kRefreshDeviceList) {
    const bool changed = refresh_ && refresh_();
    if (static_cast<FrameMessage*>(event)->wparam == kArrivalTimer && arrived_) arrived_();
    // This is posted even when nothing changed, with lparam 0, and the refill is then skipped.
    QCoreApplication::postEvent(frame_, new FrameMessage(kDeviceListChanged, 0, changed ? 1 : 0));
    return true;
  }
  if (message == kDeviceListChanged) {
    if (static_cast<FrameMessage*>(event)->lparam != 0 && devices_ && fill_) fill_(devices_());
    return true;
  }
  if (message == kShowPane) {
    ShowPane(static_cast<FrameMessage*>(event)->wparam);
    return true;
  }
  return false;
}

void DeviceMessages::ShowPane(uint64_t id) {
  if (id == kShowBars) {
    // isHidden asks about the bar itself, so the answer holds even while the frame is not on
    // screen.
    if (QMenuBar* bar = frame_->menuBar(); bar && bar->isHidden()) bar->show();
    if (QToolBar* bar = frame_->MainToolBar(); bar && bar->isHidden()) bar->show();
    return;
  }
  // Without the range check a value such as 0xFFFFFFFFFFFFFFFF would be narrowed to pane id -1.
  QDockWidget* pane = id <= uint64_t(INT32_MAX) ? frame_->Pane(int(id)) : nullptr;
  if (!pane || !pane->isHidden()) return;
  pane->show();
  pane->raise();
  pane->activateWindow();
  // Activating the pane can take the keyboard focus, so it is handed back to the active document
  // tab.
  if (QWidget* child = frame_->TabGroups()->ActiveChild()) child->setFocus();
}

}  // namespace kestrix
