/*
 * Turns pointer and touch input into scroll steps and zoom distances. The tracker installs itself
 * as an event filter on a widget and passes each change of its band to the scroll target until the
 * left button goes up. The touch reader is a small state machine that compares each message with
 * the one before.
 */
#include "view/view_input.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>

namespace kestrix {

// Stops first, so a widget tracked before loses its filter and its mouse grab; on a null widget or
// target nothing is tracked afterwards.
void CScrollTracker::TrackRubberBand(QWidget* widget, QPoint start) {
  Stop();
  if (widget == nullptr || target_ == nullptr) return;
  widget_ = widget;
  rect_ = QRect(start, QSize(0, 0));
  widget_->installEventFilter(this);
  widget_->grabMouse();
}

// Width and height grow by the pointer's movement, which is what the view scrolls by.
void CScrollTracker::OnChangedRect(const QRect& oldRect, const QRect& newRect) {
  // The anchor stays put, so the difference in size is the pointer's step: from (50, 50) to (60,
  // 45) is 10 x -5, then (58, 45) gives (-2, 0).
  const ViewPoint delta{newRect.width() - oldRect.width(), newRect.height() - oldRect.height()};
  if (target_ && delta != ViewPoint{}) target_->ScrollBy(delta);
}

bool CScrollTracker::eventFilter(QObject* watched, QEvent* event) {
  if (watched != widget_) return false;
  switch (event->type()) {
    case QEvent::MouseMove: {
      const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
      // QRect's width is right - left + 1: the band runs from its anchor to the pointer.
      const QRect next(rect_.topLeft(), QSize(p.x() - rect_.left(), p.y() - rect_.top()));
      const QRect previous = rect_;
      rect_ = next;
      OnChangedRect(previous, next);
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) Stop();
      // Another button's release is swallowed too, but tracking goes on.
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return true;
    default:
      return false;
  }
}

void CScrollTracker::Stop() {
  if (!widget_) return;
  widget_->removeEventFilter(this);
  widget_->releaseMouse();
  widget_ = nullptr;
}

TouchGestures::Action TouchGestures::Update(const std::vector<QPointF>& points, bool begin) {
  const int fingers = int(points.size());
  Action action;
  if (fingers == 1) {
    // A pan needs one finger in the previous message as well; otherwise lifting one of two fingers
    // would make the picture jump to the remaining one.
    if (!begin && fingers_ == 1) {
      const QPointF d = points[0] - last_;
      action = {Action::kPan, {int(std::lround(d.x())), int(std::lround(d.y()))}, 0};
      if (action.delta == ViewPoint{}) action = {};
    }
    last_ = points[0];
  } else if (fingers == 2) {
    const QPointF span = points[1] - points[0];
    distance_ = std::hypot(span.x(), span.y());
    if (begin || fingers_ != 2) {
      zoomFrom_ = distance_;
    } else {
      const int change = int(std::lround(distance_ - zoomFrom_));
      if (change != 0) action = {Action::kZoom, {}, change};
    }
  }
  // Zero or more than two fingers report nothing but are stored, so the next pan or pinch starts
  // afresh.
  fingers_ = fingers;
  return action;
}

void TouchGestures::ZoomTaken() { zoomFrom_ = distance_; }

void TouchGestures::End() { fingers_ = 0; }

}  // namespace kestrix
