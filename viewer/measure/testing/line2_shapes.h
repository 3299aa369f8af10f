// Two-line objects of the tests, holding their points as a record would have left them.
#pragma once

#include <vector>

#include "line2_object.h"
#include "testing/measure_fixture.h"

namespace kestrix::measure_test {

inline Line2* MakeLine2(MeasureFixture& f, int32_t subtype, std::vector<QPoint> pts, int32_t options = 0) {
  Line2* o = f.Add<Line2>(subtype, pts.empty() ? QPoint() : pts[0]);
  if (o->IsAnyPoint()) {
    o->pointList = pts;
  } else {
    o->pointCount = int32_t(pts.size());
    for (size_t i = 0; i < pts.size() && i < o->points.size(); ++i) o->points[i] = pts[i];
  }
  o->optionFlags = options;
  return o;
}

}  // namespace kestrix::measure_test
