/*
 * Checks the block layout of both conversions, the refusal of malformed input and the busy-bit
 * protocol of the two buffers. The single-threaded tests fix exact indexes and bits, relying on
 * buffer 0 being tried first. The last test runs a writer thread against a reader, with a locked
 * queue standing for the message queue, and uses uniform frames to detect a buffer that was
 * overwritten while being read.
 */
#include "histogram_delivery.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrix::camera {
namespace {

// Shifting by `bits` multiplies by the bins per channel: 3 channels of 8 bits give 3 << 8 = 768
// counts.
std::vector<uint32_t> Counts(uint32_t channels, uint32_t bits, uint32_t value) {
  return std::vector<uint32_t>(size_t(channels) << bits, value);
}

TEST(ConvertLibraryHistogram, PlacesChannelsInTheGraphsBlocksAndSumsDeeperBins) {
  std::array<float, kHistogramFloats> out{};
  std::vector<uint32_t> colour = Counts(3, 8, 0);
  colour[0 * 256 + 10] = 5;  // red
  colour[1 * 256 + 20] = 6;  // green
  colour[2 * 256 + 30] = 7;  // blue
  ASSERT_TRUE(ConvertLibraryHistogram(colour.data(), 8, uint32_t(colour.size()), out));
  EXPECT_EQ(out[0 * 256 + 10], 0.0f);  // no grey for a colour picture
  EXPECT_EQ(out[1 * 256 + 10], 5.0f);
  EXPECT_EQ(out[2 * 256 + 20], 6.0f);
  EXPECT_EQ(out[3 * 256 + 30], 7.0f);

  // Twelve bits: 16 bins of the camera make one of the graph.
  const std::vector<uint32_t> grey = Counts(1, 12, 1);
  ASSERT_TRUE(ConvertLibraryHistogram(grey.data(), 12 | kHistogramGreyFormat, uint32_t(grey.size()), out));
  // 4096 ones fall into 256 bins, 16 to each; the first, a middle and the last bin are sampled.
  for (size_t b : {size_t(0), size_t(128), size_t(255)}) EXPECT_EQ(out[b], 16.0f) << b;
  EXPECT_EQ(out[256 + 5], 0.0f);
}

TEST(ConvertLibraryHistogram, RefusesShapesThatDoNotFit) {
  std::array<float, kHistogramFloats> out{};
  // A marker in the output: it has to survive all the refusals below, since a refused shape must
  // not clear the blocks.
  out[7] = 42;
  const std::vector<uint32_t> counts = Counts(3, 8, 1);
  const struct {
    const char* name;
    uint32_t format, length;
  } cases[] = {
      {"length short of three channels", 8, 3 * 256 - 1},
      {"grey with three channels' length", 8 | kHistogramGreyFormat, 3 * 256},
      {"more than 16 bits", 17, 3 * 256},
      {"fewer than 8 bits", 7, 3 * 128},
      {"no counts at all", 8, 0},
  };
  // The data holds 768 counts whatever length a case claims. That is enough because the refusal
  // comes before any count is read.
  for (const auto& c : cases) EXPECT_FALSE(ConvertLibraryHistogram(counts.data(), c.format, c.length, out)) << c.name;
  EXPECT_FALSE(ConvertLibraryHistogram(nullptr, 8, 3 * 256, out));
  EXPECT_EQ(out[7], 42.0f);
}

TEST(ConvertSamHistogram, RedGreenBlueGreyGoToTheGraphsGreyRedGreenBlueBlocks) {
  std::vector<uint32_t> bins(4 * 256, 0);
  bins[0 * 256 + 1] = 11;  // red
  bins[1 * 256 + 2] = 12;  // green
  bins[2 * 256 + 3] = 13;  // blue
  bins[3 * 256 + 4] = 14;  // grey
  HistogramBuffers buffers;
  // Goes through StoreSam, so the buffer handling is tested along with the block order.
  const int index = buffers.StoreSam(bins.data());
  ASSERT_EQ(index, 0);
  const float* out = buffers.Data(index);
  EXPECT_EQ(out[0 * 256 + 4], 14.0f);
  EXPECT_EQ(out[1 * 256 + 1], 11.0f);
  EXPECT_EQ(out[2 * 256 + 2], 12.0f);
  EXPECT_EQ(out[3 * 256 + 3], 13.0f);
  EXPECT_EQ(out[0 * 256 + 1], 0.0f);
  // Nothing has been released, so the second call gets buffer 1 and the third finds none.
  EXPECT_EQ(buffers.StoreSam(bins.data()), 1);
  EXPECT_EQ(buffers.StoreSam(bins.data()), -1) << "both busy: dropped";
  EXPECT_EQ(buffers.StoreSam(nullptr), -1);
}

TEST(HistogramBuffers, WhenBothBuffersAreBusyTheHistogramIsDropped) {
  HistogramBuffers buffers;
  const std::vector<uint32_t> first = Counts(1, 8, 1), second = Counts(1, 8, 2), third = Counts(1, 8, 3);
  const uint32_t format = 8 | kHistogramGreyFormat;
  EXPECT_EQ(buffers.Store(first.data(), format, 256), 0);
  EXPECT_EQ(buffers.Store(second.data(), format, 256), 1);
  EXPECT_EQ(buffers.Store(third.data(), format, 256), -1);
  // Neither buffer was touched by the dropped histogram.
  EXPECT_EQ(buffers.Data(0)[100], 1.0f);
  EXPECT_EQ(buffers.Data(1)[100], 2.0f);
  buffers.Release(0);
  // Buffer 0 is free again while buffer 1 is still busy, so the third histogram lands in 0 and
  // both bits are set.
  EXPECT_EQ(buffers.Store(third.data(), format, 256), 0);
  EXPECT_EQ(buffers.Data(0)[100], 3.0f);
  EXPECT_EQ(buffers.BusyBits(), 3u);
  // A malformed histogram leaves its buffer free.
  buffers.Release(1);
  // Length 100 doesn't match the 256 bins of one grey channel. Store claims buffer 1, fails to
  // convert and gives it back, which leaves just the bit of buffer 0.
  EXPECT_EQ(buffers.Store(third.data(), format, 100), -1);
  EXPECT_EQ(buffers.BusyBits(), 1u);
}

// The library's thread stores histograms whose every bin holds the frame number
// while this thread reads and frees what it is posted: no histogram read is torn,
// and every one is either delivered or dropped.
TEST(HistogramBuffers, ALibraryThreadNeverWritesABufferBeingRead) {
  constexpr uint32_t kFrames = 2000;
  HistogramBuffers buffers;
  std::mutex mutex;
  std::deque<int> posted;  // the message queue
  std::atomic<uint32_t> dropped{0};
  std::atomic<bool> done{false};
  std::thread library([&] {
    std::vector<uint32_t> counts(3 * 256);
    for (uint32_t frame = 1; frame <= kFrames; ++frame) {
      // Every bin gets the same number, so two different values within one buffer mean a mix of
      // two frames. Numbers up to 2000 are exact as floats.
      std::fill(counts.begin(), counts.end(), frame);
      const int index = buffers.Store(counts.data(), 8, uint32_t(counts.size()));
      if (index < 0) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        continue;
      }
      std::lock_guard lock(mutex);
      // Posted after Store has returned, so the reader sees an index only once its buffer is full.
      posted.push_back(index);
    }
    // Set after the last post, so a reader that sees it knows that no further index will come.
    done.store(true, std::memory_order_release);
  });
  uint32_t delivered = 0, torn = 0;
  float last = 0;
  for (;;) {
    int index = -1;
    {
      std::lock_guard lock(mutex);
      if (!posted.empty()) {
        index = posted.front();
        posted.pop_front();
      }
    }
    if (index < 0) {
      if (done.load(std::memory_order_acquire)) {
        std::lock_guard lock(mutex);
        // The queue is looked at again because the writer may have posted its last index between
        // the empty look above and the load of done. Leaving without this check would lose that
        // histogram and upset the final sum.
        if (posted.empty()) break;
      }
      std::this_thread::yield();
      continue;
    }
    const float* data = buffers.Data(index);
    const float frame = data[256];
    // Starts at 256 because these are colour histograms: the grey block stays zero and would never
    // match the frame number.
    for (size_t i = 256; i < kHistogramFloats; ++i) torn += data[i] != frame;
    EXPECT_GT(frame, last) << "histograms arrive in frame order";
    last = frame;
    // Comes after the last read of data; from here on the writer may refill the buffer.
    buffers.Release(index);
    ++delivered;
  }
  // Joining first makes the relaxed count of drops complete and visible here.
  library.join();
  EXPECT_EQ(torn, 0u);
  EXPECT_EQ(delivered + dropped.load(), kFrames);
  // The first frame finds both buffers free, so at least one histogram must be delivered.
  EXPECT_GT(delivered, 0u);
}

}  // namespace
}  // namespace kestrix::camera
