// Fuzz targets that link the same libraries share one program; each target registers
// its renamed entry points here and the program runs the one named by argv[0].
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel_fuzz {

using OneInput = int (*)(const uint8_t*, size_t);
using Initialize = int (*)(int*, char***);

struct Registration {
  // `initialize` is null for a target without one of its own.
  Registration(const char* name, OneInput one_input, Initialize initialize);
};

}  // namespace ostrel_fuzz
