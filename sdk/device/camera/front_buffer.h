// Front buffers: the raw-frame descriptors that carry frames from the grab side to
// the pipeline thread, their free and full lists, and the frame counter with its
// rate ring (frame-rate measurement and the frame-rate limit).
//
// Threads: the grab thread (or a transport engine) takes free buffers and queues full
// ones; the pipeline thread takes full ones and returns them; pull callers return the
// buffers that raw images held. `list_mutex_` guards both lists, `counter_mutex_` the
// counters and the ring; the two are never held together, and neither while waiting.
// The store owns the frame blocks from their allocation to Fini (the camera's close):
// a stop only disarms the descriptors.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ostrel.h"
#include "win/event.h"

namespace ostrel {

inline constexpr size_t kMaxFrontBuffers = 1024;
// The pixel format of a buffer no grab has described yet.
inline constexpr uint8_t kUnknownPixelFormat = 19;

struct FrontBuffer {
  uint8_t pixel_format = kUnknownPixelFormat;  // set by every re-arm
  uint8_t bin_method = 0;     // high nibble of the device part's bin byte
  uint8_t bin_factor = 1;     // low nibble
  bool cropped = false;
  bool sensor_window = false;
  int32_t roi[4] = {};        // x0, y0, x1, y1
  int32_t window[4] = {};     // the sensor's full window, same form
  uint8_t* write = nullptr;   // reset to `data` on re-arm
  uint8_t* data = nullptr;    // 256-byte aligned, owned by the store
  uint32_t capacity = 0;
  uint32_t filled = 0;
  FrameInfo info{};
  // The transport's own per-buffer value (a GenTL producer's buffer handle), written by
  // its stream engine when it hands the buffer to the device.
  uint64_t transport_value = 0;
};

// Marks a frame whose transport delivers no sequence number or time stamp with its
// number in the stream and its arrival time (microseconds of the installed clock); the
// rest of its information stays as the transport left it.
void StampArrival(FrontBuffer& buffer, uint32_t sequence);

// How a re-arm reads the device part's current bin byte.
using BinByteSource = std::function<uint8_t()>;

class FrontBufferStore {
 public:
  FrontBufferStore(uint32_t front_count, uint32_t back_count);
  ~FrontBufferStore();
  FrontBufferStore(const FrontBufferStore&) = delete;
  FrontBufferStore& operator=(const FrontBufferStore&) = delete;

  // Arms `count` descriptors (clamped to the store) with blocks of `size` bytes;
  // answers the number made (fewer when an allocation fails). A block kept from the
  // last arming serves again when BlockServes says so: a restarted stream then neither
  // maps nor faults in its frame memory again, which for a full-sensor frame is most
  // of what a start costs.
  uint32_t Init(uint32_t count, uint32_t size, const BinByteSource& bin);
  // Empties both lists and forgets the descriptors; the blocks stay for the next Init.
  void Disarm();
  // Disarms and frees the blocks.
  void Fini();
  uint32_t count() const { return count_; }
  FrontBuffer* descriptors() { return descriptors_.data(); }

  // The first free buffer, re-armed; null when none is free.
  FrontBuffer* TakeFree();
  // Takes `buffer` out of the free list and re-arms it; null when it is not free.
  FrontBuffer* Claim(FrontBuffer* buffer);
  // Returns a used buffer: to the front of the free list with more than 4 front
  // buffers, else to the back; sets the free-buffer event (or hands it back).
  void Return(FrontBuffer* buffer);
  // A buffer the grab could not fill: front of the free list, then the event.
  void ReturnUnfilled(FrontBuffer* buffer);
  // Queues a filled buffer after counting it as grabbed; with `drop_older` the
  // buffers still queued go back to the free list first. Sets the full-buffer event.
  void QueueFull(FrontBuffer* buffer, bool drop_older);
  // The oldest (or with `newest` the newest, older ones returned) full buffer.
  FrontBuffer* TakeFull(bool newest);
  // Puts a buffer back at the front of the full list.
  void Requeue(FrontBuffer* buffer);
  // Moves every full buffer to the free list; answers how many.
  uint32_t DropFull();

  // Hand-back mode (transport engines that fill buffers themselves).
  void SetHandBack(std::function<void(FrontBuffer* const*, uint32_t)> hand_back);

  // Frame counting and measurement (times in ms of the installed clock).
  void ResetCounters();
  // Forgets the frame-rate measurement (a trigger change makes old intervals meaningless).
  void ResetRing();
  void CountGrabbed(uint32_t now_ms);
  void CountDelivered(uint32_t now_ms);
  // The frame-rate limit test of the pipeline thread.
  bool LimitAllows(uint32_t now_ms, bool exempt);
  void SetRateLimit(uint32_t limit);
  uint32_t RateLimit() {
    std::lock_guard<std::mutex> lock(counter_mutex_);
    return rate_limit_;
  }
  struct Rate {
    uint32_t frames, ms, total, delivered, delivered_total;
  };
  Rate Measure(uint32_t now_ms);
  // Frames grabbed but not delivered (0 when none), read under the counter mutex.
  uint32_t DroppedFrames();
  // Filled buffers waiting for the pipeline thread, read under the list mutex.
  uint32_t FullCount();

  win::Event free_event{win::Event::ResetMode::kAuto, true};
  win::Event full_event{win::Event::ResetMode::kAuto};
  // Changed by their options only while the camera is stopped.
  uint32_t front_count;
  uint32_t back_count;

 private:
  struct RingEntry {
    uint32_t time_ms;
    int32_t grabbed;
    int32_t delivered;
  };
  void Count(uint32_t now_ms, bool delivered);
  const RingEntry* Reference(uint32_t now_ms) const;  // counter mutex held
  void Rearm(FrontBuffer& buffer);
  void Signal(std::vector<FrontBuffer*> returned);
  void ForgetDescriptorsLocked();

  std::mutex list_mutex_;
  std::deque<FrontBuffer*> free_;
  std::deque<FrontBuffer*> full_;
  std::array<FrontBuffer, kMaxFrontBuffers> descriptors_{};
  uint32_t count_ = 0;
  // The blocks the descriptors point into while armed, kept from their allocation to
  // Fini so that they outlive a stop.
  std::vector<uint8_t*> blocks_;
  BinByteSource bin_;
  std::function<void(FrontBuffer* const*, uint32_t)> hand_back_;

  std::mutex counter_mutex_;
  uint32_t first_frame_ms_ = 0;
  bool counted_any_ = false;
  int32_t grabbed_ = 0;
  int32_t delivered_ = 0;
  uint32_t rate_limit_ = 0;
  std::array<RingEntry, 11> ring_{};
  size_t ring_begin_ = 0;
  size_t ring_size_ = 0;
};

// A 256-byte aligned block (nullptr when it cannot be had); freed with FreeAligned.
uint8_t* AllocateAligned(size_t size, bool zero);
void FreeAligned(uint8_t* block);
// The bytes a block of AllocateAligned holds: its size rounded up to 256.
size_t AlignedBytes(const uint8_t* block);

// Whether a kept block of `held` bytes serves a frame of `wanted` bytes: it holds the
// frame and keeps less than as much again resident beside it (a stream restarted at a
// much smaller size gets a block of its own and the large one goes).
inline bool BlockServes(size_t held, size_t wanted) {
  return held >= wanted && held - wanted < std::max<size_t>(wanted, 256);
}

// Frame blocks of AllocateAligned kept from a stream's stop for its next start; the
// owner of a block taken from here frees it or keeps it here again.
class SpareBlocks {
 public:
  SpareBlocks() = default;
  ~SpareBlocks() { Clear(); }
  SpareBlocks(const SpareBlocks&) = delete;
  SpareBlocks& operator=(const SpareBlocks&) = delete;

  void Keep(uint8_t* block);
  // A kept block that serves `size` bytes, else a new one (nullptr when none can be
  // had); kept blocks that cannot serve are freed before a new one is allocated.
  uint8_t* Take(size_t size);
  void Clear();
  size_t size() const { return blocks_.size(); }

 private:
  std::vector<uint8_t*> blocks_;
};

}  // namespace ostrel
