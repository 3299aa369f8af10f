#include "capture/varnix_still.h"

#include <cstring>

#include "imaging/memory_budget.h"
#include "rastio/dib_layout.h"
#include "rastio/image_info.h"
#include "rastio/rastio.h"

namespace kestrix {

Dib VarnixStillPicture(std::span<const uint8_t> header, std::span<const uint8_t> data) {
  if (header.size() != sizeof(BITMAPINFOHEADER)) return {};
  BITMAPINFOHEADER h;
  std::memcpy(&h, header.data(), sizeof h);
  if (h.biCompression == kStillJpeg) {
    ImageInfo info;
    std::memset(&info, 0, sizeof info);
    // Rastio's block is a malloc block laid out as a Dib: the Dib takes it over.
    return Dib::adopt(Rastio_OpenMemory(data.data(), data.size(), &info));
  }
  if (h.biCompression != 0 || h.biSize != sizeof h) return {};
  // Header and data side by side, checked in 64 bits: the data must hold the colour
  // table and every row the header claims.
  const dib_layout::Layout l = dib_layout::LayoutOf(h);
  if (!l.valid || l.blockSize - sizeof h > data.size() || l.blockSize > ImageMemoryBudget()) return {};
  Dib dib = Dib::allocate(size_t(l.blockSize));
  if (!dib) return {};
  std::memcpy(dib.data(), &h, sizeof h);
  std::memcpy(dib.data() + sizeof h, data.data(), size_t(l.blockSize - sizeof h));
  return dib;
}

}  // namespace kestrix
