#pragma once
// The drawing helpers every QPainter road of the viewer uses: the five dash
// styles, fonts from a size in points or pixels, text measuring, and filled
// rectangles and frames in COLORREF colours.
#include <QFont>
#include <QPen>
#include <QSize>
#include <QString>
#include <array>
#include <optional>

#include "colorref.h"

class QPainter;

// Indexed by the pen style 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot:
// flat caps (the dot style round, so its dots are round), miter join, miter
// limit 1.0, dash offset 0. Callers copy one and set colour and width.
const std::array<QPen, 5>& StrokeStyles();

// A size of 0 or more is in points, converted to pixels with the effective screen
// DPI (size × DPI / 72); a negative size is |size| pixels. `weight` is 1..1000
// (400 normal, 700 bold). Empty when there is no font database.
std::optional<QFont> CreateTextFormat(const QString& family, float size, int weight);

// Width without trailing blanks and height of the laid-out text, each rounded up;
// lines break only at line feeds. (0, 0) without a font or without font metrics.
QSize MeasureTextDWrite(const QString& text, const std::optional<QFont>& format);

struct RectF {
  float left, top, right, bottom;
};
struct RectI {
  int left, top, right, bottom;
};

// Fills the rectangle (right and bottom exclusive) with the colour, opaque.
void FillRectD2D(QPainter& painter, const RectF& rect, COLORREF colour);
void FillRectD2D(QPainter& painter, const RectI& rect, COLORREF colour);

// A one-pixel frame inside the rectangle: top edge up to right - 1 and left edge
// up to bottom - 1 in the top-left colour, right column and bottom row over the
// full height and width in the bottom-right colour. Call again shrunk by one for
// a double frame.
void Draw3dRectD2D(QPainter& painter, const RectI& rect, COLORREF topLeft, COLORREF bottomRight);
