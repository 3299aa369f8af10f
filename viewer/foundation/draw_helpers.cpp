/*
 * Draws and measures for callers that work with plain structs and COLORREF values. The integer
 * fill forwards to the float one and the frame is four fills, so they share one fillRect call and
 * one edge rule. CreateTextFormat returns a font or nothing, and MeasureTextDWrite takes that
 * result as it is.
 */
#include "draw_helpers.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "screen_dpi.h"

const std::array<QPen, 5>& StrokeStyles() {
  // Built once on first use; the returned reference stays valid until the program ends.
  static const std::array<QPen, 5> pens = [] {
    constexpr Qt::PenStyle kStyles[5] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                         Qt::DashDotDotLine};
    std::array<QPen, 5> out;
    for (int i = 0; i < 5; ++i) {
      QPen pen(QBrush(Qt::black), 1.0, kStyles[i], i == 2 ? Qt::RoundCap : Qt::FlatCap, Qt::MiterJoin);
      pen.setMiterLimit(1.0);
      pen.setDashOffset(0.0);
      out[size_t(i)] = pen;
    }
    return out;
  }();
  return pens;
}

std::optional<QFont> CreateTextFormat(const QString& family, float size, int weight) {
  if (!qGuiApp || QFontDatabase::families().isEmpty()) return std::nullopt;
  QFont font(family);
  // 9 points at 144 DPI give 9 * 144 / 72 = 18 pixels.
  const double pixels = size >= 0 ? size * EffectiveScreenDpi() / 72.0 : -double(size);
  // Qt refuses a pixel size of 0 or less, so tiny sizes end at 1.
  font.setPixelSize(std::max(1, int(std::lround(pixels))));
  font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
  font.setStyle(QFont::StyleNormal);
  font.setStretch(QFont::Unstretched);
  return font;
}

QSize MeasureTextDWrite(const QString& text, const std::optional<QFont>& format) {
  if (!format || !qGuiApp) return QSize(0, 0);
  const QFontMetricsF metrics(*format);
  const QStringList lines = text.split(QLatin1Char('\n'));
  qreal width = 0;
  // A copy, so that chopping leaves the split list as it was.
  for (QString line : lines) {
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    width = std::max(width, metrics.horizontalAdvance(line));
  }
  // Empty lines count: "Label\n" splits into two and is two lines high.
  const qreal height = metrics.lineSpacing() * lines.size();
  return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void FillRectD2D(QPainter& painter, const RectF& rect, COLORREF colour) {
  painter.fillRect(QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom)), ToQColor(colour));
}

void FillRectD2D(QPainter& painter, const RectI& rect, COLORREF colour) {
  FillRectD2D(painter, RectF{float(rect.left), float(rect.top), float(rect.right), float(rect.bottom)}, colour);
}

void Draw3dRectD2D(QPainter& painter, const RectI& r, COLORREF topLeft, COLORREF bottomRight) {
  // For (10, 10, 20, 20) the top edge ends at x = 18 and the left edge at y = 18, so the corners
  // (19, 10) and (10, 19) belong to the bottom-right colour.
  FillRectD2D(painter, RectI{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  FillRectD2D(painter, RectI{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  FillRectD2D(painter, RectI{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
  FillRectD2D(painter, RectI{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}
