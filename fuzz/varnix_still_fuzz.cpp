// The check and conversion of a Varnix still: the first 40 bytes are the header the
// camera library hands over, the rest its data block (a JPEG when the header says so).
// A result must be a well-formed Dib whose block is as large as its layout.
#include "capture/varnix_still.h"

#include <cstdint>
#include <cstdlib>

#include "rastio/dib_layout.h"
#include "rastio/rastio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool limited = [] {
    rastio_set_pixel_limit(uint64_t(1) << 20);
    return true;
  }();
  (void)limited;
  if (size < sizeof(BITMAPINFOHEADER)) return 0;
  const std::span<const uint8_t> header(data, sizeof(BITMAPINFOHEADER));
  const std::span<const uint8_t> rest(data + sizeof(BITMAPINFOHEADER), size - sizeof(BITMAPINFOHEADER));
  const kestrix::Dib dib = kestrix::VarnixStillPicture(header, rest);
  if (dib) {
    const dib_layout::Layout l = dib_layout::LayoutOf(dib.header());
    if (!l.valid || l.blockSize > dib.size()) std::abort();
    volatile uint8_t last = dib.data()[l.blockSize - 1];
    (void)last;
  }
  return 0;
}
