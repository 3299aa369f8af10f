// The placeholder fuzz target's halves: each fills one kind of template part from the
// input against the same fixed report values. The input's first byte picks the half,
// the rest is the part's XML.
#pragma once

#include <cstdint>
#include <span>

#include "office/report_values.h"

namespace report_fuzz {

using Half = void (*)(std::span<const uint8_t> xml);

// Adds the half that inputs starting with `tag` go to (call it from a static
// initializer of the half's file).
bool RegisterHalf(char tag, Half half);

// Two sheets of three reported columns, stamps, and two small images; some values
// look like placeholders or hold what XML must escape or cannot carry.
const office::ReportValues& FixedValues();

// Stops the run: a property the fill promises does not hold.
[[noreturn]] inline void Fail() { __builtin_trap(); }
inline void Require(bool condition) {
  if (!condition) Fail();
}

}  // namespace report_fuzz
