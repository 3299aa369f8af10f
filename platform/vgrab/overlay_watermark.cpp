/*
 * Turns a watermark record into art that owns its data, then paints that art over a picture of any
 * size. MakeWatermarkArt reads either a DXF file or a 32-bit bitmap in memory and notes the live
 * picture size that positions refer to. DrawWatermark scales from that size to the picture at
 * hand, so one piece of art serves both live picture and stills of another resolution.
 */
#include "overlay_watermark.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>

#include "engine.h"

namespace vgrab {
namespace {

// Bitmaps larger than this are no watermark anyone draws over a live picture.
constexpr int32_t kMaxSide = 16384;
// Needed besides the side limit: 16384 by 4096 just fits, while 16384 square would be four times
// too many.
constexpr int64_t kMaxPixels = int64_t(64) << 20;

// The one colour drawings are drawn in (their own colours are not read).
const QColor kDrawingColour(255, 255, 0);

// Only s is folded to lower case, and only for ASCII letters, so tail must be given in lower case:
// "PLAN.DXF" matches ".dxf".
bool EndsWith(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    const char c = s[s.size() - tail.size() + i];
    if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != tail[i]) return false;
  }
  return true;
}

// Copies the bytes out, since the header pointer need not be aligned for T.
template <class T>
T Field(const uint8_t* header, size_t offset) {
  T v;
  std::memcpy(&v, header + offset, sizeof v);
  return v;
}

// Takes a 40-byte header directly followed by the rows. No length comes with the pointer, so the
// caller must supply all width * rows * 4 bytes.
int32_t BitmapArt(const void* bitmap, QImage& out) {
  const auto* h = static_cast<const uint8_t*>(bitmap);
  const uint32_t size = Field<uint32_t>(h, 0);
  const int32_t width = Field<int32_t>(h, 4), height = Field<int32_t>(h, 8);
  const uint16_t bits = Field<uint16_t>(h, 14);
  const uint32_t compression = Field<uint32_t>(h, 16);
  // INT32_MIN has no positive counterpart for abs; it becomes 0 and is refused below.
  const int32_t rows = height == INT32_MIN ? 0 : std::abs(height);
  if (size != 40 || bits != 32 || compression != 0 || width <= 0 || width > kMaxSide || rows <= 0 ||
      rows > kMaxSide || int64_t(width) * rows > kMaxPixels) {
    return kEInvalidArg;
  }
  // Blue, green, red, alpha bytes are a little-endian premultiplied ARGB32 pixel.
  const QImage view(h + 40, width, rows, qsizetype(width) * 4, QImage::Format_ARGB32_Premultiplied);
  // The view only borrows the caller's memory; both branches make a copy, so the art stays valid
  // after that memory is gone.
  out = height > 0 ? view.mirrored(false, true) : view.copy();  // a positive height stores bottom-up
  return kSOk;
}

}  // namespace

// A path wins over a bitmap, and a record with neither clears the art. On failure art keeps its
// previous value, because the new one is moved in only at the end.
int32_t MakeWatermarkArt(const VgrabWatermark& record, int32_t live_width, int32_t live_height,
                         double pixels_per_metre, std::optional<WatermarkArt>& art) {
  WatermarkArt made;
  made.live_width = std::max(live_width, 0);
  made.live_height = std::max(live_height, 0);
  if (record.path != nullptr && record.path[0] != '\0') {
    const std::string_view path(record.path);
    if (!EndsWith(path, ".dxf")) return kEInvalidArg;  // .dwg and the rest: no reader
    std::optional<DxfDrawing> drawing = ReadDxfFile(std::string(path));
    if (!drawing) return kEInvalidArg;
    made.drawing = std::make_shared<const DxfDrawing>(std::move(*drawing));
    // Drawing units are millimetres; uncalibrated, one unit is one pixel.
    made.units_to_live = std::isfinite(pixels_per_metre) && pixels_per_metre > 0 ? pixels_per_metre / 1000 : 1;
  } else if (record.bitmap != nullptr) {
    if (const int32_t hr = BitmapArt(record.bitmap, made.bitmap); hr != kSOk) return hr;
  } else {
    art.reset();
    return kSOk;
  }
  art = std::move(made);
  return kSOk;
}

void DrawWatermark(QPainter& painter, const WatermarkArt& art, int32_t x, int32_t y, int32_t rotation,
                   const QSizeF& picture) {
  double width = 0, height = 0;
  if (art.drawing != nullptr) {
    // At 4000 pixels per metre a unit is 4 live pixels, so a drawing 50 units wide takes 200.
    width = (art.drawing->max_x - art.drawing->min_x) * art.units_to_live;
    height = (art.drawing->max_y - art.drawing->min_y) * art.units_to_live;
  } else if (!art.bitmap.isNull()) {
    width = art.bitmap.width();
    height = art.bitmap.height();
  } else {
    return;
  }
  // Live width 1920 drawn on a picture 960 wide gives 0.5; an unknown live size means no scaling.
  const double sx = art.live_width > 0 ? picture.width() / art.live_width : 1;
  const double sy = art.live_height > 0 ? picture.height() / art.live_height : 1;
  painter.save();
  painter.scale(sx, sy);
  // x and y place the top left corner of the unturned art. Moving to its centre, turning, and
  // moving back makes it rotate about that centre.
  painter.translate(x + width / 2, y + height / 2);
  painter.rotate(rotation / 1000.0);
  painter.translate(-width / 2, -height / 2);
  if (art.drawing == nullptr) {
    painter.drawImage(QPointF(0, 0), art.bitmap);
    painter.restore();
    return;
  }
  const DxfDrawing& d = *art.drawing;
  const double k = art.units_to_live;
  // Drawing y runs up; the picture's runs down.
  const auto at = [&](const DxfPoint& p) { return QPointF((p.x - d.min_x) * k, (d.max_y - p.y) * k); };
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(kDrawingColour, 1));
  painter.setBrush(Qt::NoBrush);
  for (const DxfShape& s : d.shapes) {
    switch (s.kind) {
      case DxfShape::Kind::kPolyline: {
        QPolygonF line;
        for (const DxfPoint& p : s.points) line << at(p);
        if (s.closed) {
          painter.drawPolygon(line);
        } else {
          painter.drawPolyline(line);
        }
        break;
      }
      case DxfShape::Kind::kCircle:
        painter.drawEllipse(at(s.points[0]), s.radius * k, s.radius * k);
        break;
      case DxfShape::Kind::kArc: {
        // Counter-clockwise from start to end in drawing coordinates.
        double sweep = std::fmod(s.end_angle - s.start_angle, 360.0);
        // An arc from 350 to 10 gives -340, hence 20 degrees; equal angles give a full circle.
        if (sweep <= 0) sweep += 360;
        // Keeps each segment under 5 degrees: 20 degrees take 5 steps, a full circle 73.
        const int steps = std::clamp(int(sweep / 5) + 1, 2, 73);
        QPolygonF arc;
        for (int i = 0; i <= steps; ++i) {
          const double a = (s.start_angle + sweep * i / steps) * std::numbers::pi / 180;
          arc << at({s.points[0].x + s.radius * std::cos(a), s.points[0].y + s.radius * std::sin(a)});
        }
        painter.drawPolyline(arc);
        break;
      }
      case DxfShape::Kind::kPoint:
        painter.drawPoint(at(s.points[0]));
        break;
      case DxfShape::Kind::kText: {
        const double pixels = s.radius * k;
        // For text, radius holds the height. The negated form also rejects NaN.
        if (!(pixels >= 1 && pixels <= 4096)) break;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(int(std::lround(pixels)));
        painter.save();
        painter.setFont(font);
        painter.translate(at(s.points[0]));
        // Drawing angles run counter-clockwise and the painter's clockwise, hence the minus sign.
        painter.rotate(-s.start_angle);
        painter.drawText(QPointF(0, 0), QString::fromStdString(s.text));
        painter.restore();
        break;
      }
    }
  }
  painter.restore();
}

}  // namespace vgrab
