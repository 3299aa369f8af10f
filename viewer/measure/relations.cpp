/*
 * Turns two selected objects into captioned value rows in a property set. AddRelationRows looks up
 * the pair of kinds in a fixed table, swaps the objects when they match a row in reverse, and
 * hands them to Relate. Relate reads centres, points, areas, lengths or angles and writes the
 * results through a small row writer. Helpers return nullopt or false for a value an object lacks,
 * and that failure travels back to the caller.
 */
#include "relations.h"

#include <QPointF>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "handles_hit_tests.h"
#include "line2_object.h"
#include "measurement_module.h"
#include "mobj.h"
#include "property_set.h"
#include "shape_geometry.h"
#include "units_table.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

using R = Relation;

// The search stops at the first row that holds both kinds in either order, so {3, 6} also answers
// for kinds 6 and 3. The order inside a row decides which object must supply what, such as the
// centre or the lines. kRelationRowCount sizes the array and has to grow with the table: too many
// rows fail to compile, too few leave zeroed entries at the end.
constexpr std::array<RelationPair, kRelationRowCount> kRelationTable = {{
    {0, 0, R::kCentreDistance},       {0, 2, R::kCentreToLine},          {0, 3, R::kCentreDistance},
    {0, 5, R::kCentreDistance},       {0, 6, R::kCentreDistance},        {0, 8, R::kCentreToLines},
    {0, 9, R::kCentreToLines},        {0, 10, R::kCentreDistance},       {0, 11, R::kCentreDistance},
    {0, 12, R::kCentreDistance},      {0, 13, R::kCentreToCentres},      {0, 14, R::kCentreToLines},
    {1, 1, R::kAngles},               {1, 11, R::kAngles},               {2, 2, R::kLines},
    {2, 3, R::kLineToCentre},         {2, 5, R::kLineToCentre},          {2, 6, R::kLineToCentre},
    {2, 8, R::kLineAngle},            {2, 9, R::kLineAngles},            {2, 10, R::kLineToCentre},
    {2, 11, R::kLineToCentre},        {2, 12, R::kLineToCentre},         {2, 13, R::kLineToCentres},
    {2, 14, R::kLineAngle},           {3, 3, R::kCentresAreasPerimeters}, {3, 5, R::kCentresAreasPerimeters},
    {3, 6, R::kCentresAreasPerimeters}, {3, 26, R::kAreasPerimeters},   {3, 8, R::kCentreToLines},
    {3, 9, R::kCentreToLines},        {3, 10, R::kCentresAreasPerimeters}, {3, 11, R::kCentreDistance},
    {3, 12, R::kCentreDistance},      {3, 13, R::kCentreToCentres},      {3, 14, R::kCentreToLines},
    {5, 5, R::kCentresAreasPerimeters}, {5, 6, R::kCentresAreasPerimeters}, {5, 26, R::kAreasPerimeters},
    {5, 10, R::kCentresAreasPerimeters}, {5, 8, R::kCentreToLines},      {5, 9, R::kCentreToLines},
    {5, 11, R::kCentreDistance},      {5, 12, R::kCentreDistance},       {5, 13, R::kCentreToCentres},
    {5, 14, R::kCentreToLines},       {6, 6, R::kCentresAreasPerimeters}, {6, 10, R::kCentresAreasPerimeters},
    {6, 8, R::kCentreToLines},        {6, 9, R::kCentreToLines},         {6, 11, R::kCentreDistance},
    {6, 12, R::kCentreDistance},      {6, 13, R::kCentreToCentres},      {6, 14, R::kCentreToLines},
    {6, 26, R::kAreasPerimeters},     {6, 5, R::kAreasPerimeters},       {6, 3, R::kAreasPerimeters},
    {26, 26, R::kAreasPerimeters},    {8, 8, R::kFirstLinesAngle},       {8, 9, R::kFirstLineAngles},
    {8, 10, R::kLinesToCentre},       {8, 11, R::kLinesToCentre},        {8, 12, R::kLinesToCentre},
    {8, 13, R::kLinesToCentres},      {8, 14, R::kFirstLinesAngle},      {9, 10, R::kLinesToCentre},
    {9, 11, R::kLinesToCentre},       {9, 12, R::kLinesToCentre},        {9, 13, R::kLinesToCentres},
    {9, 14, R::kFirstLineAngles},     {10, 10, R::kCircles},             {10, 11, R::kCentreDistance},
    {10, 12, R::kCentreDistance},     {10, 13, R::kCentreToCentres},     {10, 14, R::kCentreToLines},
    {10, 26, R::kAreasPerimeters},    {11, 11, R::kAngles},              {11, 12, R::kAngles},
    {11, 13, R::kCentreToCentres},    {11, 14, R::kCentreToLines},       {12, 12, R::kCentreDistance},
    {12, 13, R::kCentreToCentres},    {12, 14, R::kCentreToLines},       {13, 13, R::kCentrePairs},
    {13, 14, R::kCentresToLines},     {14, 14, R::kFirstLinesAngle},     {29, 29, R::kNcr},
    {29, 30, R::kNcr},                {30, 30, R::kNcr},
}};

using Line = std::array<QPointF, 2>;

std::optional<QPointF> Centre(const Mobj& o) {
  double c[2];
  if (!o.GetCenter(c)) return std::nullopt;
  return QPointF(c[0], c[1]);
}

std::optional<std::array<QPointF, 2>> Centres(const Mobj& o) {
  double c1[2], c2[2];
  if (!o.GetCenterPair(c1, c2)) return std::nullopt;
  return std::array{QPointF(c1[0], c1[1]), QPointF(c2[0], c2[1])};
}

// Line n (0 or 1) of the object's calibrated points.
std::optional<Line> LineOf(const Mobj& o, int n) {
  std::vector<std::array<double, 2>> pts;
  o.GetCalibratedPoints(pts);
  const size_t first = size_t(2 * n);
  if (pts.size() < first + 2) return std::nullopt;
  return Line{QPointF(pts[first][0], pts[first][1]), QPointF(pts[first + 1][0], pts[first + 1][1])};
}

double Distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

double AngleBetween(const Line& a, const Line& b) {
  const double p[8] = {a[0].x(), a[0].y(), a[1].x(), a[1].y(), b[0].x(), b[0].y(), b[1].x(), b[1].y()};
  return LinesAngle(p);
}

// Writes formatted rows for one pair. It keeps references to the set and the formatting object, so
// both must outlive it; AddRelationRows uses it only for the length of one call.
class Rows {
 public:
  Rows(CPropertySet& set, const Mobj& formatter) : set_(set), f_(formatter) {}

  void Value(const QString& caption, double v, uint32_t kind) { set_.AddNameValueRow(caption, f_.FormatNumber(v), kind); }
  void Value(const char* key, double v, uint32_t kind) { Value(xlate_qstring(key), v, kind); }
  void Numbered(const char* key, int n, double v, uint32_t kind) { Value(NumberedCaption(key, n), v, kind); }
  void Text(const char* key, const QString& text, uint32_t kind) { set_.AddNameValueRow(xlate_qstring(key), text, kind); }
  QString Point(QPointF p) const { return f_.FormatNumbers(ValueForm::kPoint, p.x(), p.y()); }

  static QString NumberedCaption(const char* key, int n) { return QStringLiteral("%1.%2").arg(xlate_qstring(key)).arg(n); }

  // The angle in every unit under the all-units option, else in the current one.
  void Angle(const QString& caption, double x) {
    const MeasurementState& s = f_.Settings();
    // Each unit is one multiplication of the object's raw angle, so callers pass x unconverted.
    // With all units on, one call adds three rows.
    if (s.defaults.ShowAllAngle != 0) {
      static constexpr const char* kUnitKeys[] = {"ids_angle0", "ids_angle1", "ids_angle2"};
      for (int unit = 0; unit < 3; ++unit) {
        Value(QStringLiteral("%1 (%2)").arg(caption, xlate_qstring(kUnitKeys[unit])), x * AngleFactor(unit), 2);
      }
    } else {
      Value(caption, x * AngleFactor(s.units.AngleUnit), 2);
    }
  }

 private:
  CPropertySet& set_;
  const Mobj& f_;
};

bool CentreDistance(Rows& rows, const Mobj& a, const Mobj& b) {
  const auto ca = Centre(a), cb = Centre(b);
  if (!ca || !cb) return false;
  rows.Value("ids_sheet9", Distance(*ca, *cb), 10);
  return true;
}

// Areas and perimeters are handled independently: a pair lacking one still shows the other, and
// false means that neither was available for both objects. The ratio follows the argument order,
// so areas 50 and 100 give a mean of 75 and a ratio of 0.5.
bool AreasPerimeters(Rows& rows, const Mobj& a, const Mobj& b) {
  bool any = false;
  double x = 0, y = 0;
  if (a.GetArea(&x) && b.GetArea(&y)) {
    rows.Numbered("ids_sheet4", 1, x, 1);
    rows.Numbered("ids_sheet4", 2, y, 1);
    rows.Value("ids_avg", (x + y) / 2, 19);
    rows.Value("ids_ratio", x / y, 23);
    any = true;
  }
  if (a.GetLength(&x) && b.GetLength(&y)) {
    rows.Numbered("ids_perimeter", 1, x, 0);
    rows.Numbered("ids_perimeter", 2, y, 0);
    rows.Value("ids_avg", (x + y) / 2, 17);
    rows.Value("ids_ratio", x / y, 23);
    any = true;
  }
  return any;
}

// Distances from each point to each line, numbered in that order.
bool PointsToLines(Rows& rows, const std::vector<QPointF>& points, const std::vector<Line>& lines) {
  // Numbering runs over all points and lines together. Two points and two lines give .1 and .2 for
  // the first point, then .3 and .4 for the second. A single distance carries no number.
  int n = 1;
  for (const QPointF& p : points) {
    for (const Line& l : lines) {
      if (points.size() * lines.size() == 1) {
        rows.Value("ids_sheet9", PointLineDistance(p, l[0], l[1]), 10);
      } else {
        rows.Numbered("ids_sheet9", n++, PointLineDistance(p, l[0], l[1]), 10);
      }
    }
  }
  return true;
}

// Needs a first line from both objects. Lengths are optional: if either is missing, the angle and
// intersection rows still appear.
bool Lines(Rows& rows, const Mobj& a, const Mobj& b) {
  const auto la = LineOf(a, 0), lb = LineOf(b, 0);
  if (!la || !lb) return false;
  rows.Angle(xlate_qstring("ids_angle"), AngleBetween(*la, *lb));
  double x = 0, y = 0;
  if (a.GetLength(&x) && b.GetLength(&y)) {
    rows.Numbered("ids_sheet5", 1, x, 0);
    rows.Numbered("ids_sheet5", 2, y, 0);
    rows.Value("ids_avg", (x + y) / 2, 17);
    rows.Value("ids_ratio", x / y, 23);
  }
  QPointF crossing;
  // The crossing may lie on the extended lines only, so it is also tested against both segments.
  // (0, 100)-(200, 100) and (300, 0)-(300, 50) would meet at (300, 100), past the end of both, and
  // the row shows the not-available text. The crossing is tested only after IntersectLines has
  // succeeded.
  const bool inside = IntersectLines(crossing, (*la)[0], (*la)[1], (*lb)[0], (*lb)[1]) &&
                      IsBetween(crossing, (*la)[0], (*la)[1]) && IsBetween(crossing, (*lb)[0], (*lb)[1]);
  rows.Text("ids_intersection", inside ? rows.Point(crossing) : xlate_qstring("ids_na"), 13);
  return true;
}

// Both angles are fetched before the first row, so a missing one leaves the set untouched. The
// ratio comes from the raw values and is the same in any unit.
bool Angles(Rows& rows, const Mobj& a, const Mobj& b) {
  double x = 0, y = 0;
  if (!a.GetAngle(&x) || !b.GetAngle(&y)) return false;
  rows.Angle(Rows::NumberedCaption("ids_angle", 1), x);
  rows.Angle(Rows::NumberedCaption("ids_angle", 2), y);
  rows.Angle(xlate_qstring("ids_avg"), (x + y) / 2);
  rows.Value("ids_ratio", x / y, 23);
  return true;
}

bool Ncr(Rows& rows, const Mobj& a, const Mobj& b) {
  double pa[2], pb[2];
  if (!a.GetAreaPair(pa) || !b.GetAreaPair(pb)) return false;
  // Smaller area over the difference of the two: 10 and 30 give 10 / 20 = 0.5, in whichever order
  // they are stored. Equal areas divide by zero, giving infinity or, for two zeros, NaN, and the
  // check below refuses both.
  const auto ratio = [](const double p[2]) {
    const double lo = std::min(p[0], p[1]), hi = std::max(p[0], p[1]);
    return lo / (hi - lo);
  };
  const double r1 = ratio(pa), r2 = ratio(pb);
  if (!IsUsableNumber(r1) || !IsUsableNumber(r2)) return false;
  rows.Value("ids_avg", (r1 + r2) / 2, 19);
  rows.Value("ids_ratio", r1 / r2, 23);
  return true;
}

// Runs one relation with a and b already in the table row's order. Cases for one and for two lines
// share code and differ in the count asked for.
bool Relate(Relation relation, Rows& rows, const Mobj& a, const Mobj& b) {
  // Gives all requested lines or nullopt; a partial list would shift the numbers of the distances.
  const auto lines = [](const Mobj& o, int count) -> std::optional<std::vector<Line>> {
    std::vector<Line> out;
    for (int n = 0; n < count; ++n) {
      const auto l = LineOf(o, n);
      if (!l) return std::nullopt;
      out.push_back(*l);
    }
    return out;
  };
  switch (relation) {
    case R::kCentreDistance: return CentreDistance(rows, a, b);
    case R::kCentreToLine:
    case R::kCentreToLines: {
      const auto c = Centre(a);
      const auto l = lines(b, relation == R::kCentreToLine ? 1 : 2);
      return c && l && PointsToLines(rows, {*c}, *l);
    }
    case R::kCentreToCentres:
    case R::kLineToCentres: {
      // The second's two centres against the first's centre or line.
      const auto cs = Centres(b);
      if (!cs) return false;
      if (relation == R::kCentreToCentres) {
        const auto c = Centre(a);
        if (!c) return false;
        rows.Numbered("ids_sheet9", 1, Distance(*c, (*cs)[0]), 10);
        rows.Numbered("ids_sheet9", 2, Distance(*c, (*cs)[1]), 10);
        return true;
      }
      const auto l = lines(a, 1);
      return l && PointsToLines(rows, {(*cs)[0], (*cs)[1]}, *l);
    }
    case R::kLineToCentre:
    case R::kLinesToCentre: {
      const auto c = Centre(b);
      const auto l = lines(a, relation == R::kLineToCentre ? 1 : 2);
      return c && l && PointsToLines(rows, {*c}, *l);
    }
    case R::kLinesToCentres:
    case R::kCentresToLines: {
      // The two relations are mirror images: only the source of the lines and of the centres
      // changes. Either way the distances are numbered by centre first, then by line.
      const Mobj& withLines = relation == R::kLinesToCentres ? a : b;
      const Mobj& withCentres = relation == R::kLinesToCentres ? b : a;
      const auto cs = Centres(withCentres);
      const auto l = lines(withLines, 2);
      return cs && l && PointsToLines(rows, {(*cs)[0], (*cs)[1]}, *l);
    }
    case R::kCentrePairs: {
      const auto ca = Centres(a), cb = Centres(b);
      if (!ca || !cb) return false;
      // Centres are matched by position, first with first and second with second; cross distances
      // are not computed.
      rows.Numbered("ids_sheet9", 1, Distance((*ca)[0], (*cb)[0]), 10);
      rows.Numbered("ids_sheet9", 2, Distance((*ca)[1], (*cb)[1]), 10);
      return true;
    }
    case R::kAngles: return Angles(rows, a, b);
    case R::kAreasPerimeters: return AreasPerimeters(rows, a, b);
    case R::kCentresAreasPerimeters: return CentreDistance(rows, a, b) && AreasPerimeters(rows, a, b);
    // Gives no perimeter rows, and requires both areas, whereas kCentresAreasPerimeters is content
    // with perimeters alone.
    case R::kCircles: {
      if (!CentreDistance(rows, a, b)) return false;
      double x = 0, y = 0;
      if (!a.GetArea(&x) || !b.GetArea(&y)) return false;
      rows.Numbered("ids_sheet4", 1, x, 1);
      rows.Numbered("ids_sheet4", 2, y, 1);
      rows.Value("ids_avg", (x + y) / 2, 19);
      rows.Value("ids_ratio", x / y, 23);
      return true;
    }
    case R::kLines: return Lines(rows, a, b);
    case R::kLineAngle:
    case R::kFirstLinesAngle: {
      const auto la = LineOf(a, 0), lb = LineOf(b, 0);
      if (!la || !lb) return false;
      rows.Angle(xlate_qstring("ids_angle"), AngleBetween(*la, *lb));
      return true;
    }
    case R::kLineAngles:
    case R::kFirstLineAngles: {
      // Compares the first line of a with both lines of b; a second line of a plays no part.
      const auto la = LineOf(a, 0), lb1 = LineOf(b, 0), lb2 = LineOf(b, 1);
      if (!la || !lb1 || !lb2) return false;
      rows.Angle(Rows::NumberedCaption("ids_angle", 1), AngleBetween(*la, *lb1));
      rows.Angle(Rows::NumberedCaption("ids_angle", 2), AngleBetween(*la, *lb2));
      return true;
    }
    case R::kNcr: return Ncr(rows, a, b);
  }
  // Every enumerator returns in its case, so this answers only a value outside the enum.
  return false;
}

}  // namespace

bool IsUsableNumber(double x) { return std::isfinite(x); }

// Row numbers start at 1. Numbers outside the table are clamped, so 0 yields row 1 and 90 yields
// row 89; a search result of 0 must be caught before calling this.
const RelationPair& RelationRow(int number) { return kRelationTable[size_t(std::clamp(number, 1, kRelationRowCount) - 1)]; }

// The lowest matching row wins. Equal kinds count as not reversed, because the straight order is
// tried first. On a miss, reversed is left as it was.
int FindRelationRow(int kindA, int kindB, bool* reversed) {
  for (int n = 1; n <= kRelationRowCount; ++n) {
    const RelationPair& row = kRelationTable[size_t(n - 1)];
    if (row.first == kindA && row.second == kindB) {
      *reversed = false;
      return n;
    }
    if (row.first == kindB && row.second == kindA) {
      *reversed = true;
      return n;
    }
  }
  return 0;
}

bool AddRelationRows(CPropertySet& set, const Mobj& a, const Mobj& b) {
  bool reversed = false;
  const int n = FindRelationRow(a.GetKind(), b.GetKind(), &reversed);
  if (n == 0) return false;
  Rows rows(set, a);
  // The swap gives Relate the order it expects: kinds 6 and 5 meet row {5, 6}, so b is passed
  // first. Numbers are still formatted by a, whichever way round the pair is.
  return Relate(RelationRow(n).relation, rows, reversed ? b : a, reversed ? a : b);
}

}  // namespace kestrix
