/*
 * Draws the geometric marker and the corner text block onto a QPainter, and edits still pictures
 * in place for the marker_ functions at the end. Both drawing functions work from a clamped copy
 * of their record, so a field out of range cannot reach the shape choice or the font table. The
 * text block is measured completely before anything is painted, because its corner and background
 * depend on the final size. The still functions share one argument check that also yields the row
 * stride, and they change no pixel when it fails.
 */
#include "overlay_marker.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine.h"

namespace vgrab {
namespace {

// The lowest byte is red: 0xFF8000 gives red 0, green 128, blue 255. Bits above the low 24 are
// ignored.
QColor FromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, hi); }

// Tick marks across both arms of a cross: short every 10 pixels, long every 50.
void GraduateCross(QPainter& p, double half_w, double half_h) {
  // Ticks are counted outward from the centre and mirrored, so the centre itself gets none. A half
  // length of 55 gives ticks at 10 to 50 on each side, the last one long.
  const auto ticks = [&](double half, bool horizontal) {
    for (int i = 10; i <= int(half); i += 10) {
      const double len = i % 50 == 0 ? 6 : 3;
      for (const int sign : {-1, 1}) {
        const double at = sign * i;
        if (horizontal) {
          p.drawLine(QPointF(at, -len), QPointF(at, len));
        } else {
          p.drawLine(QPointF(-len, at), QPointF(len, at));
        }
      }
    }
  };
  ticks(half_w, true);
  ticks(half_h, false);
}

}  // namespace

VgrabMarkerGeo ClampedGeo(const VgrabMarkerGeo& in) {
  VgrabMarkerGeo g = in;
  g.type = Clamp(g.type, 0, 5);
  g.colour &= 0xFFFFFF;
  g.flags &= 1;
  // No size is negative, so the rectangles and circles built from these values are never inside
  // out.
  for (int32_t* v : {&g.value1, &g.value2, &g.value3, &g.value4}) *v = Clamp(*v, 0, 999);
  // Moves go past the dialog's range; keep them within a large picture.
  g.x = Clamp(g.x, -100000, 100000);
  g.y = Clamp(g.y, -100000, 100000);
  // One full turn either way is kept; anything beyond is cut to a full turn, not wrapped round.
  g.rotation = Clamp(g.rotation, -360000, 360000);
  return g;
}

VgrabMarkerTxt ClampedTxt(const VgrabMarkerTxt& in) {
  VgrabMarkerTxt t = in;
  t.position = Clamp(t.position, 1, 4);
  // This and scale_size index kMarkerPoints, which has seven entries, so 6 is the highest valid
  // value.
  t.font_size = Clamp(t.font_size, 0, 6);
  t.font_weight = Clamp(t.font_weight, 0, 2);
  t.background = Clamp(t.background, 0, 2);
  t.scale_size = Clamp(t.scale_size, 0, 6);
  t.show_scale = t.show_scale != 0 ? 1 : 0;
  t.show_magnification = t.show_magnification != 0 ? 1 : 0;
  t.date_type = Clamp(t.date_type, 0, 5);
  t.show_clarity = t.show_clarity != 0 ? 1 : 0;
  for (uint32_t* c : {&t.scale_colour, &t.date_colour, &t.clarity_colour}) *c &= 0xFFFFFF;
  return t;
}

void DrawGeoMarker(QPainter& painter, const VgrabMarkerGeo& in, const QSizeF& picture) {
  const VgrabMarkerGeo m = ClampedGeo(in);
  // Leaves before save(), so that each save() below still meets its restore().
  if (m.type == 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(FromColorRef(m.colour), 1));
  painter.setBrush(Qt::NoBrush);
  // The move comes before the rotation, so the offset follows the picture's axes and the marker
  // turns about its own centre.
  painter.translate(picture.width() / 2 + m.x, picture.height() / 2 + m.y);
  // 45000 turns the marker by 45 degrees.
  painter.rotate(m.rotation / 1000.0);
  // Types 4 and 5 draw the cross here and their outline in the switch below; type 1 ends in the
  // default case with nothing to add.
  const bool cross = m.type == 1 || m.type == 4 || m.type == 5;
  if (cross) {
    const double hw = m.value1 / 2.0, hh = m.value2 / 2.0;
    painter.drawLine(QPointF(-hw, 0), QPointF(hw, 0));
    painter.drawLine(QPointF(0, -hh), QPointF(0, hh));
    // Uses the turned coordinate system too, so the graduation follows the arms.
    if (m.flags & 1) GraduateCross(painter, hw, hh);
  }
  const auto rect = [&](int32_t w, int32_t h) { painter.drawRect(QRectF(-w / 2.0, -h / 2.0, w, h)); };
  // The value is a radius while rect takes full sides: 50 gives a circle 100 pixels across but a
  // rectangle 50 wide.
  const auto circle = [&](int32_t r) { painter.drawEllipse(QPointF(0, 0), double(r), double(r)); };
  switch (m.type) {
    case 2: rect(m.value1, m.value2); break;
    case 3: circle(m.value1); break;
    case 4: rect(m.value3, m.value4); break;
    case 5: circle(m.value3); break;
    default: break;
  }
  painter.restore();
}

bool TextMarkerShown(const VgrabMarkerTxt& in, const TextMarkerContent& content) {
  const VgrabMarkerTxt m = ClampedTxt(in);
  // The bar label and calibration name do not count on their own, since they are drawn only with a
  // bar. Date and clarity are decided by their strings; date_type and show_clarity are not
  // consulted here.
  return (m.show_scale && content.bar_length > 0) || !content.date.empty() || !content.clarity.empty();
}

void DrawTextMarker(QPainter& painter, const VgrabMarkerTxt& in, const TextMarkerContent& content,
                    const QSizeF& picture) {
  const VgrabMarkerTxt m = ClampedTxt(in);
  if (!TextMarkerShown(m, content)) return;
  // Pixel sizes of the pinned font at 96 DPI, so the block is the same on any device.
  const auto font = [&](int size) {
    QFont f(QStringLiteral("DejaVu Sans"));
    // 12 points become 16 pixels, and 8 points become 10.67, rounded to 11.
    f.setPixelSize(int(std::lround(kMarkerPoints[size] * 96.0 / 72.0)));
    f.setWeight(m.font_weight == 0 ? QFont::Normal : m.font_weight == 1 ? QFont::Bold : QFont::Black);
    return f;
  };
  const QFont text_font = font(m.font_size), scale_font = font(m.scale_size);
  const QFontMetricsF text_metrics(text_font), scale_metrics(scale_font);

  // One measured row of text. The font pointer borrows text_font or scale_font, which must
  // therefore outlive the list.
  struct Line {
    QString text;
    QColor colour;
    const QFont* font;
    double height;
    double width;
  };
  std::vector<Line> lines;
  const auto add = [&](const std::string& s, uint32_t colour, const QFont& f, const QFontMetricsF& fm) {
    const QString t = QString::fromStdString(s);
    lines.push_back({t, FromColorRef(colour), &f, fm.height(), fm.horizontalAdvance(t)});
  };
  // Must stay the same test as in TextMarkerShown, or an empty block could be laid out.
  const bool bar = m.show_scale && content.bar_length > 0;
  // A sixth of the text height, at least 2 pixels: a height of 18 gives a bar 3 thick.
  const double bar_thickness = std::max(2.0, std::round(scale_metrics.height() / 6));
  if (bar) {
    add(content.bar_label, m.scale_colour, scale_font, scale_metrics);
    if (m.show_magnification && !content.calibration.empty()) {
      add(content.calibration, m.scale_colour, scale_font, scale_metrics);
    }
  }
  if (!content.date.empty()) add(content.date, m.date_colour, text_font, text_metrics);
  if (!content.clarity.empty()) add(content.clarity, m.clarity_colour, text_font, text_metrics);

  const double margin = 4, gap = 2;
  // Starts with the space the bar takes, including the gap that holds its ticks; the drawing below
  // advances y by the same amount.
  double width = bar ? content.bar_length : 0, height = bar ? bar_thickness + gap : 0;
  for (const Line& l : lines) {
    width = std::max(width, l.width);
    height += l.height;
  }
  const bool right = m.position == 2 || m.position == 4, bottom = m.position == 3 || m.position == 4;
  // In a picture 640 wide, a block 100 wide on the right starts at 640 - 4 - 100 = 536.
  const QPointF origin(right ? picture.width() - margin - width : margin,
                       bottom ? picture.height() - margin - height : margin);
  painter.save();
  if (m.background != 0) {
    // The background reaches 2 pixels past the text on each side, which still fits inside the
    // margin of 4.
    painter.fillRect(QRectF(origin, QSizeF(width, height)).adjusted(-2, -2, 2, 2),
                     m.background == 1 ? Qt::black : Qt::white);
  }
  double y = origin.y();
  if (bar) {
    const QColor colour = FromColorRef(m.scale_colour);
    // On the right the bar and each text row end at the block's right edge; on the left they start
    // at its left edge.
    const double x0 = right ? origin.x() + width - content.bar_length : origin.x();
    painter.fillRect(QRectF(x0, y, content.bar_length, bar_thickness), colour);
    // Ticks closer than a pixel, or thousands of them, would only fill the bar.
    if (content.tick >= 1 && content.bar_length / content.tick <= 4096) {
      painter.setPen(QPen(colour, 1));
      // The small addend keeps a quotient that rounding left just under a whole number from losing
      // its last tick. A bar of 100 with a tick of 25 gives count 4, hence five ticks including
      // both ends.
      const int count = int(content.bar_length / content.tick + 1e-9);
      for (int i = 0; i <= count; ++i) {
        // The last tick would fall just past the bar's end, so it is pulled half a pixel inside:
        // at 99.5 rather than 100 in that bar.
        const double x = std::min(x0 + i * content.tick, x0 + content.bar_length - 0.5);
        painter.drawLine(QPointF(x, y + bar_thickness), QPointF(x, y + bar_thickness + gap));
      }
    }
    y += bar_thickness + gap;
  }
  for (const Line& l : lines) {
    painter.setFont(*l.font);
    painter.setPen(l.colour);
    const double x = right ? origin.x() + width - l.width : origin.x();
    painter.drawText(QRectF(x, y, l.width + 1, l.height), Qt::AlignLeft | Qt::AlignTop, l.text);
    y += l.height;
  }
  painter.restore();
}

}  // namespace vgrab

namespace {

// The rows of a still the picture routines take: bottom-up or top-down alike, each
// padded to 4 bytes; 1, 3 or 4 bytes a pixel (the fourth byte is not a colour).
bool StillArgs(const void* pixels, int32_t width, int32_t height, int32_t bytes, size_t& stride) {
  // stride is written only on success, so callers must check the result before using it.
  if (pixels == nullptr || width <= 0 || height <= 0 || (bytes != 1 && bytes != 3 && bytes != 4)) return false;
  // The product is taken in 64 bits, because a large width times 4 would overflow 32.
  if (int64_t(width) * bytes > (int64_t(1) << 30) || height > (1 << 30)) return false;
  stride = vgrab::BitmapStride(width, bytes * 8);
  return true;
}

}  // namespace

// Works in place; row padding and a fourth byte stay as they were. One byte a pixel is accepted
// and left unchanged.
int32_t marker_grey(void* pixels, int32_t width, int32_t height, int32_t bytes) {
  size_t stride = 0;
  if (!StillArgs(pixels, width, height, bytes, stride)) return vgrab::kEInvalidArg;
  if (bytes == 1) return vgrab::kSOk;
  auto* rows = static_cast<uint8_t*>(pixels);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = rows + size_t(y) * stride;
    for (int32_t x = 0; x < width; ++x, p += bytes) {
      // Luma of blue, green, red (0.114, 0.587, 0.299), rounded.
      const uint8_t v = uint8_t((p[0] * 114u + p[1] * 587u + p[2] * 299u + 500u) / 1000u);
      p[0] = p[1] = p[2] = v;
    }
  }
  return vgrab::kSOk;
}

int32_t marker_negative(void* pixels, int32_t width, int32_t height, int32_t bytes) {
  size_t stride = 0;
  if (!StillArgs(pixels, width, height, bytes, stride)) return vgrab::kEInvalidArg;
  auto* rows = static_cast<uint8_t*>(pixels);
  // Leaves the fourth byte of a 4-byte pixel alone; a 1-byte pixel has its single value inverted.
  // Running the function twice restores the picture.
  const int colours = bytes == 4 ? 3 : bytes;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = rows + size_t(y) * stride;
    for (int32_t x = 0; x < width; ++x, p += bytes) {
      for (int c = 0; c < colours; ++c) p[c] = uint8_t(255 - p[c]);
    }
  }
  return vgrab::kSOk;
}

int32_t marker_flip(void* pixels, int32_t width, int32_t height, int32_t bytes, int32_t direction) {
  size_t stride = 0;
  if (!StillArgs(pixels, width, height, bytes, stride) || (direction != 1 && direction != 2)) {
    return vgrab::kEInvalidArg;
  }
  // The check above admits only 1 or 2, so exactly one of the two flags is true.
  vgrab::MirrorPixels(static_cast<uint8_t*>(pixels), stride, width, height, size_t(bytes), direction == 1,
                      direction == 2);
  return vgrab::kSOk;
}
