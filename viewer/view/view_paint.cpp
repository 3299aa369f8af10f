/*
 * Decides how a view must be painted, draws the picture and its overlays, and times the paints. A
 * Dib's stored rows are wrapped as a QImage, and the picture drawing goes through that wrapper,
 * turning the rows upright on the way. Enlarging and 1:1 drawing use the painter's own transform,
 * while shrinking picks source pixels by integer arithmetic. The background bands and the overlays
 * are worked out in client coordinates, so both must be given the picture's scrolled position, not
 * its size alone.
 */
#include "view/view_paint.h"

#include <QRegion>

#include "foundation/screen_dpi.h"
#include "view/debug_trace.h"
#include "view/live_areas.h"
#include "view/reticles.h"
#include "view/scope_view.h"
#include "win/clock.h"

namespace kestrix {

// The tests are independent, so their order affects cost alone; one true condition is enough.
bool NeedsBufferedPaint(const OverlayState& s) {
  if (s.selection || s.rubberBand) return true;
  if (s.calibrationDialogOpen) return true;
  if (s.greyAreaShown) return true;
  if (s.manualCountMarks > 0) return true;
  if (s.liveCamera && s.reticleMode != 0) return true;
  // Grid mode 1 counts by itself. Modes 2 and 3 count once a line exists or one is being dragged,
  // so mode 2 with no lines and no drag adds nothing.
  if (s.gridMode == 1 || ((s.gridMode == 2 || s.gridMode == 3) && (s.gridDragActive || s.gridLines > 0))) return true;
  if (s.liveCamera && s.liveAreaServed) return true;
  if (!s.astronomyEdition && s.layerObjects > 0) return true;
  if (s.engineDrawsBuffered) return true;
  if (s.afFeedbackShowing) return true;
  // A negative index means no zone. A zone aged 2999 ms still counts and one aged 3000 ms does
  // not.
  return s.afZoneIndex >= 0 && s.afZoneAgeMs < 3000;
}

void DrawTiming::Record(uint32_t start, uint32_t end, int debugLevel) {
  // Unsigned subtraction stays right when the tick counter wraps: start 0xFFFFFFF0 and end 0x10
  // give 32 ms.
  const uint32_t delta = end - start;
  // The span runs from the end of the previous paint to the end of this one, idle time included.
  // The first paint has no predecessor and counts 0; lastEnd_ must be read here before it is
  // overwritten.
  const uint32_t span = count_ == 0 ? 0 : end - lastEnd_;
  lastEnd_ = end;
  ++count_;
  totalSpan_ += span;
  totalDuration_ += delta;
  // The totals above are updated before this exit, so a printed line also covers the paints that
  // printed nothing.
  if (debugLevel <= 0 || (debugLevel == 1 && count_ % 100 != 0)) return;
  const uint32_t mean = uint32_t(totalDuration_ / count_);
  const double fps = totalSpan_ == 0 ? 0.0 : double(count_) * 1000.0 / double(totalSpan_);
  DebugTrace("%s: delta = %u, mean = %u, span = %u, fps = %.2f, total = %u\n", "OnDraw", delta, mean, span, fps,
             count_);
}

QImage WrapDibRows(const Dib& dib) {
  if (dib.empty()) return {};
  const int w = int(dib.width());
  const int h = int(dib.height());
  const qsizetype stride = qsizetype(DibStride(dib));
  const uchar* bits = DibGetBits(dib);
  QImage::Format format;
  switch (dib.bitCount()) {
    case 24: format = QImage::Format_BGR888; break;
    case 32: format = QImage::Format_RGB32; break;
    case 8: format = QImage::Format_Indexed8; break;
    case 1: format = QImage::Format_Mono; break;
    // Deep and 4-bit pictures end here with a null image, which DrawDibPart takes as nothing to
    // draw. They show up through a converted copy in the cache.
    default: return {};
  }
  QImage image(bits, w, h, stride, format);
  // Indexed pixels are just table positions, so the palette has to go along for colours to come
  // out.
  if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono) {
    const int count = DibPaletteCount(dib);
    const RGBQUAD* colours = DibColours(dib);
    QList<QRgb> table(count);
    for (int i = 0; i < count; ++i) table[i] = qRgb(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue);
    image.setColorTable(table);
  }
  return image;
}

namespace {

// Destination pixel (x, y) shows source pixel (left + x * sw / w, top + y * sh / h).
QImage SampleNearest(const QImage& rows, int pictureHeight, const RECT& source, QSize size) {
  QImage out(size, QImage::Format_RGB32);
  // 64-bit extents keep x * sw and y * sh from overflowing on large pictures.
  const int64_t sw = source.right - source.left;
  const int64_t sh = source.bottom - source.top;
  std::vector<int> columns(size_t(size.width()));
  // Column positions are the same for each row, so they are computed once. With left 10, a source
  // 100 wide and 25 columns, x = 3 reads column 10 + 300 / 25 = 22.
  for (int x = 0; x < size.width(); ++x) columns[size_t(x)] = int(source.left + x * sw / size.width());
  for (int y = 0; y < size.height(); ++y) {
    // Storage starts with the bottom row: in a picture 100 high, source row 0 is stored row 99.
    const int storedRow = pictureHeight - 1 - int(source.top + y * sh / size.height());
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < size.width(); ++x) line[x] = rows.pixel(columns[size_t(x)], storedRow);
  }
  return out;
}

}  // namespace

void DrawDibPart(QPainter& painter, const Dib& dib, const RECT& source, const QRect& target) {
  const QImage rows = WrapDibRows(dib);
  if (rows.isNull() || target.isEmpty()) return;
  const int h = int(dib.height());
  const int sw = source.right - source.left;
  const int sh = source.bottom - source.top;
  // Shrinking along one axis is enough to send both axes through SampleNearest, whose formula also
  // holds for an axis that grows.
  if (target.width() < sw || target.height() < sh) {
    // Shrinking puts pixel edges on sample points, where the raster engine's
    // paths disagree; every form picks the same source pixels this way.
    painter.drawImage(target.topLeft(), SampleNearest(rows, h, source, target.size()));
    return;
  }
  // Stored rows run bottom-up: the part's rows in storage, then flipped.
  const QRectF stored(source.left, h - source.bottom, source.right - source.left, source.bottom - source.top);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Moves the origin to the lower edge and turns y upwards, so the first stored row lands at the
  // bottom. QRect::bottom() would be one pixel short, hence top plus height. For height 100 and
  // source rows 20 to 50, the stored part is rows 50 to 80.
  painter.translate(target.left(), target.top() + target.height());
  painter.scale(1, -1);
  painter.drawImage(QRectF(0, 0, target.width(), target.height()), rows, stored);
  painter.restore();
}

void DrawPictureWithCache(QPainter& painter, const Dib& picture, const ScaledCache* cache, const RECT& source,
                          const QRect& destination) {
  if (!cache || !cache->valid()) {
    DrawDibPart(painter, picture, source, destination);
  } else if (cache->whole) {
    // A whole copy shares the picture's coordinates, so the same source rectangle applies.
    DrawDibPart(painter, cache->picture, source, destination);
  } else {
    // A partial copy is drawn in full; `source` refers to picture pixels and would not fit it.
    const RECT all{0, 0, int(cache->picture.width()), int(cache->picture.height())};
    DrawDibPart(painter, cache->picture, all, destination);
  }
}

std::vector<QRect> BackgroundBands(const QRect& client, const QRect& picture, const QRect& excluded) {
  std::vector<QRect> out;
  if (client.isEmpty()) return out;
  if (picture.isEmpty()) {
    for (const QRect& r : QRegion(client).subtracted(QRegion(excluded))) out.push_back(r);
    return out;
  }
  // The side bands take the full client height and the other two just the picture's width, so
  // corners are not listed twice. For a client 100 x 80 and a picture 60 x 50 at (20, 10), left
  // covers x 0 to 19, above y 0 to 9, right x 80 to 99, below y 60 to 79.
  const QRect bands[4] = {
      QRect(QPoint(client.left(), client.top()), QPoint(picture.left() - 1, client.bottom())),
      QRect(QPoint(picture.left(), client.top()), QPoint(picture.right(), picture.top() - 1)),
      QRect(QPoint(picture.right() + 1, client.top()), QPoint(client.right(), client.bottom())),
      QRect(QPoint(picture.left(), picture.bottom() + 1), QPoint(picture.right(), client.bottom())),
  };
  for (const QRect& band : bands) {
    const QRect clipped = band & client;
    if (clipped.isEmpty()) continue;
    const QRegion rest = QRegion(clipped).subtracted(QRegion(excluded));
    for (const QRect& r : rest) out.push_back(r);
  }
  return out;
}

void PaintViewOverlays(QPainter& painter, const CScopeView& view) {
  const RECT r = view.GetImageRect();
  const ViewPoint s = view.ScrollPosition();
  // Client position of the picture's top left corner after scrolling; overlays placed from it move
  // with the picture.
  const QPoint origin(r.left - s.x, r.top - s.y);
  const QRect picture(origin, QSize(r.right - r.left, r.bottom - r.top));
  const QRect client = view.viewport()->rect();
  const ViewServices& services = view.Services();
  const bool live = IsLiveKind(view.Kind());
  if (live) {
    // Red is the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
    const uint32_t c = services.liveAreas.reticleColour;
    DrawReticle(painter, view.CrossCircleMode(), picture, view.CrossCirclePosition(), TheLiveGeometry(),
                QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)), ScaleX(3), ScaleY(3));
  }
  DrawLiveAreas(painter, view, origin, picture & client);
  if (live) {
    // A tick source in the services takes precedence over the system clock.
    DrawAfZone(painter, view, origin, services.tickCount ? services.tickCount() : win::TickCount());
    DrawAfFeedback(painter, view, client);
  }
}

}  // namespace kestrix
