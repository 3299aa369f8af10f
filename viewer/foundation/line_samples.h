#pragma once
// Samples of pen styles and line ends, drawn into a cell of an owner-drawn
// picker (drop-down lists and the property grid's value cells).
#include <QRect>

#include "colorref.h"

class QPainter;

// Styles 0..4: solid, dash, dot, dash-dot, dash-dot-dot. Any other style draws
// nothing at all, not even the background.
void DrawLineStyleSample(QPainter& painter, const QRect& rect, COLORREF colour, COLORREF background, int style);

// End types 0..5: none, open arrow, filled arrow, end bar, open arrow with bar,
// filled arrow with bar.
void DrawLineArrowSample(QPainter& painter, const QRect& rect, COLORREF colour, COLORREF background, int endType);
