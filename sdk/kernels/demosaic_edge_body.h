// The edge-directed demosaic's cell formulas, written once over a lane view W (below)
// of a lane type (kernels/simd_lanes.h) and a cell type: the plain form instantiates
// them over one lane, the vector forms over SSSE3 and AVX2 vectors, each of 16-bit cells
// for 8-bit frames and of 32-bit cells for 16-bit frames. The including file defines
// OSTREL_LANES_TARGET (empty for the plain form). Branches become lane masks: both sides
// are computed and each lane keeps its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/demosaic_edge_forms.h"
#include "kernels/simd_lanes.h"

#ifndef OSTREL_LANES_TARGET
#error "define OSTREL_LANES_TARGET before including the edge-directed demosaic body"
#endif

namespace ostrel::edge_detail {
namespace {

// Whether every lane's product a x b lies below 2^24 in magnitude, where single
// precision holds it exactly. The single-precision product of the (exact) lanes
// reaches 2^24 exactly when the product does: rounding keeps order, and 2^24 is a float.
inline bool ProductsFitSingle(int32_t a, int32_t b) {
  const int64_t p = int64_t{a} * b;
  return p < (int64_t{1} << 24) && p > -(int64_t{1} << 24);
}
__attribute__((target("ssse3"))) inline bool ProductsFitSingle(__m128i a, __m128i b) {
  const __m128 p = _mm_mul_ps(_mm_cvtepi32_ps(a), _mm_cvtepi32_ps(b));
  const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), p);
  return _mm_movemask_ps(_mm_cmpge_ps(magnitude, _mm_set1_ps(16777216.0f))) == 0;
}
__attribute__((target("avx2"))) inline bool ProductsFitSingle(__m256i a, __m256i b) {
  const __m256 p = _mm256_mul_ps(_mm256_cvtepi32_ps(a), _mm256_cvtepi32_ps(b));
  const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), p);
  return _mm256_movemask_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(16777216.0f), _CMP_GE_OQ)) == 0;
}

// a where b > 0, -a where b < 0, 0 where b is 0.
inline int32_t SignOf(int32_t a, int32_t b) { return b > 0 ? a : b < 0 ? -a : 0; }
__attribute__((target("ssse3"))) inline __m128i SignOf(__m128i a, __m128i b) { return _mm_sign_epi32(a, b); }
__attribute__((target("avx2"))) inline __m256i SignOf(__m256i a, __m256i b) { return _mm256_sign_epi32(a, b); }

// The lane view W<L, S>: lanes of cells S in vectors of L, with the operations the
// formulas use. Vectors hold kLanes cells.
template <class L, typename S>
struct CellLanes;

// Vectors of `bytes` bytes as lanes of S, for the compiler's own vector operations.
template <typename S, size_t bytes>
struct LanesOf;
template <> struct LanesOf<int16_t, 16> { typedef int16_t T __attribute__((vector_size(16))); };
template <> struct LanesOf<int16_t, 32> { typedef int16_t T __attribute__((vector_size(32))); };
template <> struct LanesOf<int32_t, 16> { typedef int32_t T __attribute__((vector_size(16))); };
template <> struct LanesOf<int32_t, 32> { typedef int32_t T __attribute__((vector_size(32))); };

// The operations that do not depend on the cell width.
template <class L, typename S>
struct CellLanesBits {
  using V = typename L::V;
  static constexpr size_t kLanes = L::kBytes / sizeof(S);
  OSTREL_LANES_TARGET static inline V Load(const S* p) { return L::Load(p); }
  OSTREL_LANES_TARGET static inline void Store(S* p, V v) { L::Store(p, v); }
  OSTREL_LANES_TARGET static inline V Zero() { return L::Zero(); }
  OSTREL_LANES_TARGET static inline V And(V a, V b) { return L::And(a, b); }
  OSTREL_LANES_TARGET static inline V Or(V a, V b) { return L::Or(a, b); }
  // Masks are comparison results, whole lanes of S, and the vector forms say so: a byte
  // blend of a mask the compiler sees as bytes has it compare each byte's sign first.
  OSTREL_LANES_TARGET static inline V Select(V m, V a, V b) {
    if constexpr (L::kBytes < 16) {  // one plain lane
      return L::Select(m, a, b);
    } else {
      using Lanes = typename LanesOf<S, sizeof(V)>::T;
      return V(Lanes(m) < 0 ? Lanes(a) : Lanes(b));
    }
  }
};

// 32-bit cells: the lane type's own operations. Their samples have up to 16 bits, so
// the green-guided products may need double precision; a vector whose products all
// stay below 2^24 (most: neighbouring samples differ little) takes single precision,
// exact there.
template <class L>
struct CellLanes<L, int32_t> : CellLanesBits<L, int32_t> {
  using V = typename L::V;
  OSTREL_LANES_TARGET static inline V Set(int32_t v) { return L::Set32(v); }
  OSTREL_LANES_TARGET static inline V Add(V a, V b) { return L::Add32(a, b); }
  OSTREL_LANES_TARGET static inline V Sub(V a, V b) { return L::Sub32(a, b); }
  OSTREL_LANES_TARGET static inline V Abs(V a) { return L::Abs32(a); }
  OSTREL_LANES_TARGET static inline V Srai(V a, int n) { return L::Srai32(a, n); }
  OSTREL_LANES_TARGET static inline V Slli(V a, int n) { return L::Slli32(a, n); }
  OSTREL_LANES_TARGET static inline V CmpGt(V a, V b) { return L::CmpGt32(a, b); }
  OSTREL_LANES_TARGET static inline V Min(V a, V b) { return L::Min32(a, b); }
  OSTREL_LANES_TARGET static inline V Max(V a, V b) { return L::Max32(a, b); }
  OSTREL_LANES_TARGET static inline V Sign(V a, V b) { return SignOf(a, b); }
  // Truncated a x b / d, d != 0.
  OSTREL_LANES_TARGET static inline V MulDiv(V a, V b, V d) {
    return ProductsFitSingle(a, b) ? L::MulDivSmall32(a, b, d) : L::MulDiv32(a, b, d);
  }
  // The same in the lanes of mask m, where d != 0; the others divide 0 by 1 (a zero
  // product, which keeps both the precision test and the sum of the lanes in range).
  OSTREL_LANES_TARGET static inline V MulDivWhere(V m, V a, V b, V d) {
    return MulDiv(L::And(m, a), b, L::Select(m, d, L::Set32(1)));
  }
};

// 16-bit cells of 8-bit samples, one to a plain lane: widened to 32 bits to compute,
// which gives what the 16-bit vector lanes give, as nothing leaves 16 bits there.
template <>
struct CellLanes<simd::LanesScalar, int16_t> : CellLanes<simd::LanesScalar, int32_t> {
  using V = int32_t;
  static constexpr size_t kLanes = 1;
  OSTREL_LANE_INLINE static inline V Load(const int16_t* p) { return *p; }
  OSTREL_LANE_INLINE static inline void Store(int16_t* p, V v) { *p = int16_t(v); }
};

// 16-bit lane operations that the lane types lack, for SSSE3 and AVX2 vectors.
#define OSTREL_CELLS16_SSSE3 __attribute__((target("ssse3"), always_inline)) inline __m128i
#define OSTREL_CELLS16_AVX2 __attribute__((target("avx2"), always_inline)) inline __m256i
OSTREL_CELLS16_SSSE3 Abs16(__m128i a) { return _mm_abs_epi16(a); }
OSTREL_CELLS16_AVX2 Abs16(__m256i a) { return _mm256_abs_epi16(a); }
OSTREL_CELLS16_SSSE3 Srai16(__m128i a, int n) { return _mm_srai_epi16(a, n); }
OSTREL_CELLS16_AVX2 Srai16(__m256i a, int n) { return _mm256_srai_epi16(a, n); }
OSTREL_CELLS16_SSSE3 Slli16(__m128i a, int n) { return _mm_slli_epi16(a, n); }
OSTREL_CELLS16_AVX2 Slli16(__m256i a, int n) { return _mm256_slli_epi16(a, n); }
OSTREL_CELLS16_SSSE3 CmpGt16(__m128i a, __m128i b) { return _mm_cmpgt_epi16(a, b); }
OSTREL_CELLS16_AVX2 CmpGt16(__m256i a, __m256i b) { return _mm256_cmpgt_epi16(a, b); }
OSTREL_CELLS16_SSSE3 Min16(__m128i a, __m128i b) { return _mm_min_epi16(a, b); }
OSTREL_CELLS16_AVX2 Min16(__m256i a, __m256i b) { return _mm256_min_epi16(a, b); }
OSTREL_CELLS16_SSSE3 Max16(__m128i a, __m128i b) { return _mm_max_epi16(a, b); }
OSTREL_CELLS16_AVX2 Max16(__m256i a, __m256i b) { return _mm256_max_epi16(a, b); }
OSTREL_CELLS16_SSSE3 Sign16(__m128i a, __m128i b) { return _mm_sign_epi16(a, b); }
OSTREL_CELLS16_AVX2 Sign16(__m256i a, __m256i b) { return _mm256_sign_epi16(a, b); }
OSTREL_CELLS16_SSSE3 MulLo16(__m128i a, __m128i b) { return _mm_mullo_epi16(a, b); }
OSTREL_CELLS16_AVX2 MulLo16(__m256i a, __m256i b) { return _mm256_mullo_epi16(a, b); }
OSTREL_CELLS16_SSSE3 MulHi16(__m128i a, __m128i b) { return _mm_mulhi_epi16(a, b); }
OSTREL_CELLS16_AVX2 MulHi16(__m256i a, __m256i b) { return _mm256_mulhi_epi16(a, b); }
// Truncated p / d of 32-bit lanes in single precision.
OSTREL_CELLS16_SSSE3 Quotient32(__m128i p, __m128i d) {
  return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(p), _mm_cvtepi32_ps(d)));
}
OSTREL_CELLS16_AVX2 Quotient32(__m256i p, __m256i d) {
  return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(p), _mm256_cvtepi32_ps(d)));
}
#undef OSTREL_CELLS16_SSSE3
#undef OSTREL_CELLS16_AVX2

// 16-bit cells of 8-bit samples in vectors. Every intermediate stays within 16 bits
// (the largest, a sum of five differences, is 1275) but the green-guided products
// (up to 255 x 255), which are widened to 32 bits and divided in single precision,
// exact for them: the product stays below 2^24 and the quotient below 2^8. Unpacking
// and packing work per 128-bit half in AVX2, so together they keep the lanes in place.
template <class L>
struct CellLanes<L, int16_t> : CellLanesBits<L, int16_t> {
  using V = typename L::V;
  OSTREL_LANES_TARGET static inline V Set(int32_t v) { return L::Set16(uint16_t(v)); }
  OSTREL_LANES_TARGET static inline V Add(V a, V b) { return L::Add16(a, b); }
  OSTREL_LANES_TARGET static inline V Sub(V a, V b) { return L::Sub16(a, b); }
  OSTREL_LANES_TARGET static inline V Abs(V a) { return Abs16(a); }
  OSTREL_LANES_TARGET static inline V Srai(V a, int n) { return Srai16(a, n); }
  OSTREL_LANES_TARGET static inline V Slli(V a, int n) { return Slli16(a, n); }
  OSTREL_LANES_TARGET static inline V CmpGt(V a, V b) { return CmpGt16(a, b); }
  OSTREL_LANES_TARGET static inline V Min(V a, V b) { return Min16(a, b); }
  OSTREL_LANES_TARGET static inline V Max(V a, V b) { return Max16(a, b); }
  OSTREL_LANES_TARGET static inline V Sign(V a, V b) { return Sign16(a, b); }
  OSTREL_LANES_TARGET static inline V MulDiv(V a, V b, V d) {
    const V lo = MulLo16(a, b), hi = MulHi16(a, b);
    // Sign-extended divisors: the high half of each doubled 16-bit lane shifted down.
    const V dLo = L::Srai32(L::UnpackLo16(d, d), 16), dHi = L::Srai32(L::UnpackHi16(d, d), 16);
    return L::PackS32Unpacked(Quotient32(L::UnpackLo16(lo, hi), dLo), Quotient32(L::UnpackHi16(lo, hi), dHi));
  }
  // The lanes outside m are divided as they are: single precision makes an infinity or
  // NaN of a division by 0 (the exceptions stay masked), whose conversion is not kept,
  // and every product is exact within 32 bits.
  OSTREL_LANES_TARGET static inline V MulDivWhere(V, V a, V b, V d) { return MulDiv(a, b, d); }
};

template <class W, class V>
OSTREL_LANES_TARGET inline V AbsDiff(V a, V b) { return W::Abs(W::Sub(a, b)); }

// v / 4 truncated toward zero: the magnitude's quarter with v's sign.
template <class W, class V>
OSTREL_LANES_TARGET inline V Quarter(V v) {
  return W::Sign(W::Srai(W::Abs(v), 2), v);
}

template <class W, class V>
OSTREL_LANES_TARGET inline V Clamp(V v, V max) { return W::Min(W::Max(v, W::Zero()), max); }

// Green-guided interpolation: a1 + (v - g1)(a2 - a1) / (g2 - g1) where green is strictly
// monotonic across the pixel, else (2v - g1 - g2) / 4 + ((a1 + a2) >> 1).
template <class W, class V>
OSTREL_LANES_TARGET inline V Interp(V v, V g1, V g2, V a1, V a2) {
  // Strictly monotonic: v - g1 and g2 - v both positive or both negative.
  const V below = W::Sub(v, g1), above = W::Sub(g2, v);
  const V monotonic = W::CmpGt(W::Sign(below, above), W::Zero());
  const V along = W::Add(a1, W::MulDivWhere(monotonic, below, W::Sub(a2, a1), W::Add(below, above)));
  // 2v - g1 - g2.
  const V curvature = W::Sub(below, above);
  const V mean = W::Add(Quarter<W>(curvature), W::Srai(W::Add(a1, a2), 1));
  return W::Select(monotonic, along, mean);
}

// 3a + b + v - c, an estimate along one direction, less v (which every direction adds):
// 2a - c + ab, where ab = a + b is shared by the two directions of an axis.
template <class W, class V>
OSTREL_LANES_TARGET inline V Estimate(V a, V ab, V c) {
  return W::Add(W::Sub(W::Add(a, a), c), ab);
}

// Runs Step over whole vectors of cells from j while they fit below `end`, then, where
// cells are left and the run holds a vector, over the last vector ending at `end`,
// which computes some cells again: every cell's results depend on the kernel's inputs
// only, which it never writes. Answers where it stopped.
template <class W, class Step, typename S>
OSTREL_LANES_TARGET inline size_t Sweep(const EdgeRun<S>& run, size_t j, size_t end) {
  if (j + W::kLanes > end) return j;
  // The planes the step reads and writes, in locals no store can reach, so they stay in
  // registers (vector stores may alias anything).
  const typename Step::template Planes<S> p(run);
  const size_t last = end - W::kLanes;
  for (;; j += W::kLanes) {
    if (j > last) j = last;
    Step::template Cells<W>(p, j);
    if (j == last) return end;
  }
}

struct GreenEstimateStep {
  // The raw samples around the cell: straight neighbours one and two away. Samples of
  // a row two columns apart are neighbouring cells of one plane, so the left and right
  // ones are read from the cell's own plane and from the left neighbour's: fewer
  // pointers than registers.
  template <typename S>
  struct Planes {
    explicit Planes(const EdgeRun<S>& r)
        : v(r.raw[2][2]), up1(r.raw[1][2]), up2(r.raw[0][2]), dn1(r.raw[3][2]), dn2(r.raw[4][2]),
          lf1(r.raw[2][1]), out(r.out[1]), max(r.max) {}
    const S *v, *up1, *up2, *dn1, *dn2, *lf1;  // lf2 = v - 1, rt2 = v + 1, rt1 = lf1 + 1
    S* out;
    int32_t max;
  };

  template <class W, typename S>
  OSTREL_LANES_TARGET static inline void Cells(const Planes<S>& p, size_t j) {
    using V = typename W::V;
    const V max = W::Set(p.max);
    const V v = W::Load(p.v + j);
    const V up1 = W::Load(p.up1 + j), up2 = W::Load(p.up2 + j);
    const V dn1 = W::Load(p.dn1 + j), dn2 = W::Load(p.dn2 + j);
    const V lf1 = W::Load(p.lf1 + j), lf2 = W::Load(p.v + j - 1);
    const V rt1 = W::Load(p.lf1 + j + 1), rt2 = W::Load(p.v + j + 1);
    const V dv = AbsDiff<W>(dn1, up1), dh = AbsDiff<W>(rt1, lf1);
    const V sv = W::Add(up1, dn1), sh = W::Add(lf1, rt1);
    V best = W::Add(dv, W::Slli(AbsDiff<W>(up2, v), 1));
    V estimate = Estimate<W>(up1, sv, up2);
    // Strictly smaller only: ties keep the earlier direction.
    const V right = W::Add(dh, W::Slli(AbsDiff<W>(v, rt2), 1));
    V take = W::CmpGt(best, right);
    best = W::Min(best, right);
    estimate = W::Select(take, Estimate<W>(rt1, sh, rt2), estimate);
    const V left = W::Add(dh, W::Slli(AbsDiff<W>(v, lf2), 1));
    take = W::CmpGt(best, left);
    best = W::Min(best, left);
    estimate = W::Select(take, Estimate<W>(lf1, sh, lf2), estimate);
    const V down = W::Add(W::Slli(AbsDiff<W>(v, dn2), 1), dv);
    take = W::CmpGt(best, down);
    estimate = W::Add(W::Select(take, Estimate<W>(dn1, sv, dn2), estimate), v);
    // The quarter truncated toward zero, then limited: an arithmetic shift rounds a
    // negative estimate down instead, which the lower limit takes to 0 all the same.
    W::Store(p.out + j, Clamp<W>(W::Srai(estimate, 2), max));
  }
};

// The plane of sample k at (x + dx, y + dy) after the green estimate.
template <typename S>
inline const S* PlaneAt(const EdgeRun<S>& r, int32_t k, int dx, int dy) { return r.est[k][dy + 2][dx + 2]; }

struct GreenCellStep {
  // The green cell's green; green and colour of its left, right (colour own), upper
  // and lower (colour other) neighbours.
  template <typename S>
  struct Planes {
    explicit Planes(const EdgeRun<S>& r)
        : v(PlaneAt(r, 1, 0, 0)),
          gl(PlaneAt(r, 1, -1, 0)),
          cl(PlaneAt(r, r.own, -1, 0)),
          gu(PlaneAt(r, 1, 0, -1)),
          gd(PlaneAt(r, 1, 0, 1)),
          cu(PlaneAt(r, r.other, 0, -1)),
          cd(PlaneAt(r, r.other, 0, 1)),
          across(r.out[r.own]), vertical(r.out[r.other]), max(r.max) {}
    // The right neighbour's samples are the left one's next cells (see GreenEstimateStep).
    const S *v, *gl, *cl, *gu, *gd, *cu, *cd;
    S *across, *vertical;
    int32_t max;
  };

  template <class W, typename S>
  OSTREL_LANES_TARGET static inline void Cells(const Planes<S>& p, size_t j) {
    using V = typename W::V;
    const V max = W::Set(p.max);
    const V v = W::Load(p.v + j);
    W::Store(p.across + j, Clamp<W>(Interp<W>(v, W::Load(p.gl + j), W::Load(p.gl + j + 1), W::Load(p.cl + j),
                                              W::Load(p.cl + j + 1)), max));
    W::Store(p.vertical + j, Clamp<W>(Interp<W>(v, W::Load(p.gu + j), W::Load(p.gd + j), W::Load(p.cu + j),
                                                W::Load(p.cd + j)), max));
  }
};

struct ColourCellStep {
  // The cell's green and own colour; green and the other colour of its diagonal
  // neighbours; its own colour two away along both diagonals.
  template <typename S>
  struct Planes {
    explicit Planes(const EdgeRun<S>& r)
        : v(PlaneAt(r, 1, 0, 0)),
          own(PlaneAt(r, r.own, 0, 0)),
          ul(PlaneAt(r, 1, -1, -1)),
          dl(PlaneAt(r, 1, -1, 1)),
          ulk(PlaneAt(r, r.other, -1, -1)),
          dlk(PlaneAt(r, r.other, -1, 1)),
          ul2(PlaneAt(r, r.own, -2, -2)),
          dl2(PlaneAt(r, r.own, -2, 2)),
          out(r.out[r.other]), max(r.max) {}
    // The right-hand samples of a row are the left-hand ones' next cells, two cells on
    // two away (see GreenEstimateStep).
    const S *v, *own, *ul, *dl, *ulk, *dlk, *ul2, *dl2;
    S* out;
    int32_t max;
  };

  template <class W, typename S>
  OSTREL_LANES_TARGET static inline void Cells(const Planes<S>& p, size_t j) {
    using V = typename W::V;
    const V max = W::Set(p.max);
    const V v = W::Load(p.v + j), own = W::Load(p.own + j);
    const V ul = W::Load(p.ul + j), dr = W::Load(p.dl + j + 1), ur = W::Load(p.ul + j + 1), dl = W::Load(p.dl + j);
    const V ulk = W::Load(p.ulk + j), drk = W::Load(p.dlk + j + 1), urk = W::Load(p.ulk + j + 1);
    const V dlk = W::Load(p.dlk + j);
    const V main = W::Add(
        W::Add(W::Add(AbsDiff<W>(own, W::Load(p.dl2 + j + 2)), AbsDiff<W>(W::Load(p.ul2 + j), own)),
               AbsDiff<W>(ulk, drk)),
        W::Add(AbsDiff<W>(dr, v), AbsDiff<W>(ul, v)));
    const V anti = W::Add(
        W::Add(W::Add(AbsDiff<W>(own, W::Load(p.dl2 + j)), AbsDiff<W>(W::Load(p.ul2 + j + 2), own)),
               AbsDiff<W>(dlk, urk)),
        W::Add(AbsDiff<W>(ur, v), AbsDiff<W>(dl, v)));
    // The main diagonal only when strictly better; ties take the anti-diagonal.
    const V useMain = W::CmpGt(anti, main);
    const V result = Interp<W>(v, W::Select(useMain, ul, ur), W::Select(useMain, dr, dl),
                               W::Select(useMain, ulk, urk), W::Select(useMain, drk, dlk));
    W::Store(p.out + j, Clamp<W>(result, max));
  }
};

template <class L, typename S>
constexpr EdgeSteps<S> EdgeStepsOf() {
  using W = CellLanes<L, S>;
  return EdgeSteps<S>{Sweep<W, GreenEstimateStep, S>, Sweep<W, GreenCellStep, S>, Sweep<W, ColourCellStep, S>};
}

}  // namespace

template <class L>
constexpr EdgeRunForms EdgeRunFormsOf(SimdLevel level) {
  return EdgeRunForms{level, EdgeStepsOf<L, int16_t>(), EdgeStepsOf<L, int32_t>()};
}

}  // namespace ostrel::edge_detail
