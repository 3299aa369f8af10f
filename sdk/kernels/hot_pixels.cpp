/*
 * Replaces outlier samples in place by the median of up to eight neighbours. The public functions
 * differ only in sample type, samples per pixel and row length, and all hand over to
 * RemoveOutliers, which counts cold and hot votes in one pass and sorts the neighbours only when
 * the vote is unanimous.
 */
#include "kernels/hot_pixels.h"

#include <algorithm>
#include <cstddef>

namespace ostrel {
namespace {

// Insertion sort of at most eight values (std::sort adds nothing at this size).
template <class T>
void SortSmall(T* v, int n) {
  // The strict comparison leaves equal values where they are; zero or one value needs no pass.
  for (int i = 1; i < n; ++i) {
    const T key = v[i];
    int j = i - 1;
    for (; j >= 0 && v[j] > key; --j) v[j + 1] = v[j];
    v[j + 1] = key;
  }
}

// `strideSamples` is the row length in samples of T, padding included.
template <class T, size_t kSamples>
void RemoveOutliers(T* image, int32_t width, int32_t height, size_t strideSamples,
                    uint8_t defectT1, uint8_t defectT2) {
  // A single zero threshold disables just its own test, since 0 is never greater than an unsigned
  // sample.
  if (image == nullptr || (defectT1 == 0 && defectT2 == 0)) return;
  if (width < 3 || height < 3) return;  // no pixel has an inner position
  const double t1 = defectT1 * 0.01;
  const double t2 = defectT2 * 0.01;
  constexpr int kOffsets[3] = {-2, 0, 2};
  // Grey images have one sample; in colour images the fourth sample is carried along.
  constexpr size_t kColourSamples = kSamples < 3 ? kSamples : 3;

  // Later pixels read earlier corrections, so scanning in another order or running rows in
  // parallel would change the result.
  for (int32_t y = 1; y <= height - 2; ++y) {
    for (int32_t x = 1; x <= width - 2; ++x) {
      T* pixel = image + static_cast<size_t>(y) * strideSamples + static_cast<size_t>(x) * kSamples;
      for (size_t s = 0; s < kColourSamples; ++s) {
        const double a = pixel[s];
        T neighbours[8];
        int n = 0, cold = 0, hot = 0;
        for (int dy : kOffsets) {
          const int32_t ny = y + dy;
          // Inner pixels can still lack neighbours: row 1 has none at row -1.
          if (ny < 0 || ny >= height) continue;
          for (int dx : kOffsets) {
            const int32_t nx = x + dx;
            if ((dy == 0 && dx == 0) || nx < 0 || nx >= width) continue;
            const T f = image[static_cast<size_t>(ny) * strideSamples + static_cast<size_t>(nx) * kSamples + s];
            neighbours[n++] = f;
            // With t1 at 0.5, a neighbour of 25 gives 12.5 and votes cold against a sample of 10.
            // Up to 100 percent, no neighbour can satisfy both tests.
            if (f * t1 > a) {
              ++cold;
            } else if (a * t2 > f) {
              ++hot;
            }
          }
        }
        // One dissenting neighbour keeps the sample. The centre of a 3 x 3 image has n = 0, where
        // both counts would equal n and the median would index before the array.
        if (n == 0 || (cold != n && hot != n)) continue;
        SortSmall(neighbours, n);
        pixel[s] = (n & 1) ? neighbours[n / 2]
                           : static_cast<T>((uint32_t{neighbours[n / 2 - 1]} + neighbours[n / 2]) / 2);
      }
    }
  }
}

size_t PaddedStrideSamples(int32_t width, size_t bitsPerPixel, size_t sampleBytes) {
  // Rounds up to whole 32-bit words: width 3 at 24 bits is 72 bits, so 3 words or 12 bytes. A
  // negative width counts as 0 before the unsigned cast.
  const size_t bytes = ((static_cast<size_t>(std::max(width, 0)) * bitsPerPixel + 31) / 32) * 4;
  return bytes / sampleBytes;
}

}  // namespace

void RemoveHotPixelsGrey(uint8_t* image, int32_t width, int32_t height, uint8_t defectT1,
                         uint8_t defectT2) {
  RemoveOutliers<uint8_t, 1>(image, width, height, static_cast<size_t>(std::max(width, 0)), defectT1,
                             defectT2);
}

void RemoveHotPixelsGrey16(uint16_t* image, int32_t width, int32_t height, uint8_t defectT1,
                           uint8_t defectT2) {
  RemoveOutliers<uint16_t, 1>(image, width, height, static_cast<size_t>(std::max(width, 0)), defectT1,
                              defectT2);
}

void RemoveHotPixels(uint8_t* image, int32_t width, int32_t height, uint8_t defectT1, uint8_t defectT2) {
  RemoveOutliers<uint8_t, 4>(image, width, height, static_cast<size_t>(std::max(width, 0)) * 4,
                             defectT1, defectT2);
}

void RemoveHotPixels24(uint8_t* image, int32_t width, int32_t height, uint8_t defectT1, uint8_t defectT2) {
  RemoveOutliers<uint8_t, 3>(image, width, height, PaddedStrideSamples(width, 24, 1), defectT1, defectT2);
}

void RemoveHotPixels16(uint16_t* image, int32_t width, int32_t height, uint8_t defectT1, uint8_t defectT2) {
  RemoveOutliers<uint16_t, 4>(image, width, height, static_cast<size_t>(std::max(width, 0)) * 4,
                              defectT1, defectT2);
}

void RemoveHotPixels48(uint16_t* image, int32_t width, int32_t height, uint8_t defectT1, uint8_t defectT2) {
  // Width 3 takes 18 bytes, padded to 20, so the stride is 10 samples.
  RemoveOutliers<uint16_t, 3>(image, width, height, PaddedStrideSamples(width, 48, 2), defectT1, defectT2);
}

}  // namespace ostrel
