/*
 * Draws a ruler along one edge of the view and lets the user drag grid lines out of it. The frame
 * supplies zoom, origin and resolution, the view reports the pointer, and each setter stores its
 * value and asks for a repaint where paintEvent gathers them all. With the manual grid on, a left
 * press picks the start marker or an existing line, moves shift the guide line in the view, and
 * the release hands its last position back. Pointer, markers and drag position are kept in screen
 * coordinates and converted to the ruler's own when drawn.
 */
#include "view/scope_ruler.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include "screen_dpi.h"
#include "svg_bitmap.h"
#include "view/live_geometry.h"
#include "view/ruler_draw.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "visual_style.h"
#include "xlate.h"

// Outside the namespace: the resource's initialiser is a global function.
static void InitViewGrids() { Q_INIT_RESOURCE(view_grids); }

namespace kestrix {

namespace {

// One handler serves all rulers, so setting it once is enough for those made later too.
CScopeRuler::ContextMenu& Menu() {
  static CScopeRuler::ContextMenu menu;
  return menu;
}

// Shared by all rulers, made on first use.
QImage MarkerIcon(bool horizontal) {
  // The static runs the registration once, and it has to stand before the icons, which are loaded
  // right after it.
  static const bool registered = (InitViewGrids(), true);
  (void)registered;
  static const QImage icons[2] = {LoadSvgBitmap(215, ScaleX(16), ScaleX(16)),
                                  LoadSvgBitmap(216, ScaleX(16), ScaleX(16))};
  return icons[horizontal ? 0 : 1];
}

}  // namespace

CScopeRuler::CScopeRuler(Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation), origin_{kRulerOriginUnknown, kRulerOriginUnknown} {
  setObjectName(orientation == kHorizontal ? QStringLiteral("59649") : QStringLiteral("59650"));
  setMouseTracking(true);
  // The frame's view (made before its rulers) tells where the pointer is (1225).
  if (auto* view = parent ? parent->findChild<CScopeView*>(QString(), Qt::FindDirectChildrenOnly) : nullptr) {
    view_ = view;
    connect(view, &CScopeView::PointerOnPicture, this, [this](int x, int y) { SetCursor({x, y}); });
  }
}

void CScopeRuler::SetContextMenu(ContextMenu menu) { Menu() = std::move(menu); }

void CScopeRuler::SetZoom(ZoomRatio zoom) {
  zoom_ = zoom;
  update();
}

void CScopeRuler::SetOrigin(ViewPoint origin) {
  // A scroll across the ruler's direction leaves its ticks where they are, so only a change along
  // its own axis repaints.
  const bool changed = orientation_ == kHorizontal ? origin.x != origin_.x : origin.y != origin_.y;
  origin_ = origin;
  if (changed) update();
}

void CScopeRuler::SetCursor(ViewPoint cursor) {
  cursor_ = cursor;
  update();
}

void CScopeRuler::SetResolution(double pixelsPerMetre) {
  resolution_ = pixelsPerMetre;
  update();
}

// False without a view, so code that has passed this test may use view_ directly.
bool CScopeRuler::ManualGrid() const { return view_ && view_->GridMode() == kManualGrid; }

int CScopeRuler::Along(QPoint client) const { return orientation_ == kHorizontal ? client.x() : client.y(); }

bool CScopeRuler::InPickBand(QPoint client) const {
  const int across = orientation_ == kHorizontal ? client.y() : client.x();
  // Leaves out the outer edge: with a thickness of 20, pixels 5 to 20 can be picked and 0 to 4
  // cannot.
  return across > 4 && across <= CScopeFrame::RulerThickness();
}

void CScopeRuler::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool horizontal = orientation_ == kHorizontal;
  RulerPicture p;
  p.horizontal = horizontal;
  p.width = width();
  p.height = height();
  p.thickness = CScopeFrame::RulerThickness();
  p.background = RulerBackground(CurrentUIStyle(), palette().color(QPalette::Button));
  p.text = palette().color(QPalette::WindowText);
  p.border = palette().color(QPalette::Dark);
  const int origin = horizontal ? origin_.x : origin_.y;
  const int length = horizontal ? width() : height();
  // Live views' rulers follow the live geometry and the current calibration.
  p.ticks = view_ && IsLiveKind(view_->Kind())
                ? RulerTicks(LiveRulerScale(TheLiveGeometry(), view_->Services().edition, CurrentRulerUnit(), horizontal,
                                            origin, p.thickness, length))
                : RulerTicks(RulerScale{.horizontal = horizontal,
                                        .zoom = zoom_,
                                        .resolution = resolution_,
                                        .unit = CurrentRulerUnit(),
                                        .origin = origin,
                                        .thickness = p.thickness,
                                        .length = length});
  p.font = font();
  p.font.setPixelSize(ScaleY(12));
  p.smallFont = font();
  p.smallFont.setPixelSize(ScaleY(7));
  p.mulText = QString::fromUtf8(xlate_string("ids_mul"));
  if (ManualGrid()) {
    p.markerIcon = MarkerIcon(horizontal);
    p.showStartMarker = true;
    for (int screen : view_->GridMarkersOnScreen(horizontal)) {
      // Only the coordinate along the ruler is meaningful; the 0 in the other one is dropped by
      // Along.
      const QPoint local = mapFromGlobal(horizontal ? QPoint(screen, 0) : QPoint(0, screen));
      p.markers.push_back(Along(local));
    }
    // The line being dragged is drawn as an extra marker, since the view's list is read
    // separately.
    if (dragging_) {
      const QPoint local = mapFromGlobal(horizontal ? QPoint(dragPos_, 0) : QPoint(0, dragPos_));
      p.markers.push_back(Along(local));
    }
  }
  // A position with x equal to 0 or y not above 0 shows no pointer; a negative x is accepted.
  if (cursor_.x != 0 && cursor_.y > 0) {
    p.pointerShown = true;
    p.pointer = Along(mapFromGlobal(QPoint(cursor_.x, cursor_.y)));
  }
  PaintRuler(painter, p);
}

void CScopeRuler::mousePressEvent(QMouseEvent* event) {
  // Clicking a ruler activates the frame's view, not the ruler.
  if (view_) view_->setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton || !ManualGrid() || !InPickBand(event->position().toPoint())) return;
  const bool horizontal = orientation_ == kHorizontal;
  const int at = Along(event->position().toPoint());
  const int near = ScaleX(4);
  // The horizontal ruler also covers the corner above the vertical one, so its start marker lies
  // one thickness in; the vertical ruler's lies at 0.
  const int start = horizontal ? CScopeFrame::RulerThickness() : 0;
  const QPoint global = event->globalPosition().toPoint();
  const int screen = horizontal ? global.x() : global.y();
  // -2 means nothing was hit and -1 the start marker; any other value is the line index the view
  // gives for the marker.
  int index = -2;
  int from = screen;
  if (std::abs(at - start) <= near) {
    index = -1;
  } else {
    const std::vector<int> markers = view_->GridMarkersOnScreen(horizontal);
    for (size_t i = 0; i < markers.size(); ++i) {
      if (std::abs(markers[i] - screen) <= near) {
        index = view_->GridMarkerLineIndex(int(i), horizontal);
        // The drag begins at the line itself, not at the pointer, which may be up to the tolerance
        // away. From the start marker it begins under the pointer.
        from = markers[i];
        break;
      }
    }
  }
  if (index == -2) return;
  // The press keeps the mouse for the ruler until the release.
  dragging_ = true;
  dragIndex_ = index;
  dragPos_ = from;
  view_->BeginGuideLine(from, horizontal);
  update();
}

void CScopeRuler::mouseMoveEvent(QMouseEvent* event) {
  const bool horizontal = orientation_ == kHorizontal;
  const QPoint local = event->position().toPoint();
  if (!dragging_) {
    bool over = false;
    if (ManualGrid() && InPickBand(local)) {
      const int at = Along(local);
      // Uses the same distances as the press, so the resize cursor appears just where a drag can
      // begin.
      over = std::abs(at - (horizontal ? CScopeFrame::RulerThickness() : 0)) <= ScaleX(4);
      const QPoint global = event->globalPosition().toPoint();
      for (int m : view_->GridMarkersOnScreen(horizontal))
        over = over || std::abs(m - (horizontal ? global.x() : global.y())) <= ScaleX(4);
    }
    if (over)
      setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    else
      unsetCursor();
    return;
  }
  // Moves back past the start of the view are ignored, and the guide line waits at its last
  // position.
  if (horizontal ? local.x() < CScopeFrame::RulerThickness() : local.y() < 0) return;
  const QPoint global = event->globalPosition().toPoint();
  const int screen = horizontal ? global.x() : global.y();
  // The view needs the old position as well as the new one, so dragPos_ may change only after this
  // call.
  view_->MoveGuideLine(dragPos_, screen, horizontal);
  dragPos_ = screen;
  update();
}

void CScopeRuler::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_) EndDrag(event->globalPosition().toPoint());
}

void CScopeRuler::EndDrag(QPoint) {
  dragging_ = false;
  // Ends at the last accepted move, not at the release point: letting go over the corner still
  // places the line where it was last shown.
  if (view_) view_->EndGuideLine(dragPos_, dragIndex_, orientation_ == kHorizontal);
  update();
}

void CScopeRuler::contextMenuEvent(QContextMenuEvent* event) {
  // Until a handler is set, a right click does nothing.
  if (Menu()) Menu()(this, event->globalPos());
}

}  // namespace kestrix
