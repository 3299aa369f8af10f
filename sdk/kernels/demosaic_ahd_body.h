// The homogeneity-directed demosaic's vector step, written once over a 32-bit lane
// type (kernels/simd_lanes.h): the plain form instantiates it over one lane, the vector
// forms over SSSE3 and AVX2 vectors. The including file defines OSTREL_LANES_TARGET
// (empty for the plain form).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/demosaic_ahd_forms.h"
#include "kernels/simd_lanes.h"

#ifndef OSTREL_LANES_TARGET
#error "define OSTREL_LANES_TARGET before including the homogeneity demosaic body"
#endif

namespace ostrel::ahd_detail {
namespace {

template <class L, class V>
OSTREL_LANES_TARGET inline void Order(V& a, V& b) {
  const V lo = L::Min32(a, b);
  b = L::Max32(a, b);
  a = lo;
}

template <class L>
OSTREL_LANES_TARGET void PlaneBounds(const MedianPlane& p, size_t x) {
  using V = typename L::V;
  V d[7] = {L::Load(p.up + x - 1),   L::Load(p.up + x),       L::Load(p.up + x + 1), L::Load(p.mid + x + 1),
            L::Load(p.down + x - 1), L::Load(p.down + x),     L::Load(p.down + x + 1)};
  // The cross: up, right, down.
  V c0 = d[1], c1 = d[3], c2 = d[5];
  Order<L>(c0, c1);
  Order<L>(c1, c2);
  Order<L>(c0, c1);
  L::Store(p.cross_low + x, c0);
  L::Store(p.cross_middle + x, c1);
  L::Store(p.cross_high + x, c2);
  // A sorting network of seven (16 exchanges).
  static constexpr int kPairs[16][2] = {{0, 6}, {2, 3}, {4, 5}, {0, 2}, {1, 4}, {3, 6}, {0, 1}, {2, 5},
                                        {3, 4}, {1, 2}, {4, 6}, {2, 3}, {4, 5}, {1, 2}, {3, 4}, {5, 6}};
#pragma GCC unroll 16
  for (const auto& e : kPairs) Order<L>(d[e[0]], d[e[1]]);
  L::Store(p.low + x, d[2]);
  L::Store(p.middle + x, d[3]);
  L::Store(p.high + x, d[4]);
}

template <class L>
OSTREL_LANES_TARGET size_t MedianBounds(const MedianRow& r, size_t x, size_t end) {
  constexpr size_t kLanes = L::kBytes / 4;
  for (; x + kLanes <= end; x += kLanes) {
    PlaneBounds<L>(r.plane[0], x);
    PlaneBounds<L>(r.plane[1], x);
  }
  return x;
}

}  // namespace

template <class L>
constexpr AhdRowForms AhdRowFormsOf(SimdLevel level) {
  return AhdRowForms{level, MedianBounds<L>};
}

}  // namespace ostrel::ahd_detail
