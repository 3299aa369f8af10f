// Register tables whose values the camera maker keeps: the rows known verbatim (first and
// last rows, size) around placeholders. Placeholder i writes sensor address 0x3600 + i,
// which no other write of this folder's CCmos cameras touches, with a value from `seed`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "models/frame/step_list.h"

namespace ostrel::models::cmos_a {

template <size_t N>
constexpr std::array<ListTriple, N> PlaceholderRows(std::initializer_list<ListTriple> head,
                                                    std::initializer_list<ListTriple> tail = {}, uint16_t seed = 0) {
  std::array<ListTriple, N> t{};
  size_t n = 0;
  for (const ListTriple& r : head) t[n++] = r;
  for (uint16_t i = 0; n < N - tail.size(); ++i) t[n++] = step::Pair(uint16_t(0x3600 + i), uint16_t((seed + 7 * i) & 0xFF));
  for (const ListTriple& r : tail) t[n++] = r;
  return t;
}

}  // namespace ostrel::models::cmos_a
