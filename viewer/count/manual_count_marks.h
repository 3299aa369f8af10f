#pragma once
// The marks of manual counting drawn onto any painter: the view's screen paint (its
// zoom, weight 400, 100 %) and the exported picture (1:1, the export's weight and size
// percentage) take the same road. The painter's origin is picture pixel (0, 0).

#include <QPolygon>
#include <QRect>

#include "manual_count.h"

class QPainter;

namespace kestrix {

// The half-width of a class's marks in pixels: its size at `sizePercent`, at `dpiX`.
int ManualMarkHalfSize(int size, int sizePercent, int dpiX);
// The pixel height of a class's sequence numbers at `sizePercent`, at `dpiY`.
int ManualNumberHeight(int size, int sizePercent, int dpiY);

// The corners of a non-square, non-round shape on the bounding square (both edges
// inclusive); empty for the square, the circle and any unknown shape (drawn round).
QPolygon ManualMarkPolygon(int shape, const QRect& square);

// Whether figures on `painter` are set pixel by pixel in its picture rather than
// drawn by it one by one (a 32-bit picture in memory, painted unblended through a
// whole-pixel shift and a rectangular clip); the pixels come out the same either way.
bool ManualMarksWrittenDirectly(QPainter& painter);

// Every class in list order, each mark centred at its zoomed position, with the
// marks' numbers per class from 1 beside them when `numbers`. Classes without marks
// leave the painter as it was; the painter's pen, brush and font are restored after.
void DrawManualMarks(QPainter& painter, const ManualCountList& classes, ZoomRatio zoom, int fontWeight,
                     int sizePercent, bool numbers);

}  // namespace kestrix
