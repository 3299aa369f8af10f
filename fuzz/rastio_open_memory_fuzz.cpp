// Every decoder of Rastio on arbitrary bytes through Rastio_OpenMemory, with the
// metadata and measurement-block readers on. A result must be a well-formed bitmap
// whose layout lies inside its block; a failure must leave an error text.
#include "rastio/rastio.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Small enough that a valid but large picture never nears the per-input timeout under
// the sanitizers; the limit's own check is tested on its own.
constexpr uint64_t kPixelLimit = uint64_t(1) << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool limited = [] {
    rastio_set_pixel_limit(kPixelLimit);
    return true;
  }();
  (void)limited;
  ImageInfo info{};
  info.measurementSize = 1;  // ask for the block
  BITMAPINFOHEADER* dib = Rastio_OpenMemory(data, size, &info);
  if (dib == nullptr) {
    if (info.errorText[0] == '\0') std::abort();
  } else {
    const dib_layout::Layout l = dib_layout::LayoutOf(*dib);
    if (!l.valid || uint64_t(dib->biWidth) * uint64_t(dib->biHeight) > kPixelLimit) std::abort();
    // Touch the last byte so ASan checks the block is as large as its header says.
    volatile uint8_t last = reinterpret_cast<const uint8_t*>(dib)[l.blockSize - 1];
    (void)last;
    rastio_checkgreyscale(dib);
    Rastio_Free(rastio_convertgreyscale(dib, 0));
  }
  if (info.measurementBlock != nullptr) {
    volatile uint8_t last = static_cast<const uint8_t*>(info.measurementBlock)[info.measurementSize - 1];
    (void)last;
  }
  Rastio_Free(info.measurementBlock);
  Rastio_Free(dib);
  return 0;
}
