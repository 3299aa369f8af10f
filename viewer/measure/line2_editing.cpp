// The two-line object's drawing and its record.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "handles_hit_tests.h"
#include "line2_object.h"
#include "object_record.h"
#include "measurement_module.h"
#include "rect_object.h"
#include "shape_geometry.h"
#include "value_units.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Adds up to what WriteRecord puts after the base part: subtype and count (8), eight points (64),
// five pen fields (20), secondOffset (8) and optionFlags (4). A field added there has to be added
// here too, or GetRecordSize no longer matches the bytes written.
constexpr uint32_t kLine2TailBytes = 104;  // without the any-point list
// Two 32-bit integers, x then y, as ReadRecord takes them back.
constexpr size_t kLine2PointBytes = 8;

// Image point (doubles) to client pixels: times the zoom, + 0.5 truncated, + origin.
QPointF Line2ToView(const ViewMapping& m, QPointF p) {
  // A zero denominator counts as a zoom of 1 instead of being divided by.
  const double z = m.denominator != 0 ? double(m.numerator) / m.denominator : 1.0;
  const auto one = [z](double v, int origin) { return double(RoundHalfUp(v * z)) + origin; };
  return {one(p.x(), m.origin.x()), one(p.y(), m.origin.y())};
}

}  // namespace

// ---- Drawing.

void Line2::Draw(QPainter& painter, const ViewMapping& mapping, int flags) {
  // Without a style pen just the measured lines are skipped; construction lines and labels below
  // are still drawn.
  if (const std::optional<QPen> pen = CreatePen(mapping)) {
    painter.save();
    painter.setPen(*pen);
    const auto line = [&](QPointF a, QPointF b) { painter.drawLine(Line2ToView(mapping, a), Line2ToView(mapping, b)); };
    if (IsAnyPoint()) {
      if (pointList.size() >= 2) {
        // The first two entries are the reference line. Later entries are single points, from
        // which a parallel copy or a perpendicular to the reference is worked out here and not
        // stored.
        line(pointList[0], pointList[1]);
        for (size_t i = 2; i < pointList.size(); ++i) {
          if (subtype == kParallelAny) {
            const auto copy = ParallelCopy(pointList[0], pointList[1], pointList[i]);
            line(copy[0], copy[1]);
          } else {
            line(pointList[i], FootRounded(pointList[0], pointList[1], pointList[i]));
          }
        }
      }
    } else if (subtype == kParallel3) {
      // The second line is never stored for this kind: it is the first line's copy through
      // points[2], computed again by HitTest in the same way.
      if (pointCount >= 2) line(points[0], points[1]);
      if (pointCount >= 3) {
        const auto copy = ParallelCopy(points[0], points[1], points[2]);
        line(copy[0], copy[1]);
      }
    } else if (pointCount >= 2) {
      const int n = std::min(pointCount, subtype == kParallel4 ? 8 : 4);
      // Two points give 1 segment, four give 2 and eight give 4. With an odd count the last point
      // has no partner yet and is left out: five points give 3 / 2 + 1 = 2.
      int segments = (n - 2) / 2 + 1;
      if (n == 3 && subtype != kVertical3P) segments = 1;
      for (int i = 0; i < segments; ++i) line(points[size_t(2 * i)], points[size_t(2 * i + 1)]);
      // While the third point is still being placed, points[3] already holds its foot although
      // pointCount is 3, so the perpendicular has to be drawn apart from the loop. Nothing is
      // drawn when the two coincide.
      if (n == 3 && subtype == kVertical3P && points[3] != points[2]) line(points[2], points[3]);
    }
    painter.restore();
  }
  // DrawConstruction switches pens as it goes and does not put the old one back, hence this save
  // and restore around it.
  painter.save();
  DrawConstruction(painter, mapping);
  painter.restore();
  DrawLabel(painter, mapping, flags);
}

namespace {

// Whether X lies beyond the segment P-Q along x (along y for an upright segment).
bool OutsideSegment(QPointF x, QPointF p, QPointF q) {
  if (std::fabs(p.x() - q.x()) < 2.220446049250313e-16) return (q.y() - x.y() >= 0) != (x.y() - p.y() >= 0);
  return (q.x() - x.x() >= 0) != (x.x() - p.x() >= 0);
}

// The end of P-Q nearer to X (P on a tie).
QPointF NearerEnd(QPointF x, QPointF p, QPointF q) {
  // Squared distances compare the same way as true ones, so no root is needed.
  const auto d = [x](QPointF e) { return (e.x() - x.x()) * (e.x() - x.x()) + (e.y() - x.y()) * (e.y() - x.y()); };
  return d(q) < d(p) ? q : p;
}

}  // namespace

// Adds what explains the measurement: centre lines, extensions, perpendiculars and dimension
// lines. Most of it hangs on the auxiliary pen, but the kParallel3 connection and the per-point
// labels are drawn without it.
void Line2::DrawConstruction(QPainter& painter, const ViewMapping& mapping) {
  const auto line = [&](QPointF a, QPointF b) { painter.drawLine(Line2ToView(mapping, a), Line2ToView(mapping, b)); };
  // The extension from X to the segment when X lies beyond it.
  const auto extend = [&](QPointF x, QPointF p, QPointF q) {
    if (OutsideSegment(x, p, q)) line(x, NearerEnd(x, p, q));
  };
  // An empty pen stands for "auxiliary lines off" in the rest of the method, whether the switch is
  // zero or no pen could be made.
  const std::optional<QPen> aux = blogpenx != 0 ? CreateScaledPen(logpenx, mapping) : std::nullopt;
  const int n = std::clamp(pointCount, 0, 8);
  if (aux) {
    painter.setPen(*aux);
    if (subtype == kParallel4 && n > 3) {
      const auto first = CentreLine(points[0], points[1], points[2], points[3]);
      line(first[0], first[1]);
      if (n == 8) {
        const auto second = CentreLine(points[4], points[5], points[6], points[7]);
        line(second[0], second[1]);
      }
    }
    // Both lines are carried on to their crossing, but just where the crossing lies beyond the
    // drawn end.
    if (const std::optional<QPointF> i = GetIntersection()) {
      extend(*i, points[0], points[1]);
      extend(*i, points[2], points[3]);
    }
    // With three points and the foot still on points[2] there is no perpendicular to explain yet,
    // so the block waits until they part.
    if (subtype == kVertical3P && n >= 3 && !(n == 3 && points[3] == points[2])) {
      extend(points[3], points[0], points[1]);
      const QPoint p0 = points[0], p1 = points[1], p2 = points[2];
      // Half the reference line as a vector. Laid off both ways from p2 it draws a parallel of
      // about the reference's length, centred on p2. The upright and level cases divide whole
      // numbers: a y difference of 5 gives 2, so that parallel is 4 long, while a sloping line
      // keeps its halves.
      std::optional<QPointF> half;
      if (p0.x() == p1.x()) {
        half = QPointF(0, (int64_t(p1.y()) - p0.y()) / 2);
      } else if (p0.y() == p1.y()) {
        half = QPointF((int64_t(p1.x()) - p0.x()) / 2, 0);
      } else {
        half = (QPointF(p1) - QPointF(p0)) * 0.5;
      }
      line(p2, QPointF(p2) + *half);
      line(p2, QPointF(p2) - *half);
    }
  }
  // This connection belongs to the measurement itself, so it uses the object's own pen and does
  // not depend on blogpenx. A dotted pen made from the same style extends the reference line when
  // the foot falls beyond it.
  if (subtype == kParallel3 && pointCount == 3) {
    const QPoint foot = FootRounded(points[0], points[1], points[2]);
    if (const std::optional<QPen> pen = CreatePen(mapping)) {
      painter.setPen(*pen);
      line(points[2], foot);
    }
    if (const std::optional<QPen> dotted = CreateScaledDotPen(logpen, mapping)) {
      painter.setPen(*dotted);
      extend(foot, points[0], points[1]);
    }
  }
  double distance = 0;
  // The distance value is not used here; the call tests whether there is a distance to show before
  // the dimension line is drawn.
  if (aux && (subtype == kParallel2 || subtype == kParallel4) && GetDistance(&distance)) {
    if (const std::optional<DimensionLine> d = GetDimensionLine()) {
      painter.setPen(*aux);
      line(d->c, d->d);
      extend(d->d, d->second[0], d->second[1]);
      // The end d is checked against the second line in any case. The end c is checked against the
      // first line just when the dimension line has been slid, since it may then have left that
      // segment.
      if (d->slid) extend(d->c, d->first[0], d->first[1]);
    }
  }
  const bool perPointLabels = (labelMix & kLabelPointDistances) != 0;
  if (IsAnyPoint() && (aux || perPointLabels)) {
    // The label bit alone is enough to enter this loop, so labels can appear without auxiliary
    // lines and the other way round.
    const bool labels = perPointLabels && ShowsLabel();
    for (int i = 0; i < GetSegmentCount(); ++i) {
      double value = 0;
      if (!GetSegmentLength(i, value)) continue;
      // Segment i belongs to list entry i + 2, because entries 0 and 1 are the reference line:
      // segment 0 measures pointList[2].
      const QPoint c = pointList[size_t(i) + 2];
      const std::array<QPointF, 2> reference = ReferenceLineOf(i);
      // The reference ends may be fractional, while FootRounded is given whole pixels, so they are
      // rounded first.
      const QPoint d = FootRounded(QPoint(RoundHalfUp(reference[0].x()), RoundHalfUp(reference[0].y())),
                                   QPoint(RoundHalfUp(reference[1].x()), RoundHalfUp(reference[1].y())), c);
      if (aux) {
        painter.setPen(*aux);
        // For kVerticalAny this stretch is already drawn by Draw as the measured line itself; for
        // kParallelAny it is an aid and is drawn here.
        if (subtype == kParallelAny) line(c, d);
        extend(d, reference[0], reference[1]);
      }
      if (labels) {
        // A parallel's label sits halfway between the point and its foot, a perpendicular's at the
        // point.
        const QPointF at = subtype == kParallelAny ? (QPointF(c) + QPointF(d)) * 0.5 : QPointF(c);
        // labelOffset is in image units and is scaled with the position; the origin is then taken
        // off again. With zoom 2, origin 100, position 10 and offset 3, the view x is 126 and 26
        // is passed on.
        const QPointF view = Line2ToView(mapping, at + QPointF(labelOffset)) - QPointF(mapping.origin);
        DrawTextLabel(painter, mapping, view.toPoint(), 7, LengthText(value), false);
      }
    }
  }
}

// ---- Labels.

QString Line2::LengthText(double value) const {
  QString text = FormatNumber(value);
  AppendLengthUnit(text, IsCalibrated(), Settings());
  return text;
}

// Combines two independent choices: name off gives the bare value or nothing, name on without a
// value gives the name, and both give "name=value".
QString Line2::NamedValue(const std::optional<double>& value) const {
  const QString text = value ? LengthText(*value) : QString();
  if ((labelMix & kLabelName) == 0) return text;
  if (text.isEmpty()) return GetName();
  // Both texts go in through one arg call, so a name that happens to contain "%2" is not filled in
  // with the value, as it would be by two chained calls.
  return QStringLiteral("%1=%2").arg(GetName(), text);
}

// The smallest number of points at which a kind has something to label. kVertical4P needs just two
// because its label hangs on points[0]; the any-point kinds need the reference line and one
// further point.
bool Line2::HasValueLabel() const {
  switch (subtype) {
    case kParallel2:
    case kProfileDegree:
    case kFlatnessRatio: return pointCount >= 4;
    case kParallel4: return pointCount >= 8;
    case kVertical3P: return pointCount >= 3;
    case kVertical4P: return pointCount >= 2;
    case kParallel3: return pointCount == 3;
    default: return pointList.size() >= 3;
  }
}

// These kinds gather their values as lines of one text in GetLabelValueText. DrawValueLabels has
// no case for them and draws nothing, so a new kind has to be placed in one scheme or the other.
bool Line2::UsesSingleLabel() const {
  return subtype == kProfileDegree || subtype == kFlatnessRatio || IsAnyPoint();
}

// Appends this object's own lines first and leaves the common ones to the base class, which fixes
// the order in the label.
bool Line2::GetLabelValueText(QString& text) const {
  QString value;
  if (subtype == kFlatnessRatio && (labelMix & kLabelFlatness) != 0 && FormatLengthRatio(value)) {
    AppendLabelLine(text, value, "ids_fratio");
  }
  if (subtype == kProfileDegree && (labelMix & kLabelProfileDegree) != 0 && FormatLengthDifference(value)) {
    if (Settings().defaults.DrawSize_Unit != 0) value += QLatin1Char('%');
    AppendLabelLine(text, value, "ids_pdegree");
  }
  if (IsAnyPoint()) {
    double v = 0;
    if ((labelMix & kLabelLength) != 0 && GetLength(&v)) AppendLabelLine(text, LengthText(v), "ids_sheet5");
    if ((labelMix & kLabelTotalDistance) != 0) {
      // An unavailable total is passed on as empty text, whereas the length and mean lines are
      // left out altogether when they have no value.
      AppendLabelLine(text, GetDistance(&v) ? LengthText(v) : QString(), "ids_ttldistance");
    }
    if ((labelMix & kLabelMeanDistance) != 0 && GetMeanSegmentLength(&v)) {
      AppendLabelLine(text, LengthText(v), "ids_avgdistance");
    }
  }
  return Mobj::GetLabelValueText(text);
}

// With layoutOnly set the label boxes are stored in labelRect and secondLabelRect, which
// HitTestLabel and MoveLabel read later. A plain drawing pass leaves the stored boxes as they are.
void Line2::DrawValueLabels(QPainter& painter, const ViewMapping& mapping, int layoutOnly, int) {
  const auto view = [&](QPointF image) {
    return (Line2ToView(mapping, image + QPointF(labelOffset)) - QPointF(mapping.origin)).toPoint();
  };
  const auto draw = [&](QPointF at, uint32_t code, const QString& text) {
    return DrawTextLabel(painter, mapping, view(at), code, text, layoutOnly != 0);
  };
  std::optional<double> value;
  double v = 0;
  switch (subtype) {
    case kParallel2:
    case kParallel4:
    case kParallel3: {
      // The value stays empty when its label bit is off or no distance exists; the name can still
      // be drawn through NamedValue.
      if ((labelMix & kLabelDistance) != 0 && GetDistance(&v)) value = v;
      QPointF at;
      if (subtype == kParallel3) {
        if (pointCount != 3) return;
        // Midway between the third point and its foot, which is the middle of the connecting line
        // DrawConstruction draws.
        at = (QPointF(points[2]) + QPointF(FootRounded(points[0], points[1], points[2]))) * 0.5;
      } else if (const std::optional<DimensionLine> d = GetDimensionLine()) {
        // The label follows the dimension line, so sliding that line takes the label with it.
        // Without a dimension line there is no place to put one.
        at = (d->c + QPointF(d->d)) * 0.5;
      } else {
        return;
      }
      const RectI box = draw(at, 7, NamedValue(value));
      if (layoutOnly) labelRect = box;
      return;
    }
    case kVertical4P:
    case kVertical3P: {
      if ((labelMix & kLabelLength) != 0 && GetLength(&v)) value = v;
      // kVertical3P is labelled in the middle of its perpendicular, from sums in 64 bits that
      // cannot overflow and halves that drop the fraction: x values 5 and 8 give 6. The four-point
      // kind is labelled at its first point.
      const QPointF at = subtype == kVertical3P
                             ? QPointF((int64_t(points[2].x()) + points[3].x()) / 2, (int64_t(points[2].y()) + points[3].y()) / 2)
                             : QPointF(points[0]);
      const RectI box = draw(at, subtype == kVertical3P ? 7 : 4, NamedValue(value));
      if (layoutOnly) labelRect = box;
      if ((labelMix & kLabelLength) != 0 && GetSecondLength(&v)) {
        // The view helper adds labelOffset to whatever it gets, so it is subtracted here
        // beforehand. The second label then stands at points[2] + secondOffset and does not move
        // along with the first.
        const QPointF second = QPointF(points[2]) + QPointF(secondOffset) - QPointF(labelOffset);
        const RectI secondBox = draw(second, 4, LengthText(v));
        if (layoutOnly) secondLabelRect = secondBox;
      }
      return;
    }
    default: return;
  }
}

// ---- Property rows.

namespace {

// The measured values changed with the option (the list shows them again).
constexpr int kLine2ValuesChangedEvent = 20;

// The line number is 1-based and follows the translated caption, as in ".2" for the second line.
QString LinePointName(const char* key, int line) { return QStringLiteral("%1.%2").arg(xlate_qstring(key)).arg(line); }

}  // namespace

// The mode bits are tested independently, so one call can fill several groups. The row numbers 12
// to 15, 34 and 38 used here come back in ApplyPropertyEdit as row.kind and must stay the same in
// both.
bool Line2::BuildProperties(CPropertySet& set, bool useCachedValues) {
  const TypeDefaults& style = StyleDefaults();
  const TypeDefaults& auxiliary = AuxiliaryDefaults();
  // The kinds left out here get no auxiliary pen rows, whatever their record holds in blogpenx and
  // logpenx.
  const bool withAuxiliary = subtype != kParallel3 && subtype != kProfileDegree && subtype != kFlatnessRatio;
  if (set.mode & CPropertySet::kAppearance) {
    AddNameRow(set);
    AddLabelItemsRow(set);
    set.AddIntPairRow(38, int32_t(labelColor), int32_t(Settings().defaults.Label_Color));
    AddStyleRows(set, style.penColor);
    if (withAuxiliary) {
      set.AddIntRow(12, blogpenx != 0 ? 1 : 0);
      set.AddIntRangeRow(13, logpenx.lopnWidthX, 0, 8);
      set.AddIntPairRow(14, int32_t(logpenx.lopnColor), int32_t(auxiliary.auxPenColor));
      set.AddIntRangeRow(15, int(logpenx.lopnStyle), 0, 4);
      if (subtype == kParallelAny) set.AddIntRow(34, (optionFlags & kCumulative) != 0 ? 1 : 0);
    }
  }
  if (set.mode & CPropertySet::kResults) {
    const QString na = xlate_qstring("ids_na");
    // kParallel4 adds nothing in this switch; its distance row follows below together with that of
    // kParallel2.
    switch (subtype) {
      case kVertical4P:
        AddLengthRow(set, xlate_qstring("ids_sheet5"));
        if (const std::optional<QPointF> i = GetIntersection()) {
          const double at[2] = {i->x(), i->y()};
          AddPointRowCalibrated(set, xlate_qstring("ids_foot"), at);
        }
        break;
      case kParallel3: AddDistanceRow(set, xlate_qstring("ids_sheet9")); break;
      case kVerticalAny:
        AddLengthRow(set, xlate_qstring("ids_sheet5"));
        AddDistanceRow(set, xlate_qstring("ids_ttldistance"));
        break;
      case kParallelAny: AddDistanceRow(set, xlate_qstring("ids_ttldistance")); break;
      case kParallel4: break;
      default: AddLengthRow(set, xlate_qstring("ids_sheet5")); break;
    }
    QString value;
    // A ratio that cannot be computed still gets its row, with the translated "not available" text
    // as its value.
    if (subtype == kFlatnessRatio) set.AddNameValueRow(xlate_qstring("ids_fratio"), FormatLengthRatio(value) ? value : na, 27);
    if (subtype == kProfileDegree) {
      set.AddNameValueRow(xlate_qstring("ids_pdegree"), FormatLengthDifference(value) ? value : na, 25);
    }
    if (subtype == kParallel2 || subtype == kParallel4) AddDistanceRow(set, xlate_qstring("ids_sheet9"));
    if (IsAnyPoint()) {
      AddMeanSegmentLengthRow(set, xlate_qstring("ids_avgdistance"));
      AddLengthDeviationRow(set);
      set.AddObjectRow(this, xlate_qstring("ids_segdistance"), 15);
    }
    if (subtype != kProfileDegree && subtype != kFlatnessRatio) {
      AddAngleRows(set);
      if ((subtype == kVertical4P || subtype == kVertical3P) && pointCount == 4) {
        // Image y grows downwards, so the sign is turned to make a rising line positive: from (0,
        // 10) to (10, 0) the result is -(10 / -10) = 1. An upright line has no slope and returns
        // nothing.
        const auto slope = [&](QPoint a, QPoint b) -> std::optional<double> {
          if (a.x() == b.x()) return std::nullopt;
          return -(double(a.y()) - b.y()) / (double(a.x()) - b.x());
        };
        const std::optional<double> first = slope(points[0], points[1]), second = slope(points[2], points[3]);
        const QString text = (first ? FormatNumber(*first) + QStringLiteral(", ") : QStringLiteral("NA, ")) +
                             (second ? FormatNumber(*second) : na);
        set.AddNameValueRow(xlate_qstring("ids_slope"), text, 3);
      } else if (IsAnyPoint() ? pointList.size() >= 2 : pointCount >= 2) {
        const QPoint a = IsAnyPoint() ? pointList[0] : points[0], b = IsAnyPoint() ? pointList[1] : points[1];
        AddSlopeRow(set, int(int64_t(a.x()) - b.x()), int(int64_t(a.y()) - b.y()));
      }
    }
    Mobj::BuildProperties(set, useCachedValues);
  }
  if (set.mode & CPropertySet::kCoordinates) {
    if (IsAnyPoint()) {
      for (size_t i = 0; i < pointList.size(); ++i) set.AddCoordinateRow(PointName(int(i) + 1), pointList[i]);
    } else if (subtype == kParallel4) {
      for (int line = 0; 2 * line + 1 < std::clamp(pointCount, 0, 8); ++line) {
        set.AddCoordinateRow(LinePointName("ids_sheet7", line + 1), points[size_t(2 * line)]);
        set.AddCoordinateRow(LinePointName("ids_sheet8", line + 1), points[size_t(2 * line + 1)]);
      }
    } else {
      for (int i = 0; i < std::clamp(pointCount, 0, 4); ++i) {
        const QString caption = i == 3 && subtype == kVertical3P ? xlate_qstring("ids_foot")
                                                                 : LinePointName(i % 2 == 0 ? "ids_sheet7" : "ids_sheet8", i / 2 + 1);
        set.AddCoordinateRow(caption, points[size_t(i)]);
      }
    }
  }
  return true;
}

// Returns true when the row has been dealt with, even if the value was already the same, and false
// for rows this class does not know. The shared style rows are offered to ApplyStyleEdit before
// the switch below sees them.
bool Line2::ApplyPropertyEdit(const CPropertyRow& row) {
  if (row.kind == 17) return ApplyLabelItemsEdit(row);
  if (ApplyStyleEdit(row)) return true;
  if (row.kind == 38) return ApplyLabelColourEdit(row);
  // Repaints and notifies just on a real change. The second event is for options that alter
  // measured values and not merely the look.
  const auto end = [this](bool changed, bool valuesChanged) {
    if (changed) {
      Invalidate();
      NotifyStyleChanged(kStyleChangedEvent);
      if (valuesChanged) NotifyStyleChanged(kLine2ValuesChangedEvent);
    }
    return true;
  };
  const auto assign = [](auto& field, auto value) {
    // The type of field + 0 is a plain value, while decltype(field) would be a reference here.
    // Comparing and storing go through the same conversion, so the flag tells exactly whether the
    // stored value changed.
    const bool changed = field != decltype(field + 0)(value);
    field = decltype(field + 0)(value);
    return changed;
  };
  switch (row.kind) {
    case 28:
      if (subtype == kParallel2 || subtype == kParallel4 || IsAnyPoint()) return ApplyLabelPosEdit(row);
      return false;
    case 12: return end(assign(blogpenx, row.value != 0 ? 1 : 0), false);
    case 13: return end(assign(logpenx.lopnWidthX, row.value), false);
    case 14: return end(assign(logpenx.lopnColor, uint32_t(row.value)), false);
    case 15: return end(assign(logpenx.lopnStyle, uint32_t(row.value)), false);
    case 34: {
      // The other kinds accept the row and ignore it, so it does not count as unknown.
      if (subtype != kParallelAny) return true;
      // Replaces the one bit and keeps the other option flags. Distances depend on it, hence the
      // values-changed event.
      const int32_t flags = row.value != 0 ? (optionFlags | kCumulative) : (optionFlags & ~kCumulative);
      return end(assign(optionFlags, flags), true);
    }
    default: return false;
  }
}

// The whole array is shifted whatever pointCount says, so a foot held in points[3] before the
// count reaches 4 moves with its line.
void Line2::ShiftOrigin(int dx, int dy) {
  const auto shift = [dx, dy](QPoint& p) { p = QPoint(MinusOrigin(p.x(), dx), MinusOrigin(p.y(), dy)); };
  std::for_each(points.begin(), points.end(), shift);
  std::for_each(pointList.begin(), pointList.end(), shift);
}

// ---- Record.

uint32_t Line2::GetRecordSize() const {
  // The list takes a 4-byte length and 8 bytes per point: five points add 44 bytes. Kinds with
  // fixed points add nothing, as WriteRecord writes no length for them either.
  const uint32_t list = IsAnyPoint() ? uint32_t(4 + kLine2PointBytes * pointList.size()) : 0;
  return GetBaseRecordSize() + kLine2TailBytes + list;
}

// The order of these calls is the file format, and ReadRecord takes the fields back in the same
// order. optionFlags comes after the variable list, so it has no fixed offset from the end of the
// base part.
bool Line2::WriteRecord(RecordWriter& out, int dx, int dy) const {
  WriteBase(out, dx, dy, GetKind());
  out.I32(subtype);
  out.I32(pointCount);
  // The full array is written even when fewer points are in use, which keeps the tail at a
  // constant size.
  WritePoints(out, points, dx, dy, false);
  out.I32(blogpenx);
  out.U32(logpenx.lopnStyle);
  out.I32(logpenx.lopnWidthX);
  out.I32(logpenx.lopnWidthY);
  out.U32(logpenx.lopnColor);
  out.I32(secondOffset.x());
  out.I32(secondOffset.y());
  if (IsAnyPoint()) {
    out.U32(uint32_t(pointList.size()));
    WritePoints(out, pointList, dx, dy, false);
  }
  out.I32(optionFlags);
  return true;
}

// Fields joined the record over time: below version 2 there are four points and no pen, from 4 on
// secondOffset and the point list follow, from 18 on optionFlags. Fields a version lacks keep
// their present value unless reset here. After a false return, whatever was read before the
// failure stays in the object.
bool Line2::ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version) {
  if (!Mobj::ReadRecord(body, recordSize, version)) return false;
  const auto readPoints = [&body](std::span<QPoint> to) {
    for (QPoint& p : to) {
      int32_t x = 0, y = 0;
      if (!body.I32(x) || !body.I32(y)) return false;
      p = QPoint(x, y);
    }
    return true;
  };
  int32_t st = 0;
  // The subtype is checked before it is stored, since the limits and the list below are chosen by
  // it.
  if (!body.I32(st) || KindOfSubtype(st) < 0) return false;
  subtype = st;
  // A count the form cannot hold would index past the points.
  if (!body.I32(pointCount) || pointCount < 0 || pointCount > (subtype == kParallel4 ? 8 : 4)) return false;
  if (!readPoints(std::span(points).first(4))) return false;
  // Cleared for every version, so an object read from a record without a list does not keep points
  // from before.
  pointList.clear();
  if (version >= 2) {
    if (!readPoints(std::span(points).last(4)) || !body.I32(blogpenx) || !body.U32(logpenx.lopnStyle) ||
        !body.I32(logpenx.lopnWidthX) || !body.I32(logpenx.lopnWidthY) || !body.U32(logpenx.lopnColor)) {
      return false;
    }
  } else {
    // The record has just four points; the upper half is zeroed so that no earlier points remain
    // in it.
    std::fill(points.begin() + 4, points.end(), QPoint(0, 0));
  }
  if (version >= 4) {
    int32_t x = 0, y = 0;
    if (!body.I32(x) || !body.I32(y)) return false;
    secondOffset = QPoint(x, y);
    if (IsAnyPoint()) {
      uint32_t n = 0;
      // The length is outside input: its points must be in the record before any
      // room is made for them.
      if (!body.U32(n) || n > body.remaining() / kLine2PointBytes) return false;
      // The limit divides the bytes left instead of multiplying n, so a huge n cannot wrap round:
      // 20 bytes left allow at most 2 points.
      pointList.resize(n);
      if (!readPoints(pointList)) return false;
    }
  }
  if (version >= 18 && !body.I32(optionFlags)) return false;
  return true;
}

}  // namespace kestrix

// ---- Creation and editing.

namespace kestrix {

namespace {

// The other end of the same line: 0 and 1 belong together, 2 and 3, and so on up to 6 and 7.
int Line2Partner(int n) { return n % 2 == 0 ? n + 1 : n - 1; }

// The final event counts as a change even without movement, so that Redraw runs once more with the
// final flags after tracking.
bool TrackedPointChanged(QPoint before, QPoint after, uint32_t keyFlags) { return before != after || (keyFlags & kKeyFinal) != 0; }

// Keeps the offset such that every point stays in `r`; true when something is left.
bool ClampLine2Offset(QPoint& offset, const std::vector<QPoint>& moved, const RectI& r) {
  // Starts without bounds and narrows them point by point, in 64 bits so that the differences
  // cannot overflow. With a range of 0 to 100 and points at x 40 and 90, the offset may go from
  // -40 to 10, so 25 becomes 10.
  int64_t loX = INT64_MIN, hiX = INT64_MAX, loY = INT64_MIN, hiY = INT64_MAX;
  for (const QPoint& p : moved) {
    loX = std::max<int64_t>(loX, int64_t(r.left) - p.x());
    hiX = std::min<int64_t>(hiX, int64_t(r.right) - p.x());
    loY = std::max<int64_t>(loY, int64_t(r.top) - p.y());
    hiY = std::min<int64_t>(hiY, int64_t(r.bottom) - p.y());
  }
  if (!moved.empty()) {
    // Points spread wider than the rectangle would make the lower bound exceed the upper one,
    // which std::clamp does not allow. Taking the smaller of the two then settles on the upper
    // bound.
    offset.setX(int(std::clamp<int64_t>(offset.x(), std::min(loX, hiX), hiX)));
    offset.setY(int(std::clamp<int64_t>(offset.y(), std::min(loY, hiY), hiY)));
  }
  return !offset.isNull();
}

bool PointInRect(QPoint p, const RectI& r) {
  // Right and bottom edges are inside here, unlike in the label test of HitTestLabel.
  return p.x() >= r.left && p.x() <= r.right && p.y() >= r.top && p.y() <= r.bottom;
}

}  // namespace

void Line2::Redraw(uint32_t keyFlags) {
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

void Line2::RecomputeFoot() {
  // Does nothing for other kinds or before the fourth point counts, so movers may call it without
  // asking. At three points AddPoint and TrackPoint set the foot themselves.
  if (subtype == kVertical3P && pointCount == 4) points[3] = FootTruncated(points[0], points[1], points[2]);
}

// Restores the parallel or right angle after one end was moved, by adjusting that same end against
// a reference line; its partner and the reference are only read.
void Line2::Constrain(int moved) {
  const int partner = Line2Partner(moved);
  switch (subtype) {
    case kParallel2:
    case kVertical4P: {
      if (pointCount != 4 || moved > 3) return;
      const int other = moved < 2 ? 2 : 0;  // first point of the reference line
      QPoint& p = points[size_t(moved)];
      if (subtype == kParallel2) {
        ProjectParallel(p, points[size_t(partner)], points[size_t(other)], points[size_t(other + 1)]);
      } else {
        ProjectPerpendicular(p, points[size_t(partner)], points[size_t(other)], points[size_t(other + 1)]);
      }
      return;
    }
    case kParallel4: {
      if (moved > 7) return;
      const int reference = moved < 2 ? 2 : 0;
      ProjectParallel(points[size_t(moved)], points[size_t(partner)], points[size_t(reference)],
                      points[size_t(reference + 1)]);
      return;
    }
    case kVertical3P: RecomputeFoot(); return;
    default: return;
  }
}

// The last point in the array is still following the cursor. A click fixes it and starts the next
// one on the same spot, so the count runs one ahead of the clicks. Returns true while further
// points are wanted; the any-point kinds never say they are finished once started.
bool Line2::AddPoint(QPoint click, uint32_t keyFlags) {
  if (IsAnyPoint()) {
    if (pointList.empty()) return false;
    if (pointList.size() == 2) {
      // Ctrl makes the reference line level and Shift makes it upright. Later points take no such
      // lock.
      if (keyFlags & kKeyControl) click.setY(pointList[0].y());
      if (keyFlags & kKeyShift) click.setX(pointList[0].x());
      pointList[1] = click;
    }
    pointList.push_back(click);
    Redraw(kKeyFinal);
    return true;
  }
  if (pointCount == 2) {
    if (keyFlags & kKeyControl) click.setY(points[0].y());
    if (keyFlags & kKeyShift) click.setX(points[0].x());
  }
  bool more = true;
  if (subtype == kParallel4) {
    const int n = pointCount;
    if (n >= 8 || n < 1) {
      more = false;
    } else {
      points[size_t(n - 1)] = click;
      // The next point starts where this one was fixed, ready for TrackPoint to move.
      points[size_t(n)] = click;
      pointCount = n + 1;
      if (n == 3 || n == 4) ProjectParallel(points[3], points[2], points[0], points[1]);
      if (n == 5 || n == 6) ProjectParallel(points[5], points[4], points[0], points[1]);
    }
    // Reached by two clicks: the seventh point's, which starts the eighth and still returns true,
    // and the eighth's own, which ends the object.
    if (pointCount == 8) {
      points[7] = click;
      ProjectParallel(points[7], points[6], points[0], points[1]);
    }
  } else if (pointCount == 2) {
    points[1] = points[2] = click;
    pointCount = 3;
    // The foot is kept in points[3] from now on, ahead of the count, so that it can be shown
    // during tracking.
    if (subtype == kVertical3P) points[3] = FootTruncated(points[0], click, click);
  } else if (pointCount == 3) {
    points[2] = click;
    if (subtype == kParallel3) {
      more = false;
    } else {
      points[3] = click;
      // For kVertical3P the fourth point is not clicked but derived, so raising the count to 4
      // both admits the foot and ends the object.
      pointCount = 4;
      if (subtype == kVertical3P) {
        RecomputeFoot();
        more = false;
      }
    }
  } else if (pointCount == 4) {
    points[3] = click;
    if (subtype == kParallel2) ProjectParallel(points[3], points[2], points[0], points[1]);
    if (subtype == kVertical4P) ProjectPerpendicular(points[3], points[2], points[0], points[1]);
    more = false;
  } else {
    return false;
  }
  Redraw(kKeyFinal);
  return more;
}

void Line2::TrackPoint(QPoint p, uint32_t keyFlags) {
  if (IsAnyPoint()) {
    if (pointList.empty()) return;
    if (!TrackedPointChanged(pointList.back(), p, keyFlags)) return;
    pointList.back() = p;
    Redraw(keyFlags);
    return;
  }
  const int n = pointCount;
  // Keeps n - 1 within the points and ignores moves before the first click has set up a line.
  if (n < 2 || n > (subtype == kParallel4 ? 8 : 4)) return;
  if (n == 2) {
    if (keyFlags & kKeyControl) p.setY(points[0].y());
    if (keyFlags & kKeyShift) p.setX(points[0].x());
  }
  if ((subtype == kVertical3P || subtype == kParallel3) && n == 3) {
    if (!TrackedPointChanged(points[2], p, keyFlags)) return;
    points[2] = p;
    if (subtype == kVertical3P) points[3] = FootTruncated(points[0], points[1], points[2]);
  } else if (subtype == kParallel4) {
    if (!TrackedPointChanged(points[size_t(n - 1)], p, keyFlags)) return;
    points[size_t(n - 1)] = p;
    if (n % 2 == 0 && n >= 4) ProjectParallel(points[size_t(n - 1)], points[size_t(n - 2)], points[0], points[1]);
  } else if (n == 2 || (n == 4 && subtype != kVertical3P)) {
    if (!TrackedPointChanged(points[size_t(n - 1)], p, keyFlags)) return;
    points[size_t(n - 1)] = p;
    if (n == 4 && subtype == kParallel2) ProjectParallel(points[3], points[2], points[0], points[1]);
    if (n == 4 && subtype == kVertical4P) ProjectPerpendicular(points[3], points[2], points[0], points[1]);
  } else {
    // A four-point kind with three points is waiting for the click that places points[2], so moves
    // change nothing.
    return;
  }
  Redraw(keyFlags);
}

void Line2::BeginHandleDrag(int handle, uint32_t keyFlags) {
  // A snapshot never outlives its drag, nor serves another object.
  dragSnapshot_.reset();
  // The any-point kinds need no snapshot: moving one of their handles rewrites no other stored
  // point.
  if ((keyFlags & kKeyControl) != 0 && !IsAnyPoint()) dragSnapshot_ = DragSnapshot{handle, points};
}

// Handles are numbered from 1, points from 0. Without Ctrl the moved end gives way to keep the
// angle; with Ctrl it goes where it is put and the other lines turn to follow.
void Line2::MoveHandle(int handle, QPoint image, uint32_t keyFlags) {
  const QPoint p = ClampToImage(*this, image);
  const bool ctrl = (keyFlags & kKeyControl) != 0;
  if (IsAnyPoint()) {
    if (handle < 1 || size_t(handle) > pointList.size()) return;
    QPoint target = p;
    if (handle <= 2) {
      const QPoint other = pointList[handle == 1 ? 1 : 0];
      if (ctrl) {
        target.setY(other.y());
      } else if (keyFlags & kKeyShift) {
        target.setX(other.x());
      }
    }
    if (pointList[size_t(handle - 1)] == target) return;
    pointList[size_t(handle - 1)] = target;
    Redraw(keyFlags);
    return;
  }
  if (handle < 1 || handle > std::min(pointCount, subtype == kParallel4 ? 8 : 4)) return;
  const int i = handle - 1;
  if (points[size_t(i)] == p) return;
  // A Ctrl move without a snapshot of this drag (Ctrl pressed while moving) takes its
  // snapshot now, from this object.
  if (ctrl && (!dragSnapshot_ || dragSnapshot_->handle != handle)) dragSnapshot_ = DragSnapshot{handle, points};
  if (subtype == kParallel4) {
    if (!ctrl) {
      points[size_t(i)] = p;
      Constrain(i);
    } else {
      // Starting again from the drag's first state at each move keeps rounding from piling up in
      // the other lines, and they return to their place when the handle does.
      points = dragSnapshot_->points;
      points[size_t(i)] = p;
      const QPoint a = points[size_t(i)], b = points[size_t(Line2Partner(i))];
      for (int line = 0; line < 4; ++line) {
        if (line == i / 2) continue;
        const int even = 2 * line, odd = even + 1;
        // The matching ends follow and the opposite ends stay as pivots: dragging point 5 adjusts
        // points 1, 3 and 7 about 0, 2 and 6.
        if (i % 2 == 0) {
          ProjectParallel(points[size_t(even)], points[size_t(odd)], a, b);
        } else {
          ProjectParallel(points[size_t(odd)], points[size_t(even)], a, b);
        }
      }
    }
  } else if (subtype == kVertical3P) {
    if (i < 3) {
      points[size_t(i)] = p;
      RecomputeFoot();
    } else {
      // Dragging the foot slides it along the reference line and carries points[2] by the same
      // shift, which keeps the perpendicular's length and direction.
      const QPoint before = points[3];
      const QPoint p0 = points[0], p1 = points[1];
      if (p0.x() == p1.x()) {
        points[3] = QPoint(p0.x(), p.y());
      } else if (p0.y() == p1.y()) {
        points[3] = QPoint(p.x(), p0.y());
      } else {
        const double s = (double(p0.y()) - p1.y()) / (double(p0.x()) - p1.x());
        // Crosses the reference line with the perpendicular through p. For a line from (0, 0) to
        // (10, 10) and p at (8, 2), s is 1, a is 10 / 2 = 5, and the foot becomes (5, 5). Upright
        // and level lines are handled above because s or 1 / s would not exist.
        const double a = (p.x() / s + p.y() - (p0.y() - p0.x() * s)) / (1 / s + s);
        points[3] = QPoint(RoundHalfUp(a), RoundHalfUp(p.x() / s + p.y() - a / s));
      }
      points[2] += points[3] - before;
    }
  } else {
    points[size_t(i)] = p;
    if (subtype == kParallel2 || subtype == kVertical4P) {
      if (!ctrl) {
        Constrain(i);
      } else if (pointCount == 4) {
        // The other line turns about its far end to follow the moved line.
        const int counterpart = i < 2 ? i + 2 : i - 2;
        // The matching end of the other line, such as 3 for 1, is put back to its drag start
        // before it is turned, so that rounding does not add up.
        points[size_t(counterpart)] = dragSnapshot_->points[size_t(counterpart)];
        const QPoint a = points[size_t(i)], b = points[size_t(Line2Partner(i))];
        if (subtype == kParallel2) {
          ProjectParallel(points[size_t(counterpart)], points[size_t(Line2Partner(counterpart))], a, b);
        } else {
          ProjectPerpendicular(points[size_t(counterpart)], points[size_t(Line2Partner(counterpart))], a, b);
        }
      }
    }
  }
  Redraw(keyFlags);
}

// The points that limit a move. A third point not yet paired is left out, and so is the foot of
// kVertical3P, which is derived from the others.
std::vector<QPoint> Line2::CountedPoints() const {
  if (IsAnyPoint()) return pointList;
  int n = std::clamp(pointCount, 0, subtype == kParallel4 ? 8 : 4);
  if (subtype != kParallel4 && subtype != kParallel3) {
    if (n == 3) n = 2;
    if (subtype == kVertical3P && n == 4) n = 3;  // the foot follows
  }
  return {points.begin(), points.begin() + n};
}

bool Line2::ClampOffset(QPoint& offset) const {
  const CLayerContainer* c = Container();
  if (c == nullptr) return !offset.isNull();
  const std::vector<QPoint> counted = CountedPoints();
  // An object already partly outside the image may be moved without limits; clamping it would
  // force a shift of its own.
  if (std::any_of(counted.begin(), counted.end(), [&](QPoint p) { return !PointInRect(p, c->imageRect); })) return true;
  return ClampLine2Offset(offset, counted, c->imageRect);
}

void Line2::Move(QPoint offset, uint32_t keyFlags) {
  if (offset.isNull() || !ClampOffset(offset)) return;
  if (IsAnyPoint()) {
    for (QPoint& p : pointList) p += offset;
  } else {
    int n = std::clamp(pointCount, 0, subtype == kParallel4 ? 8 : 4);
    // Same choice as CountedPoints makes: the unfinished third point is not carried along.
    if (subtype == kVertical3P && n == 3) n = 2;
    for (int i = 0; i < n; ++i) points[size_t(i)] += offset;
    RecomputeFoot();
  }
  Redraw(keyFlags);
}

// Takes the part codes HitTestPart returns: a line's index, or 10 and 11 for the centre lines,
// which move the two lines they lie between. A shift keeps directions, so just the foot has to be
// worked out anew.
void Line2::MovePart(QPoint offset, int part, uint32_t keyFlags) {
  if (offset.isNull()) return;
  if (IsAnyPoint()) {
    if (part != 0 || pointList.size() < 2) return;
    pointList[0] += offset;
    pointList[1] += offset;
    Redraw(keyFlags);
    return;
  }
  std::vector<int> moved;
  const int n = std::clamp(pointCount, 0, subtype == kParallel4 ? 8 : 4);
  if (subtype == kParallel4) {
    if (part >= 0 && part <= 3) {
      // An unfinished line is not moved: with three points, part 1 would need index 3 and is
      // dropped.
      if (2 * part + 1 < n) moved = {2 * part, 2 * part + 1};
    } else if (part == 10 || part == 11) {
      const int first = part == 10 ? 0 : 4;
      if (first + 3 < n) moved = {first, first + 1, first + 2, first + 3};
    }
  } else if (part == 0) {
    if (n >= 2) moved = {0, 1};
  } else if (n >= 4) {
    for (int i = 2; i < n; ++i) moved.push_back(i);
  }
  if (moved.empty()) return;
  if (const CLayerContainer* c = Container()) {
    const std::vector<QPoint> counted = CountedPoints();
    if (std::all_of(counted.begin(), counted.end(), [&](QPoint p) { return PointInRect(p, c->imageRect); })) {
      std::vector<QPoint> keep;
      // Limits come from the points that really move; the ones that stay put do not hold the
      // others back.
      for (int i : moved) keep.push_back(points[size_t(i)]);
      if (!ClampLine2Offset(offset, keep, c->imageRect)) return;
    }
  }
  for (int i : moved) points[size_t(i)] += offset;
  RecomputeFoot();
  Redraw(keyFlags);
}

// Part 0 is the main label and part 1 the dimension line or second label, as HitTestLabel reports
// them. A negative part clears one component of the slide.
void Line2::MoveLabel(QPoint offset, int part) {
  if (part == 0) {
    Mobj::MoveLabel(offset, part);
    return;
  }
  const bool slides = subtype == kParallel2 || subtype == kParallel4;
  if (part < 0) {
    if (!slides) return;
    const QPoint p0 = points[0], p1 = points[1];
    // Keeps the component along the line's main direction. A line from (0, 0) to (3, 10) is
    // steeper than it is wide, so x is dropped and y remains.
    const bool dropX = p0.x() == p1.x() ||
                       (p0.y() != p1.y() && std::abs(int64_t(p0.y()) - p1.y()) >= std::abs(int64_t(p0.x()) - p1.x()));
    if (dropX) {
      secondOffset.setX(0);
    } else {
      secondOffset.setY(0);
    }
    return;
  }
  if (part != 1) return;
  if (slides && (labelMix & kLabelDistance) != 0) {
    secondOffset += offset;
    Invalidate();
  }
  const CLayerContainer* c = Container();
  if (c == nullptr || IsEmpty(secondLabelRect)) return;
  const ViewMapping m = c->Mapping();
  const QPoint tl = m.ToView(QPoint(c->imageRect.left, c->imageRect.top));
  const QPoint br = m.ToView(QPoint(c->imageRect.right, c->imageRect.bottom));
  QPoint view = offset;
  if (!ClampOffsetToRect(view, secondLabelRect, RectI{tl.x(), tl.y(), br.x(), br.y()})) return;
  secondOffset += view;
  Invalidate();
}

// Sets one coordinate and adapts the other, or a second point, so that the object keeps its
// parallel or right angle. Fixed kinds must be complete, and kParallel3 is refused.
bool Line2::SetPointCoordinate(int index, int value, char axis) {
  if (IsAnyPoint()) {
    if (index < 0 || size_t(index) >= pointList.size()) return false;
  } else {
    const int complete = subtype == kParallel4 ? 8 : 4;
    if (pointCount != complete || subtype == kParallel3 || index < 0 || index >= pointCount) return false;
  }
  QPoint& p = IsAnyPoint() ? pointList[size_t(index)] : points[size_t(index)];
  if ((axis == 'X' ? p.x() : p.y()) == value) return true;
  // Slides p along the line through n in the permitted direction. On a level or upright line the
  // cross coordinate cannot change for one end alone, so the partner goes with it. Otherwise the
  // other coordinate follows: through (10, 20) with slope 2, X = 15 gives y = 30.
  const auto onLineThrough = [&](QPoint n, bool horizontal, bool vertical, double slope) {
    if (horizontal) {
      if (axis == 'X') {
        p.setX(value);
      } else {
        p.setY(value);
        points[size_t(Line2Partner(index))].setY(value);
      }
    } else if (vertical) {
      if (axis == 'X') {
        p.setX(value);
        points[size_t(Line2Partner(index))].setX(value);
      } else {
        p.setY(value);
      }
    } else {
      const double m = n.y() - n.x() * slope;
      if (axis == 'X') {
        p = QPoint(value, RoundHalfUp(value * slope + m));
      } else {
        p = QPoint(RoundHalfUp((value - m) / slope), value);
      }
    }
  };
  // A point list can be longer than the fixed array, so no partner is looked up there.
  const QPoint partner = IsAnyPoint() ? QPoint() : points[size_t(Line2Partner(index))];
  if (subtype == kParallel2 || subtype == kVertical4P || subtype == kParallel4) {
    const int reference = subtype == kParallel4 ? (index < 2 ? 2 : 0) : (index < 2 ? 2 : 0);
    const QPoint a = points[size_t(reference)], b = points[size_t(reference + 1)];
    bool horizontal = a.y() == b.y(), vertical = a.x() == b.x();
    double slope = horizontal || vertical ? 0 : (double(b.y()) - a.y()) / (double(b.x()) - a.x());
    if (subtype == kVertical4P) {
      // The permitted direction is at right angles to the reference: level becomes upright, and a
      // slope of 2 becomes -0.5.
      std::swap(horizontal, vertical);
      if (slope != 0) slope = -1 / slope;
    }
    onLineThrough(partner, horizontal, vertical, slope);
  } else if (subtype == kVertical3P) {
    if (index < 3) {
      (axis == 'X' ? p.rx() : p.ry()) = value;
      RecomputeFoot();
    } else {
      // Editing the foot keeps it on the reference line. The old position is copied first because
      // the shift of points[2] is measured from it.
      const QPoint p0 = points[0], p1 = points[1], before = points[3];
      if (p0.x() == p1.x()) {
        if (axis == 'X') {
          // On an upright reference the foot's x is not free, so the entered value is dropped and
          // the foot is set level with points[2].
          points[3] = QPoint(p0.x(), points[2].y());
        } else {
          points[3].setY(value);
          points[2].setY(value);
        }
      } else if (p0.y() == p1.y()) {
        if (axis == 'Y') {
          points[3] = QPoint(points[2].x(), p0.y());
        } else {
          points[3] = QPoint(value, p0.y());
          points[2].setX(value);
        }
      } else {
        const double slope = (double(p1.y()) - p0.y()) / (double(p1.x()) - p0.x());
        const double m = p0.y() - p0.x() * slope;
        points[3] = axis == 'X' ? QPoint(value, RoundHalfUp(value * slope + m))
                                : QPoint(RoundHalfUp((value - m) / slope), value);
        points[2] += points[3] - before;
      }
    }
  } else {
    (axis == 'X' ? p.rx() : p.ry()) = value;
  }
  Invalidate();
  OnGeometryChanged(false, true);
  return true;
}

bool Line2::ApplyPointEdit(int which, const CoordinateEntry& row) {
  QPoint current;
  if (IsAnyPoint()) {
    if (which < 0 || size_t(which) >= pointList.size()) return false;
    current = pointList[size_t(which)];
  } else {
    if (which < 0 || which >= std::min(pointCount, 8)) return false;
    current = points[size_t(which)];
  }
  bool ok = true;
  if (row.point.x() != current.x()) ok = SetPointCoordinate(which, row.point.x(), 'X');
  // Y is applied after X and has the last word on a constrained line. With the partner at (0, 0)
  // and slope 1, entering (8, 3) first gives (8, 8), then (3, 3).
  if (ok && row.point.y() != current.y()) ok = SetPointCoordinate(which, row.point.y(), 'Y');
  return ok;
}

// ---- Hit tests.

bool Line2::HitTest(QPoint image) const {
  const auto seg = [&](QPointF a, QPointF b) {
    const double s[4] = {a.x(), a.y(), b.x(), b.y()};
    return HitTestSegmentD(s, image);
  };
  if (IsAnyPoint()) {
    if (pointList.size() < 2) return false;
    if (seg(pointList[0], pointList[1])) return true;
    for (size_t i = 2; i < pointList.size(); ++i) {
      if (subtype == kParallelAny) {
        const auto copy = ParallelCopy(pointList[0], pointList[1], pointList[i]);
        if (seg(copy[0], copy[1])) return true;
      } else if (seg(pointList[i], FootRounded(pointList[0], pointList[1], pointList[i]))) {
        return true;
      }
    }
    return false;
  }
  if (subtype == kParallel3) {
    if (pointCount < 2) return false;
    if (seg(points[0], points[1])) return true;
    if (pointCount < 3) return false;
    const auto copy = ParallelCopy(points[0], points[1], points[2]);
    return seg(copy[0], copy[1]) || seg(points[2], FootRounded(points[0], points[1], points[2]));
  }
  if (subtype == kParallel4) {
    const int n = std::clamp(pointCount, 0, 8);
    for (int line = 0; 2 * line + 1 < n; ++line) {
      if (seg(points[size_t(2 * line)], points[size_t(2 * line + 1)])) return true;
    }
    if (blogpenx != 0 && n > 3) {
      const auto first = CentreLine(points[0], points[1], points[2], points[3]);
      if (seg(first[0], first[1])) return true;
      if (n == 8) {
        const auto second = CentreLine(points[4], points[5], points[6], points[7]);
        if (seg(second[0], second[1])) return true;
      }
    }
    return false;
  }
  // The remaining kinds cannot be hit while their first line is still being drawn.
  if (pointCount < 3 || pointCount > 4) return false;
  return (pointCount == 4 && seg(points[2], points[3])) || seg(points[0], points[1]);
}

// The result is the part code MovePart expects, or -1. Real lines are tried before centre lines
// and win where both are close.
int Line2::HitTestPart(QPoint image) const {
  const auto seg = [&](QPointF a, QPointF b) {
    const double s[4] = {a.x(), a.y(), b.x(), b.y()};
    return HitTestSegmentD(s, image);
  };
  if (subtype == kParallel4) {
    const int n = std::clamp(pointCount, 0, 8);
    for (int line = 0; 2 * line + 1 < n; ++line) {
      if (seg(points[size_t(2 * line)], points[size_t(2 * line + 1)])) return line;
    }
    if (blogpenx != 0 && n > 3) {
      const auto first = CentreLine(points[0], points[1], points[2], points[3]);
      if (seg(first[0], first[1])) return 10;
      if (n > 7) {
        const auto second = CentreLine(points[4], points[5], points[6], points[7]);
        if (seg(second[0], second[1])) return 11;
      }
    }
    return -1;
  }
  if (IsAnyPoint()) return pointList.size() >= 2 && seg(pointList[0], pointList[1]) ? 0 : -1;
  if (pointCount < 3 || pointCount > 4) return -1;
  if (seg(points[0], points[1])) return 0;
  // The perpendicular of kVertical3P is not offered as a part of its own.
  if (pointCount == 4 && subtype != kVertical3P && seg(points[2], points[3])) return 1;
  return -1;
}

bool Line2::IsInsideRect(const RectI& rect) const {
  // The rectangle may have been given with its corners in any order, so it is sorted first.
  const RectI r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                std::max(rect.top, rect.bottom)};
  const auto all = [&](auto begin, auto end) { return std::all_of(begin, end, [&](QPoint p) { return PointInRect(p, r); }); };
  if (IsAnyPoint()) return all(pointList.begin(), pointList.end());
  const int n = pointCount;
  if (subtype == kParallel4 || subtype == kParallel3) {
    // Besides refusing counts that do not fit, this keeps begin() + n inside the array.
    if (n < 0 || n > (subtype == kParallel4 ? 8 : 3)) return false;
    return all(points.begin(), points.begin() + n);
  }
  if (n < 2) return true;
  if (n > 4) return false;
  // The fourth point of kVertical3P is a derived foot and is not tested; with three points just
  // the first line decides.
  const int tested = n == 4 ? (subtype == kVertical4P ? 4 : 3) : 2;
  return all(points.begin(), points.begin() + tested);
}

// The dimension line is tried first, then the second label, then the main one, so on an overlap
// the earlier wins. The part is left untouched when nothing is hit.
bool Line2::HitTestLabel(QPoint view, int* part) const {
  if ((subtype == kParallel2 || subtype == kParallel4) && (labelMix & kLabelDistance) != 0) {
    if (const std::optional<DimensionLine> line = GetDimensionLine()) {
      const ViewMapping m = CurrentMapping();
      // The dimension line is known in image coordinates, so the cursor is converted; the label
      // boxes below are compared in view coordinates.
      const QPoint image = m.ToImage(view);
      const double s[4] = {line->c.x(), line->c.y(), double(line->d.x()), double(line->d.y())};
      if (HitTestSegmentD(s, image)) {
        *part = 1;
        return true;
      }
    }
  }
  const auto in = [view](const RectI& r) {
    // Right and bottom edges are outside, and a label that has no box yet cannot be hit.
    return !IsEmpty(r) && view.x() >= r.left && view.x() < r.right && view.y() >= r.top && view.y() < r.bottom;
  };
  if (in(secondLabelRect)) {
    *part = 1;
    return true;
  }
  if (in(labelRect)) {
    *part = 0;
    return true;
  }
  return false;
}

}  // namespace kestrix
