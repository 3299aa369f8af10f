/*
 * Maps command ids to mouse modes and reticle kinds, keeps the chosen kind and centre in the view,
 * and paints the reticle. The centre is held in live picture pixels, so it stays on the same
 * detail when the view scrolls or zooms; DrawReticle converts it to screen positions.
 */
#include "view/reticles.h"

#include <algorithm>

#include "foundation/screen_dpi.h"
#include "view/scope_view.h"

namespace kestrix {

namespace {

const ReticleCommand* FindCommand(int id) {
  for (const ReticleCommand& c : kReticleCommands) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// An unset centre of (-1, -1) counts as outside, which makes OnReticleCommand centre it.
bool InsideLivePicture(ViewPoint p) { return p.x >= 0 && p.y >= 0 && p.x < GetLiveWidth() && p.y < GetLiveHeight(); }

}  // namespace

bool ReticleCommandEnabled(const CScopeView& view) { return view.Kind() == kVideoKind; }

bool ReticleCommandChecked(const CScopeView& view, int id) {
  const ReticleCommand* c = FindCommand(id);
  return c != nullptr && c->mode != 0 && view.MouseMode() == c->mode;
}

bool OnReticleCommand(CScopeView& view, int id) {
  const ReticleCommand* c = FindCommand(id);
  if (c == nullptr) return false;
  // The id is a reticle command, so it is reported as handled although nothing changes in this
  // view.
  if (!ReticleCommandEnabled(view)) return true;
  if (c->mode == 0) {
    CentreReticle(view);
    return true;
  }
  // Modes and kinds run in parallel: mode 4 gives 4 - 3 + 1 = 2, kReticleCircle.
  const int kind = c->mode - kMouseModeFirstReticle + kReticleCrosshairs;
  if (view.MouseMode() == c->mode) {
    // Hiding keeps the position, so choosing a reticle again brings it back to the same place if
    // that is still inside the picture.
    view.SetCrossCircle(kReticleNone, view.CrossCirclePosition());
    view.OnTrackTool();
  } else {
    view.SetMouseMode(c->mode);
    if (view.CrossCircleMode() != kind) {
      // The kind is set before centring because CentreReticle reads it back from the view and
      // passes it on.
      view.SetCrossCircle(kind, view.CrossCirclePosition());
      if (!InsideLivePicture(view.CrossCirclePosition())) CentreReticle(view);
    }
  }
  view.viewport()->update();
  return true;
}

// Adds the scroll to the client middle, takes off the picture's offset and undoes the zoom. For a
// 200 x 100 client, scroll (300, 200), picture at (0, 0) and zoom 2:1, x = (100 + 300) / 2 = 200
// and y = (50 + 200) / 2 = 125.
ViewPoint ReticleCentreFor(const RECT& client, const RECT& imageRect, ViewPoint scroll, ZoomRatio zoom) {
  const int x = (client.left + client.right) / 2 + scroll.x - imageRect.left;
  const int y = (client.top + client.bottom) / 2 + scroll.y - imageRect.top;
  return {MulDiv(x, zoom.denominator, zoom.numerator), MulDiv(y, zoom.denominator, zoom.numerator)};
}

void CentreReticle(CScopeView& view) {
  const QRect c = view.viewport()->rect();
  // QRect::right() is left + width - 1, while RECT has exclusive edges, so these are built from
  // the sizes.
  const RECT client{c.left(), c.top(), c.left() + c.width(), c.top() + c.height()};
  view.SetCrossCircle(view.CrossCircleMode(),
                      ReticleCentreFor(client, view.GetImageRect(), view.ScrollPosition(), view.Zoom()));
  view.viewport()->update();
}

void DrawReticle(QPainter& painter, int kind, const QRect& picture, ViewPoint centre, const LiveGeometry& g,
                 const QColor& colour, int ex, int ey) {
  if (kind == kReticleNone || centre.x < 0 || centre.y < 0) return;
  const int left = picture.left();
  const int top = picture.top();
  const int bottom = picture.top() + picture.height();
  const int w = picture.width();
  const int h = picture.height();
  const int X = left + MulDiv(centre.x, g.zoomView, g.zoomPicture);
  const int Y = top + MulDiv(centre.y, g.zoomView, g.zoomPicture);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colour, 0));
  if (kind == kReticleCrosshairs) {
    // Two parallel lines for each diagonal leave the centre pixel free. With the centre at (200,
    // 150) and ex = 3, the falling pair runs along x - y = 47 and x - y = 53.
    for (int e : {-ex, ex}) {
      // x - y = X - Y + e and x + y = X + Y + e, from the top edge to the bottom edge.
      painter.drawLine(X - Y + e + top, top, X - Y + e + bottom, bottom);
      painter.drawLine(X + Y + e - top, top, X + Y + e - bottom, bottom);
    }
  } else {
    const int hx = w / 4;
    const int hy = h / 4;
    if (kind == kReticleCircleWithHole) {
      painter.drawLine(X - hx, Y, X - ex, Y);
      painter.drawLine(X + ex, Y, X + hx, Y);
      painter.drawLine(X, Y - hy, X, Y - ey);
      painter.drawLine(X, Y + ey, X, Y + hy);
    } else {
      painter.drawLine(X - hx, Y, X + hx, Y);
      painter.drawLine(X, Y - hy, X, Y + hy);
    }
    // Radii follow the shorter side: a 400 x 300 picture gets rings of 300 / 16 = 18 and 300 / 12
    // = 25.
    for (int r : {std::min(w, h) / 16, std::min(w, h) / 12}) painter.drawEllipse(QPoint(X, Y), r, r);
  }
  painter.restore();
}

}  // namespace kestrix
