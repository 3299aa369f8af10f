/*
 * Computes pixel sizes for owner-drawn controls from the font, the style and the screen DPI.
 */
#include "control_metrics.h"

#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>

#include "screen_dpi.h"
#include "visual_style.h"

int GetOwnerDrawItemHeight(const QWidget* window) {
  // ScreenDpiX is read on the next line, so this call has to come first. At 144 DPI the padding is
  // 3 pixels.
  CacheScreenDpi();
  const int pad = MulDiv(2, ScreenDpiX, 96);
  if (!window) return QFontMetrics(QFont()).height() + pad;
  const QFontMetrics metrics(window->font());
  return metrics.height() + metrics.leading() + pad;
}

QSize GetCheckBoxGlyphSize(const QWidget* window) {
  if (CurrentUIStyle() <= 1 && window) {
    const QStyle* style = window->style();
    return QSize(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, window),
                 style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, window));
  }
  return QSize(ScaleX(13), ScaleY(13));
}

void PlaceCheckBoxRect(QRect& cell, QSize glyph) {
  const int freeWidth = cell.width() - glyph.width();
  if (freeWidth > 0) {
    cell.setLeft(cell.left() + std::min(ScaleX(4), freeWidth));
    // setLeft keeps the right edge and so changes the width; the glyph's width is set after it.
    cell.setWidth(glyph.width());
  }
  const int freeHeight = cell.height() - glyph.height();
  if (freeHeight > 0) {
    // A cell 20 high with a glyph 13 high has 7 free, so the top moves down by 3.
    cell.setTop(cell.top() + freeHeight / 2);
    cell.setHeight(glyph.height());
  }
}
