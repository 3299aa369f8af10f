/*
 * Converts camera histograms into the graph's float blocks and manages the two buffers that carry
 * them between threads. A store claims a buffer by setting its busy bit, fills it and answers its
 * index; Release clears the bit. The release there pairs with the acquire in Take, so the reader
 * is done with a buffer before it is refilled.
 */
#include "histogram_delivery.h"

#include <algorithm>

namespace kestrix::camera {

bool ConvertLibraryHistogram(const uint32_t* counts, uint32_t format, uint32_t length,
                             std::span<float, kHistogramFloats> out) {
  const uint32_t bits = format & 0xFF;
  if (counts == nullptr || bits < 8 || bits > 16) return false;
  const bool grey = (format & kHistogramGreyFormat) != 0;
  const uint32_t bins = 1u << bits;
  const uint32_t channels = grey ? 1 : 3;
  if (length != channels * bins) return false;
  // Done after the checks, so a refused shape leaves `out` alone; the sums below need zeros to
  // start from.
  std::fill(out.begin(), out.end(), 0.0f);
  const uint32_t shift = bits - 8;
  for (uint32_t c = 0; c < channels; ++c) {
    // Grey goes to block 0; red, green, blue to blocks 1, 2, 3.
    float* block = out.data() + (grey ? 0 : (c + 1)) * kHistogramBins;
    const uint32_t* in = counts + size_t(c) * bins;
    // With 12 bits the shift is 4, so bins 160 to 175 add up in bin 10.
    for (uint32_t b = 0; b < bins; ++b) block[b >> shift] += float(in[b]);
  }
  return true;
}

void ConvertSamHistogram(const uint32_t* bins, std::span<float, kHistogramFloats> out) {
  // Red, green, blue, grey in; grey, red, green, blue out.
  constexpr size_t kBlockOf[] = {1, 2, 3, 0};
  for (size_t c = 0; c < 4; ++c)
    for (size_t b = 0; b < kHistogramBins; ++b) out[kBlockOf[c] * kHistogramBins + b] = float(bins[c * kHistogramBins + b]);
}

int HistogramBuffers::Take() {
  // fetch_or answers the earlier word: a bit that was clear is now ours, and one already set is
  // left as it was.
  if (!(busy_.fetch_or(1, std::memory_order_acq_rel) & 1)) return 0;
  if (!(busy_.fetch_or(2, std::memory_order_acq_rel) & 2)) return 1;
  return -1;  // both busy: dropped
}

int HistogramBuffers::Store(const uint32_t* counts, uint32_t format, uint32_t length) {
  const int index = Take();
  if (index < 0) return -1;
  if (!ConvertLibraryHistogram(counts, format, length, buffers_[size_t(index)])) {
    // Take has already set the bit; kept, it would block this buffer for good.
    Release(index);
    return -1;
  }
  return index;
}

int HistogramBuffers::StoreSam(const uint32_t* bins) {
  // Checked before Take, so a null histogram claims no buffer.
  if (bins == nullptr) return -1;
  const int index = Take();
  if (index >= 0) ConvertSamHistogram(bins, buffers_[size_t(index)]);
  return index;
}

void HistogramBuffers::Release(int index) {
  busy_.fetch_and(~(1u << (index & 1)), std::memory_order_release);
}

}  // namespace kestrix::camera
