#pragma once
// Input that moves the picture without a mouse tool: the panning tracker that
// scrolls a view by each change of its rubber band, and touch input read as the
// view's two gestures (one finger pans, two fingers pinch).

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <vector>

#include "view/view_geometry.h"

class QWidget;

namespace kestrix {

// The one operation a panning tracker drives.
class IScroll {
 public:
  virtual void ScrollBy(ViewPoint delta) = 0;

 protected:
  ~IScroll() = default;
};

// A rubber band anchored where the pointer went down; each change of its size
// scrolls the target by that change, so the picture follows the pointer. It draws
// nothing.
class CScrollTracker : public QObject {
 public:
  explicit CScrollTracker(IScroll* target, QObject* parent = nullptr) : QObject(parent), target_(target) {}

  // Follows the pointer over `widget` from `start` until the left button is released.
  void TrackRubberBand(QWidget* widget, QPoint start);
  bool Tracking() const { return widget_ != nullptr; }
  void OnChangedRect(const QRect& oldRect, const QRect& newRect);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Stop();

  IScroll* target_;
  QWidget* widget_ = nullptr;
  QRect rect_;
};

// Touch points read as gestures. A pan moves by the finger's movement since the last
// message; a pinch reports the change of the two fingers' distance since the last
// zoom the view took (a change too small to make a step keeps counting). The first
// message of each gesture only sets where it starts.
class TouchGestures {
 public:
  struct Action {
    enum Kind { kNone, kPan, kZoom } kind = kNone;
    ViewPoint delta;   // kPan: to - from
    int distance = 0;  // kZoom: spread (positive) or pinch (negative), in pixels
    bool operator==(const Action&) const = default;
  };

  // The current touch points (any number); `begin` for the first message of a touch.
  Action Update(const std::vector<QPointF>& points, bool begin);
  // The view took the zoom: the next distance counts from here.
  void ZoomTaken();
  void End();

 private:
  int fingers_ = 0;
  QPointF last_;
  double zoomFrom_ = 0;
  double distance_ = 0;
};

}  // namespace kestrix
