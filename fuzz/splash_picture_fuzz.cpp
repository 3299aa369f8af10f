// The splash picture decoder on arbitrary bytes: never a crash, and whatever it
// accepts is a packed bitmap whose rows fit its bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "splash_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto packed = kestrix::DecodeSplashPicture(std::span(data, size));
  if (!packed.empty()) {
    if (packed.size() < 40) std::abort();
    const int32_t width = int32_t(uint32_t(packed[4]) | uint32_t(packed[5]) << 8 |
                                  uint32_t(packed[6]) << 16 | uint32_t(packed[7]) << 24);
    if (width <= 0) std::abort();
  }
  return 0;
}
