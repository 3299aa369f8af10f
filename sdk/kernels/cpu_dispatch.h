// Which vector form of the pixel routines runs on this processor.
//
// The level is read once from the processor flags the load step fills in
// (g_cpu_features); when the load step has not run (tests, tools linking the static
// libraries) the processor is asked directly. Tests may force a lower or equal level
// to compare the forms; a level the processor lacks is refused, never run.
#pragma once

#include <cstdint>
#include <optional>

namespace ostrel {

// Vector width of a routine's form. kPlain is portable C++; k128 needs SSSE3; k256
// needs AVX2.
enum class SimdLevel : uint8_t { kPlain = 0, k128 = 1, k256 = 2 };

const char* SimdLevelName(SimdLevel level);

// The widest level this processor runs (ignores any override).
SimdLevel DetectedSimdLevel();

// Whether this processor can run `level`.
bool CpuSupportsSimdLevel(SimdLevel level);

// The level the vector routines use: the override when one is set, else the detected
// level.
SimdLevel ActiveSimdLevel();

// Forces the active level (tests and benchmarks); nullopt returns to the detected
// level. Answers false, changing nothing, for a level the processor lacks. Not meant
// to be called while frames are processed.
bool SetSimdLevelOverride(std::optional<SimdLevel> level);

// The one of a kernel's three form tables that belongs to `level`.
template <class Forms>
const Forms& FormsOfLevel(SimdLevel level, const Forms& plain, const Forms& v128, const Forms& v256) {
  switch (level) {
    case SimdLevel::k256: return v256;
    case SimdLevel::k128: return v128;
    case SimdLevel::kPlain: break;
  }
  return plain;
}

}  // namespace ostrel
