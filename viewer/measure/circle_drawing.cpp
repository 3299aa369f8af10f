// The circle family on screen: outlines, fills, the arc, the diameter line and the
// centre cross, then the label with its anchor and lines.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "circle_object.h"
#include "colorref.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "value_units.h"

namespace kestrix {

namespace {

// Toward zero, kept to what a painter can take.
int TruncView(double v) {
  // A limit of 2^30 leaves room in an int to add an origin of up to the same size afterwards.
  constexpr double kLimit = double(int64_t(1) << 30);
  // NaN is the one value that differs from itself; converting it to int would be undefined, so it
  // becomes 0.
  if (!(v == v)) return 0;
  return int(std::clamp(v, -kLimit, kLimit));
}

// A zero denominator counts as zoom 1 instead of dividing by zero.
double ZoomOf(const ViewMapping& m) { return m.denominator != 0 ? double(m.numerator) / m.denominator : 1.0; }

// Integer points through MulDiv, as the polylines and label anchors map them.
QPoint MapPoint(const ViewMapping& m, QPoint p) {
  return {ToInt(ScaleToView(p.x(), m) + m.origin.x()), ToInt(ScaleToView(p.y(), m) + m.origin.y())};
}

// A point in image pixels scaled in double precision and truncated.
QPoint MapPointF(const ViewMapping& m, QPointF p) {
  // The scaled value is truncated before the origin is added, so panning shifts a shape by whole
  // pixels without changing its rounding.
  const double z = ZoomOf(m);
  return {TruncView(p.x() * z) + m.origin.x(), TruncView(p.y() * z) + m.origin.y()};
}

// The circle's box in view pixels, each edge truncated.
QRectF CircleBox(const ViewMapping& m, const Disc& c) {
  // The edges are truncated one by one, not derived from a rounded radius. At zoom 1 with origin
  // 0, a centre of 5.5 and a radius of 7.78 give -2 and 13, a box 15 wide.
  const double z = ZoomOf(m);
  const int l = TruncView((c.centre.x() - c.radius) * z) + m.origin.x();
  const int t = TruncView((c.centre.y() - c.radius) * z) + m.origin.y();
  const int r = TruncView((c.centre.x() + c.radius) * z) + m.origin.x();
  const int b = TruncView((c.centre.y() + c.radius) * z) + m.origin.y();
  // The subtraction runs in double because two clamped edges can lie 2^31 apart, which an int
  // can't hold.
  return QRectF(l, t, double(r) - l, double(b) - t);
}

// Each mapped point is reused as the start of the next segment, so the joints meet exactly. Fewer
// than two points draw nothing.
void DrawPolyline(QPainter& painter, const ViewMapping& m, std::span<const QPoint> points) {
  if (points.size() < 2) return;
  QPoint from = MapPoint(m, points[0]);
  for (size_t i = 1; i < points.size(); ++i) {
    const QPoint to = MapPoint(m, points[i]);
    painter.drawLine(from, to);
    from = to;
  }
}

// Uses whatever pen and brush the painter holds, so a set brush fills the disc as well.
void DrawCircle(QPainter& painter, const ViewMapping& m, const Disc& c) { painter.drawEllipse(CircleBox(m, c)); }

// Takes the brush away for one ellipse. The annulus needs this: its ring is filled separately, and
// drawing the outer circle with the brush still set would cover the hole.
void Outline(QPainter& painter, const ViewMapping& m, const Disc& c) {
  painter.save();
  painter.setBrush(Qt::NoBrush);
  DrawCircle(painter, m, c);
  painter.restore();
}

}  // namespace

// Draws the shape by subtype, then the label. Without a pen it returns early, and the label is
// skipped too. While a fit is missing, the shapes built on one fall back to the points entered so
// far, so an object stays visible during entry.
void Circle::Draw(QPainter& painter, const ViewMapping& m, int flags) {
  const std::optional<QPen> pen = CreatePen(m);
  if (!pen) return;
  painter.save();
  painter.setPen(*pen);
  // The brush stays set for the whole switch; the cases that must not fill have to clear it
  // themselves.
  const QBrush fill = bBrush != 0 ? QBrush(ToQColor(logbrush.lbColor)) : QBrush(Qt::NoBrush);
  painter.setBrush(fill);
  std::array<QPoint, 6> entered{};
  const int n = EnteredPoints(entered);
  // Draws up to count stored points beginning at index from. The clamp to 6 - from keeps both P
  // and the local array within six entries.
  const auto polyline = [&](int from, int count) {
    std::array<QPoint, 6> pts{};
    count = std::clamp(count, 0, 6 - from);
    for (int i = 0; i < count; ++i) pts[size_t(i)] = P(from + i);
    DrawPolyline(painter, m, std::span<const QPoint>(pts.data(), size_t(count)));
  };
  switch (subtype) {
    case kCentrePoint:
    case kDiameter:
    case kThreePoint: {
      const std::optional<Disc> c = GetCircle();
      if (!c) {
        // No circle passes through the points, for instance because three of them are collinear,
        // so the bare segments are shown.
        DrawPolyline(painter, m, std::span<const QPoint>(entered.data(), size_t(n)));
        break;
      }
      DrawCircle(painter, m, *c);
      if ((options & kShowDiameter) != 0) {
        if (subtype == kCentrePoint) {
          // 2 P0 - P1 is the rim point mirrored through the centre: (20, 20) and (29, 32) give
          // (11, 8). The factor 2.0 keeps the arithmetic in double.
          painter.drawLine(MapPointF(m, QPointF(2.0 * P(0).x() - P(1).x(), 2.0 * P(0).y() - P(1).y())),
                           MapPointF(m, QPointF(P(1))));
        } else if (subtype == kDiameter) {
          painter.drawLine(MapPointF(m, QPointF(P(0))), MapPointF(m, QPointF(P(1))));
        } else {
          // The third point mirrored through the fitted centre, which need not have whole
          // coordinates.
          painter.drawLine(MapPointF(m, QPointF(2 * c->centre.x() - P(2).x(), 2 * c->centre.y() - P(2).y())),
                           MapPointF(m, QPointF(P(2))));
        }
      }
      if ((options & kShowCentre) != 0) {
        // The arm grows with the scaled pen width, so a thick outline pen doesn't swallow the
        // cross.
        const int a = Settings().handle_half_size + m.Scale(logpen.lopnWidthX);
        const double z = ZoomOf(m);
        // Adding 0.5 before truncating rounds a non-negative centre to the nearest pixel, whereas
        // the circle's box is only truncated.
        const int x = TruncView(c->centre.x() * z + 0.5) + m.origin.x();
        const int y = TruncView(c->centre.y() * z + 0.5) + m.origin.y();
        // GDI ends each line one pixel early; the painter's thin lines keep their last
        // pixel and its wide ones end at the line's end, so only those go one further.
        const int e = a + (pen->widthF() > 1 ? 1 : 0);
        painter.drawLine(QPoint(x - a, y), QPoint(x + e, y));
        painter.drawLine(QPoint(x, y - a), QPoint(x, y + e));
      }
      break;
    }
    case kArc: {
      const std::optional<Disc> c = GetCircle();
      if (!c) {
        DrawPolyline(painter, m, std::span<const QPoint>(entered.data(), size_t(n)));
        break;
      }
      const ArcSpan arc = ArcThrough(P(0), P(1), P(2), *c);
      const QRectF box = CircleBox(m, *c);
      constexpr double kDegrees = 180 / std::numbers::pi;
      // The painter's angles grow counter-clockwise on the screen, the image's clockwise.
      QPainterPath path;
      path.arcMoveTo(box, -arc.startAngle * kDegrees);
      path.arcTo(box, -arc.startAngle * kDegrees, -arc.sweep * kDegrees);
      // drawPath would otherwise fill the area between the arc and its chord.
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(path);
      break;
    }
    case kTwoCircles: {
      // Needs no second circle, so the first one appears while the second is still being entered.
      if (const std::optional<Disc> c = GetFirstCircle()) DrawCircle(painter, m, *c);
      if (n >= 4) {
        if (const std::optional<Disc> c = GetSecondCircle()) DrawCircle(painter, m, *c);
        // P(0) and P(3) are the two centres; when they coincide the line is left out.
        if (P(3) != P(0)) {
          const std::array<QPoint, 2> line{P(0), P(3)};
          DrawPolyline(painter, m, line);
        }
      }
      break;
    }
    case kTwoCircles3:
    case kHollowness: {
      // Up to two points can't fix a circle yet, so at most one segment is drawn.
      if (n <= 2) {
        polyline(0, n);
        break;
      }
      const std::optional<Disc> first = GetFirstCircle();
      if (first) DrawCircle(painter, m, *first);
      else polyline(0, 3);
      std::optional<Disc> second;
      // The second triple is fitted once all six points exist. Before that its points are joined:
      // with n = 5 that is one segment, with n = 3 or 4 nothing.
      if (n > 5) {
        second = GetSecondCircle();
        if (second) DrawCircle(painter, m, *second);
        else polyline(3, 3);
      } else {
        polyline(3, n - 3);
      }
      // The centre line needs both fits, and the hollowness form never draws it.
      if (subtype == kTwoCircles3 && first && second) {
        painter.drawLine(MapPointF(m, first->centre), MapPointF(m, second->centre));
      }
      break;
    }
    case kAnnulus:
    case kAnnulus3: {
      const std::optional<AnnulusShape> a = AnnulusForDrawing();
      if (!a) {
        // Before the fit exists the entered points keep the object visible.
        if (subtype == kAnnulus3 && n < 3) DrawPolyline(painter, m, std::span<const QPoint>(entered.data(), size_t(n)));
        break;
      }
      const auto disc = [&](double r) { return Disc{a->centre, r}; };
      // A ring needs both radii; with a single one there is just an outline, even if a fill is
      // set.
      if (bBrush != 0 && a->r1 && a->r2) {
        const double outer = std::max(*a->r1, *a->r2), inner = std::min(*a->r1, *a->r2);
        QPainterPath ring;
        // Under the odd-even rule a point inside both ellipses counts twice and stays unfilled,
        // which leaves the hole. Equal radii fill nothing.
        ring.setFillRule(Qt::OddEvenFill);
        ring.addEllipse(CircleBox(m, disc(outer)));
        ring.addEllipse(CircleBox(m, disc(inner)));
        painter.fillPath(ring, fill);
      }
      // The outlines come after the fill so that it can't cover them, and r1 comes last so that it
      // lies on top.
      if (a->r2) Outline(painter, m, disc(*a->r2));
      if (a->r1) Outline(painter, m, disc(*a->r1));
      break;
    }
    default: break;
  }
  // Restored first, so the label starts from the caller's pen and brush and not from the shape's.
  painter.restore();
  DrawLabel(painter, m, flags);
}

// ---- Labels.

uint32_t Circle::GetLabelAnchor(QPoint* out) const {
  // Finds the label's anchor for the subtype and returns a placement code. Unlike MapPoint,
  // neither helper adds the mapping's origin. For an unknown subtype the result is 0 and the
  // output point is left untouched.
  const ViewMapping m = CurrentMapping();
  // The label offset is in image pixels: it is added before scaling, so the label's distance from
  // the shape follows the zoom.
  const auto at = [&](int64_t x, int64_t y, uint32_t code) {
    *out = QPoint(ToInt(ScaleToView(x + labelOffset.x(), m)), ToInt(ScaleToView(y + labelOffset.y(), m)));
    return code;
  };
  // For centres with fractions: scaling comes before truncation, so 5.5 at zoom 2 gives 11 and not
  // 10.
  const auto atF = [&](QPointF c, uint32_t code) {
    const double z = ZoomOf(m);
    *out = QPoint(TruncView((labelOffset.x() + c.x()) * z), TruncView((labelOffset.y() + c.y()) * z));
    return code;
  };
  // Centres at 50 and 91 give 70.5, truncated to 70.
  const auto mid = [](double a, double b) { return int64_t(TruncView((a + b) * 0.5)); };
  switch (subtype) {
    case kCentrePoint:
    case kArc:
    case kHollowness: return at(P(0).x(), P(0).y(), 4);
    case kDiameter:
      if (labelpos == 1) return at(P(0).x(), P(0).y(), 4);
      // The sum is formed in 64 bits so that large coordinates can't overflow; the halving then
      // truncates, as in (10 + 21) / 2 = 15.
      return at((int64_t(P(0).x()) + P(1).x()) / 2, (int64_t(P(0).y()) + P(1).y()) / 2, 4);
    case kThreePoint: {
      if (labelpos == 1) return at(P(0).x(), P(0).y(), 4);
      if (const std::optional<Disc> c = GetCircle()) return atF(c->centre, 4);
      // Collinear points have no centre, so their average stands in for it.
      return at((int64_t(P(0).x()) + P(1).x() + P(2).x()) / 3, (int64_t(P(0).y()) + P(1).y() + P(2).y()) / 3, 4);
    }
    case kAnnulus: return at(P(0).x(), P(0).y(), 1);
    case kTwoCircles:
    case kTwoCircles3: {
      Disc a, b;
      // Until both circles exist the anchor is the image origin plus the label offset.
      if (!GetBothCircles(a, b)) return at(0, 0, 7);
      return at(mid(a.centre.x(), b.centre.x()), mid(a.centre.y(), b.centre.y()), 7);
    }
    case kAnnulus3:
      // Three points fix the shared centre; the fourth, which gives the other radius, isn't needed
      // for the anchor.
      if (EnteredCount() >= 3) {
        if (const std::optional<Disc> c = CircleThrough3(P(0), P(1), P(2))) return atF(c->centre, 1);
      }
      return at(0, 0, 1);
    default: return 0;
  }
}

// Builds the label text line by line. The bits of labelMix choose the items, but the order of the
// calls below sets the order of the lines. The base class adds its own part at the end, also when
// the subtype has contributed nothing.
bool Circle::GetLabelValueText(QString& text) const {
  const MeasurementState& st = Settings();
  const bool calibrated = IsCalibrated();
  enum Unit { kNone, kLength, kArea, kAngle };
  // Takes the value by copy because the unit is appended to it before the line is added.
  const auto add = [&](uint64_t bit, QString value, const char* key, Unit unit) {
    if ((labelMix & bit) == 0) return;
    if (unit == kLength) AppendLengthUnit(value, calibrated, st);
    if (unit == kArea) AppendAreaUnit(value, calibrated, st);
    if (unit == kAngle) AppendAngleUnit(value, st);
    AppendLabelLine(text, value, key);
  };
  // Tests the bit before formatting, so an item that isn't shown costs no computation, and a
  // formatter that returns false adds no line.
  const auto line = [&](uint64_t bit, bool (Mobj::*format)(QString&) const, const char* key, Unit unit) {
    QString v;
    if ((labelMix & bit) != 0 && (this->*format)(v)) add(bit, v, key, unit);
  };
  const auto intensity = [&]() {
    QString v;
    // The label reads the kept statistics and keeps what it computes.
    if ((labelMix & 0x80000) != 0 && const_cast<Circle*>(this)->FormatMeanIntensity(v, true)) {
      AppendLabelLine(text, v, "ids_meanintensity");
    }
  };
  const double s = PixelsPerUnit();
  constexpr double kPi = std::numbers::pi;
  switch (subtype) {
    case kCentrePoint:
    case kDiameter:
    case kThreePoint:
      line(0x200, &Mobj::FormatArea, "ids_sheet4", kArea);
      line(0x8, &Mobj::FormatLength, "ids_perimeter", kLength);
      line(0x80, &Mobj::FormatDiameter, "ids_sheet3", kLength);
      line(0x40, &Mobj::FormatRadius, "ids_radius", kLength);
      intensity();
      break;
    case kArc:
      line(0x4, &Mobj::FormatLength, "ids_sheet5", kLength);
      // The diameter item shows the diameter, under its own caption.
      line(0x80, &Mobj::FormatDiameter, "ids_sheet3", kLength);
      line(0x40, &Mobj::FormatRadius, "ids_radius", kLength);
      line(0x100, &Mobj::FormatAngle, "ids_angle", kAngle);
      break;
    case kAnnulus:
    case kAnnulus3: {
      const std::optional<AnnulusShape> a = AnnulusForDrawing();
      // Leaves the switch, not the function, so the base class text still follows.
      if (!a || !a->r1) break;
      // Plain values, not optionals: r2 is only read where it exists.
      const double r1 = *a->r1;
      const bool has2 = a->r2.has_value();
      const double r2 = a->r2.value_or(0);
      // Gives both values as a pair if the second radius exists, otherwise the first alone.
      const auto pairOr = [&](double factor, double v1, double v2) {
        return has2 ? FormatNumbers(ValueForm::kPair, factor * v1, factor * v2) : FormatNumber(factor * v1);
      };
      QString area;
      // A filled annulus has one area, the ring: radii 10 and 5 give 75 pi at one pixel per unit.
      // fabs is needed because r1 may be the smaller radius. Unfilled, the two disc areas are
      // listed separately.
      if (bBrush != 0) area = FormatNumber(kPi * (has2 ? std::fabs(r1 * r1 - r2 * r2) : r1 * r1) / (s * s));
      else area = pairOr(kPi / (s * s), r1 * r1, r2 * r2);
      add(0x200, area, "ids_sheet4", kArea);
      add(0x8, pairOr(2 * kPi, r1 / s, r2 / s), "ids_perimeter", kLength);
      add(0x80, pairOr(2, r1 / s, r2 / s), "ids_sheet3", kLength);
      add(0x40, pairOr(1, r1 / s, r2 / s), "ids_radius", kLength);
      intensity();
      break;
    }
    case kTwoCircles:
    case kTwoCircles3:
      line(0x10, &Mobj::FormatDistance, "ids_sheet9", kLength);
      intensity();
      break;
    case kHollowness: {
      QString v;
      // Hollowness is a ratio, so no length unit is added; the percent sign depends on the setting
      // alone.
      if ((labelMix & 0x20000) != 0 && FormatHollowness(v)) {
        if (st.defaults.DrawSize_Unit != 0) v += QLatin1Char('%');
        AppendLabelLine(text, v, "ids_hollowness");
      }
      break;
    }
    default: break;
  }
  return Mobj::GetLabelValueText(text);
}

// Checks the two value labels first and reports them as parts 1 and 2, then leaves the rest to the
// base class. Empty rectangles never match, and the right and bottom edges lie outside. A null
// part is accepted here.
bool Circle::HitTestLabel(QPoint view, int* part) const {
  for (int i = 0; i < 2; ++i) {
    const RectI& r = valueLabelRect[size_t(i)];
    if (r.right > r.left && r.bottom > r.top && view.x() >= r.left && view.x() < r.right && view.y() >= r.top &&
        view.y() < r.bottom) {
      if (part != nullptr) *part = i + 1;
      return true;
    }
  }
  return Mobj::HitTestLabel(view, part);
}

// Part 0 is the base class's label; parts 1 and 2 are the value labels, whose offsets are kept
// here and add up over successive moves.
void Circle::MoveLabel(QPoint offset, int part) {
  if (part == 0) {
    Mobj::MoveLabel(offset, 0);
    return;
  }
  if (part != 1 && part != 2) return;
  const RectI& r = valueLabelRect[size_t(part - 1)];
  const CLayerContainer* c = Container();
  // A label that has no rectangle yet can't be limited to the picture, so the move is dropped.
  if (r.right <= r.left || r.bottom <= r.top || c == nullptr) return;
  const ViewMapping m = c->Mapping();
  // The label rectangles are in view pixels, so the picture's corners are mapped there before the
  // two are compared.
  const QPoint tl = m.ToView(QPoint(c->imageRect.left, c->imageRect.top));
  const QPoint br = m.ToView(QPoint(c->imageRect.right, c->imageRect.bottom));
  if (!ClampOffsetToRect(offset, r, RectI{tl.x(), tl.y(), br.x(), br.y()})) return;
  valueLabelOffset[size_t(part - 1)] += offset;
  Invalidate();
}

// With empty rectangles HitTestLabel skips both value labels and MoveLabel ignores parts 1 and 2.
// The offsets are kept.
void Circle::ResetValueLabelRects() { valueLabelRect = {}; }

}  // namespace kestrix
