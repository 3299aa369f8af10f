#pragma once
// The two editions of the program, chosen at start-up: standard (microscopy) and
// astronomy. Readers and the metadata store take the one in force as a value.

namespace kestrix {

enum class Edition { kStandard, kAstronomy };

}  // namespace kestrix
