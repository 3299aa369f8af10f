/*
 * Draws a profile of red, green, blue and luminance samples as curves over a grid, with an
 * optional line of statistics. SetData copies the samples in; zooming, dragging and the wheel then
 * move a window of sample positions and values over them. Whatever changes that window or the
 * widget's size must recompute the tick steps before the repaint, because drawing and the zoom
 * queries rely on them. One drawing routine serves both the screen and the exported bitmap. Free
 * functions split RGB samples into channels and compute the statistics.
 */
#include "graph_control.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/screen_capture.h"
#include "screen_dpi.h"
#include "xlate.h"

namespace {

// Profiles up to this many samples are split on the stack.
constexpr int kStackSamples = 8192;

// Gives null instead of throwing when memory runs out, which GraphSetRgbProfile turns into false.
// The block is released with delete[], so a replacement allocator must also hand out memory from
// new[].
int* HeapScratch(size_t count) { return new (std::nothrow) int[count]; }
GraphScratchAllocator g_scratch = HeapScratch;

// The tick step for `length` pixels showing `span` units: ticks at most about 100
// pixels apart at 96 DPI.
int TickStepFor(int64_t length, int64_t span) {
  // k is the pixel length of 100 units, scaled to 96 DPI. With 500 pixels for 255 units at 96 DPI
  // it is 196, which picks the step 50, or about 98 pixels between ticks. The span must be above
  // 0.
  const int64_t k = length * MulDiv(100, 96, ScreenDpiY) / span;
  static constexpr struct {
    int64_t upTo;
    int step;
  } kSteps[] = {{1, 10000}, {2, 5000}, {5, 2000}, {10, 1000}, {20, 500}, {50, 200}, {100, 100},
                {200, 50},  {500, 20}, {1000, 10}, {2000, 5}, {5000, 2}};
  // The limits rise, so the first match is the largest step that fits.
  for (const auto& s : kSteps)
    if (k <= s.upTo) return s.step;
  return 1;
}

// A zoomed window: at least `minSpan` wide, moved inside [low end, high end]; past the
// high end the value axis reflects instead of shifting.
std::pair<int, int> Confine(int low, int high, int minSpan, int lowEnd, int highEnd, bool reflect) {
  // Widens equally on both sides. An odd shortfall loses one unit to the division: 50..51 with a
  // minimum of 10 becomes 46..55.
  if (high - low < minSpan) {
    const int widen = (minSpan - (high - low)) / 2;
    low -= widen;
    high += widen;
  }
  // Shifts the whole window up, so it keeps its width at the low end.
  if (low < lowEnd) {
    high += lowEnd - low;
    low = lowEnd;
  }
  if (high > highEnd) {
    // With a high end of 255, a high of 265 becomes 245 on the value axis while the low stays put.
    // On the sample axis the low moves down by the excess instead.
    if (reflect) {
      high = 2 * highEnd - high;
    } else {
      low -= high - highEnd;
      high = highEnd;
    }
  }
  return {low, high};
}

QString Text(const char* key) { return QString::fromUtf8(xlate_string(key)); }

}  // namespace

// Null brings back the default, so the pointer can be called without a check.
void SetGraphScratchAllocator(GraphScratchAllocator allocate) { g_scratch = allocate ? allocate : HeapScratch; }

// The count must be at least 1, since the mean divides by it; StatisticsText checks this before
// calling.
void ChannelStats(const int* values, int count, int& maximum, int& minimum, double& mean, double& deviation) {
  // One pass with exact integer sums: profile values are at most 16 bits, so the sum
  // of squares of 524,288 of them fits 64 bits. Larger values take a second pass.
  // Four independent lanes, so the loop is not bound by one chain of additions.
  int highs[4] = {0, 0, 0, 0}, lows[4] = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
  int64_t sums[4] = {0, 0, 0, 0};
  uint64_t squareSums[4] = {0, 0, 0, 0};
  int i = 0;
  for (; i + 4 <= count; i += 4)
    for (int k = 0; k < 4; ++k) {
      const int v = values[i + k];
      highs[k] = std::max(highs[k], v);
      lows[k] = std::min(lows[k], v);
      sums[k] += v;
      // The product is formed in 64 bits, because 65535 squared already exceeds a 32-bit int.
      squareSums[k] += uint64_t(int64_t(v) * v);
    }
  // The last one to three samples go into lane 0. Lanes that saw no sample keep 0 and INT_MAX,
  // which don't disturb the merge below.
  for (; i < count; ++i) {
    const int v = values[i];
    highs[0] = std::max(highs[0], v);
    lows[0] = std::min(lows[0], v);
    sums[0] += v;
    squareSums[0] += uint64_t(int64_t(v) * v);
  }
  const int high = std::max({highs[0], highs[1], highs[2], highs[3]});
  const int low = std::min({lows[0], lows[1], lows[2], lows[3]});
  const int64_t sum = sums[0] + sums[1] + sums[2] + sums[3];
  const uint64_t squares = squareSums[0] + squareSums[1] + squareSums[2] + squareSums[3];
  maximum = high;
  minimum = low;
  mean = double(sum) / count;
  constexpr int kExactLimit = 1 << 20;  // 2^40 per square, 2^59 for the longest profile
  if (low > -kExactLimit && high < kExactLimit && count <= kMaxGraphSamples) {
    // n Q - S^2 is n^2 times the variance, exactly.
    const __int128 scaled = __int128(count) * __int128(squares) - __int128(sum) * __int128(sum);
    // For the values 2 and 4, n is 2, Q is 20 and S is 6: 40 - 36 = 4, divided by 4 gives a
    // variance of 1. The 128-bit type is needed because n Q can reach 2^78.
    deviation = std::sqrt(double(scaled) / (double(count) * double(count)));
    return;
  }
  double spread = 0;
  for (int i = 0; i < count; ++i) {
    const double d = values[i] - mean;
    spread += d * d;
  }
  // Divides by the count and not by one less, matching the exact branch above.
  deviation = std::sqrt(spread / count);
}

// The weights add up to 1 and the fraction is dropped: red 10, green 20, blue 30 give 18.15, so
// 18.
int ProfileLuminance(const COLORREF16& s) { return int((0.587 * s[1] + 0.299 * s[0]) + 0.114 * s[2]); }

// Splits the samples into four runs of `count` values in one block, taken from the heap only above
// 8192 samples. False may mean bad arguments or no memory, but also that SetData kept the present
// window, so it is not a plain failure code.
bool GraphSetRgbProfile(IGraph& graph, const COLORREF16* samples, int count, int maximum, uint64_t context) {
  if (count < 0 || count > kMaxGraphSamples || (count > 0 && !samples)) return false;
  int stack[4 * kStackSamples];
  std::unique_ptr<int[]> heap;
  int* block = stack;
  if (count > kStackSamples) {
    heap.reset(g_scratch(4 * size_t(count)));
    if (!heap) return false;
    block = heap.get();
  }
  int* red = block;
  int* green = red + count;
  int* blue = green + count;
  int* luminance = blue + count;
  for (int i = 0; i < count; ++i) {
    red[i] = samples[i][0];
    green[i] = samples[i][1];
    blue[i] = samples[i][2];
    luminance[i] = ProfileLuminance(samples[i]);
  }
  // The block dies with this call, so the graph must copy what it wants to keep, as
  // CGraphImpl::SetData does.
  return graph.SetData(red, green, blue, luminance, count, maximum, context);
}

CGraphImpl::CGraphImpl(bool showStats, QWidget* parent)
    : QWidget(parent),
      marginLeft_(ScaleX(2)),
      marginTop_(ScaleX(2)),
      marginRight_(ScaleX(2)),
      marginBottom_(ScaleX(2)),
      arrow_(ScaleX(5)),
      labelGap_(ScaleX(5)),
      showStats_(showStats) {
  // Qt no longer clears the background for such a widget, so paintEvent has to fill the whole area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);  // the cursor follows the plot area
  font_ = QApplication::font("QMenu");
  font_.setWeight(QFont::Normal);
  const QFontMetrics metrics(font_);
  // Leaves room for a five-digit value beside the axis.
  labelWidth_ = std::max(metrics.horizontalAdvance(QStringLiteral("65535")) + ScaleX(8),
                         3 * metrics.averageCharWidth() + 2);
  lineHeight_ = metrics.height() + std::max(0, metrics.leading());
  Layout();
}

// Reuses the placeholder's layout if it has one. Adding the widget to the layout also makes it a
// child of the placeholder, which then owns it.
void CGraphImpl::Attach(QWidget* placeholder) {
  if (!placeholder) return;
  QLayout* layout = placeholder->layout();
  if (!layout) {
    layout = new QHBoxLayout(placeholder);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  layout->addWidget(this);
  show();
  Layout();
}

// Must run after any change of widget size or statistics line, as the plot rectangle depends on
// both. Two arrow lengths stay free at the top and right, where the axes run on past the plot.
void CGraphImpl::Layout() {
  bottomArea_ = lineHeight_ + 4 + (showStats_ ? lineHeight_ + ScaleX(8) : 0);
  plotLeft_ = marginLeft_ + labelWidth_;
  plotTop_ = marginTop_ + 2 * arrow_;
  plotRight_ = width() - 2 * arrow_ - marginRight_;
  plotBottom_ = height() - bottomArea_ - marginBottom_;
  UpdateTickSteps();
}

// Steps of -1 mark a plot too small or a window too empty to draw ticks. Ticks, CanZoomIn and
// CanZoomOut test for that, and the early return also keeps TickStepFor from dividing by zero.
void CGraphImpl::UpdateTickSteps() {
  const int w = plotRight_ - plotLeft_, h = plotBottom_ - plotTop_;
  if (w <= 4 || h <= 4 || x1_ <= x0_ || y1_ <= y0_) {
    tickX_ = tickY_ = -1;
    return;
  }
  tickX_ = TickStepFor(w, int64_t(x1_) - x0_);
  tickY_ = TickStepFor(h, int64_t(y1_) - y0_);
}

void CGraphImpl::Redraw() { update(); }

// Answers true only when the count or the maximum changed, and the window then starts over. New
// samples of the same shape keep the user's zoom and answer false, as refused arguments do. A
// maximum of 0 keeps the present one.
bool CGraphImpl::SetData(const int* red, const int* green, const int* blue, const int* luminance, int count,
                         int maximum, uint64_t context) {
  if (count < 0 || count > kMaxGraphSamples) return false;
  if (count > 0 && !(red && green && blue && luminance)) return false;
  const int oldCount = count_, oldMaximum = maximum_;
  count_ = count;
  last_ = count - 1;
  if (maximum != 0) maximum_ = maximum;
  // An empty profile leaves the old samples and context in place, so readers must go by count_ and
  // not by the vectors' size.
  if (count != 0) {
    context_ = context;
    const int* from[4] = {red, green, blue, luminance};
    for (int c = 0; c < 4; ++c) data_[size_t(c)].assign(from[c], from[c] + count);
  }
  if (count_ == oldCount && maximum_ == oldMaximum) {
    Redraw();
    return false;
  }
  x0_ = 0;
  x1_ = last_;
  y1_ = maximum_;  // the bottom keeps its value
  UpdateTickSteps();
  Redraw();
  return true;
}

// Cuts an eighth of the span from each end: 0..1000 has its middle at 500 and becomes 125..875.
// The window is not taken below about a hundredth of the full range.
std::pair<int, int> CGraphImpl::ZoomedIn(bool xAxis) const {
  const int lo = xAxis ? x0_ : y0_, hi = xAxis ? x1_ : y1_;
  const int m = (lo + hi) / 2;
  const int a = hi - (hi - m) / 4, b = lo + (m - lo) / 4;
  const int lowEnd = xAxis ? 0 : minimum_, highEnd = xAxis ? last_ : maximum_;
  return Confine(std::min(a, b), std::max(a, b), (highEnd - lowEnd) / 100, lowEnd, highEnd, !xAxis);
}

void CGraphImpl::ZoomIn(bool xAxis) {
  const auto [low, high] = ZoomedIn(xAxis);
  int& lo = xAxis ? x0_ : y0_;
  int& hi = xAxis ? x1_ : y1_;
  // Nothing left to zoom, so no repaint. CanZoomIn makes the same comparison.
  if (low == lo && high == hi) return;
  lo = low;
  hi = high;
  UpdateTickSteps();
  Redraw();
}

void CGraphImpl::ZoomOut(bool xAxis) {
  int& lo = xAxis ? x0_ : y0_;
  int& hi = xAxis ? x1_ : y1_;
  const int lowEnd = xAxis ? 0 : minimum_, highEnd = xAxis ? last_ : maximum_;
  const int span = hi - lo, range = highEnd - lowEnd;
  // A quarter of the sample window, half of the value window.
  int e = xAxis ? span / 4 : span / 2;
  // Limits the growth so that the window does not exceed the full range. For samples 400..600 out
  // of 0..1000, e is 50 and d is 25, giving 375..625; d is at least 1, so small windows grow too.
  if (span + e > range) e = range - span;
  const int d = std::max(e, 2) / 2;
  int low = std::max(lowEnd, lo - d), high = std::min(highEnd, hi + d);
  if (low > high) std::swap(low, high);
  std::tie(lo, hi) = Confine(low, high, range / 100, lowEnd, highEnd, !xAxis);
  UpdateTickSteps();
  Redraw();
}

bool CGraphImpl::CanZoomOut(bool xAxis) {
  if (tickX_ <= 0 || tickY_ <= 0) return false;
  return xAxis ? (x0_ > 0 || x1_ < last_) : (y0_ > 0 || y1_ < maximum_);
}

bool CGraphImpl::CanZoomIn(bool xAxis) {
  if (count_ < 2 || tickX_ <= 0 || tickY_ <= 0) return false;
  const auto zoomed = ZoomedIn(xAxis);
  return xAxis ? zoomed != std::pair{x0_, x1_} : zoomed != std::pair{y0_, y1_};
}

// The statistics line takes its height from the plot, so the layout has to follow before the
// repaint.
void CGraphImpl::SetShowStats(bool show) {
  showStats_ = show;
  Layout();
  Redraw();
}

void CGraphImpl::ResetView() {
  x0_ = 0;
  x1_ = last_;
  // Unlike SetData, this also puts the bottom of the value window back.
  y0_ = minimum_;
  y1_ = maximum_;
  UpdateTickSteps();
  Redraw();
}

void CGraphImpl::GetData(std::vector<COLORREF16>& samples, int& maximum, uint64_t& context) {
  // Appends to what the caller already holds. Luminance is left out, and values are cut to 16
  // bits.
  samples.reserve(samples.size() + size_t(count_));
  for (size_t i = 0; i < size_t(count_); ++i)
    samples.push_back({uint16_t(data_[0][i]), uint16_t(data_[1][i]), uint16_t(data_[2][i])});
  maximum = maximum_;
  context = context_;
}

const std::vector<int>& CGraphImpl::Channel(int channel) const { return data_[size_t(channel)]; }

// One sample where green or blue differs from red is enough. Grey profiles then get a single curve
// and a single set of statistics.
bool CGraphImpl::IsColour() const {
  const size_t bytes = size_t(count_) * sizeof(int);
  if (count_ == 0) return false;
  return std::memcmp(data_[0].data(), data_[1].data(), bytes) != 0 ||
         std::memcmp(data_[0].data(), data_[2].data(), bytes) != 0;
}

std::vector<CGraphImpl::Tick> CGraphImpl::Ticks(bool xAxis) const {
  std::vector<Tick> ticks;
  if (tickX_ <= 0 || tickY_ <= 0) return ticks;
  const int step = xAxis ? tickX_ : tickY_;
  const int lo = xAxis ? x0_ : y0_, hi = xAxis ? x1_ : y1_;
  const int length = xAxis ? plotRight_ - plotLeft_ : plotBottom_ - plotTop_;
  // Starts at the multiple of the step at or below the low end: with 130 and a step of 50 that is
  // 100, which falls outside the plot and is skipped, so 150 is the first tick. The loop ends by
  // passing the far edge, which needs the positive step checked above.
  for (int64_t v = lo - lo % step;; v += step) {
    const int offset = MulDiv(int(v - lo), length, hi - lo);
    if (xAxis) {
      const int px = plotLeft_ + offset;
      if (px > plotRight_) break;
      if (px >= plotLeft_) ticks.push_back({int(v), px});
    } else {
      const int py = plotBottom_ - offset;
      if (py < plotTop_) break;
      if (py <= plotBottom_) ticks.push_back({int(v), py});
    }
  }
  return ticks;
}

int CGraphImpl::CurveY(int value) const {
  // Screen rows grow downwards, so larger values are subtracted from the bottom: with values
  // 0..255 on 255 pixels, 100 lies 100 pixels up. The value window must not be empty.
  return plotBottom_ - int(int64_t(value - y0_) * (plotBottom_ - plotTop_) / (y1_ - y0_));
}

std::vector<QPoint> CGraphImpl::CurvePoints(int channel) const {
  std::vector<QPoint> points;
  // No points unless the window lies within the samples. This also protects the division by the
  // span and the indexing below.
  if (count_ <= 0 || x0_ < 0 || x0_ >= x1_ || y0_ >= y1_ || x1_ > last_) return points;
  const std::vector<int>& v = Channel(channel);
  const int64_t width = plotRight_ - plotLeft_, span = x1_ - x0_;
  points.reserve(size_t(span) + 1);
  points.emplace_back(plotLeft_, CurveY(v[size_t(x0_)]));
  for (int i = x0_ + 1; i <= x1_; ++i) {
    // 64-bit: 524,288 samples across a plot wider than 4,096 pixels overflow 32 bits.
    const int px = plotLeft_ + int(width * (i - x0_) / span);
    points.emplace_back(px, CurveY(v[size_t(i)]));
    if (px > plotRight_) break;
  }
  return points;
}

QString CGraphImpl::StatisticsText() const {
  // The tests come first because ChannelStats needs at least one sample. The figures cover the
  // whole profile, not just the zoomed window.
  if (!showStats_ || count_ <= 0 || x0_ < 0 || x0_ >= x1_ || y0_ >= y1_) return {};
  const bool colour = IsColour();
  struct Stats {
    int maximum, minimum;
    double mean, deviation;
  } s[4];
  for (int c = colour ? 0 : 3; c < 4; ++c)
    ChannelStats(Channel(c).data(), count_, s[c].maximum, s[c].minimum, s[c].mean, s[c].deviation);
  // The byte arrays are held in locals because asprintf reads through their constData pointers.
  const QByteArray mx = Text("ids_smax").toUtf8(), mn = Text("ids_smin").toUtf8(), av = Text("ids_savg").toUtf8(),
                   sd = Text("ids_sstd").toUtf8();
  if (!colour)
    return QString::asprintf("%s: %u; %s: %u; %s: %.2f; %s: %.2f", mx.constData(), unsigned(s[3].maximum),
                             mn.constData(), unsigned(s[3].minimum), av.constData(), s[3].mean, sd.constData(),
                             s[3].deviation);
  return QString::asprintf(
      "%s: %u, %u, %u, %u; %s: %u, %u, %u, %u; %s: %.2f, %.2f, %.2f, %.2f; %s: %.2f, %.2f, %.2f, %.2f",
      mx.constData(), unsigned(s[0].maximum), unsigned(s[1].maximum), unsigned(s[2].maximum),
      unsigned(s[3].maximum), mn.constData(), unsigned(s[0].minimum), unsigned(s[1].minimum),
      unsigned(s[2].minimum), unsigned(s[3].minimum), av.constData(), s[0].mean, s[1].mean, s[2].mean, s[3].mean,
      sd.constData(), s[0].deviation, s[1].deviation, s[2].deviation, s[3].deviation);
}

// The axes are placed from `client`, but ticks and curves from the stored plot rectangle. Both
// callers therefore pass the widget's own size, for which Layout computed that rectangle.
void CGraphImpl::Draw(QPainter& p, QSize client) const {
  const int w = client.width(), h = client.height();
  p.fillRect(0, 0, w, h, ToQColor(back_));
  const int innerLeft = marginLeft_, innerTop = marginTop_ + 2 * arrow_;
  const int innerRight = w - marginRight_ - 2 * arrow_, innerBottom = h - marginBottom_;
  const int ox = innerLeft + labelWidth_, oy = innerBottom - bottomArea_;
  if (!(ox < innerRight && oy > innerTop)) return;
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setFont(font_);

  p.setPen(QPen(ToQColor(axis_), 0));
  p.drawLine(ox, oy, innerRight + arrow_, oy);
  p.drawLine(ox, oy, ox, innerTop - arrow_);
  // Each arrow head is built from lines that shrink from arrow_ to 1 on either side of the axis.
  for (int i = 0; i < arrow_; ++i) {
    const int half = arrow_ - i;
    p.drawLine(innerRight + i, oy - half, innerRight + i, oy + half);
    p.drawLine(ox - half, innerTop - i, ox + half, innerTop - i);
  }

  const QPen grid(ToQColor(grid_), 0, Qt::DotLine);
  for (const Tick& t : Ticks(true)) {
    p.setPen(QPen(ToQColor(axis_), 0));
    // The 400-pixel box is centred on the tick, which centres the number under its grid line
    // whatever its width.
    p.drawText(QRect(t.position - 200, plotBottom_ + labelGap_, 400, lineHeight_),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QString::number(t.value));
    p.setPen(grid);
    p.drawLine(t.position, plotBottom_, t.position, plotTop_);
  }
  for (const Tick& t : Ticks(false)) {
    p.setPen(QPen(ToQColor(axis_), 0));
    p.drawText(QRect(0, t.position - lineHeight_, plotLeft_ - labelGap_, 2 * lineHeight_),
               Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, QString::number(t.value));
    p.setPen(grid);
    p.drawLine(plotLeft_, t.position, plotRight_, t.position);
  }

  if (count_ <= 0 || x0_ < 0 || x0_ >= x1_ || y0_ >= y1_) return;
  if (const QString stats = StatisticsText(); !stats.isEmpty()) {
    p.setPen(QPen(ToQColor(axis_), 0));
    const int top = innerBottom - lineHeight_ - ScaleX(8);
    p.drawText(QRect(ox, top, innerRight - ox, innerBottom - top),
               Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, stats);
  }
  p.save();
  // One pixel more each way keeps the right and bottom edges visible. Values outside the zoomed
  // window are cut off here.
  p.setClipRect(QRect(plotLeft_, plotTop_, plotRight_ - plotLeft_ + 1, plotBottom_ - plotTop_ + 1));
  static constexpr QRgb kCurveColours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)};
  // Luminance comes last and so lies on top of the colour curves; a grey profile draws it alone.
  for (int c = IsColour() ? 0 : 3; c < 4; ++c) {
    const std::vector<QPoint> points = CurvePoints(c);
    p.setPen(QPen(QColor(kCurveColours[c]), 0));
    p.drawPolyline(points.data(), int(points.size()));
  }
  p.restore();
}

void CGraphImpl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (width() > marginLeft_ + marginRight_ && height() > marginTop_ + marginBottom_)
    Draw(p, size());
  else
    p.fillRect(rect(), ToQColor(back_));
}

kestrix::Dib CGraphImpl::RenderToDib() {
  if (width() <= 0 || height() <= 0) return {};
  QImage image(size(), QImage::Format_RGB32);
  {
    // The inner block ends the painter before the image is read.
    QPainter p(&image);
    Draw(p, size());
  }
  kestrix::Dib dib = kestrix::DibFromImage(image);
  // The header names only size, planes and bit count.
  if (dib) reinterpret_cast<BITMAPINFOHEADER*>(dib.data())->biSizeImage = 0;
  return dib;
}

void CGraphImpl::resizeEvent(QResizeEvent*) {
  Layout();
  update();
}

void CGraphImpl::UpdateCursor(QPoint at) {
  if (!PlotRect().contains(at))
    setCursor(Qt::ArrowCursor);
  else
    setCursor(dragging_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

void CGraphImpl::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  if (!PlotRect().contains(at)) return;
  // Keeps the window as it was at the press. Pan measures from it on each move, so rounding errors
  // don't add up during a drag.
  saved_ = View();
  start_ = current_ = at;
  dragging_ = true;
  UpdateCursor(at);
}

void CGraphImpl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (dragging_) {
    // A pointer beyond the plot pans no further than the plot's edge.
    current_ = QPoint(std::clamp(at.x(), plotLeft_, plotRight_ - 1), std::clamp(at.y(), plotTop_, plotBottom_ - 1));
    Pan();
  }
  UpdateCursor(at);
}

void CGraphImpl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  Pan();
  setCursor(Qt::ClosedHandCursor);
}

// The release may not reach a hidden widget, so the drag ends here. The same holds when the window
// loses activation.
void CGraphImpl::hideEvent(QHideEvent*) { CancelDrag(); }

void CGraphImpl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) CancelDrag();
  QWidget::changeEvent(event);
}

// Ends the drag but keeps the window where it was panned to.
void CGraphImpl::CancelDrag() {
  if (!dragging_) return;
  dragging_ = false;
  Redraw();
}

void CGraphImpl::Pan() {
  const int w = plotRight_ - plotLeft_, h = plotBottom_ - plotTop_;
  // A plot shrunk to nothing under the pointer moves nothing.
  if (current_ == start_ || w <= 0 || h <= 0) return;
  const int spanX = saved_.x1 - saved_.x0, spanY = saved_.y1 - saved_.y0;
  // Multiplies in 64 bits before dividing. A window of 500 samples on a 500-pixel plot, dragged 50
  // pixels right, gives dx = 50: 200..700 becomes 150..650.
  const int dx = int(int64_t(current_.x() - start_.x()) * spanX / w);
  const int dy = int(int64_t(current_.y() - start_.y()) * spanY / h);
  // The end that could leave the data is limited first and the other derived from the span, so the
  // window keeps its width at the edges.
  if (dx > 0) {
    x0_ = std::max(0, saved_.x0 - dx);
    x1_ = x0_ + spanX;
  } else if (dx < 0) {
    x1_ = std::min(last_, saved_.x1 - dx);
    x0_ = x1_ - spanX;
  }
  // Dragging down raises the value window, as the curve follows the pointer.
  if (dy > 0) {
    y1_ = std::min(maximum_, saved_.y1 + dy);
    y0_ = y1_ - spanY;
  } else if (dy < 0) {
    y0_ = std::max(minimum_, saved_.y0 + dy);
    y1_ = y0_ + spanY;
  }
  UpdateTickSteps();
  Redraw();
}

// The wheel moves the value window by a tenth of its span and does not zoom: 50..150 becomes
// 60..160. At either end the span is kept. Purely horizontal scrolling is ignored, so Qt can pass
// it on to the parent.
void CGraphImpl::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0) {
    event->ignore();
    return;
  }
  const int s = y1_ - y0_;
  if (delta > 0) {
    y1_ = std::min(maximum_, y1_ + s / 10);
    y0_ = std::max(minimum_, y1_ - s);
  } else {
    y0_ = std::max(minimum_, y0_ - s / 10);
    y1_ = std::min(maximum_, y0_ + s);
  }
  UpdateTickSteps();
  Redraw();
}
