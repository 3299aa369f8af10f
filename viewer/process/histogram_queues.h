#pragma once
// The histogram pane control's buffers, without Qt, so ThreadSanitizer sees every
// lock. A histogram is `bins` uint32 counts (one grey channel) or three blocks of
// `bins` (red, green, blue), bins = 1 << bits.
//
// Threads and ownership: the user-interface thread formats, paints (TakeShown,
// Shown) and pushes computed histograms; in queued mode the camera's callback
// thread pushes too. Three buffers circulate free -> producer -> filled -> shown ->
// free, so the camera never waits for painting and painting always shows a whole
// histogram. mutex_ guards both queues, the shown-buffer swap and reformatting; a
// buffer a producer fills belongs to neither queue and is owned by that producer
// for the copy. Every buffer carries the format generation it was made in: one
// coming back from a producer after a reformat is freed, never queued, so painting
// never reads a buffer sized for another format.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

// The camera's format word: bits in the low byte, this flag for one grey channel.
inline constexpr uint32_t kHistogramMonoFlag = 0x8000;
// Deeper histograms than this are refused as malformed.
inline constexpr int kHistogramMaxBits = 16;

// Counts of one histogram in the format `bits`, `monochrome`.
constexpr size_t HistogramEntries(int bits, bool monochrome) {
  return bits <= 0 ? 0 : (size_t(1) << bits) * (monochrome ? 1 : 3);
}

class HistogramQueues {
 public:
  // Asks the user-interface thread to reformat (bits non-zero) or to repaint (bits
  // 0); called on the camera's thread, so it must only post.
  using PostFn = std::function<void(uint8_t bits, bool monochrome)>;

  explicit HistogramQueues(PostFn post) : post_(std::move(post)) {}
  HistogramQueues(const HistogramQueues&) = delete;
  HistogramQueues& operator=(const HistogramQueues&) = delete;

  // User-interface thread. Frees every queued and shown buffer; with non-zero bits
  // allocates three free buffers (queued) or one shown buffer of zeros (not queued). Bits above
  // kHistogramMaxBits count as 0.
  void SetFormat(uint8_t bits, bool monochrome, bool queued);

  // One histogram of `counts.size()` entries. Queued (any thread): copied into a
  // free buffer and queued as filled; dropped when no buffer is free. Not queued
  // (user-interface thread): copied into the shown buffer. A size other than the
  // format's is dropped. True when it was taken.
  bool Push(std::span<const uint32_t> counts);

  // The camera's callback: a histogram of the current format is pushed and a repaint
  // posted; any other is dropped and a reformat to its format posted. `length` is
  // the number of counts the camera handed; a length that does not hold the
  // declared format is dropped without a reformat.
  void OnCameraHistogram(const uint32_t* counts, uint32_t format, uint32_t length);

  // User-interface thread, at paint: the oldest filled buffer becomes the shown one
  // (the old one goes back to the free queue). Answers the shown counts (empty: none).
  std::span<const uint32_t> TakeShown();
  // The shown counts without taking; user-interface thread only.
  std::span<const uint32_t> Shown() const;

  // User-interface thread.
  uint8_t Bits() const { return bits_; }
  bool Monochrome() const { return monochrome_; }
  bool Queued() const { return queued_; }
  size_t Entries() const { return HistogramEntries(bits_, monochrome_); }
  // Counts of the queues, for tests.
  size_t FreeCount() const;
  size_t FilledCount() const;

 private:
  struct Buffer {
    // A camera's buffers are filled before they are shown: only an image's shown
    // buffer starts at zero, so a histogram that never came shows nothing.
    Buffer(size_t entries, uint64_t generation, bool zeroed)
        : counts(zeroed ? new uint32_t[entries]() : new uint32_t[entries]),
          entries(entries),
          generation(generation) {}
    std::unique_ptr<uint32_t[]> counts;
    size_t entries;
    uint64_t generation;
  };
  using BufferPtr = std::unique_ptr<Buffer>;

  PostFn post_;
  mutable std::mutex mutex_;
  std::deque<BufferPtr> free_;    // under mutex_
  std::deque<BufferPtr> filled_;  // under mutex_
  BufferPtr shown_;               // swapped under mutex_; read by the user-interface thread
  uint64_t generation_ = 0;       // under mutex_
  size_t entries_ = 0;            // under mutex_: the format's counts
  bool queuedLocked_ = false;     // under mutex_: the producers' view of the mode
  // The format the camera thread compares with, without the lock (its format word,
  // with kQueuedBit in queued mode): a stale answer only costs a reformat request or
  // a dropped histogram.
  static constexpr uint32_t kQueuedBit = 0x80000000u;
  std::atomic<uint32_t> formatWord_{0};
  // Written by the user-interface thread only.
  uint8_t bits_ = 0;
  bool monochrome_ = false;
  bool queued_ = false;
};
