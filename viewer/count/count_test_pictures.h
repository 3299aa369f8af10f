#pragma once
// Pictures of discs and the colour-range classes that find them, as the counting tests
// draw and build them.
#include <QPoint>

#include "count_class.h"
#include "imaging/dib_fixtures.h"

namespace kestrix::testing {

// A filled disc of radius 6 centred at `c` (rows as shown) in a 24-bit picture.
inline void DrawDisc(Dib& d, QPoint c, uint8_t blue, uint8_t green, uint8_t red) {
  const int height = int(d.height());
  for (int y = c.y() - 6; y <= c.y() + 6; ++y)
    for (int x = c.x() - 6; x <= c.x() + 6; ++x)
      if ((x - c.x()) * (x - c.x()) + (y - c.y()) * (y - c.y()) <= 36) {
        fixtures::SetByte(d, x, height - 1 - y, 0, blue);
        fixtures::SetByte(d, x, height - 1 - y, 1, green);
        fixtures::SetByte(d, x, height - 1 - y, 2, red);
      }
}

inline CountClass RangeClass(const char* name, ColorRange range) {
  CountClass c;
  c.name = QString::fromUtf8(name);
  c.param.method = MethodRgbHistogram;
  c.param.range = range;
  return c;
}

}  // namespace kestrix::testing
