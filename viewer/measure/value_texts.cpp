// The value texts of every object: the shapes' values through the decimals setting's
// forms. Missing values give no text.
#include <cmath>

#include "layer_container.h"
#include "measurement_module.h"
#include "mobj.h"

namespace kestrix {

namespace {

// The getters give radians; this factor turns them into the unit set at the moment of the call.
double AngleFactorOf(const Mobj& o) { return AngleFactor(o.Settings().units.AngleUnit); }

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

// Decimals and separator are read from the settings on each call, so a changed setting shows in
// the next text without any update of the object.
QString Mobj::FormatNumbers(ValueForm form, double first, double second) const {
  return FormatValues(form, first, second, int(Settings().defaults.Decimal), Settings().decimal_separator);
}

QString Mobj::FormatNumber(double value) const { return FormatNumbers(ValueForm::kSingle, value, 0); }

// An object outside a container counts as not calibrated.
bool Mobj::IsCalibrated() const {
  const CLayerContainer* c = Container();
  return c != nullptr && c->IsCalibrated();
}

namespace {

// A single value from `get`, times `factor`.
template <typename Get>
bool Single(const Mobj& o, QString& out, Get get, double factor = 1.0) {
  // Cleared first, so a missing value leaves an empty text and not the caller's old one. The
  // formatters here rely on this pairing: false goes with an empty text.
  out.clear();
  double v = 0;
  if (!get(&v)) return false;
  out = o.FormatNumber(v * factor);
  return true;
}

// A pair when `pair` has one, else the single value; both times `factor`.
template <typename Pair, typename One>
bool PairOrSingle(const Mobj& o, QString& out, Pair pair, One one, double factor = 1.0) {
  // The pair decides the form. With radii 1 and 3 and a factor of 2 the text is "2.00, 6.00" at
  // two decimals; without a pair, a radius of 1.25 gives "2.50".
  out.clear();
  double v[2] = {0, 0};
  if (pair(v)) {
    out = o.FormatNumbers(ValueForm::kPair, v[0] * factor, v[1] * factor);
    return true;
  }
  return Single(o, out, one, factor);
}

// The values are read only when ok is true, so callers may pass an array that their getter left
// unfilled.
bool PointText(const Mobj& o, QString& out, bool ok, const double v[2]) {
  out.clear();
  if (!ok) return false;
  out = o.FormatNumbers(ValueForm::kPoint, v[0], v[1]);
  return true;
}

// A ratio text; none when it is not a finite number.
bool RatioText(const Mobj& o, QString& out, double value) {
  // The callers divide without looking at the divisor. Division by zero gives an infinity or NaN,
  // and both end here as a missing value.
  out.clear();
  if (!Finite(value)) return false;
  out = o.FormatNumber(value);
  return true;
}

bool KindIn(int kind, std::initializer_list<int> kinds) {
  for (const int k : kinds) {
    if (k == kind) return true;
  }
  return false;
}

}  // namespace

bool Mobj::FormatArea(QString& out) const {
  return PairOrSingle(*this, out, [this](double* v) { return GetAreaPair(v); }, [this](double* v) { return GetArea(v); });
}

// Falls back to the single area, so an object with just one area still has a first one.
bool Mobj::FormatFirstArea(QString& out) const {
  double v[2];
  if (GetAreaPair(v)) return Single(*this, out, [&v](double* o) { return *o = v[0], true; });
  return Single(*this, out, [this](double* o) { return GetArea(o); });
}

bool Mobj::FormatSecondArea(QString& out) const {
  double v[2];
  const bool ok = GetAreaPair(v);
  return Single(*this, out, [&](double* o) { return *o = v[1], ok; });
}

// The second length is asked for first because it decides between pair and single. If it exists
// but the first is missing, there is no text at all, not half a pair.
bool Mobj::FormatLength(QString& out) const {
  out.clear();
  double second = 0, first = 0;
  if (GetSecondLength(&second)) {
    if (!GetLength(&first)) return false;
    out = FormatNumbers(ValueForm::kPair, first, second);
    return true;
  }
  return Single(*this, out, [this](double* v) { return GetLength(v); });
}

// Works like FormatLength, with both angles converted to the angle unit.
bool Mobj::FormatAngle(QString& out) const {
  out.clear();
  const double f = AngleFactorOf(*this);
  double second = 0, first = 0;
  if (GetSecondAngle(&second)) {
    if (!GetAngle(&first)) return false;
    out = FormatNumbers(ValueForm::kPair, first * f, second * f);
    return true;
  }
  return Single(*this, out, [this](double* v) { return GetAngle(v); }, f);
}

bool Mobj::FormatEndPoint1(QString& out) const {
  double v[2];
  // The array is passed as a pointer, so the order in which the two arguments are evaluated
  // doesn't matter: PointText reads it after the getter has run.
  return PointText(*this, out, GetEndPoint1(v), v);
}

bool Mobj::FormatEndPoint2(QString& out) const {
  double v[2];
  return PointText(*this, out, GetEndPoint2(v), v);
}

bool Mobj::FormatCenter(QString& out) const {
  double v[2];
  return PointText(*this, out, GetCenter(v), v);
}

bool Mobj::FormatRadius(QString& out) const {
  return PairOrSingle(*this, out, [this](double* v) { return GetRadiusPair(v); },
                      [this](double* v) { return GetRadius(v); });
}

bool Mobj::FormatDiameter(QString& out) const {
  // There is no diameter getter; a diameter is the radius with a factor of 2.
  return PairOrSingle(*this, out, [this](double* v) { return GetRadiusPair(v); },
                      [this](double* v) { return GetRadius(v); }, 2.0);
}

namespace {

// The first (pair or single) or the second (pair only) radius, times `factor`.
bool RadiusPart(const Mobj& o, QString& out, bool second, double factor) {
  // A pair serves both parts. Without one, the single radius counts as the first part and the
  // second part is missing.
  double v[2];
  if (o.GetRadiusPair(v)) return Single(o, out, [&](double* r) { return *r = v[second ? 1 : 0], true; }, factor);
  if (second) {
    // This path doesn't reach Single, so it has to clear the text itself.
    out.clear();
    return false;
  }
  return Single(o, out, [&o](double* r) { return o.GetRadius(r); }, factor);
}

}  // namespace

bool Mobj::FormatFirstRadius(QString& out) const { return RadiusPart(*this, out, false, 1.0); }
bool Mobj::FormatSecondRadius(QString& out) const { return RadiusPart(*this, out, true, 1.0); }
bool Mobj::FormatFirstDiameter(QString& out) const { return RadiusPart(*this, out, false, 2.0); }
bool Mobj::FormatSecondDiameter(QString& out) const { return RadiusPart(*this, out, true, 2.0); }

bool Mobj::FormatDistance(QString& out) const {
  return Single(*this, out, [this](double* v) { return GetDistance(v); });
}
bool Mobj::FormatWidth(QString& out) const {
  return Single(*this, out, [this](double* v) { return GetWidth(v); });
}
bool Mobj::FormatHeight(QString& out) const {
  return Single(*this, out, [this](double* v) { return GetHeight(v); });
}
bool Mobj::FormatEccentricity(QString& out) const {
  return Single(*this, out, [this](double* v) { return GetEccentricity(v); });
}
bool Mobj::FormatMeanSegmentLength(QString& out) const {
  return Single(*this, out, [this](double* v) { return GetMeanSegmentLength(v); });
}
bool Mobj::FormatMeanSegmentAngle(QString& out) const {
  // The mean comes from the angles at the vertices, converted like any other angle.
  return Single(*this, out, [this](double* v) { return GetMeanVertexAngle(v); }, AngleFactorOf(*this));
}
bool Mobj::FormatSegmentLengthDeviation(QString& out) const {
  return Single(*this, out, [this](double* v) { return GetSegmentLengthDeviation(v); });
}
bool Mobj::FormatSegmentAngleDeviation(QString& out) const {
  return Single(*this, out, [this](double* v) { return GetVertexAngleDeviation(v); }, AngleFactorOf(*this));
}

// The smaller area as a percentage of the larger, whichever comes first in the pair: 10 and 40
// give 25, equal areas 100. Two zero areas give 0 / 0 and so no text.
bool Mobj::FormatHollowness(QString& out) const {
  double a[2];
  out.clear();
  if (!GetAreaPair(a)) return false;
  return RatioText(*this, out, std::min(a[0], a[1]) * 100 / std::max(a[0], a[1]));
}

// The smaller area over the difference of the two: 10 and 40 give 10 / 30 = 0.33. Equal areas
// divide by zero and give no text.
bool Mobj::FormatNcrRatio(QString& out) const {
  double a[2];
  out.clear();
  if (!GetAreaPair(a)) return false;
  const double lo = std::min(a[0], a[1]), hi = std::max(a[0], a[1]);
  return RatioText(*this, out, lo / (hi - lo));
}

// The difference as a percentage of the longer length, so the order doesn't matter: 4 and 0 give
// 100. Two zero lengths give no text.
bool Mobj::FormatLengthDifference(QString& out) const {
  double l = 0, m = 0;
  out.clear();
  if (!GetLength(&l) || !GetSecondLength(&m)) return false;
  const double hi = std::max(l, m), lo = std::min(l, m);
  return RatioText(*this, out, (hi - lo) * 100 / hi);
}

// Here the order does matter: the first length over the second. A second length of 0 gives no
// text.
bool Mobj::FormatLengthRatio(QString& out) const {
  double l = 0, m = 0;
  out.clear();
  if (!GetLength(&l) || !GetSecondLength(&m)) return false;
  return RatioText(*this, out, l / m);
}

// A count of -1 marks the cached statistics as absent, and any count from 0 up as usable. Not
// const, because a fresh result is kept in stats for later calls that allow the cache.
bool Mobj::GetMeanIntensity(double* out, bool useCache) {
  if (!(useCache && stats.count >= 0)) {
    // Filled aside and copied only on success. A failure marks the cache as absent, so the next
    // call measures again even with useCache and can't return an outdated mean.
    RegionStats fresh;
    if (!GetRegionStats(fresh)) {
      stats.count = -1;
      return false;
    }
    stats = fresh;
  }
  *out = stats.mean;
  return true;
}

bool Mobj::FormatMeanIntensity(QString& out, bool useCache) {
  return Single(*this, out, [&](double* v) { return GetMeanIntensity(v, useCache); });
}

bool Mobj::FormatVertexCount(QString& out) const {
  out.clear();
  // The segment count is a vertex count for kind 6 alone; for other kinds it gives no text here.
  if (GetKind() != 6) return false;
  out = QString::number(unsigned(GetSegmentCount()));
  return true;
}

bool Mobj::FormatPointCount(QString& out) const {
  out.clear();
  if (!KindIn(GetKind(), {17, 19, 25, 28})) return false;
  out = QString::number(unsigned(GetSegmentCount()));
  return true;
}

bool Mobj::FormatCurveLength(QString& out) const {
  // Needed although FormatLength clears too: for a kind not listed, the && stops before that call.
  out.clear();
  return KindIn(GetKind(), {16, 17, 19}) && FormatLength(out);
}

bool Mobj::FormatPathLength(QString& out) const {
  out.clear();
  // No kind is in both this list and the one for curve lengths, so an object has at most one of
  // the two texts.
  return KindIn(GetKind(), {3, 5, 6, 10, 12, 13, 21, 22, 26, 29, 30}) && FormatLength(out);
}

}  // namespace kestrix
