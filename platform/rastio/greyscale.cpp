// The grey check and the one-sample frame record taken from a grey picture.
#include "rastio/dib_block.h"
#include "rastio/rastio.h"

#include <cstring>

namespace {

// Calls f(row pointer of stored row y, y) for each row of a 24-bit or deep bitmap.
template <typename F>
bool ForEachRow(const BITMAPINFOHEADER* dib, F f) {
  if (dib == nullptr) return false;
  const auto l = dib_layout::LayoutOf(*dib);
  if (!l.valid || !(dib->biBitCount == 24 || dib_layout::IsDeepBitCount(dib->biBitCount))) return false;
  const uint8_t* p = rastio::PixelsOf(dib, l);
  for (int32_t y = 0; y < dib->biHeight; ++y) {
    if (!f(p + uint64_t(y) * l.stride, y)) return false;
  }
  return true;
}

template <typename Sample>
bool RowIsGrey(const uint8_t* row, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    Sample s[3];
    std::memcpy(s, row + size_t(x) * sizeof s, sizeof s);
    if (s[0] != s[1] || s[1] != s[2]) return false;
  }
  return true;
}

}  // namespace

int rastio_checkgreyscale(const BITMAPINFOHEADER* dib) {
  const bool deep = dib != nullptr && dib_layout::IsDeepBitCount(dib->biBitCount);
  return ForEachRow(dib, [&](const uint8_t* row, int32_t) {
    return deep ? RowIsGrey<uint16_t>(row, dib->biWidth) : RowIsGrey<uint8_t>(row, dib->biWidth);
  }) ? 1 : 0;
}

BITMAPINFOHEADER* rastio_convertgreyscale(const BITMAPINFOHEADER* dib, int) {
  if (dib == nullptr || !dib_layout::LayoutOf(*dib).valid) return nullptr;
  const bool deep = dib_layout::IsDeepBitCount(dib->biBitCount);
  if (!deep && dib->biBitCount != 24) return nullptr;
  const size_t sampleBytes = deep ? 2 : 1;
  const size_t rowBytes = size_t(dib->biWidth) * sampleBytes;
  const uint64_t total = 40 + uint64_t(rowBytes) * uint64_t(dib->biHeight);
  auto* out = static_cast<BITMAPINFOHEADER*>(std::malloc(size_t(total)));
  if (out == nullptr) return nullptr;
  *out = dib_layout::MakeHeader(dib->biWidth, dib->biHeight, uint16_t(deep ? dib->biBitCount / 3 : 8));
  out->biSizeImage = uint32_t(std::min<uint64_t>(total - 40, UINT32_MAX));
  uint8_t* samples = reinterpret_cast<uint8_t*>(out) + 40;
  ForEachRow(dib, [&](const uint8_t* row, int32_t y) {
    uint8_t* d = samples + size_t(y) * rowBytes;
    for (int32_t x = 0; x < dib->biWidth; ++x) std::memcpy(d + size_t(x) * sampleBytes, row + size_t(x) * 3 * sampleBytes, sampleBytes);
    return true;
  });
  return out;
}
