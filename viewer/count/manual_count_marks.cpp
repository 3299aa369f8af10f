#include "manual_count_marks.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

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

namespace {

// Every ordered pair of digits once (a de Bruijn sequence): one layout of it shows
// whether any pair is kerned or shaped apart.
constexpr char kDigitPairs[] =
    "00102030405060708091121314151617181922324252627282933435363738394454647484955657585966768697787988990";

// Sequence numbers drawn where drawText(box, AlignLeft | AlignVCenter | TextSingleLine)
// draws them, without laying each number out: laying out 100,000 numbers was most of
// a full picture's drawing time. The digits' glyphs and advances come from one layout
// of the font; a number's glyphs then sit at the box's left edge on the baseline that
// centring the line in the box gives, in the layout's 1/64-pixel steps. Where the
// layout would differ (a kerned or missing digit, a line taller or wider than its box,
// right-to-left painting) Add answers false and the number goes through drawText.
//
// Numbers wait in a batch drawn in one call, in their own order, after the figures
// drawn meanwhile: a class's figures and numbers share one colour, and a figure fills
// its pixels with it whether a number's anti-aliased edge lay there before or is
// blended over it after, so the picture is the one a number after each figure draws.
// The caller flushes the batch before the pen or the font changes.
class NumberGlyphs {
 public:
  explicit NumberGlyphs(const QPainter& painter) {
    if (painter.layoutDirection() == Qt::RightToLeft) return;
    QTextLayout layout(QString::fromLatin1(kDigitPairs), painter.font(), painter.device());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1) return;
    const QList<quint32> indexes = runs[0].glyphIndexes();
    const QList<QPointF> positions = runs[0].positions();
    const int n = int(sizeof kDigitPairs) - 1;
    if (indexes.size() != n || positions.size() != n || positions[0].x() != 0) return;
    std::array<bool, 10> seen{};
    for (int i = 0; i < n; ++i) {
      const int digit = kDigitPairs[i] - '0';
      const double next = i + 1 < n ? positions[i + 1].x() : line.naturalTextWidth();
      const int advance = int(std::lround((next - positions[i].x()) * 64));
      if (indexes[i] == 0 || positions[i].y() != positions[0].y()) return;
      if (seen[size_t(digit)] && (glyphs_[size_t(digit)] != indexes[i] || advances_[size_t(digit)] != advance)) return;
      seen[size_t(digit)] = true;
      glyphs_[size_t(digit)] = indexes[i];
      advances_[size_t(digit)] = advance;
    }
    ascent_ = int(std::lround(line.ascent() * 64));
    height_ = ascent_ + int(std::lround(line.descent() * 64));
    run_.setRawFont(runs[0].rawFont());
    valid_ = true;
  }

  // Puts `number` in the batch as drawText would draw it in `box`; false (nothing
  // added) when it must go through drawText. A number whose glyphs cannot reach
  // `visible` is left out.
  bool Add(QPainter& painter, const QRect& box, unsigned number, const QRect& visible) {
    if (!valid_ || height_ > box.height() * 64) return false;
    std::array<int, 10> digits;
    int count = 0;
    do {
      digits[size_t(count++)] = int(number % 10);
      number /= 10;
    } while (number != 0);
    const int64_t left = int64_t(box.x()) * 64;
    int64_t width = 0;
    for (int i = 0; i < count; ++i) width += advances_[size_t(digits[size_t(i)])];
    if (width > int64_t(box.width()) * 64) return false;
    // The line's top, centred in the box, as the layout's fixed-point position.
    const double top = box.y() + (box.height() - height_ / 64.0) / 2;
    const double baseline = double(int64_t(top * 64) + ascent_) / 64;
    // Ink reaches at most a line height past the advances and the line.
    const int reach = height_ / 64 + 1;
    const QRect ink(box.x() - reach, int(baseline) - 2 * reach, int(width / 64) + 2 * reach, 4 * reach);
    if (!ink.intersects(visible)) return true;
    int64_t x = left;
    for (int i = count - 1; i >= 0; --i) {
      indexes_.push_back(glyphs_[size_t(digits[size_t(i)])]);
      positions_.push_back(QPointF(double(x) / 64, baseline));
      x += advances_[size_t(digits[size_t(i)])];
    }
    if (++waiting_ == kBatch) Flush(painter);
    return true;
  }

  void Flush(QPainter& painter) {
    if (waiting_ == 0) return;
    run_.setRawData(indexes_.data(), positions_.data(), int(indexes_.size()));
    painter.drawGlyphRun(QPointF(0, 0), run_);
    indexes_.clear();
    positions_.clear();
    waiting_ = 0;
  }

 private:
  static constexpr size_t kBatch = 256;
  bool valid_ = false;
  std::array<quint32, 10> glyphs_{};
  std::array<int, 10> advances_{};  // 1/64 pixel
  int ascent_ = 0, height_ = 0;     // 1/64 pixel
  QGlyphRun run_;
  std::vector<quint32> indexes_;
  std::vector<QPointF> positions_;
  size_t waiting_ = 0;  // numbers in the batch
};

// The painter's reach in its own coordinates: the device, within the clip when there
// is one. Marks wholly outside it are not drawn at all: a view zoomed in paints a few
// of many thousands. Recording devices (a picture, a printer) reach everywhere.
QRect VisibleArea(const QPainter& painter) {
  const QPaintDevice* device = painter.device();
  const int type = device != nullptr ? device->devType() : 0;
  bool invertible = false;
  const QTransform inverse = painter.worldTransform().inverted(&invertible);
  if ((type != QInternal::Image && type != QInternal::Pixmap && type != QInternal::Widget) || !invertible)
    return QRect(QPoint(INT_MIN / 2, INT_MIN / 2), QPoint(INT_MAX / 2, INT_MAX / 2));
  QRect area = inverse.mapRect(QRectF(0, 0, device->width(), device->height())).toAlignedRect();
  if (painter.hasClipping()) area &= painter.clipBoundingRect().toAlignedRect();
  return area.adjusted(-1, -1, 1, 1);
}

// One figure, its box from the mark - h to the mark + h, in the painter's pen and brush
// (antialiasing off): the one drawing of a figure, whether on the device or for a stamp.
void PaintFigure(QPainter& painter, int shape, int x, int y, int h, const QColor& colour) {
  const QRect box(QPoint(x - h, y - h), QPoint(x + h, y + h));
  if (shape == kMarkSquare) {
    // A square fills 2h x 2h pixels; the other figures reach their right and bottom
    // edge pixels as their outline passes through them.
    painter.fillRect(QRect(x - h, y - h, 2 * h, 2 * h), colour);
  } else if (const QPolygon corners = ManualMarkPolygon(shape, box); !corners.isEmpty()) {
    painter.drawPolygon(corners);
    // The aliased outline can leave out the pixel of an acute corner; the figure
    // reaches every corner of its square as the table gives them.
    painter.drawPoints(corners);
  } else {
    painter.drawEllipse(QRect(box.left(), box.top(), 2 * h, 2 * h));
  }
}

// A picture in memory that the painter fills pixel for pixel without blending: 32-bit
// pixels, device pixels = its own shifted by whole pixels, a rectangular clip or none,
// plain source-over at full opacity. There an opaque figure is a set of pixels set to
// one value, and they are written directly; anywhere else figures go through the painter.
struct DirectPixels {
  uchar* bits = nullptr;
  qsizetype bytesPerLine = 0;
  QRect reach;   // device pixels that may be written
  QPoint shift;  // painter coordinates + shift = device pixel
};

std::optional<DirectPixels> DirectPixelsOf(QPainter& painter) {
  QPaintDevice* device = painter.device();
  if (device == nullptr || device->devType() != QInternal::Image || painter.paintEngine() == nullptr ||
      painter.paintEngine()->type() != QPaintEngine::Raster)
    return std::nullopt;
  const auto* image = static_cast<const QImage*>(device);
  const QImage::Format format = image->format();
  if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
       format != QImage::Format_ARGB32_Premultiplied) ||
      image->devicePixelRatio() != 1.0 || painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return std::nullopt;
  const QTransform transform = painter.deviceTransform();
  const double dx = transform.dx(), dy = transform.dy();
  if (transform.type() > QTransform::TxTranslate || dx != std::floor(dx) || dy != std::floor(dy) ||
      std::abs(dx) > INT_MAX / 4 || std::abs(dy) > INT_MAX / 4)
    return std::nullopt;
  DirectPixels direct;
  direct.shift = QPoint(int(dx), int(dy));
  direct.reach = image->rect();
  if (painter.hasClipping()) {
    const QRegion clip = painter.clipRegion();
    // A clip path that is not one whole-pixel rectangle leaves edge pixels to the
    // engine's own rules.
    if (clip.rectCount() > 1 || QRectF(clip.boundingRect()) != painter.clipBoundingRect()) return std::nullopt;
    direct.reach &= clip.boundingRect().translated(direct.shift);
  }
  // The engine writes into the buffer it was given when painting began; so do we,
  // without the detaching that bits() may do.
  direct.bits = const_cast<uchar*>(image->constBits());
  direct.bytesPerLine = image->bytesPerLine();
  return direct;
}

// A class's figure as runs of pixels around its mark, taken from the painter's own
// drawing of it once: stamping the runs sets exactly the pixels that drawing each
// figure sets, without the painter's cost per figure (rasterising a polygon or an
// ellipse each time was most of the figures' time).
class FigureStamp {
 public:
  // False when the figure is too large to be worth it or does not come out as pixels
  // of one value; those figures go through the painter.
  bool Take(int shape, int h, const QColor& colour) {
    runs_.clear();
    if (h < 0 || h > kLargest) return false;
    const int centre = h + kMargin, side = 2 * centre + 1;
    QImage scratch(side, side, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(0);
    {
      QPainter painter(&scratch);
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setPen(QPen(colour, 0));
      painter.setBrush(colour);
      PaintFigure(painter, shape, centre, centre, h, colour);
    }
    bool first = true;
    for (int y = 0; y < side; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(scratch.constScanLine(y));
      for (int x = 0; x < side;) {
        if (row[x] == 0) {
          ++x;
          continue;
        }
        if (first) pixel_ = row[x], first = false;
        const int start = x;
        while (x < side && row[x] == pixel_) ++x;
        if (x < side && row[x] != 0) return false;
        // The margin stays clear, or the stamp may have cut the figure.
        if (start == 0 || x == side || y == 0 || y == side - 1) return false;
        runs_.push_back({y - centre, start - centre, x - centre});
      }
    }
    return qAlpha(pixel_) == 255 || runs_.empty();
  }

  void Stamp(const DirectPixels& direct, int x, int y) const {
    const int64_t cx = int64_t(x) + direct.shift.x(), cy = int64_t(y) + direct.shift.y();
    const QRect& reach = direct.reach;
    for (const Run& run : runs_) {
      const int64_t row = cy + run.dy;
      if (row < reach.top() || row > reach.bottom()) continue;
      const int64_t from = std::max<int64_t>(cx + run.from, reach.left());
      const int64_t to = std::min<int64_t>(cx + run.to, int64_t(reach.right()) + 1);
      if (from >= to) continue;
      std::fill_n(reinterpret_cast<uint32_t*>(direct.bits + row * direct.bytesPerLine) + from, to - from, pixel_);
    }
  }

 private:
  static constexpr int kLargest = 512, kMargin = 2;
  struct Run {
    int dy, from, to;  // to: one past the last pixel
  };
  std::vector<Run> runs_;
  uint32_t pixel_ = 0;
};

}  // namespace

bool ManualMarksWrittenDirectly(QPainter& painter) { return DirectPixelsOf(painter).has_value(); }

void DrawManualMarks(QPainter& painter, const ManualCountList& classes, ZoomRatio zoom, int fontWeight,
                     int sizePercent, bool numbers) {
  bool saved = false;
  QFont font;
  int fontHeight = -1;
  std::optional<NumberGlyphs> glyphs;
  const QRect visible = VisibleArea(painter);
  const std::optional<DirectPixels> direct = DirectPixelsOf(painter);
  FigureStamp stamp;
  for (const ManualCountClass& c : classes) {
    if (c.marks.empty()) continue;
    if (!saved) {
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing, false);
      saved = true;
    }
    const QColor colour = ToQColor(c.colour);
    const int h = ManualMarkHalfSize(c.size, sizePercent, ScreenDpiX);
    // One pen for the outlines and the numbers, one brush for the figures.
    painter.setPen(QPen(colour, 0));
    if (c.shape != kMarkSquare) painter.setBrush(colour);
    const bool stamped = direct && stamp.Take(c.shape, h, colour);
    const int t = ManualNumberHeight(c.size, sizePercent, ScreenDpiY);
    if (numbers) {
      if (t != fontHeight) {
        font = QGuiApplication::font();
        font.setPixelSize(std::max(1, t));
        font.setWeight(QFont::Weight(std::clamp(fontWeight, 1, 1000)));
        painter.setFont(font);
        fontHeight = t;
        glyphs.emplace(painter);
      }
    }
    unsigned sequence = 0;
    for (const ViewPoint m : c.marks) {
      const int x = MulDiv(m.x, zoom.numerator, zoom.denominator);
      const int y = MulDiv(m.y, zoom.numerator, zoom.denominator);
      if (!QRect(QPoint(x - h, y - h), QPoint(x + h, y + h)).intersects(visible)) {
        // The figure is out of sight; its number may not be.
      } else if (stamped) {
        stamp.Stamp(*direct, x, y);
      } else {
        PaintFigure(painter, c.shape, x, y, h, colour);
      }
      ++sequence;
      if (numbers) {
        const QRect place(QPoint(x + 2 * h, y - h - t), QPoint(x + 2 * h + 32 * t, y + h + t));
        if (!glyphs->Add(painter, place, sequence, visible)) {
          glyphs->Flush(painter);
          painter.drawText(place, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::number(sequence));
        }
      }
    }
    // The next class draws in another colour, perhaps another font.
    if (numbers) glyphs->Flush(painter);
  }
  if (saved) painter.restore();
}

}  // namespace kestrix
