/*
 * Routes each measurement event number to the windows inside the measurement pane, to the main
 * frame and everything under it, or to one view that must first be recognised, and separately
 * makes open views redraw from fresh pictures.
 */
#include "measurement_notify.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QWidget>

#include <algorithm>

#include "main_frame.h"
#include "open_image_views.h"

namespace kestrix {
namespace {

// The measurement events that bring the measurement pane forward.
constexpr int kPaneEvents[] = {10, 15};

void SendToDescendants(QWidget* root, int message, int event) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // sendEvent delivers before it returns and takes no ownership, so a message on the stack is
    // enough. The root is not among its own children.
    FrameMessage m(message, uint64_t(event));
    QCoreApplication::sendEvent(w, &m);
  }
}

}  // namespace

void OnMeasurementNotify(const MeasurementNotifyContext& c, int event, QWidget* view) {
  if (!c.frame) return;
  if (event == kMeasurementPaneEvent) {
    if (QDockWidget* pane = c.frame->Pane(kMeasurementPane)) SendToDescendants(pane, kMeasurementPaneMessage, event);
    return;
  }
  if (event == kUnitsTableChanged || event == kCurrentUnitChanged) {
    SendToDescendants(c.frame, kUnitsChanged, event);
    FrameMessage m(kUnitsChanged, uint64_t(event));
    QCoreApplication::sendEvent(c.frame, &m);
    return;
  }
  // No return follows: 10 and 15 still go on to their view. The event queue deletes a posted
  // message, hence the new.
  if (c.auto_measure_pane && std::find(std::begin(kPaneEvents), std::end(kPaneEvents), event) != std::end(kPaneEvents))
    QCoreApplication::postEvent(c.frame, new FrameMessage(kShowPane, kMeasurementPane));
  if (!view) return;
  // The pointer is only compared and looked up until it is known; dynamic_cast reads the object,
  // so it has to come after.
  const bool known = view == c.live_view || (c.views && c.views->TypeOf(view) >= 0);
  if (!known) return;
  if (auto* listener = dynamic_cast<MeasurementListener*>(view)) listener->OnMeasurementChange(event);
}

void RefreshImageViews(const OpenImageViews& views) {
  for (QWidget* view : views.Views()) {
    if (auto* cached = dynamic_cast<CachedPictureView*>(view)) cached->DropImageCaches();
    view->update();
  }
}

}  // namespace kestrix
