// Packed clipboard bitmaps of any form to 24 bits.
#include "imaging/packed_dib.h"
#include "rastio/rastio.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool limited = (rastio_set_pixel_limit(1u << 22), true);
  (void)limited;
  kestrix::DibFromPackedDib(data, size);
  return 0;
}
