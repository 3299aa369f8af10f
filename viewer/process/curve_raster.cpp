/*
 * Turns a list of points into a connected chain of pixels along the interpolating curve through
 * them. RasterizeCurve runs a SplineRaster over one shared buffer: repeated neighbours are
 * dropped, two points become a straight line, and longer lists are converted to B-spline control
 * points and walked segment by segment. The walk goes pixel by pixel along the axis in which the
 * curve runs faster, solving a polynomial for the parameter at each step. A failure comes back as
 * an error code, and points and bounds are published only on success.
 */
#include "curve_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Halves go up for either sign: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
int32_t RoundHalfUp(double v) { return int32_t(std::floor(v + 0.5)); }
// Zero counts as positive, so a stepping direction is never 0 and a walk that adds it always
// moves.
int SignOf(double v) { return v < 0 ? -1 : 1; }
int SignOf(int v) { return v < 0 ? -1 : 1; }

// Scratch space for a call: on the stack up to N entries, beyond that (point lists
// no editor can make) on the heap.
template <class T, size_t N>
class Scratch {
 public:
  // For small sizes data_ points into the object itself, so an instance has to be used where it
  // was built and not copied.
  explicit Scratch(size_t n) {
    if (n > N) heap_.resize(n);
    data_ = n > N ? heap_.data() : stack_.data();
  }
  T& operator[](size_t i) { return data_[i]; }
  T* data() { return data_; }

 private:
  std::array<T, N> stack_{};
  std::vector<T> heap_;
  T* data_;
};

double EvaluateCubic(const double a[4], double t) { return ((a[3] * t + a[2]) * t + a[1]) * t + a[0]; }
double CubicSlope(const double a[4], double t) { return (3 * a[3] * t + 2 * a[2]) * t + a[1]; }

// Ascending order of a handful of parameters (std::sort on a small fixed array makes
// GCC see its 16-element insertion pass run past the end).
void SortAscending(double* values, int count) {
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && values[j] < values[j - 1]; --j) std::swap(values[j], values[j - 1]);
}
void SortRoots(PolynomialRoots& r) { SortAscending(r.t, r.count); }

}  // namespace

// Solves p t^2 + 2 q t + r = 0; the halved middle coefficient drops the usual factors 2 and 4.
// Only roots strictly between 0 and 1 are kept. With p = 1, q = -0.5 and r = 0.1875 the
// discriminant is 0.0625 and the roots are 0.25 and 0.75.
PolynomialRoots SplineRaster::QuadraticRootsInUnit(double p, double q, double r) {
  PolynomialRoots roots;
  const auto keep = [&roots](double t) {
    if (t > 0 && t < 1) roots.t[roots.count++] = t;
  };
  if (std::fabs(p) <= kTiny) {
    if (std::fabs(q) > kTiny) keep(-r / (2 * q));
    return roots;
  }
  const double discriminant = q * q - p * r;
  if (discriminant < 0) {
    // A discriminant just below zero is taken as a double root that rounding has pushed under.
    if (discriminant > -kTiny) keep(-q / p);
    return roots;
  }
  const double root = std::sqrt(discriminant);
  keep((-q - root) / p);
  if (root > 0) keep((-q + root) / p);
  SortRoots(roots);
  return roots;
}

// Does the work that is the same for every target value once, so that SolveFor stays cheap for
// each pixel. The highest coefficient above kTiny picks the kind, which keeps later divisions away
// from zero; a constant gives false.
bool SplineRaster::PrepareCubicSolve(const double a[4], CubicSolve* solve) {
  *solve = CubicSolve{};
  std::copy(a, a + 4, solve->a);
  if (std::fabs(a[3]) > kTiny) {
    solve->kind = CubicSolve::kCubic;
    const double b = a[2] / a[3], c = a[1] / a[3];
    // Substituting t = u - b / 3 leaves u^3 + p u + q = 0. q0 still lacks the constant term, which
    // SolveFor adds for its value.
    solve->shift = b / 3;
    solve->p = c - b * b / 3;
    solve->q0 = 2 * b * b * b / 27 - b * c / 3;
  } else if (std::fabs(a[2]) > kTiny) {
    solve->kind = CubicSolve::kQuadratic;
  } else if (std::fabs(a[1]) > kTiny) {
    solve->kind = CubicSolve::kLinear;
  } else {
    return false;
  }
  return true;
}

PolynomialRoots SplineRaster::SolveFor(const CubicSolve& s, double value) {
  PolynomialRoots roots;
  const double c0 = s.a[0] - value;
  switch (s.kind) {
    case CubicSolve::kNone: return roots;
    case CubicSolve::kLinear:
      roots.t[roots.count++] = -c0 / s.a[1];
      return roots;
    case CubicSolve::kQuadratic: {
      const double discriminant = s.a[1] * s.a[1] - 4 * s.a[2] * c0;
      if (discriminant < 0) return roots;
      // The form that does not cancel.
      const double h = -0.5 * (s.a[1] + (s.a[1] < 0 ? -1 : 1) * std::sqrt(discriminant));
      // For t^2 - 5t + 6, h is 3 and the roots are 3 / 1 and 6 / 3 = 2. h is zero only for a
      // double root at 0, which this line already yields.
      roots.t[roots.count++] = h / s.a[2];
      if (h != 0) roots.t[roots.count++] = c0 / h;
      SortRoots(roots);
      return roots;
    }
    case CubicSolve::kCubic: break;
  }
  const double p = s.p, q = s.q0 + c0 / s.a[3];
  const double discriminant = q * q / 4 + p * p * p / 27;
  if (discriminant > 0) {  // one real root: Cardano's cube roots
    const double root = std::sqrt(discriminant);
    roots.t[roots.count++] = std::cbrt(-q / 2 + root) + std::cbrt(-q / 2 - root);
  } else if (discriminant < 0) {  // three real roots: the trigonometric form
    // A negative discriminant implies p < 0, so both square roots are real. The clamp catches
    // rounding just past 1, where acos would return NaN.
    const double r = 2 * std::sqrt(-p / 3);
    const double phi = std::acos(std::clamp(3 * q / (2 * p) * std::sqrt(-3 / p), -1.0, 1.0));
    for (int k = 0; k < 3; ++k) roots.t[roots.count++] = r * std::cos(phi / 3 - 2 * std::numbers::pi * k / 3);
  } else {  // a double root
    const double u = std::cbrt(-q / 2);
    roots.t[roots.count++] = 2 * u;
    if (u != 0) roots.t[roots.count++] = -u;
  }
  for (int i = 0; i < roots.count; ++i) {
    double t = roots.t[i] - s.shift;
    // The normalised form loses digits when the cubic term is small; a Newton step
    // on the polynomial as given takes them back.
    for (int step = 0; step < 2; ++step) {
      const double slope = CubicSlope(s.a, t);
      // Near a flat spot, such as a double root, dividing by the slope could throw the root far
      // off, so it stays as it is.
      if (std::fabs(slope) <= kTiny) break;
      t -= (EvaluateCubic(s.a, t) - value) / slope;
    }
    roots.t[i] = t;
  }
  SortRoots(roots);
  return roots;
}

ChainPoint SplineRaster::BSplineKnotPoint(CurvePoint c0, CurvePoint c1, CurvePoint c2) {
  return {RoundHalfUp((c0.x + 4 * c1.x + c2.x) / 6), RoundHalfUp((c0.y + 4 * c1.y + c2.y) / 6)};
}

// A segment starts at (p0 + 4 p1 + p2) / 6 for t = 0 and ends at (p1 + 4 p2 + p3) / 6 for t = 1,
// which is where the segment one control point further on starts.
void SplineRaster::BSplineSegmentCoefficients(const CurvePoint* c, double ax[4], double ay[4]) {
  const auto fill = [](double p0, double p1, double p2, double p3, double a[4]) {
    a[3] = ((p1 - p2) * 3 + (p3 - p0)) / 6;
    a[2] = (p0 - 2 * p1 + p2) / 2;
    a[1] = (p2 - p0) / 2;
    a[0] = (p0 + 4 * p1 + p2) / 6;
  };
  fill(c[0].x, c[1].x, c[2].x, c[3].x, ax);
  fill(c[0].y, c[1].y, c[2].y, c[3].y, ay);
}

// Finds n + 2 control points whose spline passes through the n given points. For the single
// coordinates 0, 6, 0 the pivots are 1, 5 and 1.2, the inner control points 2, 8, 2 and the outer
// ones -16; (2 + 4 * 8 + 2) / 6 gives the 6 back.
int SplineRaster::SolveBSplineControlPoints(const CurvePoint* d, int n, CurvePoint* out, int capacity) {
  if (n < 2) return kUnsolvable;
  if (capacity < n + 2) return kBufferFull;
  if (n == 2) {
    out[1] = d[0];
    out[2] = d[1];
    // Reflecting each point in the other gives evenly spaced control points and so a straight
    // line: (0, 0) and (255, 255) get (-255, -255) and (510, 510).
    out[0] = {2 * d[0].x - d[1].x, 2 * d[0].y - d[1].y};
    out[3] = {2 * d[1].x - d[0].x, 2 * d[1].y - d[0].y};
    return kOk;
  }
  // With C0 and Cn+1 taken out through the first and last interpolation rows, the
  // parabolic ends become C1 - C2 = D0 - D1 and Cn - Cn-1 = Dn-1 - Dn-2, and the
  // inner control points solve a tridiagonal system (1-4-1 rows inside). Forward
  // elimination then back substitution: every pivot is at least 1, so this is the
  // exact solution to double precision.
  Scratch<double, 512> upper{size_t(n)};
  CurvePoint* c = out + 1;  // c[j] = C(j+1)
  for (int j = 0; j < n; ++j) {
    // Row j holds c[j - 1], c[j], c[j + 1]: inside, C(j) + 4 C(j+1) + C(j+2) = 6 D(j).
    double sub = 1, diagonal = 4, super = 1;
    CurvePoint right{6 * d[j].x, 6 * d[j].y};
    if (j == 0) {
      sub = 0, diagonal = 1, super = -1;
      right = {d[0].x - d[1].x, d[0].y - d[1].y};
    } else if (j == n - 1) {
      sub = -1, diagonal = 1, super = 0;
      right = {d[n - 1].x - d[n - 2].x, d[n - 1].y - d[n - 2].y};
    }
    if (j > 0) {
      const double pivot = diagonal - sub * upper[size_t(j - 1)];
      upper[size_t(j)] = super / pivot;
      c[j] = {(right.x - sub * c[j - 1].x) / pivot, (right.y - sub * c[j - 1].y) / pivot};
    } else {
      upper[0] = super / diagonal;
      c[0] = {right.x / diagonal, right.y / diagonal};
    }
  }
  for (int j = n - 2; j >= 0; --j) {
    c[j].x -= upper[size_t(j)] * c[j + 1].x;
    c[j].y -= upper[size_t(j)] * c[j + 1].y;
  }
  // The outer points follow from the first and last interpolation rows, so they have to wait until
  // back substitution has finished their neighbours.
  out[0] = {6 * d[0].x - 4 * out[1].x - out[2].x, 6 * d[0].y - 4 * out[1].y - out[2].y};
  out[n + 1] = {6 * d[n - 1].x - 4 * out[n].x - out[n - 1].x, 6 * d[n - 1].y - 4 * out[n].y - out[n - 1].y};
  return kOk;
}

bool SplineRaster::Push(ChainPoint p) {
  if (size_t(length_) >= capacity_) {
    error_ = kBufferFull;
    return false;
  }
  buffer_[length_++] = p;
  return true;
}

// Keeps neighbouring pixels at most one apart in each coordinate. From (0, 0) to (3, 1) it adds
// (1, 0) and (2, 0) first. An equal pixel would be stored twice, so callers test for that.
bool SplineRaster::PushConnected(ChainPoint p) {
  if (length_ > 0) {
    ChainPoint at = buffer_[length_ - 1];
    while (std::abs(p.x - at.x) > 1 || std::abs(p.y - at.y) > 1) {
      if (std::abs(p.x - at.x) > 1) at.x += SignOf(p.x - at.x);
      if (std::abs(p.y - at.y) > 1) at.y += SignOf(p.y - at.y);
      if (!Push(at)) return false;
    }
  }
  return Push(p);
}

// Steps along the longer axis and rounds the other: (0, 0) to (4, 2) gives (1, 1), (2, 1), (3, 2)
// and (4, 2) after the start.
int SplineRaster::RasterizeLine(CurvePoint from, CurvePoint to) {
  const ChainPoint start{RoundHalfUp(from.x), RoundHalfUp(from.y)};
  const ChainPoint end{RoundHalfUp(to.x), RoundHalfUp(to.y)};
  if (!Push(start)) return error_;
  const double dx = to.x - from.x, dy = to.y - from.y;
  if (std::fabs(dy) > std::fabs(dx)) {
    const int steps = std::abs(end.y - start.y), direction = SignOf(end.y - start.y);
    for (int k = 1; k <= steps; ++k)
      if (!PushConnected({RoundHalfUp(from.x + k * dx / std::fabs(dy)), start.y + k * direction})) return error_;
  } else if (std::fabs(dx) > kTiny) {
    const int steps = std::abs(end.x - start.x), direction = SignOf(end.x - start.x);
    for (int k = 1; k <= steps; ++k)
      if (!PushConnected({start.x + k * direction, RoundHalfUp(from.y + k * dy / std::fabs(dx))})) return error_;
  }
  if (!(buffer_[length_ - 1] == end) && !PushConnected(end)) return error_;
  return kOk;
}

int SplineRaster::RasterizeBSpline(const CurvePoint* c, int count) {
  if (count < 4) return error_ = kUnsolvable;
  if (!Push(BSplineKnotPoint(c[0], c[1], c[2]))) return error_;
  for (int j = 0; j + 3 < count; ++j) {
    double a[2][4];
    BSplineSegmentCoefficients(c + j, a[0], a[1]);
    // Where the curve runs diagonally the stepping axis changes; between two such
    // parameters one coordinate is strictly monotone.
    double splits[5];
    int splitCount = 0;
    for (const int diagonal : {1, -1}) {
      // The two slopes are equal in size where their sum or difference is zero. Each of these
      // quadratics has at most two roots, so with the segment's end five entries are enough.
      const double p = 3 * (a[1][3] + diagonal * a[0][3]), q = a[1][2] + diagonal * a[0][2],
                   r = a[1][1] + diagonal * a[0][1];
      const PolynomialRoots roots = QuadraticRootsInUnit(p, q, r);
      for (int i = 0; i < roots.count; ++i) splits[splitCount++] = roots.t[i];
    }
    SortAscending(splits, splitCount);
    // Without a split one axis steps throughout and only that one is prepared. In a horizontal
    // segment, for example, y is constant and preparing it would fail.
    const bool bothPrepared = splitCount > 0;
    splits[splitCount++] = 1;

    CubicSolve solve[2];
    bool prepared[2] = {false, false};
    const auto steppingAxis = [&a](double t) {
      return std::fabs(CubicSlope(a[0], t)) > std::fabs(CubicSlope(a[1], t)) ? 0 : 1;
    };
    for (int axis = 0; axis < 2; ++axis) {
      if (!bothPrepared && axis != steppingAxis(splits[0] / 2)) continue;
      if (!PrepareCubicSolve(a[axis], &solve[axis])) return error_ = kUnsolvable;
      prepared[axis] = true;
    }

    double t = 0, pieceStart = 0;
    for (int s = 0; s < splitCount; ++s) {
      const double pieceEnd = splits[s], middle = (pieceStart + pieceEnd) / 2;
      pieceStart = pieceEnd;
      const int axis = steppingAxis(middle), other = 1 - axis;
      if (!prepared[axis]) continue;
      const int direction = SignOf(CubicSlope(a[axis], middle));
      for (;;) {
        const ChainPoint last = buffer_[length_ - 1];
        const int32_t target = (axis == 0 ? last.x : last.y) + direction;
        const PolynomialRoots roots = SolveFor(solve[axis], target);
        double next = -1;
        // The roots ascend, so the first one past t is the next crossing; the strict comparison
        // keeps the same crossing from being found twice.
        for (int i = 0; i < roots.count; ++i)
          if (roots.t[i] > t && roots.t[i] < 2) {
            next = roots.t[i];
            break;
          }
        if (next < 0 || next > pieceEnd) break;
        t = next;
        const int32_t across = RoundHalfUp(EvaluateCubic(a[other], t));
        const ChainPoint pixel = axis == 0 ? ChainPoint{target, across} : ChainPoint{across, target};
        if (!PushConnected(pixel)) return error_;
      }
    }
    // The walk can stop short of t = 1, so the segment's rounded end is added unless the chain is
    // already there.
    const ChainPoint end{RoundHalfUp(EvaluateCubic(a[0], 1)), RoundHalfUp(EvaluateCubic(a[1], 1))};
    if (!(buffer_[length_ - 1] == end) && !PushConnected(end)) return error_;
  }
  return kOk;
}

void SplineRaster::BoundChain() {
  if (length_ == 0) return;
  bounds_ = {buffer_[0].x, buffer_[0].y, buffer_[0].x, buffer_[0].y};
  for (int i = 1; i < length_; ++i) {
    bounds_.left = std::min(bounds_.left, buffer_[i].x);
    bounds_.right = std::max(bounds_.right, buffer_[i].x);
    bounds_.top = std::min(bounds_.top, buffer_[i].y);
    bounds_.bottom = std::max(bounds_.bottom, buffer_[i].y);
  }
}

int SplineRaster::Rasterize(const CurvePoint* points, int count) {
  length_ = 0;
  error_ = kOk;
  bounds_ = {};
  if (count <= 0 || !points) return error_ = kBufferFull;
  // Only neighbours are compared, so A, B, A stays three points. One point repeated three times
  // would otherwise make a constant segment and fail as kUnsolvable instead of giving one pixel.
  Scratch<CurvePoint, 512> distinct{size_t(count)};
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (n == 0 || points[i].x != distinct[size_t(n - 1)].x || points[i].y != distinct[size_t(n - 1)].y)
      distinct[size_t(n++)] = points[i];
  if (n == 1) {
    const ChainPoint only{int32_t(distinct[0].x), int32_t(distinct[0].y)};
    if (!Push(only)) return error_;
    bounds_ = {only.x - 1, only.y - 1, only.x + 1, only.y + 1};
    return kOk;
  }
  if (n == 2) {
    const CurvePoint a = distinct[0], b = distinct[1];
    // A line stays within the box of its end points, so the bounds come from them with a margin of
    // one. A spline can swing beyond its points and is measured from its pixels.
    bounds_ = {int32_t(std::min(a.x, b.x)) - 1, int32_t(std::min(a.y, b.y)) - 1, int32_t(std::max(a.x, b.x)) + 1,
               int32_t(std::max(a.y, b.y)) + 1};
    return RasterizeLine(a, b);
  }
  Scratch<CurvePoint, 514> control{size_t(n + 2)};
  if (const int e = SolveBSplineControlPoints(distinct.data(), n, control.data(), n + 2)) return error_ = e;
  if (const int e = RasterizeBSpline(control.data(), n + 2)) return error_ = e;
  BoundChain();
  return kOk;
}

namespace {

// Every call writes into this one buffer and result, so calls must not overlap, and a chain has to
// be used before the next curve is rasterised.
std::array<ChainPoint, kCurveChainCapacity> chainBuffer;
CurveChain currentChain;

}  // namespace

bool RasterizeCurve(const CurvePoint* points, int count) {
  SplineRaster raster(chainBuffer.data(), sizeof chainBuffer);
  const int error = raster.Rasterize(points, count);
  // The old result is cleared first, so after a failure only the error code is set and no earlier
  // curve remains.
  currentChain = {};
  currentChain.error = error;
  if (error != SplineRaster::kOk) return false;
  currentChain.points = raster.Chain();
  currentChain.bounds = raster.Bounds();
  return true;
}

const CurveChain& CurrentCurveChain() { return currentChain; }
