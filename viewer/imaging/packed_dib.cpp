#include "imaging/packed_dib.h"

#include "imaging/memory_budget.h"
#include "rastio/image_info.h"
#include "rastio/rastio.h"

#include <cstring>
#include <vector>

namespace kestrix {

Dib DibFromPackedDib(const uint8_t* data, size_t size) {
  if (!data || size < sizeof(BITMAPINFOHEADER) || size > ImageMemoryBudget()) return {};
  BITMAPINFOHEADER h;
  std::memcpy(&h, data, sizeof h);
  if (h.biSize < 40 || h.biSize > size) return {};
  // The pixels follow the header, a table of 4 x 2^bits bytes up to 8 bits, and the
  // three masks of a 40-byte header with bit fields.
  uint64_t pixelOffset = h.biSize;
  if (h.biBitCount <= 8) pixelOffset += uint64_t(4) << h.biBitCount;
  if (h.biCompression == BI_BITFIELDS && h.biSize == 40) pixelOffset += 12;
  if (pixelOffset > size) return {};

  // A bitmap file header in front, so Rastio's bitmap reader takes it from memory.
  std::vector<uint8_t> file(14 + size);
  const uint32_t fileSize = uint32_t(file.size());
  const uint32_t offset = uint32_t(14 + pixelOffset);
  file[0] = 'B';
  file[1] = 'M';
  std::memcpy(&file[2], &fileSize, 4);
  std::memcpy(&file[10], &offset, 4);
  std::memcpy(&file[14], data, size);
  ImageInfo info;
  std::memset(&info, 0, sizeof info);
  Dib dib = Dib::adopt(Rastio_OpenMemory(file.data(), file.size(), &info));
  if (!dib) return {};
  if (dib.bitCount() == 24) return dib;
  if (dib.bitCount() == 32) return Dib32To24(dib);
  if (DibIsDeep(dib)) return Dib48To24(dib);
  if (!DibConvertBitCount(dib, 24)) return {};
  return dib;
}

}  // namespace kestrix
