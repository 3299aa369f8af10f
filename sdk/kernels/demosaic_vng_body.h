// The gradient (VNG) demosaic's cell formulas, written once over a 32-bit lane type
// (kernels/simd_lanes.h): the plain form instantiates them over one lane, the vector
// forms over SSSE3 and AVX2 vectors. The including file defines OSTREL_LANES_TARGET
// (empty for the plain form). Per-pixel branches become lane masks: every direction's
// terms are computed and added where its gradient is within the threshold.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/demosaic_vng_forms.h"
#include "kernels/simd_lanes.h"

#ifndef OSTREL_LANES_TARGET
#error "define OSTREL_LANES_TARGET before including the gradient demosaic body"
#endif

namespace ostrel::vng_detail {
namespace {

// The 5 x 5 window of lanes at cell j.
template <class L>
struct Window {
  using V = typename L::V;
  const VngRun& r;
  size_t j;
  OSTREL_LANES_TARGET inline V operator()(int dx, int dy) const { return L::Load(r.p[dy + 2][dx + 2] + j); }
};

template <class L, class V>
OSTREL_LANES_TARGET inline V AbsDiff(V a, V b) { return L::Abs32(L::Sub32(a, b)); }
// |a - b| halved, rounding down.
template <class L, class V>
OSTREL_LANES_TARGET inline V HalfDiff(V a, V b) { return L::Srai32(L::Abs32(L::Sub32(a, b)), 1); }
template <class L, class V>
OSTREL_LANES_TARGET inline V Add(V a, V b, V c, V d) { return L::Add32(L::Add32(a, b), L::Add32(c, d)); }
template <class L, class V>
OSTREL_LANES_TARGET inline V Mean2(V a, V b) { return L::Srai32(L::Add32(a, b), 1); }
template <class L, class V>
OSTREL_LANES_TARGET inline V Mean4(V a, V b, V c, V d) { return L::Srai32(Add<L>(a, b, c, d), 2); }

template <class L, class V>
OSTREL_LANES_TARGET inline V Add3(V a, V b, V c) { return L::Add32(L::Add32(a, b), c); }

// Every gradient is a sum of terms |a - b| (whole or halved), and opposite directions
// share the terms that cross the cell: each shared part is computed once. The terms are
// integers, so their order does not change a sum.

// Gradients N, E, W, S (same for every cell colour): N and S share the terms across the
// middle row, E and W those across the middle column.
template <class L, class W, class V>
OSTREL_LANES_TARGET OSTREL_LANE_INLINE inline void StraightGradients(const W& p, V g[8]) {
  const V c = p(0, 0);
  const V ns = Add3<L>(AbsDiff<L>(p(0, -1), p(0, 1)), HalfDiff<L>(p(-1, -1), p(-1, 1)),
                       HalfDiff<L>(p(1, -1), p(1, 1)));
  const V ew = Add3<L>(AbsDiff<L>(p(1, 0), p(-1, 0)), HalfDiff<L>(p(1, -1), p(-1, -1)),
                       HalfDiff<L>(p(1, 1), p(-1, 1)));
  g[0] = Add<L>(ns, AbsDiff<L>(p(0, -2), c), HalfDiff<L>(p(-1, -2), p(-1, 0)), HalfDiff<L>(p(1, -2), p(1, 0)));
  g[1] = Add<L>(ew, AbsDiff<L>(p(2, 0), c), HalfDiff<L>(p(2, -1), p(0, -1)), HalfDiff<L>(p(2, 1), p(0, 1)));
  g[2] = Add<L>(ew, AbsDiff<L>(p(-2, 0), c), HalfDiff<L>(p(-2, 1), p(0, 1)), HalfDiff<L>(p(-2, -1), p(0, -1)));
  g[3] = Add<L>(ns, AbsDiff<L>(p(0, 2), c), HalfDiff<L>(p(1, 2), p(1, 0)), HalfDiff<L>(p(-1, 2), p(-1, 0)));
}

// Sums the three terms of every direction whose gradient is within the threshold
// (the smallest gradient plus half the largest), then writes the two missing colours:
// clamp((S_first - S_own) / n + v) and clamp((S_second - S_own) / n + v).
template <class L, class V>
OSTREL_LANES_TARGET OSTREL_LANE_INLINE inline void SelectAndStore(const VngRun& r, size_t j, const V g[8],
                                               const V terms[8][3], V v) {
  V lo = g[0], hi = g[0];
  for (int d = 1; d < 8; ++d) {
    lo = L::Min32(lo, g[d]);
    hi = L::Max32(hi, g[d]);
  }
  const V t = L::Add32(lo, L::Srai32(hi, 1));
  // n counts the directions kept: 8 plus the masks (-1) of those above.
  V s0 = L::Zero(), s1 = L::Zero(), s2 = L::Zero(), n = L::Set32(8);
  for (int d = 0; d < 8; ++d) {
    const V above = L::CmpGt32(g[d], t);
    s0 = L::Add32(s0, L::AndNot(above, terms[d][0]));
    s1 = L::Add32(s1, L::AndNot(above, terms[d][1]));
    s2 = L::Add32(s2, L::AndNot(above, terms[d][2]));
    n = L::Add32(n, above);
  }
  // The smallest gradient is always within the threshold, so n >= 1.
  const V zero = L::Zero(), max = L::Set32(r.max);
  const V first = L::Add32(L::DivSmall32(L::Sub32(s1, s0), n), v);
  const V second = L::Add32(L::DivSmall32(L::Sub32(s2, s0), n), v);
  L::Store(r.own + j, v);
  L::Store(r.first + j, L::Min32(L::Max32(first, zero), max));
  L::Store(r.second + j, L::Min32(L::Max32(second, zero), max));
}

template <class L>
OSTREL_LANES_TARGET size_t ColourCells(const VngRun& r, size_t j, size_t end) {
  using V = typename L::V;
  constexpr size_t kLanes = L::kBytes / 4;
  for (; j + kLanes <= end; j += kLanes) {
    const Window<L> p{r, j};
    V g[8];
    StraightGradients<L>(p, g);
    // NE and SW share the anti-diagonal's terms, SE and NW the main diagonal's.
    const V c = p(0, 0);
    const V antiDiagonal = Add3<L>(AbsDiff<L>(p(1, -1), p(-1, 1)), HalfDiff<L>(p(0, -1), p(-1, 0)),
                           HalfDiff<L>(p(1, 0), p(0, 1)));
    const V mainDiagonal = Add3<L>(AbsDiff<L>(p(1, 1), p(-1, -1)), HalfDiff<L>(p(1, 0), p(0, -1)),
                           HalfDiff<L>(p(0, 1), p(-1, 0)));
    g[4] = Add<L>(antiDiagonal, AbsDiff<L>(p(2, -2), c), HalfDiff<L>(p(1, -2), p(0, -1)), HalfDiff<L>(p(2, -1), p(1, 0)));
    g[5] = Add<L>(mainDiagonal, AbsDiff<L>(p(2, 2), c), HalfDiff<L>(p(2, 1), p(1, 0)), HalfDiff<L>(p(1, 2), p(0, 1)));
    g[6] = Add<L>(mainDiagonal, AbsDiff<L>(p(-2, -2), c), HalfDiff<L>(p(-2, -1), p(-1, 0)), HalfDiff<L>(p(-1, -2), p(0, -1)));
    g[7] = Add<L>(antiDiagonal, AbsDiff<L>(p(-2, 2), c), HalfDiff<L>(p(-2, 1), p(-1, 0)), HalfDiff<L>(p(-1, 2), p(0, 1)));
    const V v = p(0, 0);
    const V terms[8][3] = {
        {Mean2<L>(v, p(0, -2)), p(0, -1), Mean2<L>(p(-1, -1), p(1, -1))},
        {Mean2<L>(v, p(2, 0)), p(1, 0), Mean2<L>(p(1, -1), p(1, 1))},
        {Mean2<L>(p(-2, 0), v), p(-1, 0), Mean2<L>(p(-1, -1), p(-1, 1))},
        {Mean2<L>(v, p(0, 2)), p(0, 1), Mean2<L>(p(-1, 1), p(1, 1))},
        {Mean2<L>(v, p(2, -2)), Mean4<L>(p(1, -2), p(0, -1), p(2, -1), p(1, 0)), p(1, -1)},
        {Mean2<L>(p(2, 2), v), Mean4<L>(p(1, 0), p(0, 1), p(2, 1), p(1, 2)), p(1, 1)},
        {Mean2<L>(v, p(-2, -2)), Mean4<L>(p(-1, -2), p(0, -1), p(-2, -1), p(-1, 0)), p(-1, -1)},
        {Mean2<L>(p(-2, 2), v), Mean4<L>(p(-1, 0), p(0, 1), p(-2, 1), p(-1, 2)), p(-1, 1)},
    };
    SelectAndStore<L>(r, j, g, terms, v);
  }
  return j;
}

template <class L>
OSTREL_LANES_TARGET size_t GreenCells(const VngRun& r, size_t j, size_t end) {
  using V = typename L::V;
  constexpr size_t kLanes = L::kBytes / 4;
  for (; j + kLanes <= end; j += kLanes) {
    const Window<L> p{r, j};
    V g[8];
    StraightGradients<L>(p, g);
    // NE and SW share the anti-diagonal, SE and NW the main diagonal.
    const V c = p(0, 0);
    const V antiDiagonal = AbsDiff<L>(p(1, -1), p(-1, 1)), mainDiagonal = AbsDiff<L>(p(1, 1), p(-1, -1));
    g[4] = Add<L>(antiDiagonal, AbsDiff<L>(p(2, -2), c), AbsDiff<L>(p(1, -2), p(-1, 0)), AbsDiff<L>(p(2, -1), p(0, 1)));
    g[5] = Add<L>(mainDiagonal, AbsDiff<L>(p(2, 2), c), AbsDiff<L>(p(2, 1), p(0, -1)), AbsDiff<L>(p(1, 2), p(-1, 0)));
    g[6] = Add<L>(mainDiagonal, AbsDiff<L>(p(-2, -2), c), AbsDiff<L>(p(-1, -2), p(1, 0)), AbsDiff<L>(p(-2, -1), p(0, 1)));
    g[7] = Add<L>(antiDiagonal, AbsDiff<L>(p(-2, 2), c), AbsDiff<L>(p(-2, 1), p(0, -1)), AbsDiff<L>(p(-1, 2), p(1, 0)));
    const V v = p(0, 0);
    const V terms[8][3] = {
        {Mean2<L>(p(0, -2), v), Mean4<L>(p(-1, -2), p(1, -2), p(-1, 0), p(1, 0)), p(0, -1)},
        {Mean2<L>(v, p(2, 0)), p(1, 0), Mean4<L>(p(0, -1), p(2, -1), p(0, 1), p(2, 1))},
        {Mean2<L>(p(-2, 0), v), p(-1, 0), Mean4<L>(p(-2, -1), p(0, -1), p(-2, 1), p(0, 1))},
        {Mean2<L>(v, p(0, 2)), Mean4<L>(p(-1, 0), p(1, 0), p(-1, 2), p(1, 2)), p(0, 1)},
        {p(1, -1), Mean2<L>(p(1, -2), p(1, 0)), Mean2<L>(p(0, -1), p(2, -1))},
        {p(1, 1), Mean2<L>(p(1, 0), p(1, 2)), Mean2<L>(p(0, 1), p(2, 1))},
        {p(-1, -1), Mean2<L>(p(-1, -2), p(-1, 0)), Mean2<L>(p(-2, -1), p(0, -1))},
        {p(-1, 1), Mean2<L>(p(-1, 0), p(-1, 2)), Mean2<L>(p(-2, 1), p(0, 1))},
    };
    SelectAndStore<L>(r, j, g, terms, v);
  }
  return j;
}

}  // namespace

template <class L>
constexpr VngRunForms VngRunFormsOf(SimdLevel level) {
  return VngRunForms{level, ColourCells<L>, GreenCells<L>};
}

}  // namespace ostrel::vng_detail
