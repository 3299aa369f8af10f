// Drawing objects on a white test picture and counting what they painted.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include "layer_container.h"

namespace kestrix::measure_test {

inline constexpr QRgb kWhite = 0xFFFFFFFF;

// The pixels of `area` (clipped to the picture) that are not white.
inline int Painted(const QImage& image, QRect area) {
  int n = 0;
  area &= image.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) != kWhite ? 1 : 0;
  }
  return n;
}

// The object drawn without antialiasing on a white picture (200 x 160 at zoom 1
// unless told otherwise).
template <typename Shape>
QImage DrawnOnWhite(Shape& shape, ViewMapping mapping = {}, QSize size = QSize(200, 160)) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  shape.Draw(painter, mapping, 0);
  return image;
}

}  // namespace kestrix::measure_test
