#pragma once
// A ruler along the top or left edge of an image window. It keeps what the view
// tells it (zoom, picture origin, cursor, calibration) and draws ticks, labels,
// the pointer line and, in manual grid mode, the grid-line markers (ruler_draw);
// lines are dragged out of it onto the view. Made after its frame's view, it
// follows that view's pointer by itself.

#include <QWidget>

#include <functional>

#include "view/view_geometry.h"

namespace kestrix {

class CScopeView;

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
  bool Dragging() const { return dragging_; }

  void SetZoom(ZoomRatio zoom);
  void SetOrigin(ViewPoint origin);    // message 1224
  void SetCursor(ViewPoint cursor);    // message 1225: a screen point; x 0 or y <= 0 hides it
  void SetResolution(double pixelsPerMetre);

  // The rulers' context menu (the unit and grid popups are the main frame's), shown
  // at a screen point; empty: no menu.
  using ContextMenu = std::function<void(CScopeRuler* ruler, QPoint global)>;
  static void SetContextMenu(ContextMenu menu);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool ManualGrid() const;
  // Position along the ruler of a client point, and whether the point is far
  // enough from the outer edge to pick a line.
  int Along(QPoint client) const;
  bool InPickBand(QPoint client) const;
  void EndDrag(QPoint global);

  Orientation orientation_;
  CScopeView* view_ = nullptr;
  ZoomRatio zoom_;
  ViewPoint origin_;
  ViewPoint cursor_{-1, -1};
  double resolution_ = 0;
  bool dragging_ = false;
  int dragPos_ = 0;    // screen coordinate along the ruler
  int dragIndex_ = -1;
};

}  // namespace kestrix
