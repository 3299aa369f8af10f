// Intensity statistics of the picture pixels a closed shape covers: the luminance
// of a pixel by three truncated 16-bit tables, two passes over the pixels of the
// shape's box that lie inside the picture (count, minimum, maximum, mean, both
// deviations), and the regions of the rectangle, the two-point ellipse, the
// polygon, the three-point rectangle, the focal ellipse, the disc and the ring.
//
// Only the part of a box inside the picture is visited, so a huge stored shape costs
// no more than the picture. Coordinates of any size are computed without overflow.
#pragma once

#include <QPoint>
#include <QPointF>
#include <array>
#include <cstdint>
#include <span>

#include "region_stats.h"

namespace kestrix {

class Dib;

struct LuminanceTables {
  std::array<uint16_t, 65536> red, green, blue;  // floor(0.299 i), floor(0.587 i), floor(0.114 i)
};
// Builds the tables on first use (thread-safe) and answers them.
const LuminanceTables& BuildLuminanceTables();

// The luminance of pixel (x, y), y counted from the top; inside the picture only.
uint32_t PixelLuminance(const Dib& dib, int x, int y);

// Non-zero winding of the integer position against the polygon's vertices.
bool IsInsidePolygon(std::span<const QPoint> polygon, int64_t x, int64_t y);
// The sum of the distances to the two foci is less than `major`.
bool IsInsideFocalEllipse(QPointF focus1, QPointF focus2, double major, double x, double y);

// A box of pixel positions: left and top inclusive, right and bottom exclusive.
struct PixelBox {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// Each answers false (and leaves `out` as the first pass left it) when fewer than
// two pixels are taken; the picture must not be empty.
bool RectangleRegionStats(const Dib& dib, QPoint a, QPoint b, RegionStats& out);
bool EllipseRegionStats(const Dib& dib, QPoint a, QPoint b, RegionStats& out);
bool PolygonRegionStats(const Dib& dib, std::span<const QPoint> polygon, RegionStats& out);
// Corners p0, p1, p2 (the fourth is p0 - p1 + p2), `theta` the direction p0 -> p1.
bool ThreePointRectRegionStats(const Dib& dib, QPoint p0, QPoint p1, QPoint p2, double theta, RegionStats& out);
// The disc (x - xc)^2 + (y - yc)^2 <= r^2 and the ring inner^2 <= ... <= outer^2, over
// the box from (xc - R, yc - R) to (xc + R + 0.5, yc + R + 0.5), each truncated, with R
// the (outer) radius.
bool DiscRegionStats(const Dib& dib, QPointF centre, double radius, RegionStats& out);
bool RingRegionStats(const Dib& dib, QPointF centre, double inner, double outer, RegionStats& out);
bool FocalEllipseRegionStats(const Dib& dib, QPointF centre, double semiMajor, QPointF focus1, QPointF focus2,
                             RegionStats& out);

}  // namespace kestrix
