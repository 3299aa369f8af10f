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

}  // namespace ostrel::models::uncooled_a::testing
