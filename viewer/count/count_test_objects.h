#pragma once
// Segmentation records as the tests write them.
#include "pixwork/pixwork.h"

namespace kestrix {

inline SegmObject TestObject(int32_t id, int32_t classIndex, double area, double perimeter = 0, double intensity = 0,
                             float x = 0, float y = 0) {
  SegmObject o{};
  o.id = id;
  o.classIndex = classIndex;
  o.centreX = x;
  o.centreY = y;
  o.area = area;
  o.perimeter = perimeter;
  o.meanIntensity = intensity;
  return o;
}

}  // namespace kestrix
