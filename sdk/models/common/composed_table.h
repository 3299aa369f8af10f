// Sensor start-up tables whose middle rows the sensor's maker keeps to itself: the rows
// this driver knows (a head, the table's own rows, a tail) around placeholder rows that
// bring the table to the length the camera expects. A placeholder is an analogue trim
// write into the sensor's 0x5000 block, clear of every register the drivers write
// themselves; the simulator takes any value. Replace the placeholders with the maker's
// values when a real camera is at hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_a {

inline constexpr uint16_t kPlaceholderBlock = 0x5000;

// `N` rows: head, own, placeholders on `target`, tail. `seed` varies the placeholder
// values between tables so that a table sent in place of another shows in a trace.
template <size_t N>
constexpr std::array<HwTriple, N> ComposeTable(std::span<const HwTriple> head, std::span<const HwTriple> own,
                                               std::span<const HwTriple> tail, uint16_t target, uint16_t seed) {
  std::array<HwTriple, N> t{};
  size_t i = 0;
  for (const HwTriple& r : head) t[i++] = r;
  for (const HwTriple& r : own) t[i++] = r;
  const size_t fill = N - i - tail.size();
  for (size_t k = 0; k < fill; ++k) {
    t[i++] = {target, uint16_t(kPlaceholderBlock + k), uint16_t((k * seed + 7) & 0xFF)};
  }
  for (const HwTriple& r : tail) t[i++] = r;
  return t;
}

// Whether `t` holds a placeholder row.
constexpr bool IsPlaceholder(const HwTriple& row) {
  return row.reg >= kPlaceholderBlock && row.reg < kPlaceholderBlock + 0x100;
}

}  // namespace ostrel::models::cooled_a
