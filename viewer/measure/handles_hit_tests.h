// The routines every shape's hit tests, moves and pens share.
#pragma once

#include <QPen>
#include <QPoint>
#include <optional>

#include "draw_helpers.h"
#include "layer_container.h"

namespace kestrix {

struct LOGPEN;
class Mobj;

// Limits `offset` so that the two points of `r` (x1, y1, x2, y2) stay within the union
// of `r` and `allowed`; true when something is left to move.
bool ClampOffsetToRect(QPoint& offset, const RectI& r, const RectI& allowed);
double PointDistance(QPoint a, QPoint b);
// No area: right <= left or bottom <= top.
bool IsEmpty(const RectI& r);
// The direction of the line p1-p2 in [0, pi).
double LineAngle(QPoint p1, QPoint p2);
// The acute angle between lines (p[0], p[1])-(p[2], p[3]) and (p[4], p[5])-(p[6], p[7]).
double LinesAngle(const double p[8]);

// Stored coordinates are outside input: a length or coordinate scaled by the zoom in
// 64 bits (MulDiv's rounding), kept to what a painter can take; and its int form.
int64_t ScaleToView(int64_t v, const ViewMapping& m);
int ToInt(int64_t v);

// The point clamped to the image rectangle of the object's container (inclusive).
QPoint ClampToImage(const Mobj& object, QPoint p);

// Pens from a stored pen: cosmetic at width 0..1, else geometric with flat caps; the
// scaled forms first scale the width by the zoom; empty for a style outside 0..4.
std::optional<QPen> CreatePenFromLogpen(const LOGPEN& pen);
std::optional<QPen> CreateScaledPen(const LOGPEN& pen, const ViewMapping& mapping);
std::optional<QPen> CreateScaledDotPen(const LOGPEN& pen, const ViewMapping& mapping);

}  // namespace kestrix
