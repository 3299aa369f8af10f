// Register images of every length and byte order: decoding never reads past the
// image, and values survive an encode and decode.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "description/register_access.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t length = data[0] % 10;
  const uint32_t order = data[1] & 1;
  if (size - 2 < length) return 0;
  uint32_t value = 0;
  const bool decoded = ostrel::DecodeRegister(data + 2, length, order, value);
  if (decoded != (length == 1 || length == 2 || length == 4 || length == 8)) __builtin_trap();
  if (decoded) {
    uint8_t image[8] = {};
    if (!ostrel::EncodeRegister(value, length, order, image)) __builtin_trap();
    uint32_t again = 0;
    if (!ostrel::DecodeRegister(image, length, order, again) || again != value) __builtin_trap();
  }
  return 0;
}
