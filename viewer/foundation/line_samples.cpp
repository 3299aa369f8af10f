/*
 * Paints small previews of pen styles and line ends into a rectangle. Both entry points turn
 * antialiasing off inside a save/restore pair and share one helper that fills the background and
 * draws a horizontal line. The arrow version builds its head from the end point which that helper
 * returns.
 */
#include "line_samples.h"

#include <QPainter>
#include <QPolygon>
#include <array>

namespace {

// The index is the style number passed to DrawLineStyleSample, so the order must stay as it is.
constexpr std::array<Qt::PenStyle, 5> kPenStyles = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                                     Qt::DashDotDotLine};

// The line stops this far before the right edge; the arrow head reaches back 16
// pixels and spreads 4 above and below.
constexpr int kRightGap = 4;
constexpr int kHeadLength = 16;
constexpr int kHeadSpread = 4;

// Fills the cell and draws the middle line with `pen`; answers the line's right end.
QPoint DrawMiddleLine(QPainter& painter, const QRect& rect, COLORREF background, const QPen& pen) {
  painter.fillRect(rect, ToQColor(background));
  const int y = rect.top() + rect.height() / 2;
  // A rectangle at (0, 10) of 100 by 20 gives y = 20 and a line from x = 0 to x = 96.
  const QPoint end(rect.left() + rect.width() - kRightGap, y);
  painter.setPen(pen);
  painter.drawLine(QPoint(rect.left(), y), end);
  return end;
}

}  // namespace

void DrawLineStyleSample(QPainter& painter, const QRect& rect, COLORREF colour, COLORREF background, int style) {
  if (style < 0 || style >= int(kPenStyles.size())) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  DrawMiddleLine(painter, rect, background, QPen(ToQColor(colour), 0, kPenStyles[size_t(style)]));
  painter.restore();
}

void DrawLineArrowSample(QPainter& painter, const QRect& rect, COLORREF colour, COLORREF background, int endType) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QColor ink = ToQColor(colour);
  const QPoint tip = DrawMiddleLine(painter, rect, background, QPen(ink, 0, Qt::SolidLine));
  const QPoint upper(tip.x() - kHeadLength, tip.y() - kHeadSpread);
  const QPoint lower(tip.x() - kHeadLength, tip.y() + kHeadSpread);
  // Type 4 sets open and bar, type 5 filled and bar, type 3 the bar alone; a number outside 1..5
  // leaves the plain line.
  const bool open = endType == 1 || endType == 4;
  const bool filled = endType == 2 || endType == 5;
  const bool bar = endType >= 3 && endType <= 5;
  if (open) {
    painter.drawLine(upper, tip);
    painter.drawLine(lower, tip);
  }
  if (filled) {
    painter.setBrush(ink);
    // The pen set in DrawMiddleLine is still active, so the outline has the colour of the fill.
    painter.drawPolygon(QPolygon({upper, lower, tip}));
  }
  if (bar) painter.drawLine(QPoint(tip.x(), tip.y() - kHeadSpread), QPoint(tip.x(), tip.y() + kHeadSpread));
  painter.restore();
}
