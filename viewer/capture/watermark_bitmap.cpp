/*
 * Turns the bytes of a bitmap file into a 40-byte header followed by 32-bit pixels.
 * MakeWatermarkBitmap reads the header fields through Field, checks them against the file's real
 * size, and only then allocates the record. 32-bit files are copied through, while 24-bit ones are
 * widened pixel by pixel with colour keying or a uniform alpha. A refusal returns an empty record,
 * with the status telling why.
 */
#include "capture/watermark_bitmap.h"

#include <cstring>

namespace kestrix {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;

// Copies instead of casting because file offsets such as 2 and 10 are not aligned for a 32-bit
// read. The caller must have checked that the bytes exist.
template <class T>
T Field(std::span<const uint8_t> bytes, size_t offset) {
  T v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

template <class T>
void Put(std::vector<uint8_t>& bytes, size_t offset, T v) {
  std::memcpy(bytes.data() + offset, &v, sizeof v);
}

}  // namespace

// The division drops the fraction: 1 gives 255 - 2 = 253, 20 gives 255 - 51 = 204.
int WatermarkAlpha(int transparency) { return 255 - 255 * transparency / 100; }

WatermarkBitmap MakeWatermarkBitmap(std::span<const uint8_t> file, int transparency) {
  WatermarkBitmap out;
  if (file.size() < kFileHeaderBytes + kInfoHeaderBytes) return out;
  if (file[0] != 'B' || file[1] != 'M' || Field<uint16_t>(file, 6) != 0 || Field<uint16_t>(file, 8) != 0 ||
      Field<uint32_t>(file, 2) < 15) {
    return out;
  }
  const std::span<const uint8_t> info = file.subspan(kFileHeaderBytes, kInfoHeaderBytes);
  if (Field<uint32_t>(info, 0) != kInfoHeaderBytes || Field<uint32_t>(info, 16) != 0) return out;
  // Widened to 64 bits so that negating the most negative height and multiplying width by rows
  // cannot overflow.
  const int64_t width = Field<int32_t>(info, 4);
  const int64_t height = Field<int32_t>(info, 8);
  const int64_t rows = height < 0 ? -height : height;  // a negative height stores the top row first
  // Limits the area, not each side: a long thin picture passes while its product stays within
  // 16384 x 16384.
  if (width <= 0 || rows == 0 || width * rows > kMaxWatermarkSide * kMaxWatermarkSide) return out;
  const uint16_t bits = Field<uint16_t>(info, 14);
  if (bits != 24 && bits != 32) {
    out.status = WatermarkBitmapStatus::kNotColour;
    return out;
  }
  const int64_t stride = bits == 32 ? width * 4 : (width * 3 + 3) / 4 * 4;
  const uint64_t offset = Field<uint32_t>(file, 10);
  // The offset is compared first, or the subtraction would wrap around and let any size through.
  if (offset > file.size() || uint64_t(stride) * uint64_t(rows) > file.size() - offset) return out;
  const uint8_t* pixels = file.data() + offset;

  const size_t outStride = size_t(width) * 4;
  out.record.resize(kInfoHeaderBytes + outStride * size_t(rows));
  std::memcpy(out.record.data(), info.data(), kInfoHeaderBytes);
  uint8_t* to = out.record.data() + kInfoHeaderBytes;
  // Transparency is ignored here: the file's own alpha and colours go out unchanged.
  if (bits == 32) {
    std::memcpy(to, pixels, outStride * size_t(rows));
    out.status = WatermarkBitmapStatus::kOk;
    return out;
  }
  Put<uint16_t>(out.record, 14, 32);
  Put<uint32_t>(out.record, 20, 0);
  // The top-left pixel: the first of the last stored row of a bottom-up file.
  const uint8_t* topLeft = pixels + (height > 0 ? size_t(stride) * size_t(rows - 1) : 0);
  const uint8_t key[3] = {topLeft[0], topLeft[1], topLeft[2]};
  const int alpha = transparency <= 0 ? 255 : WatermarkAlpha(transparency);
  for (int64_t y = 0; y < rows; ++y) {
    const uint8_t* from = pixels + size_t(stride) * size_t(y);
    uint8_t* row = to + outStride * size_t(y);
    for (int64_t x = 0; x < width; ++x, from += 3, row += 4) {
      if (transparency <= 0) {
        const bool hidden = from[0] == key[0] && from[1] == key[1] && from[2] == key[2];
        row[0] = hidden ? 0 : from[0];
        row[1] = hidden ? 0 : from[1];
        row[2] = hidden ? 0 : from[2];
        row[3] = hidden ? 0 : 255;
      } else {
        // Premultiplying scales colour along with alpha: 64 at alpha 128 becomes 64 * 128 / 255 =
        // 32.
        row[0] = uint8_t(from[0] * alpha / 255);
        row[1] = uint8_t(from[1] * alpha / 255);
        row[2] = uint8_t(from[2] * alpha / 255);
        row[3] = uint8_t(alpha);
      }
    }
  }
  out.status = WatermarkBitmapStatus::kOk;
  return out;
}

}  // namespace kestrix
