/*
 * Passes copied frames from producers to a consumer through a bounded queue that gives up its
 * oldest frame when full, so producers do not wait for room. Put fills a buffer and queues it,
 * Take hands it over and recycles the previous one, and Close wakes a waiting Take so that its
 * thread can end. The queue, the spare buffers and the flags share one mutex.
 */
#include "pixwork/live/frame_slot.h"

#include <cstring>
#include <new>
#include <utility>

namespace pixwork::live {

namespace {
constexpr int32_t kMaxSide = 65535;
}

// The sign of the stride is tested before the cast, which would turn a negative stride into a huge
// one that passes.
bool FrameFormat::Valid() const {
  return width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide && bits >= 8 && bits <= 16 &&
         stride >= 0 && size_t(stride) >= RowBytes();
}

FrameFormat HookFrameFormat(int32_t width, int32_t height, int32_t bits) {
  FrameFormat f{.width = width, .height = height, .stride = 0, .bits = bits};
  if (width >= 1 && width <= kMaxSide) {
    const int64_t bitsPerPixel = bits > 8 ? 48 : 24;
    // Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, giving 16 bytes.
    f.stride = int32_t((int64_t(width) * bitsPerPixel + 31) / 32 * 4);
  }
  return f;
}

FrameFormat RecordFormat(const pixwork_frame* frame) {
  if (frame == nullptr || frame->channels != 3) return {};
  return FrameFormat{.width = frame->width, .height = frame->height, .stride = frame->stride, .bits = frame->bits};
}

// The record points into this copy's rows, so it is valid only while they are neither resized nor
// moved away.
pixwork_frame FrameCopy::Record() {
  return pixwork_frame{.rows = rows.data(),
                       .width = format.width,
                       .height = format.height,
                       .stride = format.stride,
                       .bits = format.bits,
                       .channels = 3};
}

// At least one place is needed, or Put would take the front of an empty queue.
FrameInput::FrameInput(size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

bool FrameInput::Put(const FrameFormat& format, const void* rows, const FrameTag& tag) {
  if (rows == nullptr || !format.Valid()) return false;
  FrameCopy copy;
  {
    std::lock_guard lock(mutex_);
    if (!open_) return false;
    if (!spares_.empty()) {
      copy = std::move(spares_.back());
      spares_.pop_back();
    }
  }
  // The copy is made without the lock, so the consumer never waits for it either.
  try {
    copy.rows.resize(format.Bytes());
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::memcpy(copy.rows.data(), rows, format.Bytes());
  copy.format = format;
  copy.tag = tag;
  std::lock_guard lock(mutex_);
  // Close may have run during the unlocked copy, and a frame queued after it would survive the
  // clearing.
  if (!open_) return false;
  if (queued_.size() >= capacity_) {
    if (spares_.size() < capacity_ + 1) spares_.push_back(std::move(queued_.front()));
    queued_.pop_front();
    ++dropped_;
  }
  queued_.push_back(std::move(copy));
  changed_.NotifyAll();
  return true;
}

bool FrameInput::Take(FrameCopy& frame) {
  std::unique_lock lock(mutex_);
  // Coming back for the next frame means the last one is done with.
  inUse_ = false;
  // Holding keeps frames queued without blocking Close, which ends the wait either way.
  changed_.Wait(lock, [&] { return !open_ || (!held_ && !queued_.empty()); });
  if (!open_) return false;
  inUse_ = true;
  // The old buffer is saved before the move below replaces it; a fresh FrameCopy has none to give
  // back.
  if (frame.rows.capacity() != 0 && spares_.size() < capacity_ + 1) spares_.push_back(std::move(frame));
  frame = std::move(queued_.front());
  queued_.pop_front();
  return true;
}

void FrameInput::Open() {
  std::lock_guard lock(mutex_);
  open_ = true;
}

void FrameInput::Close() {
  std::lock_guard lock(mutex_);
  open_ = false;
  queued_.clear();
  changed_.NotifyAll();
}

bool FrameInput::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

void FrameInput::Hold(bool held) {
  std::lock_guard lock(mutex_);
  held_ = held;
  changed_.NotifyAll();
}

// A taken frame counts as work until the consumer calls Take again, so an empty queue alone is not
// idle.
bool FrameInput::Idle() const {
  std::lock_guard lock(mutex_);
  return queued_.empty() && !inUse_;
}

uint64_t FrameInput::Dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

}  // namespace pixwork::live
