// Lines with a marker at either end: none (0), an open (1) or filled (2) arrowhead,
// a bar (3), or an arrowhead with a bar (4 open, 5 filled); other codes draw
// nothing. The geometry is integer: n is the truncated length, (u, v) 16 × the
// difference of the ends divided by n, and each marked end moves 16 units inwards.
#pragma once

#include <QPen>
#include <QPoint>
#include <QPointF>

#include "colorref.h"

class QPainter;

namespace kestrix {

// Draws the line between the given ends with `pen`, then the markers; the moved end
// points are handed back in `start` and `end`. A line whose ends coincide draws
// nothing. The painter's pen and brush are as before afterwards.
void DrawArrowLine(QPainter& painter, QPoint& start, QPoint& end, const QPen& pen, COLORREF fill, int startCode,
                   int endCode);
// The same with the markers in their own pen (shapes whose line is dashed draw the
// heads dotted).
void DrawArrowLine(QPainter& painter, QPoint& start, QPoint& end, const QPen& linePen, const QPen& headPen,
                   COLORREF fill, int startCode, int endCode);
// One marker: `tip` is the line's end, `base` 16 units inwards, (u, v) the 16-unit
// vector along the line (its sign does not matter).
void DrawLineEndMarker(QPainter& painter, int code, QPointF tip, QPointF base, int u, int v, const QPen& pen,
                       COLORREF fill);

}  // namespace kestrix
