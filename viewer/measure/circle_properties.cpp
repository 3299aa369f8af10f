// The circle family in the property pane: its rows and the edits it takes back, and
// the intensity statistics of the pixels a disc or a ring covers.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "circle_object.h"
#include "imaging/dib.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "rect_object.h"
#include "region_statistics.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The variants with the 3 suffix share the defaults of their base type. kCentrePoint, kDiameter,
// kThreePoint and any unlisted value end in the plain circle's entry, so a reference into s comes
// back for every subtype and is valid as long as s is.
const TypeDefaults& CircleDefaultsOf(const MeasurementState& s, uint32_t subtype) {
  switch (subtype) {
    case Circle::kArc: return s.defaults[TypeKey::ARC];
    case Circle::kAnnulus:
    case Circle::kAnnulus3: return s.defaults[TypeKey::ANNULUS];
    case Circle::kTwoCircles:
    case Circle::kTwoCircles3: return s.defaults[TypeKey::TWOCIRCLE];
    case Circle::kHollowness: return s.defaults[TypeKey::CIRCLEHOLLOWNESS];
    default: return s.defaults[TypeKey::CIRCLE];
  }
}

// Numbered("ids_center", 2) gives the translated caption followed by ".2".
QString Numbered(const char* key, int n) { return QStringLiteral("%1.%2").arg(xlate_qstring(key)).arg(n); }

QString OrNa(bool ok, const QString& text) { return ok ? text : xlate_qstring("ids_na"); }

}  // namespace

// The mode bits are tested independently, so one call may append appearance, result and coordinate
// rows, in that order. A subtype outside the switches still gets the common rows, and the result
// is true even then.
bool Circle::BuildProperties(CPropertySet& set, bool useCachedValues) {
  const TypeDefaults& d = CircleDefaultsOf(Settings(), subtype);
  if (set.mode & CPropertySet::kAppearance) {
    AddNameRow(set);
    AddLabelItemsRow(set);
    set.AddIntPairRow(38, int32_t(labelColor), int32_t(Settings().defaults.Label_Color));
    switch (subtype) {
      case kCentrePoint:
      case kDiameter:
      case kThreePoint:
        set.AddIntRangeRow(28, labelpos, 0, 1);
        AddStyleRows(set, d.penColor);
        AddFillRows(set, d.brushColor);
        // Rows 29 and 30 show single option bits as 0 or 1; ApplyPropertyEdit writes them back
        // under the same kinds and for the same three subtypes, so both places must change
        // together.
        set.AddIntRow(29, (options & kShowDiameter) != 0 ? 1 : 0);
        set.AddIntRow(30, (options & kShowCentre) != 0 ? 1 : 0);
        break;
      // These two get no fill rows, and ApplyPropertyEdit accordingly stops at the style edit for
      // them.
      case kArc:
      case kHollowness: AddStyleRows(set, d.penColor); break;
      case kAnnulus:
      case kAnnulus3:
      case kTwoCircles:
      case kTwoCircles3:
        AddStyleRows(set, d.penColor);
        AddFillRows(set, d.brushColor);
        break;
      default: break;
    }
  }
  if (set.mode & CPropertySet::kResults) {
    if (subtype != kArc && subtype != kHollowness) AddStatsRow(set);
    // Radii are in image pixels: lengths are divided by s and areas by s * s before they are
    // shown.
    const double s = PixelsPerUnit();
    QString v;
    const auto row = [&](const QString& caption, bool (Mobj::*format)(QString&) const, uint32_t kind) {
      // OrNa takes v by reference and reads it only once the format call has filled it, so the
      // evaluation order of the two arguments does not matter here.
      set.AddNameValueRow(caption, OrNa((this->*format)(v), v), kind);
    };
    const auto number = [&](const QString& caption, bool ok, double value, uint32_t kind) {
      set.AddNameValueRow(caption, OrNa(ok, FormatNumber(value)), kind);
    };
    switch (subtype) {
      case kCentrePoint:
      case kDiameter:
      case kThreePoint:
      case kAnnulus:
      case kAnnulus3:
        AddCenterRow(set, xlate_qstring("ids_center"));
        AddDiameterRow(set);
        AddRadiusRow(set);
        AddLengthRow(set, xlate_qstring("ids_perimeter"));
        AddAreaRow(set);
        break;
      case kArc:
        AddCenterRow(set, xlate_qstring("ids_center"));
        AddDiameterRow(set);
        AddRadiusRow(set);
        AddLengthRow(set, xlate_qstring("ids_arclength"));
        AddAngleRows(set);
        break;
      case kTwoCircles:
      case kTwoCircles3: {
        Disc a, b;
        // The average rows need both circles and are left out otherwise, while the numbered rows
        // stay and show the n/a text for a value that cannot be formatted.
        const bool both = GetBothCircles(a, b);
        double first = 0, second = 0;
        row(Numbered("ids_center", 1), &Mobj::FormatEndPoint1, 6);
        row(Numbered("ids_center", 2), &Mobj::FormatEndPoint2, 6);
        row(Numbered("ids_sheet3", 1), &Mobj::FormatFirstDiameter, 8);
        row(Numbered("ids_sheet3", 2), &Mobj::FormatSecondDiameter, 8);
        // The mean of two diameters equals the sum of the radii. With radii of 10 and 20 pixels
        // and s = 2 this gives 15, the mean radius below 30 / 4 = 7.5, and the mean area 500 * pi
        // / 8, about 196.3.
        if (both) number(xlate_qstring("ids_avg"), true, (a.radius + b.radius) / s, 20);
        row(Numbered("ids_radius", 1), &Mobj::FormatFirstRadius, 7);
        row(Numbered("ids_radius", 2), &Mobj::FormatSecondRadius, 7);
        if (both) number(xlate_qstring("ids_avg"), true, (a.radius + b.radius) / (2 * s), 21);
        number(Numbered("ids_perimeter", 1), GetLength(&first), first, 0);
        number(Numbered("ids_perimeter", 2), GetSecondLength(&second), second, 0);
        if (both) number(xlate_qstring("ids_avg"), true, std::numbers::pi * (a.radius + b.radius) / s, 17);
        row(Numbered("ids_sheet4", 1), &Mobj::FormatFirstArea, 1);
        row(Numbered("ids_sheet4", 2), &Mobj::FormatSecondArea, 1);
        if (both) {
          number(xlate_qstring("ids_avg"), true,
                 std::numbers::pi * (a.radius * a.radius + b.radius * b.radius) / (2 * s * s), 19);
        }
        AddDistanceRow(set, xlate_qstring("ids_sheet9"));
        if (subtype == kTwoCircles3) {
          if (both) {
            const double dx = a.centre.x() - b.centre.x(), dy = a.centre.y() - b.centre.y();
            // y is negated, so dx = 4 and dy = -2 give a slope of 0.5. dy is tested first, which
            // makes coinciding centres read 0; only a truly vertical line reads n/a and never
            // reaches the division.
            const QString slope = dy == 0 ? FormatNumber(0) : dx != 0 ? FormatNumber(-dy / dx) : xlate_qstring("ids_na");
            set.AddNameValueRow(xlate_qstring("ids_slope"), slope, 3);
            AddAngleRows(set);
          } else {
            set.AddNameValueRow(xlate_qstring("ids_slope"), xlate_qstring("ids_na"), 3);
            set.AddNameValueRow(xlate_qstring("ids_angle"), xlate_qstring("ids_na"), 2);
          }
        } else if (EnteredCount() == 4) {
          // This variant takes its slope from P(0) and P(3), so the rows wait for all four
          // entries. The subtraction runs in 64 bits because the difference of two int coordinates
          // can overflow; ToInt then saturates it.
          AddSlopeRow(set, ToInt(int64_t(P(0).x()) - P(3).x()), ToInt(int64_t(P(0).y()) - P(3).y()));
          AddAngleRows(set);
        }
        break;
      }
      case kHollowness:
        row(Numbered("ids_sheet3", 1), &Mobj::FormatFirstDiameter, 8);
        row(Numbered("ids_sheet3", 2), &Mobj::FormatSecondDiameter, 8);
        row(Numbered("ids_radius", 1), &Mobj::FormatFirstRadius, 7);
        row(Numbered("ids_radius", 2), &Mobj::FormatSecondRadius, 7);
        row(Numbered("ids_sheet4", 1), &Mobj::FormatFirstArea, 1);
        row(Numbered("ids_sheet4", 2), &Mobj::FormatSecondArea, 1);
        AddHollownessRow(set);
        break;
      default: break;
    }
    // The base class appends its own result rows after those of the circle.
    Mobj::BuildProperties(set, useCachedValues);
  }
  if (set.mode & CPropertySet::kCoordinates) {
    const int n = EnteredCount();
    switch (subtype) {
      case kCentrePoint:
        set.AddCoordinateRow(xlate_qstring("ids_center"), P(0));
        set.AddCoordinateRow(xlate_qstring("ids_point"), P(1));
        break;
      case kDiameter:
        set.AddCoordinateRow(PointName(1), P(0));
        set.AddCoordinateRow(PointName(2), P(1));
        break;
      case kAnnulus:
        // An annulus can be listed while it is still being entered, so each row appears only once
        // its point exists.
        if (n > 0) set.AddCoordinateRow(xlate_qstring("ids_center"), P(0));
        if (n > 1) set.AddCoordinateRow(PointName(1), P(1));
        if (n >= 3) set.AddCoordinateRow(PointName(2), P(2));
        break;
      default:
        if (!IsKnownSubtype()) break;
        // PointOfEntry turns the order of entry into the storage index. ApplyPointEdit uses the
        // same mapping, which keeps row i tied to the point it shows.
        for (int i = 0; i < n; ++i) set.AddCoordinateRow(PointName(i + 1), P(PointOfEntry(i)));
        break;
    }
  }
  return true;
}

// True means that a point really changed. An unknown subtype, an index without an entered point
// and an unchanged position all give false and leave the object alone.
bool Circle::ApplyPointEdit(int which, const CoordinateEntry& row) {
  if (!IsKnownSubtype() || which < 0) return false;
  if (subtype == kCentrePoint || subtype == kDiameter) {
    // These two subtypes list both points whatever the entered count, so the limit here is fixed
    // at two.
    if (which >= 2) return false;
  } else if (which >= EnteredCount()) {
    return false;
  }
  QPoint& p = P(PointOfEntry(which));
  if (p == row.point) return false;
  p = row.point;
  // The new point must be stored before these calls, so that whatever they trigger sees the new
  // geometry.
  Invalidate();
  OnGeometryChanged(false, true);
  return true;
}

// The row is offered to one helper after another and the first that accepts it ends the search.
// The label edits come before the subtype checks and therefore also work for an unknown subtype.
bool Circle::ApplyPropertyEdit(const CPropertyRow& row) {
  if (ApplyLabelItemsEdit(row)) return true;
  if (ApplyLabelColourEdit(row)) return true;
  if (subtype == kArc || subtype == kHollowness) return ApplyStyleEdit(row);
  if (!IsKnownSubtype()) return false;
  // This comparison relies on the enum order: the values up to kThreePoint must be exactly the
  // plain circles.
  if (subtype <= kThreePoint && ApplyLabelPosEdit(row)) return true;
  if (ApplyStyleEdit(row)) return true;
  // ApplyFillEdit may overwrite bBrush, so the old value is kept to tell a switch of the fill from
  // an edit that leaves it as it was.
  const int32_t fillBefore = bBrush;
  if (ApplyFillEdit(row)) {
    // An annulus's area is the ring or the first circle by its fill.
    if ((subtype == kAnnulus || subtype == kAnnulus3) && bBrush != fillBefore) {
      // The switch changes the area although no point moved, so the results derived from it are
      // reset here.
      OnGeometryChanged(false, true);
      stats.count = -1;
      valueCache.clear();
    }
    return true;
  }
  if (subtype <= kThreePoint && row.kind == 29) return ApplyOptionBitEdit(options, kShowDiameter, row.value);
  if (subtype <= kThreePoint && row.kind == 30) return ApplyOptionBitEdit(options, kShowCentre, row.value);
  return false;
}

// ---- Region statistics.

bool Circle::GetRegionStats(RegionStats& out) {
  const CLayerContainer* c = Container();
  // Statistics need a finished object and a non-empty image; until then out is not touched.
  if (!bComplete || c == nullptr || c->statsImage == nullptr || c->statsImage->empty()) return false;
  if (subtype <= kThreePoint) {
    const std::optional<Disc> disc = GetCircle();
    return disc && DiscRegionStats(*c->statsImage, disc->centre, disc->radius, out);
  }
  if (subtype == kAnnulus || subtype == kAnnulus3) {
    const std::optional<AnnulusShape> a = GetAnnulus();
    if (!a) return false;
    // The two radii may have been entered in either order: 30 and 12 both ways give the ring from
    // 12 to 30.
    return RingRegionStats(*c->statsImage, a->centre, std::min(*a->r1, *a->r2), std::max(*a->r1, *a->r2), out);
  }
  // Arcs, two-circle objects and hollowness have no region statistics.
  return false;
}

}  // namespace kestrix
