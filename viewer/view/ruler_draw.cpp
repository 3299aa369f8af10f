/*
 * Computes ruler ticks from origin, zoom and calibration, and paints them with labels, markers and
 * the pointer line. RulerTicks yields positions along the ruler with a value and a power of ten;
 * RulerLabel turns these into text, and PaintRuler draws a prepared RulerPicture. Without a usable
 * calibration the ticks count picture pixels instead of units. The unit settings come through a
 * replaceable source shared by the whole program.
 */
#include "view/ruler_draw.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "ruler_steps.h"
#include "screen_dpi.h"
#include "units_table.h"

namespace kestrix {

namespace {

UnitSettingsSource& UnitSource() {
  static UnitSettingsSource source;
  return source;
}

// The first k worth computing: ticks before position 0 (or before the ruler's
// start) are never shown, and a picture scrolled far would otherwise walk them all.
int64_t FirstTick(double base, double spacing, int start) {
  // Goes one tick further back than the division gives, as rounding may still bring that tick onto
  // the ruler; KeepTick drops it otherwise. With base -970, start 30 and spacing 10 the result is
  // 100 - 1 = 99, at position 20.
  if (spacing <= 0 || base >= start) return 0;
  return std::max<int64_t>(0, int64_t((start - base) / spacing) - 1);
}

// Filters out ticks before the visible start, which for the horizontal ruler is the corner of
// width `thickness`. Every tenth k is a major tick, counted from the picture's origin, so majors
// stay on the same values while scrolling.
void KeepTick(std::vector<RulerTick>& out, const RulerScale& s, int position, int64_t k, int value, int exponent) {
  if (s.horizontal && position < s.thickness) return;
  if (!s.horizontal && position < 0) return;
  // The horizontal ruler's first column is drawn one to the left, on the ruler's edge.
  if (s.horizontal && position == s.thickness) position = s.thickness - 1;
  out.push_back(RulerTick{position, k % 10 == 0, value, exponent});
}

// Both rulers scale their fixed lengths by ScaleY, so their ticks and icons match in size.
int Lp(int n) { return ScaleY(n); }

}  // namespace

// Returns ticks in ascending position, or none for an unknown origin or a zoom that is not
// positive. The horizontal base includes the thickness, because its positions count from the left
// end of the corner.
std::vector<RulerTick> RulerTicks(const RulerScale& s) {
  std::vector<RulerTick> out;
  const int num = s.zoom.numerator, den = s.zoom.denominator;
  if (s.origin == kRulerOriginUnknown || num <= 0 || den <= 0) return out;
  const int base = s.origin + (s.horizontal ? s.thickness : 0);
  const int start = s.horizontal ? s.thickness : 0;
  if (!RulerCalibrated(s.resolution, s.unit) || s.unit.ratio <= 0) {
    const int step = CalcTickStep(num, den);
    // Each position is computed from k rather than added up, so rounding errors don't accumulate
    // along the ruler.
    for (int64_t k = FirstTick(base, double(step) * num / den, start);; ++k) {
      const int64_t pixels = k * step;
      // Checked before the cast to int that MulDiv needs.
      if (pixels > std::numeric_limits<int>::max()) break;
      const int64_t position = int64_t(MulDiv(int(pixels), num, den)) + base;
      if (position > s.length) break;
      KeepTick(out, s, int(position), k, int(pixels), 0);
    }
    return out;
  }
  // step.value is the distance between major ticks, in units of 10^exponent. With value 2,
  // exponent 1, zoom 1:1 and 5 pixels per unit, the spacing is 2 / 10 * 10 * 5 = 10 pixels, and
  // tick 10 at 100 pixels carries value 2, labelled "20".
  const RulerStep step = CalcRulerStep(s.unit.ratio, s.resolution, num, den, 1.0);
  const int mantissa = int(step.value);
  const double spacing = step.value / 10 * std::pow(10.0, step.exponent) * num / den * s.resolution / s.unit.ratio;
  // A tick spacing under half a pixel (an absurd calibration) would never reach the end.
  if (!std::isfinite(spacing) || spacing < 0.5) return out;
  for (int64_t k = FirstTick(base, spacing, start);; ++k) {
    const double position = std::floor(k * spacing + base + 0.5);
    // The position is compared as a double, before the cast to int.
    if (position > s.length || k * mantissa / 10 > std::numeric_limits<int>::max()) break;
    KeepTick(out, s, int(position), k, int(k * mantissa / 10), step.exponent);
  }
  return out;
}

// Scales the pixel calibration down by binning and by the video's reduction from the sensor,
// separately for each axis. A 4000 pixel wide sensor shown as 2000 halves the resolution. An
// explicit ratio takes precedence over the sizes, and 0 means no usable calibration.
double LiveRulerResolution(const LiveGeometry& g, Edition edition, const RulerUnit& unit, bool vertical) {
  if (IsLiveUncalibrated(g, edition, unit)) return 0;
  double num = g.ratioNum, den = g.ratioDen;
  if (g.ratioNum == 0 || g.ratioDen == 0) {
    num = vertical ? g.sensorHeight : g.sensorWidth;
    den = vertical ? g.videoHeight : g.videoWidth;
  }
  // Binning factors below 1 count as 1, which also avoids a division by zero.
  const double bin = double(std::max(1, g.digitalBin)) * std::max(1, vertical ? g.engineBinY : g.engineBinX);
  const double resolution = g.pixelScale / bin * den / num;
  // Zero sizes above lead to infinity, NaN or 0 in floating point, and all of these end as 0.
  return std::isfinite(resolution) && resolution > 0 ? resolution : 0;
}

RulerScale LiveRulerScale(const LiveGeometry& g, Edition edition, const RulerUnit& unit, bool horizontal, int origin,
                          int thickness, int length) {
  RulerScale s{.horizontal = horizontal,
               .zoom = {g.zoomView, g.zoomPicture},
               .resolution = LiveRulerResolution(g, edition, unit, !horizontal),
               .unit = unit,
               .origin = origin,
               .thickness = thickness,
               .length = length};
  // Without a video size there is nothing to measure.
  if (g.videoWidth < 1 || g.videoHeight < 1) s.origin = kRulerOriginUnknown;
  return s;
}

// Writes powers from -3 to 3 out in full: (3, 2) gives "300" and (25, -2) gives "0.25". Beyond
// that the bare value is returned, and the power goes into the note of RulerHasPowerNote.
std::string RulerLabel(int value, int exponent) {
  char text[64];
  if (exponent == 0 || value == 0 || exponent < -3 || exponent > 3) {
    std::snprintf(text, sizeof text, "%d", value);
  } else if (exponent > 0) {
    // Widened first, since an int value times 1000 can overflow.
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value) * (exponent == 1 ? 10 : exponent == 2 ? 100 : 1000));
  } else {
    const int decimals = -exponent;
    std::snprintf(text, sizeof text, "%.*f", decimals, value / std::pow(10.0, decimals));
  }
  return text;
}

// One note at the zero tick serves the whole ruler, as its ticks share one exponent.
bool RulerHasPowerNote(const RulerTick& tick) {
  return tick.major && tick.value == 0 && std::abs(tick.exponent) > 3;
}

void SetUnitSettingsSource(UnitSettingsSource source) { UnitSource() = std::move(source); }

// Asks the source anew on each call; null when none is set.
const UnitSettings* CurrentUnitSettings() { return UnitSource() ? UnitSource()() : nullptr; }

RulerUnit CurrentRulerUnit() {
  const UnitSettings* units = CurrentUnitSettings();
  // Missing settings or an index outside the table give a default RulerUnit.
  if (!units || units->CurrentUnit < 0 || units->CurrentUnit >= kUnitCount) return {};
  return RulerUnit{units->CurrentUnit, units->table[size_t(units->CurrentUnit)].ratio};
}

QColor RulerBackground(int uiStyle, const QColor& face) {
  switch (uiStyle) {
    case 0: return QColor(191, 219, 255);
    case 1: return QColor(83, 83, 83);
    case 2: return QColor(196, 202, 217);
    case 3: return QColor(208, 212, 221);
    default: return face;
  }
}

QRect RulerLabelRect(const RulerPicture& p, const RulerTick& tick) {
  const QFontMetrics metrics(p.font);
  const QString text = QString::fromStdString(RulerLabel(tick.value, tick.exponent));
  const int w = metrics.horizontalAdvance(text), h = metrics.height();
  const int offset = Lp(5);
  // The label starts right of its tick, so it doesn't cover the line.
  if (p.horizontal) return QRect(tick.position + offset, 1, w, h);
  // Turned: the text runs downwards from L below the tick, its top towards the picture.
  return QRect(1, tick.position + offset, h, w);
}

// Paints in layers, later ones on top: background, ticks, labels, marker icons, pointer, and last
// the edge line towards the picture.
void PaintRuler(QPainter& painter, const RulerPicture& p) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.fillRect(QRect(0, 0, p.width, p.height), p.background);
  const int R = p.thickness;
  const int minor = Lp(15);
  painter.setPen(QPen(p.border, 0));
  for (const RulerTick& t : p.ticks) {
    if (p.horizontal)
      painter.drawLine(t.position, R - 1, t.position, t.major ? 1 : minor);
    else
      painter.drawLine(R, t.position, t.major ? 1 : minor, t.position);
  }
  painter.setFont(p.font);
  painter.setPen(p.text);
  const QFontMetrics metrics(p.font);
  for (const RulerTick& t : p.ticks) {
    if (!t.major) continue;
    const QString text = QString::fromStdString(RulerLabel(t.value, t.exponent));
    const QRect r = RulerLabelRect(p, t);
    if (p.horizontal) {
      painter.drawText(r, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, text);
      if (RulerHasPowerNote(t)) {
        // right() is the last column inside the rectangle, so + 1 steps past the label and + 2
        // leaves a gap. From here x moves on by the width of each piece drawn.
        int x = r.right() + 1 + 2;
        const QString open = QStringLiteral("(") + p.mulText + QStringLiteral("10");
        painter.drawText(QPoint(x, r.top() + metrics.ascent()), open);
        x += metrics.horizontalAdvance(open);
        painter.setFont(p.smallFont);
        const QString power = QString::number(t.exponent);
        // Uses the small font's own ascent, so the power aligns with the top of the label and
        // appears raised.
        painter.drawText(QPoint(x, r.top() + QFontMetrics(p.smallFont).ascent()), power);
        x += QFontMetrics(p.smallFont).horizontalAdvance(power);
        painter.setFont(p.font);
        painter.drawText(QPoint(x, r.top() + metrics.ascent()), QStringLiteral(")"));
      }
    } else {
      painter.save();
      // After turning 90 degrees about the top right corner, x runs down and y runs left, so a
      // rectangle of r.height() by r.width() covers exactly r.
      painter.translate(r.right() + 1, r.top());
      painter.rotate(90);
      painter.drawText(QRect(0, 0, r.height(), r.width()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
      painter.restore();
    }
  }
  if (!p.markerIcon.isNull()) {
    const int size = Lp(16);
    // Centres the icon on the position along the ruler and in the middle of its thickness.
    auto icon = [&](int at) {
      const QRect box = p.horizontal ? QRect(at - size / 2, (R - size) / 2, size, size)
                                     : QRect((R - size) / 2, at - size / 2, size, size);
      painter.drawImage(box, p.markerIcon);
    };
    if (p.showStartMarker) icon(p.horizontal ? R : 0);
    // On the horizontal ruler, markers scrolled left of R would fall into the corner and are left
    // out.
    for (int at : p.markers)
      if (!p.horizontal || at >= R) icon(at);
  }
  if (p.pointerShown) {
    painter.setPen(QPen(QColor(255, 0, 0), 0, Qt::DotLine));
    if (p.horizontal)
      painter.drawLine(p.pointer, Lp(8), p.pointer, p.height);
    else
      painter.drawLine(Lp(8), p.pointer, p.width, p.pointer);
  }
  painter.setPen(QPen(p.border, 0));
  if (p.horizontal)
    painter.drawLine(R - 1, p.height - 1, p.width, p.height - 1);
  else
    painter.drawLine(p.width - 1, 0, p.width - 1, p.height);
  painter.restore();
}

}  // namespace kestrix
