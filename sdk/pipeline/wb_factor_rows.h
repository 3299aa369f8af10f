// Raw white balance of one row by multiplying, in a plain and a 256-bit (AVX2) form:
//   out = min(top, (sample x multiplier of its site's colour) >> shift)   (64-bit product)
// The multipliers stand for the factors a set's tables were built from, and are used
// only where every entry of those tables, past top too, is this formula
// (FindWbMultipliers), so a row gives the samples the look-up gives.
// Where the look-up is a load and a store per sample, the vector form keeps the
// memory ports free: the raw rows' balance took nearly half the demosaic's time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/cpu_dispatch.h"

namespace ostrel {

template <typename S>
struct WbFactorRow {
  const S* src = nullptr;
  S* dst = nullptr;       // may be src
  int32_t width = 0;
  uint32_t even = 0;      // multiplier of the row's sites at even columns
  uint32_t odd = 0;       // and at odd columns
  uint8_t shift = 0;      // 0..32
  uint32_t top = 255;     // 2^bits - 1
};

// The form of `level` (plain where the processor lacks it).
void ApplyWbFactorRow(const WbFactorRow<uint8_t>& row, SimdLevel level);
void ApplyWbFactorRow(const WbFactorRow<uint16_t>& row, SimdLevel level);

// Multipliers and one shift for the factors (table entry i = double(i) x factor,
// truncated, or top past it) such that the formula gives each of the three tables'
// first `entries` entries (more than top + 1 of them, entry top being top); the
// entries past them must equal entry top, which the formula gives there too. False,
// the tables to be looked up, where no such set was found.
bool FindWbMultipliers(const double* factors, uint32_t top, const uint8_t* const* tables, size_t entries,
                       uint32_t* multipliers, uint8_t* shift);
bool FindWbMultipliers(const double* factors, uint32_t top, const uint16_t* const* tables, size_t entries,
                       uint32_t* multipliers, uint8_t* shift);

}  // namespace ostrel
