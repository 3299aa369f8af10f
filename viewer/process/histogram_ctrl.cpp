/*
 * Draws histogram curves with axis and statistics, and handles zooming, panning and the mouse
 * read-out. Paint takes one histogram from the queues, BuildPoints turns it into polyline
 * vertices, and DrawAxis and DrawStatistics add the texts around the graph. Curves, ticks and
 * read-out share one mapping from bin to pixel, built on zoom in per cent and scroll in pixels, so
 * a change to it has to be made in all three. Drawing and input run on the user-interface thread;
 * the camera's thread reaches the widget through the queues and a posted event.
 */
#include "histogram_ctrl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "colorref.h"
#include "image_settings.h"
#include "screen_dpi.h"
#include "visual_style.h"
#include "xlate_qt.h"

namespace {

constexpr COLORREF kChannelColours[3] = {0x0000FF, 0x00FF00, 0xFF0000};  // red, green, blue

// The menu font at 7 points of the screen's vertical DPI.
QFont StripFont() {
  // Seven points are 9 pixels at 96 DPI (7 * 96 / 72 = 9.33). The lower bound of 1 is there
  // because Qt does not accept a pixel size of 0.
  QFont font = QApplication::font("QMenu");
  font.setPixelSize(std::max(1, MulDiv(7, ScreenDpiY, 72)));
  return font;
}

// GDI's MoveTo/LineTo down a column: the end point is not drawn.
void DrawTick(QPainter& painter, int x, int fromY, int toY) {
  // QPainter::drawLine includes its end point, hence the - 1: from 3 to 7 paints rows 3 to 6. An
  // empty or reversed range paints nothing.
  if (toY > fromY) painter.drawLine(x, fromY, x, toY - 1);
}

// Counts 0 and 1 both give 0, which keeps log10(0), minus infinity, out of the scaling.
double LogCount(uint32_t count) {
  return count >= 2 ? std::log10(double(count)) : 0.0;
}

// "%.2f" with the user's decimal separator and no grouping.
QString Fixed2(double value) {
  // The values are joined with ", ", so a grouping comma as in 1,234.50 would read as two values.
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', 2);
}

}  // namespace

// Two passes, as the deviation needs the finished mean. Counts {0, 2, 0, 2} give min 1, max 3,
// mean 8 / 4 = 2 and deviation sqrt(4 / 4) = 1.
HistogramStats ComputeHistogramStats(const uint32_t* counts, size_t bins) {
  HistogramStats s;
  double total = 0, weighted = 0;
  bool any = false;
  for (size_t i = 0; i < bins; ++i) {
    if (counts[i] == 0) continue;
    if (!any) s.min = uint32_t(i);
    any = true;
    s.max = uint32_t(i);
    total += counts[i];
    weighted += double(i) * counts[i];
  }
  if (total == 0) return s;  // no count: mean and deviation stay 0 instead of 0 / 0
  s.mean = weighted / total;
  double squares = 0;
  for (size_t i = 0; i < bins; ++i) {
    const double d = double(i) - s.mean;
    squares += counts[i] * d * d;
  }
  s.deviation = std::sqrt(squares / total);
  return s;
}

int HistogramTickStep(double f) {
  // The first row that fits wins, so the limits have to stay ascending. Ticks end up f * step /
  // 100 pixels apart at 96 DPI: f = 156 picks step 100 and a gap of 156 pixels.
  static constexpr struct {
    double upTo;
    int step;
  } kSteps[] = {{2, 5000}, {4, 2000}, {10, 1000}, {50, 500},  {80, 200}, {200, 100},
                {400, 50}, {800, 20}, {1000, 10}, {10000, 5}, {20000, 2}};
  for (const auto& s : kSteps)
    if (f <= s.upTo) return s.step;
  return 1;
}

// Integer steps run 100, 150, 225, 337. At the maximum the factor comes back unchanged, which Zoom
// takes as nothing to do.
int HistogramZoomIn(int factor) {
  return factor >= CHistogramCtrl::kMaxZoom ? factor
                                            : std::min(CHistogramCtrl::kMaxZoom, factor * 3 / 2);
}

// Not an exact inverse of zooming in, because both divisions truncate: 337 goes back to 224, not
// 225.
int HistogramZoomOut(int factor) {
  return factor <= 100 ? factor : std::max(100, factor * 2 / 3);
}

HistogramAxisLayout LayoutHistogramAxis(int left, int width, int bins, int zoom, int scroll,
                                        int dpiY, int endLabelWidth) {
  HistogramAxisLayout axis;
  const int right = left + width;  // exclusive
  // Width 400, 256 bins, zoom 100 and 96 DPI give f = 156.25. At 192 DPI the first factor drops to
  // 50, so the tick density follows the physical size and not the pixel count.
  const double f = MulDiv(100, 96, dpiY) * (double(width) * zoom) / (double(bins) * 100);
  const int step = HistogramTickStep(f);
  axis.zeroLabel = scroll == 0;
  // The zoomed axis is width * zoom / 100 pixels long. With width 400 and zoom 150 that is 600, so
  // the end comes into view at scroll 200.
  axis.endLabel = width + scroll >= width * zoom / 100;
  for (int u = step; u < bins; u += step) {
    // The same formula as for the vertices in BuildPoints; the ticks would drift from the curve if
    // only one of them changed.
    const int x = MulDiv(width, u * zoom, bins * 100) + left - scroll;
    if (x < left || x > right) continue;
    // The last tick's label would run into the end label: the tick stays, the loop ends.
    const bool last = axis.endLabel && u + step >= bins && x + endLabelWidth + 100 >= right;
    axis.ticks.push_back({x, u, !last});
    if (last) break;
  }
  return axis;
}

QString HistogramStatisticsText(std::span<const uint32_t> counts, bool monochrome, bool linear,
                                int readoutBin) {
  const size_t channels = monochrome ? 1 : 3;
  // The channels lie one after another: 768 colour counts are 256 bins each, with green starting
  // at index 256.
  const size_t bins = counts.size() / channels;
  if (bins == 0) return {};
  HistogramStats stats[3];
  for (size_t c = 0; c < channels; ++c)
    stats[c] = ComputeHistogramStats(counts.data() + c * bins, bins);
  // Calls `value` with each channel index and joins the results, so a colour histogram shows three
  // numbers per statistic and a grey one shows one.
  const auto values = [&](auto value) {
    QStringList list;
    for (size_t c = 0; c < channels; ++c) list << value(c);
    return list.join(QStringLiteral(", "));
  };
  QStringList parts;
  parts << xlate_qstring("ids_smax") + QStringLiteral(": ") +
               values([&](size_t c) { return QString::number(stats[c].max); })
        << xlate_qstring("ids_smin") + QStringLiteral(": ") +
               values([&](size_t c) { return QString::number(stats[c].min); })
        << xlate_qstring("ids_savg") + QStringLiteral(": ") +
               values([&](size_t c) { return Fixed2(stats[c].mean); })
        << xlate_qstring("ids_sstd") + QStringLiteral(": ") +
               values([&](size_t c) { return Fixed2(stats[c].deviation); });
  QString text = parts.join(QStringLiteral("; "));
  if (readoutBin >= 0 && size_t(readoutBin) < bins) {
    const QString y = values([&](size_t c) {
      const uint32_t count = counts[c * bins + size_t(readoutBin)];
      return linear ? QString::number(count) : Fixed2(LogCount(count));
    });
    // In colour, Y is itself a comma-separated list, so a semicolon sets it apart from X.
    text += (monochrome ? QStringLiteral("; X: %1, Y: %2") : QStringLiteral("; X: %1; Y: %2"))
                .arg(readoutBin)
                .arg(y);
  }
  return text;
}

CHistogramCtrl::CHistogramCtrl(const ImageSettings* settings, QWidget* parent)
    : QWidget(parent), queues_([this](uint8_t bits, bool monochrome) {
        // The camera's thread: only a post, which the user-interface thread runs.
        QCoreApplication::postEvent(this, new HistogramCtrlEvent(bits, monochrome));
      }) {
  if (settings != nullptr) {
    linear = settings->ReadProfileInt("Histogram", "Linear", 0) != 0;
    var = settings->ReadProfileInt("Histogram", "Var", 0) != 0;
  }
  // The strip height is computed from the screen DPI, so this call comes first.
  CacheScreenDpi();
  stripHeight_ = QFontMetrics(StripFont()).height() + ScaleX(4);
  setMouseTracking(true);  // the read-out follows the mouse without a button
  // Qt no longer clears the background with this attribute, so Paint has to cover the whole widget
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The queues change first, because the buffers are sized from their new entry count and
// BuildPoints refuses counts of another size. Setting hadData_ here keeps the next paint from
// reporting the same change again.
void CHistogramCtrl::SetFormat(uint8_t bits, bool monochrome, bool queued) {
  queues_.SetFormat(bits, monochrome, queued);
  points_.assign(queues_.Entries(), QPoint());
  logs_.assign(queues_.Entries(), 0.0);
  panning_ = false;
  hadData_ = HasData();
  ResetZoom();
  if (stateChanged) stateChanged();
}

void CHistogramCtrl::ResetZoom() {
  horizontalZoom = verticalZoom = 100;
  horizontalScroll = verticalScroll = 0;
  UpdateCursor();
  update();
}

QRect CHistogramCtrl::GraphRect() const {
  QRect g = rect();
  if (var) g.setTop(g.top() + stripHeight_);
  // QRect::bottom() is the last row inside. A widget 100 high with a strip of 15 and statistics
  // shown gets rows 15 to 84, a height of 70.
  g.setBottom(g.bottom() - stripHeight_);
  return g;
}

void CHistogramCtrl::ZoomIn(bool horizontal) {
  Zoom(horizontal, HistogramZoomIn(horizontal ? horizontalZoom : verticalZoom));
}
void CHistogramCtrl::ZoomOut(bool horizontal) {
  Zoom(horizontal, HistogramZoomOut(horizontal ? horizontalZoom : verticalZoom));
}

void CHistogramCtrl::Zoom(bool horizontal, int factor) {
  if (!HasData()) return;
  // References to the members, so that ClampScroll and UpdateCursor below already see the new
  // factor and offset.
  int& zoom = horizontal ? horizontalZoom : verticalZoom;
  int& scroll = horizontal ? horizontalScroll : verticalScroll;
  if (factor == zoom) return;
  // The point in the middle of the graph stays where it is.
  const QRect g = GraphRect();
  const int extent = horizontal ? g.width() : g.height();
  // Converts the middle to its position at 100 per cent and back at the new factor. With extent
  // 400 and scroll 0, going from 100 to 150 gives p = 200 and scroll = 300 - 200 = 100.
  const int p = MulDiv(extent / 2 + scroll, 100, zoom);
  zoom = factor;
  scroll = MulDiv(p, zoom, 100) - extent / 2;
  ClampScroll();
  UpdateCursor();
  update();
}

void CHistogramCtrl::ClampScroll() {
  const QRect g = GraphRect();
  const auto clamp = [](int& scroll, int extent, int zoom) {
    // The offset runs from 0 to the part of the zoomed extent that does not fit: 400 pixels at 150
    // per cent allow 0 to 200. At 100 per cent only 0 is left.
    scroll = std::min(std::max(scroll, 0), std::max(0, MulDiv(extent, zoom, 100) - extent));
  };
  clamp(horizontalScroll, g.width(), horizontalZoom);
  clamp(verticalScroll, g.height(), verticalZoom);
}

// During a drag the closed hand stays, unless both factors are back at 100.
void CHistogramCtrl::UpdateCursor() {
  if (horizontalZoom <= 100 && verticalZoom <= 100)
    unsetCursor();
  else if (!panning_)
    setCursor(Qt::OpenHandCursor);
}

bool CHistogramCtrl::BuildPoints(std::span<const uint32_t> counts, const QRect& g) {
  const size_t entries = counts.size();
  if (points_.size() != entries) return false;  // the format changed under the buffer
  const int bins = 1 << queues_.Bits();
  const int w = g.width(), h = g.height();
  const int bottom = g.top() + h;  // exclusive
  for (size_t i = 0; i < entries; ++i) {
    // The index restarts for each channel, so all curves share the same x positions.
    const int bin = int(i % size_t(bins));
    points_[i].setX(MulDiv(bin * horizontalZoom, w, bins * 100) + g.left() - horizontalScroll);
  }
  if (linear) {
    const uint32_t top = *std::max_element(counts.begin(), counts.end());
    // Without any count there is nothing to scale by, and the division below would be by zero.
    if (top == 0) return false;
    const int64_t divisor = int64_t(top) * 100;
    for (size_t i = 0; i < entries; ++i) {
      // 64 bits are needed: height times count times zoom soon exceeds 32. Adding half the divisor
      // rounds to nearest. With h = 200, zoom 100 and a top count of 1000, a count of 500 rises
      // 100 pixels.
      const int64_t product = int64_t(h) * int64_t(counts[i]) * verticalZoom;
      points_[i].setY(bottom + verticalScroll - 1 - int((product + divisor / 2) / divisor));
    }
    return true;
  }
  double top = 0;
  // One top over all channels keeps the colour curves comparable. It stays 0 when no count exceeds
  // 1, and then no curve is drawn.
  for (size_t i = 0; i < entries; ++i) top = std::max(top, logs_[i] = LogCount(counts[i]));
  if (top == 0) return false;
  for (size_t i = 0; i < entries; ++i)
    points_[i].setY(
        int(std::trunc(bottom - h * logs_[i] / top * verticalZoom / 100 + verticalScroll - 1)));
  return true;
}

void CHistogramCtrl::Paint(QPainter& painter) {
  const QRect c = rect();
  const QRect g = GraphRect();
  const COLORREF text = GetThemeTextColor();
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(ToQColor(GetThemeBackColor()));
  // With a one-pixel pen Qt draws the outline one pixel beyond the rectangle's size, hence the - 1
  // on both sides.
  painter.drawRect(c.adjusted(0, 0, -1, -1));
  painter.setBrush(Qt::NoBrush);

  // Taken once per paint, so that the curve and the statistics describe the same histogram.
  const std::span<const uint32_t> counts = queues_.TakeShown();
  if (hadData_ != !counts.empty()) {
    hadData_ = !counts.empty();
    if (stateChanged) stateChanged();
  }
  if (!counts.empty() && g.width() >= ScaleX(16)) {
    const bool drawn = BuildPoints(counts, g);
    if (drawn) {
      painter.save();
      // A zoomed or scrolled curve reaches beyond the graph and would paint over the strips.
      painter.setClipRect(g);
      const size_t bins = size_t(1) << queues_.Bits();
      const size_t channels = counts.size() / bins;
      for (size_t ch = 0; ch < channels; ++ch) {
        painter.setPen(QPen(ToQColor(queues_.Monochrome() ? text : kChannelColours[ch]), 0));
        painter.drawPolyline(points_.data() + ch * bins, int(bins));
      }
      painter.restore();
    }
    if (g.width() > ScaleX(100)) {
      painter.setPen(QPen(ToQColor(text), 0));
      painter.setFont(StripFont());
      DrawAxis(painter, g);
      // The axis depends on the format alone and is drawn even when all counts are 0; the
      // statistics need a drawn curve.
      if (drawn && var) DrawStatistics(painter, g, counts);
    }
  }
  painter.setPen(QPen(ToQColor(text), 0));
  // The frame comes last so that it lies on top of the curves.
  painter.drawRect(g.adjusted(0, 0, -1, -1));
}

void CHistogramCtrl::DrawAxis(QPainter& painter, const QRect& g) const {
  const int bins = 1 << queues_.Bits();
  const int bottom = g.top() + g.height();
  const int bandTop = bottom + ScaleX(4);
  const QRect band(g.left() + 2, bandTop, g.width() - 4, bottom + stripHeight_ - bandTop);
  const int flags = Qt::TextSingleLine | Qt::AlignTop;
  const QString endLabel = QString::number(bins - 1);
  // The end label is measured with the painter's current font, so Paint has to set the strip font
  // before this call.
  const HistogramAxisLayout axis =
      LayoutHistogramAxis(g.left(), g.width(), bins, horizontalZoom, horizontalScroll, ScreenDpiY,
                          painter.fontMetrics().horizontalAdvance(endLabel));
  if (axis.zeroLabel) painter.drawText(band, flags | Qt::AlignLeft, QStringLiteral("0"));
  if (axis.endLabel) painter.drawText(band, flags | Qt::AlignRight, endLabel);
  for (const HistogramAxisTick& t : axis.ticks) {
    DrawTick(painter, t.x, bottom, bandTop);
    if (t.labelled)
      painter.drawText(QRect(t.x - 100, bandTop, 200, band.height()), flags | Qt::AlignHCenter,
                       QString::number(t.value));
  }
}

int CHistogramCtrl::ReadoutBin(const QRect& g) const {
  const int x = mouse_.x(), y = mouse_.y();
  // kNoMouse fails the first two tests, so no separate check for a missing mouse is needed.
  if (x <= 0 || y <= 0 || x <= g.left() || x >= g.left() + g.width() || y <= g.top() ||
      y >= g.top() + g.height())
    return -1;
  const int bins = 1 << queues_.Bits();
  // Inverts the x mapping of BuildPoints. Rounding can reach one past the last bin: offset 1023 of
  // 1024 pixels over 256 bins gives 255.75, rounded to 256, which the range test turns into -1.
  const int b = MulDiv(x + horizontalScroll - g.left(), bins * 100, g.width() * horizontalZoom);
  return b >= 0 && b < bins ? b : -1;
}

void CHistogramCtrl::DrawStatistics(QPainter& painter, const QRect& g,
                                    std::span<const uint32_t> counts) const {
  const QString line = HistogramStatisticsText(counts, queues_.Monochrome(), linear, ReadoutBin(g));
  painter.drawText(QRect(0, 0, width(), stripHeight_), Qt::TextSingleLine | Qt::AlignCenter, line);
}

void CHistogramCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

void CHistogramCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || (horizontalZoom <= 100 && verticalZoom <= 100)) {
    QWidget::mousePressEvent(event);
    return;
  }
  // Clears the read-out on a press while zoomed; the next move or the release sets the position
  // again.
  mouse_ = kNoMouse;
  const QPoint point = event->position().toPoint();
  if (GraphRect().contains(point)) {
    panning_ = true;
    panStart_ = point;
    panScroll_ = QPoint(horizontalScroll, verticalScroll);
    setCursor(Qt::ClosedHandCursor);
  }
  update();
}

void CHistogramCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (panning_) {
    // Computed from the start of the drag, not from the last move, so clamping at an edge loses
    // nothing when the mouse comes back. From scroll 50, a drag from x = 100 to 80 gives 70.
    horizontalScroll = panScroll_.x() + panStart_.x() - point.x();
    // The sign is opposite to the horizontal one, because a larger vertical offset moves the curve
    // down, along with the mouse.
    verticalScroll = panScroll_.y() + point.y() - panStart_.y();
    ClampScroll();
  } else {
    tracking_ = true;  // Qt tells the leave of a tracked widget
  }
  mouse_ = point;
  update();
}

void CHistogramCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !panning_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const QPoint point = event->position().toPoint();
  // Cleared before the final offsets are set, so that later moves only update the read-out.
  panning_ = false;
  setCursor(Qt::OpenHandCursor);
  horizontalScroll = panScroll_.x() + panStart_.x() - point.x();
  verticalScroll = panScroll_.y() + point.y() - panStart_.y();
  ClampScroll();
  mouse_ = point;
  update();
}

void CHistogramCtrl::leaveEvent(QEvent*) {
  mouse_ = kNoMouse;
  if (!tracking_) return;
  tracking_ = false;
  update();
}

void CHistogramCtrl::resizeEvent(QResizeEvent*) {
  // The allowed offset depends on the size: at 200 per cent, shrinking from 400 to 300 pixels
  // lowers the limit from 400 to 300.
  ClampScroll();
  update();
}

void CHistogramCtrl::customEvent(QEvent* event) {
  if (event->type() != kHistogramCtrlMessage) {
    QWidget::customEvent(event);
    return;
  }
  // The cast relies on the type check above.
  const auto* e = static_cast<HistogramCtrlEvent*>(event);
  if (e->bits != 0)
    SetFormat(e->bits, e->monochrome, true);
  else
    update();
}
