/*
 * Turns frames upside down and swaps sample bytes in place, without a second buffer; the reversed
 * read is left to the byte source.
 */
#include "imaging/frame_rows.h"

#include <algorithm>
#include <cstring>

#include "imaging/byte_source.h"

namespace kestrix {

void FlipRows(uint8_t* data, size_t rowBytes, size_t rows) noexcept {
  // Without this, rows - 1 would wrap to the largest size_t and the loop would run far outside the
  // data.
  if (rows == 0) return;
  // The indices meet in the middle, so the centre row of an odd count stays put.
  for (size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(data + top * rowBytes, data + (top + 1) * rowBytes, data + bottom * rowBytes);
  }
}

void SwapBytePairs(uint8_t* data, size_t bytes) noexcept {
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    uint16_t v;
    std::memcpy(&v, data + i, 2);  // whole samples, so the loop vectorizes
    v = __builtin_bswap16(v);
    std::memcpy(data + i, &v, 2);
  }
}

bool ReadRowsBottomUp(ByteSource& source, uint64_t offset, uint8_t* data, size_t rowBytes,
                      size_t rows) {
  return source.ReadRowsReversed(offset, data, rowBytes, rows);
}

}  // namespace kestrix
