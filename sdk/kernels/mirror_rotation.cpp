/*
 * Mirrors and turns padded output images inside the caller's buffer, with one set of templates for
 * 8-bit and 16-bit samples. Mirrors, flips and half turns swap pixels in place; quarter turns copy
 * the image into a RotateScratch and write the turned rows back over the original. The scratch has
 * to be reserved before a quarter turn, which does not allocate and answers false if it is too
 * small. The public functions fix the sample type, then ForChannels picks the loop body for the
 * channel count.
 */
#include "kernels/mirror_rotation.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ostrel {
namespace {

// Pixel of C samples (C = 0: `channels` known only at run time).
template <typename T, uint32_t C>
struct Pixel {
  static void Swap(T* a, T* b, uint32_t channels) {
    // With C fixed the bound is a compile-time constant; `channels` counts only when C is 0, for
    // example with 2 samples per pixel.
    const uint32_t n = C != 0 ? C : channels;
    for (uint32_t k = 0; k < n; ++k) std::swap(a[k], b[k]);
  }
  static void Copy(T* dst, const T* src, uint32_t channels) {
    const uint32_t n = C != 0 ? C : channels;
    for (uint32_t k = 0; k < n; ++k) dst[k] = src[k];
  }
};

// Runs `Body<C>::Run(args...)` with C fixed for the usual 1, 3 and 4 samples per
// pixel, so their inner loops copy whole pixels without a loop over samples.
template <template <uint32_t> class Body, typename... Args>
void ForChannels(uint32_t channels, Args&&... args) {
  switch (channels) {
    case 1: return Body<1>::Run(args...);
    case 3: return Body<3>::Run(args...);
    case 4: return Body<4>::Run(args...);
    default: return Body<0>::Run(args...);
  }
}

// The division is exact: a row is a multiple of 4 bytes and T is 1 or 2 bytes wide. Three pixels
// of three 16-bit samples take 18 bytes, padded to 20, so the stride is 10 samples.
template <typename T>
size_t StrideSamples(uint32_t width, uint32_t channels) {
  return OutputRowBytes(width, channels, sizeof(T)) / sizeof(T);
}

template <typename T, uint32_t C>
void ReverseRow(T* row, uint32_t width, uint32_t channels) {
  const uint32_t n = C != 0 ? C : channels;
  // The middle pixel of an odd width stays: width 5 swaps 0 with 4 and 1 with 3. Padding behind
  // the last pixel is not touched.
  for (uint32_t j = 0; j < width / 2; ++j)
    Pixel<T, C>::Swap(row + size_t(j) * n, row + size_t(width - 1 - j) * n, channels);
}

template <typename T>
struct MirrorRows {
  template <uint32_t C>
  struct Body {
    static void Run(T* image, uint32_t width, uint32_t height, uint32_t channels) {
      const size_t stride = StrideSamples<T>(width, channels);
      for (uint32_t i = 0; i < height; ++i) ReverseRow<T, C>(image + i * stride, width, channels);
    }
  };
};

template <typename T>
struct HalfTurn {
  template <uint32_t C>
  struct Body {
    static void Run(T* image, uint32_t width, uint32_t height, uint32_t channels) {
      const uint32_t n = C != 0 ? C : channels;
      const size_t stride = StrideSamples<T>(width, channels);
      // Pairs each row of the upper half with its counterpart below and swaps crosswise, so one
      // pass moves both rows to their final place. Going beyond height / 2 would swap them back.
      for (uint32_t i = 0; i < height / 2; ++i) {
        T* top = image + i * stride;
        T* bottom = image + (height - 1 - i) * stride;
        for (uint32_t j = 0; j < width; ++j)
          Pixel<T, C>::Swap(top + size_t(j) * n, bottom + size_t(width - 1 - j) * n, channels);
      }
      // The middle row of an odd height is its own counterpart and only needs reversing. A full
      // crosswise pass over it would swap each pair twice and leave it unchanged.
      if (height % 2 == 1) ReverseRow<T, C>(image + (height / 2) * stride, width, channels);
    }
  };
};

// Swaps two rows through a cache-sized buffer with memcpy: an element-wise
// swap_ranges stays scalar here and ran several times slower than a row copy.
void SwapBytes(uint8_t* a, uint8_t* b, size_t bytes) {
  constexpr size_t kBlock = 4096;
  uint8_t tmp[kBlock];
  // The last block may be short: 4100 bytes go as 4096 and then 4. The two ranges must not
  // overlap, which holds for two different rows.
  for (size_t done = 0; done < bytes; done += kBlock) {
    const size_t n = std::min(kBlock, bytes - done);
    std::memcpy(tmp, a + done, n);
    std::memcpy(a + done, b + done, n);
    std::memcpy(b + done, tmp, n);
  }
}

template <typename T>
void FlipRowsOf(uint32_t width, uint32_t height, T* image, uint32_t channels) {
  const size_t stride = StrideSamples<T>(width, channels);
  for (uint32_t i = 0; i < height / 2; ++i)
    SwapBytes(reinterpret_cast<uint8_t*>(image + i * stride),
              reinterpret_cast<uint8_t*>(image + (height - 1 - i) * stride), stride * sizeof(T));
}

// The two direction bits act independently, and both together put the pixels where a half turn
// would. The left-right pass leaves padding in place, while the row flip carries it along with its
// row.
template <typename T>
void Mirror(uint8_t direction, uint32_t width, uint32_t height, T* image, uint32_t channels) {
  if (image == nullptr || width == 0 || height == 0 || channels == 0) return;
  if (direction & 1) ForChannels<MirrorRows<T>::template Body>(channels, image, width, height, channels);
  if (direction & 2) FlipRowsOf(width, height, image, channels);
}

// Writes the turned image from `src` (the copy) into `dst`, in square tiles so that
// both the reads and the scattered writes stay within the cache.
template <typename T, bool Ccw>
struct QuarterTurn {
  template <uint32_t C>
  struct Body {
    static void Run(T* dst, const T* src, uint32_t width, uint32_t height, uint32_t channels) {
      constexpr uint32_t kTile = 32;
      const uint32_t n = C != 0 ? C : channels;
      const size_t srcStride = StrideSamples<T>(width, channels);
      const size_t dstStride = StrideSamples<T>(height, channels);
      // The turned image is `height` wide and `width` high: dst (r, c).
      for (uint32_t r0 = 0; r0 < width; r0 += kTile) {
        const uint32_t r1 = std::min(width, r0 + kTile);
        for (uint32_t c0 = 0; c0 < height; c0 += kTile) {
          const uint32_t c1 = std::min(height, c0 + kTile);
          for (uint32_t r = r0; r < r1; ++r) {
            T* out = dst + r * dstStride;
            for (uint32_t c = c0; c < c1; ++c) {
              // Finds the source pixel for each target pixel (r, c). Counter-clockwise reads row
              // c, column width - 1 - r, so target row 0 comes from the last source column;
              // clockwise reads row height - 1 - c, column r, so it comes from the first column,
              // bottom to top.
              const T* in = Ccw ? src + c * srcStride + size_t(width - 1 - r) * n
                                : src + (height - 1 - c) * srcStride + size_t(r) * n;
              Pixel<T, C>::Copy(out + size_t(c) * n, in, channels);
            }
          }
        }
      }
      // The buffer still holds old image data where the new padding falls, so the tail of each
      // turned row is cleared explicitly.
      const size_t used = size_t(height) * n;
      for (uint32_t r = 0; r < width; ++r)
        std::fill(dst + r * dstStride + used, dst + (r + 1) * dstStride, T{0});
    }
  };
};

// Both size checks come before the first write, so a refusal leaves the image as it was. An empty
// or null image counts as done and answers true, even without a scratch.
template <typename T, bool Ccw>
bool Turn(T* image, size_t imageBytes, const RotateScratch* scratch, uint32_t width,
          uint32_t height, uint32_t channels) {
  if (image == nullptr || width == 0 || height == 0 || channels == 0) return true;
  const size_t source = OutputImageBytes(width, height, channels, sizeof(T));
  if (scratch == nullptr || scratch->data() == nullptr || scratch->capacity() < source)
    return false;
  // The turned image can be larger than the source because its rows are padded anew: 7 x 2 pixels
  // of three 8-bit samples grow from 48 to 56 bytes.
  if (imageBytes < QuarterTurnBytes(width, height, channels, sizeof(T))) return false;
  // Only the unturned image is copied, so the scratch needs its size and not that of the result.
  // Turning without the copy would overwrite pixels that are still to be read.
  std::memcpy(scratch->data(), image, source);
  const T* copy = reinterpret_cast<const T*>(scratch->data());
  ForChannels<QuarterTurn<T, Ccw>::template Body>(channels, image, copy, width, height, channels);
  return true;
}

// Passing 0 x 0 as the largest frame contributes 0 bytes, which leaves the current frame to decide
// the size.
bool Alloc(RotateScratch& scratch, uint32_t maxWidth, uint32_t maxHeight, uint32_t width,
           uint32_t height, uint32_t channels, uint32_t sampleBytes) {
  const size_t need = std::max(QuarterTurnBytes(maxWidth, maxHeight, channels, sampleBytes),
                               QuarterTurnBytes(width, height, channels, sampleBytes));
  return scratch.Reserve(need);
}

}  // namespace

bool RotateScratch::Reserve(size_t bytes) noexcept {
  if (bytes <= capacity_) return true;
  // The new block is obtained before the old one is released, so a failed allocation keeps the
  // previous buffer usable. Old contents are not carried over, and pointers taken from data()
  // earlier become invalid once the buffer grows.
  std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[bytes]);
  if (!grown) return false;
  data_ = std::move(grown);
  capacity_ = bytes;
  return true;
}

bool AllocRotateBuffer(RotateScratch& scratch, uint32_t maxWidth, uint32_t maxHeight,
                       uint32_t width, uint32_t height, uint32_t channels) {
  return Alloc(scratch, maxWidth, maxHeight, width, height, channels, 1);
}

bool AllocRotateBuffer16(RotateScratch& scratch, uint32_t maxWidth, uint32_t maxHeight,
                         uint32_t width, uint32_t height, uint32_t channels) {
  return Alloc(scratch, maxWidth, maxHeight, width, height, channels, 2);
}

void MirrorImage(uint8_t direction, uint32_t width, uint32_t height, uint8_t* image,
                 uint32_t channels, bool /*useIpp*/) {
  Mirror(direction, width, height, image, channels);
}

void MirrorImage16(uint8_t direction, uint32_t width, uint32_t height, uint16_t* image,
                   uint32_t channels, bool /*useIpp*/) {
  Mirror(direction, width, height, image, channels);
}

// A zero height or width needs no check here: the loop then has no rows or swaps zero bytes.
void FlipRows(uint32_t width, uint32_t height, uint8_t* image, uint32_t channels) {
  if (image != nullptr) FlipRowsOf(width, height, image, channels);
}

void FlipRows16(uint32_t width, uint32_t height, uint16_t* image, uint32_t channels) {
  if (image != nullptr) FlipRowsOf(width, height, image, channels);
}

void Rotate180(uint8_t* image, uint32_t width, uint32_t height, uint32_t channels) {
  // Zero width or height passes this check and simply makes the loops in HalfTurn run empty.
  if (image == nullptr || channels == 0) return;
  ForChannels<HalfTurn<uint8_t>::Body>(channels, image, width, height, channels);
}

void Rotate180_16(uint16_t* image, uint32_t width, uint32_t height, uint32_t channels) {
  if (image == nullptr || channels == 0) return;
  ForChannels<HalfTurn<uint16_t>::Body>(channels, image, width, height, channels);
}

bool Rotate90Ccw(uint8_t* image, size_t imageBytes, const RotateScratch* scratch,
                 uint32_t width, uint32_t height, uint32_t channels) {
  return Turn<uint8_t, true>(image, imageBytes, scratch, width, height, channels);
}

bool Rotate90Cw(uint8_t* image, size_t imageBytes, const RotateScratch* scratch,
                uint32_t width, uint32_t height, uint32_t channels) {
  return Turn<uint8_t, false>(image, imageBytes, scratch, width, height, channels);
}

bool Rotate90Ccw16(uint16_t* image, size_t imageBytes, const RotateScratch* scratch,
                   uint32_t width, uint32_t height, uint32_t channels) {
  return Turn<uint16_t, true>(image, imageBytes, scratch, width, height, channels);
}

bool Rotate90Cw16(uint16_t* image, size_t imageBytes, const RotateScratch* scratch,
                  uint32_t width, uint32_t height, uint32_t channels) {
  return Turn<uint16_t, false>(image, imageBytes, scratch, width, height, channels);
}

}  // namespace ostrel
