/*
 * Hands histogram counts from producers to painting by moving buffer pointers under a mutex; in
 * queued mode the counts themselves are copied with the lock released. A camera histogram is
 * checked against its declared format, then against the current format word, and then goes through
 * Push, which checks its size again under the lock. SetFormat has to run first, since until then
 * the expected size is zero and Push refuses everything.
 */
#include "histogram_queues.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kQueuedBuffers = 3;

// 8 grey bits give 0x8008. Callers keep bits at or below 16, so the count never runs into the flag
// or into kQueuedBit.
uint32_t FormatWord(int bits, bool monochrome) {
  return uint32_t(bits) | (monochrome ? kHistogramMonoFlag : 0);
}

}  // namespace

void HistogramQueues::SetFormat(uint8_t bits, bool monochrome, bool queued) {
  if (bits > kHistogramMaxBits) bits = 0;
  const size_t entries = HistogramEntries(bits, monochrome);
  // Freed outside the lock: the producers only wait for pointer moves.
  std::deque<BufferPtr> oldFree, oldFilled;
  BufferPtr oldShown;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Raised before the new buffers are made, so they carry the new number, while a buffer still
    // with a producer keeps the old one and fails the second check in Push.
    ++generation_;
    oldFree.swap(free_);
    oldFilled.swap(filled_);
    oldShown = std::move(shown_);
    entries_ = entries;
    queuedLocked_ = queued;
    if (entries != 0) {
      if (queued) {
        for (int i = 0; i < kQueuedBuffers; ++i)
          free_.push_back(std::make_unique<Buffer>(entries, generation_, false));
      } else {
        shown_ = std::make_unique<Buffer>(entries, generation_, true);
      }
    }
    // Zero matches no camera histogram, because the word compared with it has kQueuedBit set.
    formatWord_.store(entries != 0 ? FormatWord(bits, monochrome) | (queued ? kQueuedBit : 0) : 0,
                      std::memory_order_relaxed);
  }
  bits_ = entries != 0 ? bits : 0;
  monochrome_ = monochrome;
  queued_ = queued;
}

bool HistogramQueues::Push(std::span<const uint32_t> counts) {
  BufferPtr buffer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Size alone tells formats apart, as 3 * 2^n is never a power of two: 8 colour bits make 768
    // counts, 8 grey bits 256.
    if (counts.empty() || counts.size() != entries_) return false;
    if (!queuedLocked_) {
      // The user-interface thread's own histogram: no other thread touches the
      // shown buffer in this mode.
      if (!shown_) return false;
      std::copy(counts.begin(), counts.end(), shown_->counts.get());
      return true;
    }
    if (free_.empty()) return false;  // all three are taken: this one is dropped
    buffer = std::move(free_.front());
    free_.pop_front();
  }
  // The buffer is this producer's alone while it is filled.
  std::copy(counts.begin(), counts.end(), buffer->counts.get());
  std::lock_guard<std::mutex> lock(mutex_);
  if (buffer->generation != generation_) return false;  // reformatted meanwhile: freed here
  filled_.push_back(std::move(buffer));
  return true;
}

void HistogramQueues::OnCameraHistogram(const uint32_t* counts, uint32_t format, uint32_t length) {
  const int bits = int(format & 0xFF);
  const bool monochrome = (format & kHistogramMonoFlag) != 0;
  const size_t entries = HistogramEntries(bits, monochrome);
  // Counts that do not hold what the format declares are not read at all.
  if (counts == nullptr || bits == 0 || bits > kHistogramMaxBits || length != entries) return;
  const uint32_t word = FormatWord(bits, monochrome) | kQueuedBit;
  if (formatWord_.load(std::memory_order_relaxed) != word) {
    if (post_) post_(uint8_t(bits), monochrome);
    return;
  }
  Push(std::span<const uint32_t>(counts, entries));
  if (post_) post_(0, false);
}

// The span points into the shown buffer and is good only until the next TakeShown or SetFormat,
// which may hand that buffer to a producer or free it.
std::span<const uint32_t> HistogramQueues::TakeShown() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!filled_.empty()) {
    if (shown_) free_.push_back(std::move(shown_));
    shown_ = std::move(filled_.front());
    filled_.pop_front();
  }
  return shown_ ? std::span<const uint32_t>(shown_->counts.get(), shown_->entries)
                : std::span<const uint32_t>();
}

std::span<const uint32_t> HistogramQueues::Shown() const {
  return shown_ ? std::span<const uint32_t>(shown_->counts.get(), shown_->entries)
                : std::span<const uint32_t>();
}

size_t HistogramQueues::FreeCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return free_.size();
}

size_t HistogramQueues::FilledCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return filled_.size();
}
