#include "view/scope_ruler.h"

#include <QPainter>

namespace kestrix {

CScopeRuler::CScopeRuler(Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation) {
  setObjectName(orientation == kHorizontal ? QStringLiteral("59649") : QStringLiteral("59650"));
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
