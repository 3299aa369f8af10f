#include "manual_count_marks.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

#include "colorref.h"
#include "screen_dpi.h"

namespace kestrix {

int ManualMarkHalfSize(int size, int sizePercent, int dpiX) { return MulDiv(MulDiv(size, sizePercent, 100), dpiX, 96); }

int ManualNumberHeight(int size, int sizePercent, int dpiY) {
  return MulDiv(MulDiv(size + 5, sizePercent, 100), dpiY, 72);
}

QPolygon ManualMarkPolygon(int shape, const QRect& square) {
  // QRect's right() and bottom() are the last pixels inside: the figure's edges.
  const int l = square.left(), t = square.top(), r = square.right(), b = square.bottom();
  const int mx = (l + r) / 2, my = (t + b) / 2;
  switch (shape) {
    case kMarkTriangleUp: return QPolygon({QPoint(mx, t), QPoint(l, b), QPoint(r, b)});
    case kMarkTriangleDown: return QPolygon({QPoint(mx, b), QPoint(l, t), QPoint(r, t)});
    case kMarkTriangleRight: return QPolygon({QPoint(l, t), QPoint(l, b), QPoint(r, my)});
    case kMarkTriangleLeft: return QPolygon({QPoint(r, b), QPoint(r, t), QPoint(l, my)});
    case kMarkDiamond: return QPolygon({QPoint(l, my), QPoint(mx, t), QPoint(r, my), QPoint(mx, b)});
    default: return {};
  }
}

void DrawManualMarks(QPainter& painter, const ManualCountList& classes, ZoomRatio zoom, int fontWeight,
                     int sizePercent, bool numbers) {
  bool saved = false;
  QFont font;
  int fontHeight = -1;
  for (const ManualCountClass& c : classes) {
    if (c.marks.empty()) continue;
    if (!saved) {
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing, false);
      saved = true;
    }
    const QColor colour = ToQColor(c.colour);
    const int h = ManualMarkHalfSize(c.size, sizePercent, ScreenDpiX);
    // A square fills 2h x 2h pixels; the other figures reach their right and bottom
    // edge pixels as their outline passes through them.
    const bool square = c.shape == kMarkSquare;
    // One pen for the outlines and the numbers, one brush for the figures.
    painter.setPen(QPen(colour, 0));
    if (!square) painter.setBrush(colour);
    const int t = ManualNumberHeight(c.size, sizePercent, ScreenDpiY);
    if (numbers) {
      if (t != fontHeight) {
        font = QGuiApplication::font();
        font.setPixelSize(std::max(1, t));
        font.setWeight(QFont::Weight(std::clamp(fontWeight, 1, 1000)));
        painter.setFont(font);
        fontHeight = t;
      }
    }
    unsigned sequence = 0;
    for (const ViewPoint m : c.marks) {
      const int x = MulDiv(m.x, zoom.numerator, zoom.denominator);
      const int y = MulDiv(m.y, zoom.numerator, zoom.denominator);
      const QRect box(QPoint(x - h, y - h), QPoint(x + h, y + h));
      if (square) {
        painter.fillRect(QRect(x - h, y - h, 2 * h, 2 * h), colour);
      } else if (const QPolygon corners = ManualMarkPolygon(c.shape, box); !corners.isEmpty()) {
        painter.drawPolygon(corners);
        // The aliased outline can leave out the pixel of an acute corner; the figure
        // reaches every corner of its square as the table gives them.
        painter.drawPoints(corners);
      } else {
        painter.drawEllipse(QRect(box.left(), box.top(), 2 * h, 2 * h));
      }
      ++sequence;
      if (numbers) {
        painter.drawText(QRect(QPoint(x + 2 * h, y - h - t), QPoint(x + 2 * h + 32 * t, y + h + t)),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::number(sequence));
      }
    }
  }
  if (saved) painter.restore();
}

}  // namespace kestrix
