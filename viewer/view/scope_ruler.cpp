#include "view/scope_ruler.h"

#include <QPainter>

#include "view/scope_view.h"

namespace kestrix {

CScopeRuler::CScopeRuler(Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation) {
  setObjectName(orientation == kHorizontal ? QStringLiteral("59649") : QStringLiteral("59650"));
  // The frame's view (made before its rulers) tells where the pointer is (1225).
  if (auto* view = parent ? parent->findChild<CScopeView*>(QString(), Qt::FindDirectChildrenOnly) : nullptr) {
    connect(view, &CScopeView::PointerOnPicture, this, [this](int x, int y) { SetCursor({x, y}); });
  }
}

void CScopeRuler::SetZoom(ZoomRatio zoom) {
  zoom_ = zoom;
  update();
}

void CScopeRuler::SetOrigin(ViewPoint origin) {
  origin_ = origin;
  update();
}

void CScopeRuler::SetCursor(ViewPoint cursor) {
  cursor_ = cursor;
  update();
}

void CScopeRuler::SetResolution(double pixelsPerMetre) {
  resolution_ = pixelsPerMetre;
  update();
}

void CScopeRuler::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
}

}  // namespace kestrix
