// Counting what a drawing painted on a white test picture.
#pragma once

#include <QImage>
#include <QRect>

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

}  // namespace kestrix::measure_test
