#pragma once
// A ruler along the top or left edge of an image window. It keeps what the view
// tells it (zoom, picture origin, cursor, calibration); the drawing of ticks
// and labels comes with the ruler drawing. Made after its frame's view, it
// follows that view's pointer by itself.

#include <QWidget>

#include "view/view_geometry.h"

namespace kestrix {

class CScopeRuler : public QWidget {
  Q_OBJECT
 public:
  enum Orientation { kHorizontal = 0, kVertical = 1 };
  CScopeRuler(Orientation orientation, QWidget* parent);

  Orientation orientation() const { return orientation_; }
  ZoomRatio Zoom() const { return zoom_; }
  ViewPoint Origin() const { return origin_; }
  ViewPoint Cursor() const { return cursor_; }
  double Resolution() const { return resolution_; }

  void SetZoom(ZoomRatio zoom);
  void SetOrigin(ViewPoint origin);    // message 1224
  void SetCursor(ViewPoint cursor);    // message 1225; (-1, -1) off the picture
  void SetResolution(double pixelsPerMetre);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Orientation orientation_;
  ZoomRatio zoom_;
  ViewPoint origin_;
  ViewPoint cursor_{-1, -1};
  double resolution_ = 0;
};

}  // namespace kestrix
