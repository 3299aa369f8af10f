// The grey check and the one-sample frame record taken from a grey picture.
#include "rastio/dib_block.h"
#include "rastio/rastio.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
bool PixelsAreGrey(const uint8_t* row, size_t from, size_t to) {
  Sample differ = 0;
  for (size_t x = from; x < to; ++x) {
    Sample s[3];
    std::memcpy(s, row + x * sizeof s, sizeof s);
    differ |= Sample(s[0] ^ s[1]) | Sample(s[1] ^ s[2]);
  }
  return differ == 0;
}

#if defined(__SSE2__)
// Each sample is compared with the next one, 16 bytes at a time; within a pixel the
// first two comparisons must hold, the one across to the next pixel is masked out.
// Three vectors hold a whole number of pixels, so the masks repeat every three.
template <typename Sample>
bool RowIsGrey(const uint8_t* row, int32_t width) {
  static constexpr size_t kLanes = 16 / sizeof(Sample);
  struct Masks {
    __m128i m[3];
  };
  static const Masks masks = [] {
    Masks masks_of_three;
    __m128i* m = masks_of_three.m;
    for (size_t i = 0; i < 3; ++i) {
      alignas(16) Sample lanes[kLanes];
      for (size_t j = 0; j < kLanes; ++j) lanes[j] = (i * kLanes + j) % 3 == 2 ? Sample(0) : Sample(~Sample(0));
      m[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
    }
    return masks_of_three;
  }();
  const size_t samples = size_t(width) * 3;
  __m128i bad = _mm_setzero_si128();
  size_t k = 0;
  // The last comparison reads sample k + 3 * kLanes: keep it inside the row.
  for (; k + 3 * kLanes < samples; k += 3 * kLanes) {
    for (size_t i = 0; i < 3; ++i) {
      const uint8_t* at = row + (k + i * kLanes) * sizeof(Sample);
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + sizeof(Sample)));
      const __m128i equal = sizeof(Sample) == 1 ? _mm_cmpeq_epi8(a, b) : _mm_cmpeq_epi16(a, b);
      bad = _mm_or_si128(bad, _mm_andnot_si128(equal, masks.m[i]));
    }
  }
  return _mm_movemask_epi8(bad) == 0 && PixelsAreGrey<Sample>(row, k / 3, size_t(width));
}
#else
template <typename Sample>
bool RowIsGrey(const uint8_t* row, int32_t width) {
  return PixelsAreGrey<Sample>(row, 0, size_t(width));
}
#endif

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
