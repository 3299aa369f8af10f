// Reading register lists in the arithmetic tests: the value a (high, low) register pair
// of a list carries.
#pragma once

#include <cstdint>

#include "models/frame/hw_list.h"

namespace ostrel::models::group3::testing {

inline uint64_t PairValue(const HwList& list, uint16_t high, uint16_t low) {
  uint64_t v = 0;
  for (const HwTriple& t : list.triples()) {
    if (t.reg == high) v |= uint64_t(t.value) << 16;
    if (t.reg == low) v |= t.value;
  }
  return v;
}

}  // namespace ostrel::models::group3::testing
