// The 26 built-in pseudo-colour maps, indexed by `PseudoEnable` - 1.
#pragma once

#include <cstdint>
#include <span>

namespace ostrel {

// One built-in map: n control points per channel (values 0..1) at evenly spaced
// positions over the level range.
struct ColorMapEntry {
  const float* red;
  const float* green;
  const float* blue;
  uint32_t n;
  const char* name;
};

inline constexpr int kColorMapCount = 26;

// All maps, built on first use (thread-safe) and immutable afterwards.
std::span<const ColorMapEntry, kColorMapCount> ColorMaps();

// The map for a `PseudoEnable` value 1..26; null for any other value.
const ColorMapEntry* ColorMapFor(int pseudoEnable);

}  // namespace ostrel
