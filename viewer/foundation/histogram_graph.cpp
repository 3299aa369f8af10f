/*
 * Paints stored bins as curves and lets the mouse move a low and a high bound over them. A press
 * hit-tests the markers, a move only shifts the drawn position, and the release turns the last x
 * into a level, runs it through DropLevelMarker and gives the bounds to the owner. Drawing, hit
 * test and release share one scale, x = left + width * level / max_, so a change to it must be
 * made in all of them.
 */
#include "histogram_graph.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "colorref.h"
#include "screen_dpi.h"
#include "visual_style.h"

namespace {

constexpr COLORREF kMarkerColour = 0xFF00FF;
// A COLORREF keeps red in the low byte, so 0xFF0000 is blue and 0x0000FF is red.
constexpr COLORREF kBlueCurve = 0xFF0000;
constexpr COLORREF kGreenCurve = 0x00FF00;
constexpr COLORREF kRedCurve = 0x0000FF;

// The menu font at 7 points of the screen's vertical DPI.
QFont StripFont() {
  QFont font = QApplication::font("QMenu");
  // At 96 DPI this is 7 * 96 / 72, rounded to 9 pixels. A pixel size must be above 0, hence the
  // lower bound.
  font.setPixelSize(std::max(1, MulDiv(7, ScreenDpiY, 72)));
  return font;
}

QPen SolidPen(COLORREF colour) { return QPen(ToQColor(colour), 0); }

// GDI's Rectangle outline: the right and bottom edges are outside.
void DrawRectangle(QPainter& painter, const QRect& r) {
  // Qt's outline covers one pixel more than the rectangle's size each way, so the size less one
  // stays within r.
  painter.drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
}

// GDI's MoveTo/LineTo along a column: the end point is not drawn.
void DrawColumn(QPainter& painter, int x, int fromY, int toY) {
  // With equal ends the shortened line would cover two pixels instead of none.
  if (fromY == toY) return;
  painter.drawLine(x, fromY, x, toY + (toY > fromY ? -1 : 1));
}

// Counts up to 1 become 0 on the logarithmic scale, which keeps log10 away from 0 and from
// negative results; 1000 becomes 3.
float Transformed(float bin, bool linear) {
  if (linear) return bin;
  return bin > 1.0f ? std::log10(bin) : 0.0f;
}

// One curve; false (nothing drawn) when every transformed value is 0.
bool DrawCurve(QPainter& painter, const QRect& g, const std::vector<float>& bins, int max,
               bool linear, COLORREF colour) {
  float m = 0;
  for (float b : bins) m = std::max(m, Transformed(b, linear));
  if (!(m > 0)) return false;
  // Dividing by max, not by the number of bins, puts bin 0 on the left edge and gives the curve
  // the same scale as the markers.
  const float step = float(g.width()) / float(max);
  QPolygon points(int(bins.size()));
  for (size_t j = 0; j < bins.size(); ++j) {
    const int x = g.left() + int(std::trunc(float(j) * step));
    const int y = g.bottom() + 1 - int(std::trunc(float(g.height()) * (Transformed(bins[j], linear) / m))) - 1;
    points[int(j)] = QPoint(x, y);
  }
  painter.setPen(SolidPen(colour));
  painter.drawPolyline(points);
  return true;
}

}  // namespace

HistogramAxisLabels AxisLabelsForBits(int bits) {
  HistogramAxisLabels labels{};
  switch (bits) {
    case 10: labels.ticks = {200, 400, 600, 800}; break;
    case 12: labels.ticks = {800, 1600, 2400, 3200}; break;
    case 14: labels.ticks = {3000, 6000, 9000, 12000}; break;
    case 16: labels.ticks = {12000, 24000, 36000, 48000}; break;
    default: labels.ticks = {50, 100, 150, 200}; break;
  }
  // 12 bits give 4095; the clamp keeps the shift in range for odd bit counts.
  labels.right = QString::number((1u << std::clamp(bits, 1, 16)) - 1);
  return labels;
}

void DropLevelMarker(int marker, int value, uint8_t channel, int max, uint16_t low[4],
                     uint16_t high[4]) {
  const uint16_t v = uint16_t(std::clamp(value, 0, max));
  // The colours are not checked against their other bound here, so a pair may end up crossed or
  // equal.
  if (channel >= 4) {
    for (int c = 0; c < 3; ++c) (marker == 1 ? low : high)[c] = v;
    return;
  }
  uint16_t& lo = low[channel];
  uint16_t& hi = high[channel];
  if (marker == 1) {
    // A low marker dropped past the high one trades places with it: 50 and 200 with the low
    // dropped at 220 become 200 and 220. They differ by then, so the spreading below is skipped.
    if (v > hi) {
      lo = hi;
      hi = v;
      return;
    }
    lo = v;
  } else {
    if (v < lo) {
      hi = lo;
      lo = v;
      return;
    }
    hi = v;
  }
  // Dropping onto the other bound at 200 gives 199 and 201; at 255 of 255 the upper one can't
  // grow, giving 254 and 255.
  if (lo == hi) {
    lo = uint16_t(std::max(int(v) - 1, 0));
    hi = uint16_t(std::min(int(v) + 1, max));
  }
}

CHistogramGraph::CHistogramGraph(int bits, IHistogramGraph* owner, QWidget* parent)
    : QFrame(parent),
      bits_(std::clamp(bits, 1, 16)),
      max_((1 << bits_) - 1),
      bins_(1 << bits_),
      owner_(owner),
      greyBins_(size_t(bins_)),
      redBins_(size_t(bins_)),
      greenBins_(size_t(bins_)),
      blueBins_(size_t(bins_)) {
  // The DPI values come first because StripFont computes its size from them.
  CacheScreenDpi();
  stripHeight_ = QFontMetrics(StripFont()).height() + ScaleY(4);
  setMouseTracking(true);  // the cursor changes over a marker
}

// Data must hold 4 * bins_ values, 1024 for 8 bits, and is copied. Null keeps the present curves.
void CHistogramGraph::SetHistogram(const float* data) {
  if (data == nullptr) return;
  const size_t n = size_t(bins_);
  greyBins_.assign(data, data + n);
  redBins_.assign(data + n, data + 2 * n);
  greenBins_.assign(data + 2 * n, data + 3 * n);
  blueBins_.assign(data + 3 * n, data + 4 * n);
  update();
}

const std::vector<float>& CHistogramGraph::Bins(int c) const {
  switch (c) {
    case 0: return blueBins_;
    case 1: return greenBins_;
    case 2: return redBins_;
    default: return greyBins_;
  }
}

QRect CHistogramGraph::GraphRect() const {
  QRect g = rect();
  g.setBottom(g.bottom() - stripHeight_);
  return g;
}

bool CHistogramGraph::Draggable() const { return monochrome ? channel == 3 : channel != 3; }

// The full range is filled in first, so it stands for entries the owner leaves alone and for a
// missing owner.
void CHistogramGraph::FetchLevels(uint16_t low[4], uint16_t high[4]) const {
  for (int c = 0; c < 4; ++c) {
    low[c] = 0;
    high[c] = uint16_t(max_);
  }
  if (owner_ != nullptr) owner_->GetLevelRange(low, high);
}

// Where the marker of a level stands, moved off the frame so it stays visible.
int CHistogramGraph::MarkerX(int value, bool high) const {
  const QRect g = GraphRect();
  const int right = g.right() + 1;  // GDI's exclusive right edge
  const int x = g.left() + int(int64_t(g.width()) * value / max_);
  // The frame is painted last and would cover a marker on its column. In a graph 255 pixels wide
  // at x 0, level 0 is drawn at 1 and level 255 at 253.
  if (!high) return x == g.left() ? g.left() + 1 : x;
  return x >= right - 1 ? right - 2 : x;
}

void CHistogramGraph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect c = rect();
  const QRect g = GraphRect();
  const int gBottom = g.bottom() + 1;  // GDI's exclusive bottom edge
  const int w = g.width();
  const COLORREF text = GetThemeTextColor();

  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(ToQColor(GetThemeBackColor()));
  DrawRectangle(painter, c);
  painter.setBrush(Qt::NoBrush);

  if (w > ScaleX(100)) {
    painter.setPen(SolidPen(text));
    painter.setFont(StripFont());
    const HistogramAxisLabels labels = AxisLabelsForBits(bits_);
    const int bandTop = gBottom + ScaleY(4);
    const int bandHeight = gBottom + stripHeight_ - bandTop;
    const int flags = Qt::TextSingleLine | Qt::AlignTop;
    for (unsigned t : labels.ticks) {
      const int x = g.left() + int(int64_t(w) * t / max_);
      DrawColumn(painter, x, gBottom, bandTop);
      // A box of 200 pixels around x centres the number under its tick without measuring the text.
      painter.drawText(QRect(x - 100, bandTop, 200, bandHeight), flags | Qt::AlignHCenter,
                       QString::number(t));
    }
    const QRect band(g.left() + 2, bandTop, w - 4, bandHeight);
    painter.drawText(band, flags | Qt::AlignLeft, QStringLiteral("0"));
    painter.drawText(band, flags | Qt::AlignRight, labels.right);
  }

  if (curveShown && w >= ScaleX(16)) {
    uint16_t low[4], high[4];
    if (channel <= 3 && !showAll) {
      static constexpr COLORREF kColours[3] = {kBlueCurve, kGreenCurve, kRedCurve};
      const COLORREF colour = channel == 3 ? text : kColours[channel];
      // No curve means no markers either, so an empty histogram shows just the frame.
      if (DrawCurve(painter, g, Bins(channel), max_, linear, colour)) {
        FetchLevels(low, high);
        int lo = low[channel], hi = high[channel];
        // Only these copies are put in order and spread: stored bounds of 100 and 100 are drawn at
        // 99 and 101 but stay as they are.
        if (lo > hi) std::swap(lo, hi);
        if (lo == hi) {
          lo = std::max(lo - 1, 0);
          hi = std::min(hi + 1, max_);
        }
        painter.setPen(SolidPen(kMarkerColour));
        DrawColumn(painter, draggingLow_ ? dragPosition_.x() : MarkerX(lo, false), gBottom, g.top());
        DrawColumn(painter, draggingHigh_ ? dragPosition_.x() : MarkerX(hi, true), gBottom, g.top());
      }
    } else {
      DrawCurve(painter, g, blueBins_, max_, linear, kBlueCurve);
      DrawCurve(painter, g, greenBins_, max_, linear, kGreenCurve);
      DrawCurve(painter, g, redBins_, max_, linear, kRedCurve);
      const bool anyRed = std::any_of(redBins_.begin(), redBins_.end(), [](float b) { return b > 0; });
      if (anyRed) {
        FetchLevels(low, high);
        painter.setPen(SolidPen(kMarkerColour));
        // Inverting keeps a marker visible over curves of different colours. When all three
        // colours are dragged, the same column is inverted three times and so remains inverted.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        for (int i = 0; i < 3; ++i) {
          if (channel != 4 && channel != i) continue;
          DrawColumn(painter, draggingLow_ ? dragPosition_.x() : MarkerX(low[i], false), gBottom, g.top());
          DrawColumn(painter, draggingHigh_ ? dragPosition_.x() : MarkerX(high[i], true), gBottom, g.top());
        }
        // Without this the frame below would be inverted too.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      }
    }
  }

  painter.setPen(SolidPen(text));
  DrawRectangle(painter, g);
}

int CHistogramGraph::HitTestMarker(QPoint point) const {
  if (!interactive || width() <= 15) return 0;
  uint16_t low[4] = {}, high[4] = {};
  if (owner_ != nullptr) owner_->GetLevelRange(low, high);
  int lo, hi;
  // For all colours only the outermost markers can be grabbed: lows of 10, 20 and 30 react at 10.
  if (ChannelInUse() == 4) {
    lo = std::min({low[0], low[1], low[2]});
    hi = std::max({high[0], high[1], high[2]});
  } else {
    lo = low[channel];
    hi = high[channel];
  }
  const QRect g = GraphRect();
  const int h = ScaleX(2);
  auto within = [&](int value) {
    const int x = g.left() + int(int64_t(g.width()) * value / max_);
    return point.x() >= x - h && point.x() < x + h && point.y() >= g.top() &&
           point.y() < g.bottom() + 1;
  };
  // The low marker is tested first and wins where the two zones overlap.
  if (within(lo)) return 1;
  if (within(hi)) return 2;
  return 0;
}

void CHistogramGraph::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  const int marker = HitTestMarker(point);
  if (marker == 0 || !Draggable()) return;
  draggingLow_ = marker == 1;
  draggingHigh_ = marker == 2;
  dragPosition_ = point;
  captured_ = true;
}

void CHistogramGraph::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (!captured_) {
    const int marker = HitTestMarker(point);
    if (marker == 0)
      setCursor(Qt::ArrowCursor);
    else if (Draggable())
      setCursor(Qt::SizeHorCursor);
    return;  // over a marker that may not be dragged the cursor stays
  }
  const QRect g = GraphRect();
  // A pointer outside the graph leaves the marker at its last place. One pixel past right() is
  // allowed because the largest level maps there.
  if (interactive && point.x() >= g.left() && point.x() <= g.right() + 1 && Dragging()) {
    dragPosition_ = point;
    update();
  }
}

void CHistogramGraph::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !captured_) return;
  captured_ = false;
  const int marker = draggingLow_ ? 1 : draggingHigh_ ? 2 : 0;
  draggingLow_ = draggingHigh_ = false;  // a drag ends with the button in every case
  if (!interactive || marker == 0) {
    update();
    return;
  }
  const QRect g = GraphRect();
  const int w = std::max(g.width(), 1);
  // The inverse of the marker scale: x 100 of 200 pixels with a max_ of 4095 gives 2047. A release
  // outside the graph is clamped to 0 or max_.
  const int v = std::clamp(int((int64_t(event->position().toPoint().x()) - g.left()) * max_ / w), 0, max_);
  uint16_t low[4], high[4];
  // The levels are read again so that bounds the drop does not touch go back with their current
  // values.
  FetchLevels(low, high);
  DropLevelMarker(marker, v, ChannelInUse(), max_, low, high);
  if (owner_ != nullptr) owner_->SetLevelRange(low, high);
  update();
}
