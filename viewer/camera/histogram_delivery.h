// The camera histogram's way from the library's thread to the user-interface
// thread: two buffers and a busy word. The library's callback fills a free buffer
// and posts its index; the dialog hands that buffer to its graph and frees it.
// Qt-free, so that ThreadSanitizer sees both sides.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrix::camera {

inline constexpr size_t kHistogramBins = 256;
// The graph's four blocks: grey, red, green, blue.
inline constexpr size_t kHistogramFloats = 4 * kHistogramBins;

// The library's grey channel flag in the histogram's format word.
inline constexpr uint32_t kHistogramGreyFormat = 0x8000;

// A histogram as the camera library hands it (`length` counts of 2^bits bins per
// channel, bits in the low byte of `format`; one grey channel with 0x8000, else red,
// green and blue) in the graph's four 256-bin blocks; deeper bins are summed. False,
// `out` untouched, for a shape that does not fit those rules.
bool ConvertLibraryHistogram(const uint32_t* counts, uint32_t format, uint32_t length,
                             std::span<float, kHistogramFloats> out);

// A SAM device's histogram (four 256-bin arrays: red, green, blue, grey) in the
// graph's blocks.
void ConvertSamHistogram(const uint32_t* bins, std::span<float, kHistogramFloats> out);

class HistogramBuffers {
 public:
  // Library thread: takes buffer 0, else buffer 1, marks it busy and converts the
  // histogram into it. -1 when both are busy (the user-interface thread may be
  // reading either, so the histogram is dropped; the next frame brings another) or
  // the histogram is malformed.
  int Store(const uint32_t* counts, uint32_t format, uint32_t length);
  // The same for a SAM device's histogram.
  int StoreSam(const uint32_t* bins);

  // User-interface thread: the blocks of a buffer that Store answered, until Release.
  const float* Data(int index) const { return buffers_[size_t(index & 1)].data(); }
  void Release(int index);
  uint32_t BusyBits() const { return busy_.load(std::memory_order_acquire); }

 private:
  // The buffer taken, or -1 when both are busy.
  int Take();

  std::array<std::array<float, kHistogramFloats>, 2> buffers_{};
  std::atomic<uint32_t> busy_{0};  // bit 0 buffer 0, bit 1 buffer 1
};

}  // namespace kestrix::camera
