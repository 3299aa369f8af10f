// Circles for tests: any subtype with its points placed directly, a one-pixel red
// pen (COLORREF 0x0000FF), a green fill colour, no fill, no label items, no options.
#pragma once

#include <initializer_list>

#include "circle_object.h"
#include "testing/measure_fixture.h"

namespace kestrix::measure_test {

// `points` in the subtype's entry order (the two-circle form: P0, P1, P3, P4).
inline Circle* MakeCircle(MeasureFixture& f, uint32_t subtype, std::initializer_list<QPoint> points) {
  Circle* c = f.Add<Circle>(points.size() > 0 ? *points.begin() : QPoint(), subtype);
  int i = 0;
  for (const QPoint& p : points) c->P(c->PointOfEntry(i++)) = p;
  c->pointCount = subtype <= 1 ? 0 : int32_t(points.size());
  c->bBrush = 0;
  c->labelMix = 0;
  c->options = 0;
  c->logpen = LOGPEN{0, 1, 0, 0x0000FF};
  c->logbrush.lbColor = 0x00FF00;
  return c;
}

}  // namespace kestrix::measure_test
