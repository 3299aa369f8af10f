// The watermark bitmap reader on arbitrary bytes: the first byte is the transparency
// (0..99), the rest the file. What it makes must hold the header and exactly the rows
// the header names, never more than the file's pixels could give, and every
// converted pixel must be premultiplied.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "capture/watermark_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int transparency = data[0] % 100;
  const std::span<const uint8_t> file(data + 1, size - 1);
  const kestrix::WatermarkBitmap out = kestrix::MakeWatermarkBitmap(file, transparency);
  if (out.status != kestrix::WatermarkBitmapStatus::kOk) {
    if (!out.record.empty()) std::abort();
    return 0;
  }
  // 24-bit rows of 3 bytes a pixel become 4: at most a third more than the file.
  if (out.record.size() < 40 || out.record.size() > 40 + file.size() / 3 * 4 + 4) std::abort();
  int32_t width = 0, height = 0;
  uint16_t bits = 0;
  std::memcpy(&width, out.record.data() + 4, 4);
  std::memcpy(&height, out.record.data() + 8, 4);
  std::memcpy(&bits, out.record.data() + 14, 2);
  const uint64_t rows = height < 0 ? uint64_t(-int64_t(height)) : uint64_t(height);
  if (bits != 32 || width <= 0 || out.record.size() != 40 + uint64_t(width) * 4 * rows) std::abort();
  uint16_t sourceBits = 0;
  std::memcpy(&sourceBits, file.data() + 28, 2);
  if (sourceBits == 24) {
    for (size_t i = 40; i + 3 < out.record.size(); i += 4) {
      const uint8_t a = out.record[i + 3];
      if (out.record[i] > a || out.record[i + 1] > a || out.record[i + 2] > a) std::abort();
    }
  }
  return 0;
}
