/*
 * Turns a line and two marker codes into painter calls. The two-pen DrawArrowLine works out the
 * direction vector, draws the shaft between the original ends and passes both ends to
 * DrawLineEndMarker, which builds a marker from the tip, the base and half the vector turned by a
 * right angle.
 */
#include "arrow_line.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kestrix {

void DrawLineEndMarker(QPainter& painter, int code, QPointF tip, QPointF base, int u, int v, const QPen& pen,
                       COLORREF fill) {
  if (code < 1 || code > 5) return;
  // With u = -16 and v = 0, h is (0, 8): the head is 16 wide at its base.
  const QPointF h(v * 0.5f, -u * 0.5f);
  const QPointF b1 = base + h, b2 = base - h;
  painter.save();
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  if (code == 1 || code == 4) {
    painter.drawLine(b1, tip);
    painter.drawLine(b2, tip);
  }
  if (code == 2 || code == 5) {
    QPainterPath head(tip);
    head.lineTo(b1);
    head.lineTo(b2);
    head.closeSubpath();
    painter.fillPath(head, ToQColor(fill));
    painter.drawPath(head);
  }
  if (code >= 3) painter.drawLine(tip + h, tip - h);
  painter.restore();
}

void DrawArrowLine(QPainter& painter, QPoint& start, QPoint& end, const QPen& pen, COLORREF fill, int startCode,
                   int endCode) {
  DrawArrowLine(painter, start, end, pen, pen, fill, startCode, endCode);
}

void DrawArrowLine(QPainter& painter, QPoint& start, QPoint& end, const QPen& linePen, const QPen& headPen,
                   COLORREF fill, int startCode, int endCode) {
  const int64_t ex = int64_t(start.x()) - end.x(), ey = int64_t(start.y()) - end.y();
  const int64_t n = int64_t(std::sqrt(double(ex * ex + ey * ey)));
  if (n == 0) return;
  const int u = int(16 * ex / n), v = int(16 * ey / n);
  // Copies, because start and end are overwritten next while the shaft and the tips still need the
  // original values.
  const QPoint s = start, e = end;
  // A nonzero code moves the end even if the marker function then draws nothing for it.
  if (startCode != 0) start = s - QPoint(u, v);
  if (endCode != 0) end = e + QPoint(u, v);
  painter.save();
  painter.setPen(linePen);
  painter.drawLine(s, e);
  painter.restore();
  DrawLineEndMarker(painter, endCode, e, end, u, v, headPen, fill);
  DrawLineEndMarker(painter, startCode, s, start, u, v, headPen, fill);
}

}  // namespace kestrix
