// What the 0x230B classes' tests share: register lists as (register, value) rows, so a
// table of expected words reads as the camera takes them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "models/frame/hw_list.h"

namespace ostrel::models::uncooled_a::testing {

using Values = std::vector<uint32_t>;
using Pairs = std::vector<std::array<uint32_t, 2>>;

inline Pairs PairsOf(const HwList& list) {
  Pairs out;
  for (const HwTriple& t : list.triples()) out.push_back({t.reg, t.value});
  return out;
}

// The 32-bit value of a timing-engine register pair in a list (the last write of each
// half), high half first.
inline uint64_t Pair32Of(const HwList& list, uint16_t high, uint16_t low) {
  uint64_t h = 0, lo = 0;
  for (const HwTriple& t : list.triples()) {
    if (t.reg == high) h = t.value;
    if (t.reg == low) lo = t.value;
  }
  return h << 16 | lo;
}

}  // namespace ostrel::models::uncooled_a::testing
