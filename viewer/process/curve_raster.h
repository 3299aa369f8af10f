#pragma once
// The curve editor's rasteriser: an interpolating uniform cubic B-spline through the
// user's points (parabolic end segments), scan-converted into an 8-connected chain of
// pixels. Coordinates are raster ones (column, row; row 0 at the top). No Qt.
#include <cstddef>
#include <cstdint>
#include <span>

struct CurvePoint {
  double x = 0;
  double y = 0;
};

struct ChainPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const ChainPoint&) const = default;
};

struct ChainBounds {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Up to three roots of a polynomial, ascending.
struct PolynomialRoots {
  int count = 0;
  double t[3] = {};
};

// A cubic a3 t^3 + a2 t^2 + a1 t + a0 prepared for solving a3 t^3 + ... = value
// again and again (the constant is the only part that changes).
struct CubicSolve {
  enum Kind { kNone, kLinear, kQuadratic, kCubic } kind = kNone;
  double a[4] = {};  // a0..a3 as given
  // The cubic divided by a3 and shifted to t = s - b / 3: s^3 + p s + q = 0.
  double shift = 0, p = 0, q0 = 0;
};

class SplineRaster {
 public:
  enum Error { kOk = 0, kBufferFull = 1, kUnsolvable = 2 };
  static constexpr double kTiny = 1e-11;

  SplineRaster(ChainPoint* buffer, size_t capacityBytes)
      : buffer_(buffer), capacity_(capacityBytes / sizeof(ChainPoint)) {}

  int Rasterize(const CurvePoint* points, int count);
  int RasterizeLine(CurvePoint from, CurvePoint to);
  int RasterizeBSpline(const CurvePoint* control, int count);
  // The n + 2 control points of the spline through the n points; error 1 when
  // `capacity` is below n + 2, error 2 for fewer than 2 points.
  static int SolveBSplineControlPoints(const CurvePoint* points, int n, CurvePoint* out, int capacity);

  // Roots in the open interval (0, 1) of p t^2 + 2 q t + r, ascending.
  static PolynomialRoots QuadraticRootsInUnit(double p, double q, double r);
  // False when the cubic, quadratic and linear coefficients are all tiny.
  static bool PrepareCubicSolve(const double a[4], CubicSolve* solve);
  // The real roots of the prepared polynomial equal to `value`, ascending.
  static PolynomialRoots SolveFor(const CubicSolve& solve, double value);
  static ChainPoint BSplineKnotPoint(CurvePoint c0, CurvePoint c1, CurvePoint c2);
  // a0..a3 of x(t) and of y(t) over control points c[0..3].
  static void BSplineSegmentCoefficients(const CurvePoint* c, double ax[4], double ay[4]);

  std::span<const ChainPoint> Chain() const { return {buffer_, size_t(length_)}; }
  int Length() const { return length_; }
  const ChainBounds& Bounds() const { return bounds_; }
  int ErrorCode() const { return error_; }

 private:
  bool Push(ChainPoint p);
  // Appends `p` after the pixels that join it to the last one (each axis more than
  // one away moves one step a pixel, the others stay), so the chain stays 8-connected.
  bool PushConnected(ChainPoint p);
  void BoundChain();

  ChainPoint* buffer_;
  size_t capacity_;
  int length_ = 0;
  ChainBounds bounds_{};
  int error_ = kOk;
};

inline constexpr int kCurveChainCapacity = 16384;

// The curve editor's chain: the rasteriser's one program-wide buffer of 16,384 points.
struct CurveChain {
  std::span<const ChainPoint> points;
  ChainBounds bounds;
  int error = 0;
};
// Rasterises into the program-wide buffer; false on any error (CurrentCurveChain then
// holds the error and no points).
bool RasterizeCurve(const CurvePoint* points, int count);
const CurveChain& CurrentCurveChain();
