// The table of known EF lenses (id, name, focus curves that map a working distance to
// a focus motor position) and the aperture stops the lens controller offers.
//
// Threads: constant data, read from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace ostrel::accessory {

struct FocusCurve {
  uint16_t focal;  // focal length, in the lens's focal-length unit
  double c[7];     // c6, c5, c4, c3, c2, c1, c0
  // False for curves whose coefficients are not known here: they keep their place in
  // the table (curve choice by focal length is unchanged) but confine no search.
  bool known;
};

struct LensTableEntry {
  uint16_t id;  // 0 ends the table
  uint16_t nearLimit;
  uint16_t farLimit;
  const char* name;
  std::span<const FocusCurve> curves;  // ascending by focal length
};

// Zero-terminated: the last entry has id 0.
extern const std::span<const LensTableEntry> LensTable;

// The first entry with `id`, or null (also for id 0).
const LensTableEntry* FindLens(uint16_t id);
// The first curve of `entry` whose focal length is at least `focal`, or null.
const FocusCurve* SelectFocusCurve(const LensTableEntry& entry, uint16_t focal);
// c6·x⁶ + ... + c0, truncated towards zero.
int32_t EvalFocusCurve(const FocusCurve& curve, double x);

inline constexpr int kStopCount = 30;
inline constexpr std::array<uint8_t, kStopCount> kStopCodes = {
    13, 16, 19, 22, 24, 26, 29, 32, 35, 37, 40, 43, 45, 48, 51,
    53, 56, 59, 61, 64, 67, 69, 72, 75, 77, 79, 82, 85, 88, 91};
extern const char* const kStopTexts[kStopCount];

// f-number of an aperture code in eighths of a stop: sqrt(2^(n/8 - 1)).
double FNumber(uint8_t code);

}  // namespace ostrel::accessory
