// The edge-directed demosaic's cell formulas, written once over a 32-bit lane type
// (kernels/simd_lanes.h): the plain form instantiates them over one lane, the vector
// forms over SSSE3 and AVX2 vectors. The including file defines OSTREL_LANES_TARGET
// (empty for the plain form). Branches become lane masks: both sides are computed and
// each lane keeps its own.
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

// The estimate's output around cell j: q(k, dx, dy) is sample k at (x + dx, y + dy).
template <class L>
struct EstimateWindow {
  const EdgeRun& r;
  size_t j;
  OSTREL_LANES_TARGET inline typename L::V operator()(int32_t k, int dx, int dy) const {
    return L::Load(r.est[k][dy + 2][dx + 2] + j);
  }
};

template <class L, class V>
OSTREL_LANES_TARGET inline V AbsDiff(V a, V b) { return L::Abs32(L::Sub32(a, b)); }

// v / 4 truncated toward zero.
template <class L, class V>
OSTREL_LANES_TARGET inline V Quarter(V v) {
  return L::Srai32(L::Add32(v, L::And(L::Srai32(v, 31), L::Set32(3))), 2);
}

template <class L, class V>
OSTREL_LANES_TARGET inline V Clamp(V v, V max) { return L::Min32(L::Max32(v, L::Zero()), max); }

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

// Green-guided interpolation: a1 + (v - g1)(a2 - a1) / (g2 - g1) where green is strictly
// monotonic across the pixel, else (2v - g1 - g2) / 4 + ((a1 + a2) >> 1). Wide: 16-bit
// samples, whose products may need double precision; a vector whose products all stay
// below 2^24 (most of them: neighbouring samples differ little) takes single precision,
// exact there as for 8-bit samples.
template <class L, bool Wide = true, class V>
OSTREL_LANES_TARGET inline V Interp(V v, V g1, V g2, V a1, V a2) {
  const V rising = L::And(L::CmpGt32(v, g1), L::CmpGt32(g2, v));
  const V falling = L::And(L::CmpGt32(v, g2), L::CmpGt32(g1, v));
  const V monotonic = L::Or(rising, falling);
  // Monotonic lanes have g1 != g2; the others divide 0 by 1 and are not kept (a zero
  // product, so their sum cannot overflow).
  const V divisor = L::Select(monotonic, L::Sub32(g2, g1), L::Set32(1));
  const V a = L::And(monotonic, L::Sub32(v, g1)), b = L::Sub32(a2, a1);
  const V along = L::Add32(a1, Wide && !ProductsFitSingle(a, b) ? L::MulDiv32(a, b, divisor)
                                                                : L::MulDivSmall32(a, b, divisor));
  const V curvature = L::Sub32(L::Sub32(L::Add32(v, v), g1), g2);
  const V mean = L::Add32(Quarter<L>(curvature), L::Srai32(L::Add32(a1, a2), 1));
  return L::Select(monotonic, along, mean);
}

// 3a + b + v - c, an estimate along one direction.
template <class L, class V>
OSTREL_LANES_TARGET inline V Estimate(V a, V b, V v, V c) {
  return L::Sub32(L::Add32(L::Add32(L::Add32(a, a), L::Add32(a, b)), v), c);
}

template <class L>
OSTREL_LANES_TARGET size_t GreenEstimates(const EdgeRun& r, size_t j, size_t end) {
  using V = typename L::V;
  constexpr size_t kLanes = L::kBytes / 4;
  const V max = L::Set32(r.max);
  for (; j + kLanes <= end; j += kLanes) {
    auto p = [&r, j](int dx, int dy) { return r.raw[dy + 2][dx + 2] + j; };
    const V v = L::Load(p(0, 0));
    const V up1 = L::Load(p(0, -1)), up2 = L::Load(p(0, -2));
    const V dn1 = L::Load(p(0, 1)), dn2 = L::Load(p(0, 2));
    const V lf1 = L::Load(p(-1, 0)), lf2 = L::Load(p(-2, 0));
    const V rt1 = L::Load(p(1, 0)), rt2 = L::Load(p(2, 0));
    const V dv = AbsDiff<L>(dn1, up1), dh = AbsDiff<L>(rt1, lf1);
    V best = L::Add32(dv, L::Slli32(AbsDiff<L>(up2, v), 1));
    V estimate = Estimate<L>(up1, dn1, v, up2);
    // Strictly smaller only: ties keep the earlier direction.
    const V right = L::Add32(dh, L::Slli32(AbsDiff<L>(v, rt2), 1));
    V take = L::CmpGt32(best, right);
    best = L::Select(take, right, best);
    estimate = L::Select(take, Estimate<L>(rt1, lf1, v, rt2), estimate);
    const V left = L::Add32(dh, L::Slli32(AbsDiff<L>(v, lf2), 1));
    take = L::CmpGt32(best, left);
    best = L::Select(take, left, best);
    estimate = L::Select(take, Estimate<L>(lf1, rt1, v, lf2), estimate);
    const V down = L::Add32(L::Slli32(AbsDiff<L>(v, dn2), 1), dv);
    take = L::CmpGt32(best, down);
    estimate = L::Select(take, Estimate<L>(dn1, up1, v, dn2), estimate);
    L::Store(r.out[1] + j, Clamp<L>(Quarter<L>(estimate), max));
  }
  return j;
}

template <class L, bool Wide>
OSTREL_LANES_TARGET size_t GreenCellsOf(const EdgeRun& r, size_t j, size_t end) {
  using V = typename L::V;
  constexpr size_t kLanes = L::kBytes / 4;
  const V max = L::Set32(r.max);
  const int32_t kh = r.own, kv = r.other;
  for (; j + kLanes <= end; j += kLanes) {
    const EstimateWindow<L> q{r, j};
    const V v = q(1, 0, 0);
    L::Store(r.out[1] + j, v);
    L::Store(r.out[kh] + j, Clamp<L>(Interp<L, Wide>(v, q(1, -1, 0), q(1, 1, 0), q(kh, -1, 0), q(kh, 1, 0)), max));
    L::Store(r.out[kv] + j, Clamp<L>(Interp<L, Wide>(v, q(1, 0, -1), q(1, 0, 1), q(kv, 0, -1), q(kv, 0, 1)), max));
  }
  return j;
}

template <class L, bool Wide>
OSTREL_LANES_TARGET size_t ColourCellsOf(const EdgeRun& r, size_t j, size_t end) {
  using V = typename L::V;
  constexpr size_t kLanes = L::kBytes / 4;
  const V max = L::Set32(r.max);
  const int32_t c = r.own, k = r.other;
  for (; j + kLanes <= end; j += kLanes) {
    const EstimateWindow<L> q{r, j};
    const V v = q(1, 0, 0), own = q(c, 0, 0);
    const V ul = q(1, -1, -1), dr = q(1, 1, 1), ur = q(1, 1, -1), dl = q(1, -1, 1);
    const V ulk = q(k, -1, -1), drk = q(k, 1, 1), urk = q(k, 1, -1), dlk = q(k, -1, 1);
    const V main = L::Add32(
        L::Add32(L::Add32(AbsDiff<L>(own, q(c, 2, 2)), AbsDiff<L>(q(c, -2, -2), own)),
                 AbsDiff<L>(ulk, drk)),
        L::Add32(AbsDiff<L>(dr, v), AbsDiff<L>(ul, v)));
    const V anti = L::Add32(
        L::Add32(L::Add32(AbsDiff<L>(own, q(c, -2, 2)), AbsDiff<L>(q(c, 2, -2), own)),
                 AbsDiff<L>(dlk, urk)),
        L::Add32(AbsDiff<L>(ur, v), AbsDiff<L>(dl, v)));
    // The main diagonal only when strictly better; ties take the anti-diagonal.
    const V useMain = L::CmpGt32(anti, main);
    const V result = Interp<L, Wide>(v, L::Select(useMain, ul, ur), L::Select(useMain, dr, dl),
                               L::Select(useMain, ulk, urk), L::Select(useMain, drk, dlk));
    L::Store(r.out[c] + j, own);
    L::Store(r.out[1] + j, v);
    L::Store(r.out[k] + j, Clamp<L>(result, max));
  }
  return j;
}

template <class L>
OSTREL_LANES_TARGET size_t GreenCells(const EdgeRun& r, size_t j, size_t end) {
  return r.wide ? GreenCellsOf<L, true>(r, j, end) : GreenCellsOf<L, false>(r, j, end);
}
template <class L>
OSTREL_LANES_TARGET size_t ColourCells(const EdgeRun& r, size_t j, size_t end) {
  return r.wide ? ColourCellsOf<L, true>(r, j, end) : ColourCellsOf<L, false>(r, j, end);
}

}  // namespace

template <class L>
constexpr EdgeRunForms EdgeRunFormsOf(SimdLevel level) {
  return EdgeRunForms{level, GreenEstimates<L>, GreenCells<L>, ColourCells<L>};
}

}  // namespace ostrel::edge_detail
