// What the group's arithmetic tests compare register lists by: the (register, value) rows
// of a list, of every target or of one.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_c::testing {

using Rows = std::vector<std::pair<uint16_t, uint16_t>>;

inline Rows RowsOf(const HwList& l, std::optional<uint16_t> target = std::nullopt) {
  Rows out;
  for (const HwTriple& t : l.triples())
    if (!target || t.target == *target) out.emplace_back(t.reg, t.value);
  return out;
}

}  // namespace ostrel::models::cooled_c::testing
