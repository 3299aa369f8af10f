// The lens-value decoder on arbitrary values of every camera kind: a record it
// accepts never names an aperture text outside the 30 f-numbers.
#include <cstddef>
#include <cstdint>

#include "lens_values_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto info = kestrix::camera::DecodeLensFuzzInput(data, size);
  if (info && !kestrix::camera::LensInfoWithinList(*info)) __builtin_trap();
  return 0;
}
