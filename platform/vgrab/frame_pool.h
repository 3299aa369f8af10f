// Frame buffers that go round instead of being allocated (and zero-filled) for every
// frame: a 3840 x 2160 picture is 24.9 MB, and a new vector of it cost the page faults
// and the clearing of all of it before the camera library wrote every byte again.
//
// Ownership of a pooled buffer, by stage (one owner at a time, handed on by moving):
// - the pool, while it is free (any thread takes and gives, under the pool's lock);
// - the source's thread, from Take until it delivers the frame it filled;
// - the engine's frame thread, while the frame waits in the front queue and is
//   converted; a buffer that the converter does not adopt goes back at once;
// - the published Frame (read-only from then on), shared by the user-interface thread
//   (drawing, grabs), the recorder's writer thread and the broadcast; the last of them
//   to drop its reference gives the rows and raw samples back (FramePool::Make's
//   deleter), on whichever thread that is.
// The engine holds the pool; a pooled frame refers to it weakly, so a frame that
// outlives its handle frees its buffers instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "frame.h"

namespace vgrab {

class FramePool : public std::enable_shared_from_this<FramePool> {
 public:
  // Free buffers kept: enough for the frames between the source and the consumers
  // to be renewed, few enough not to hold memory for a size no longer streamed.
  static constexpr size_t kKept = 6;

  static std::shared_ptr<FramePool> Create() { return std::shared_ptr<FramePool>(new FramePool); }

  // A buffer of `bytes` whose contents are left as they were: the caller overwrites
  // it. A free buffer of that very size is handed back without touching it; only a
  // new (or grown) one is cleared by the vector.
  std::vector<uint8_t> Take(size_t bytes) {
    std::vector<uint8_t> out;
    {
      std::lock_guard lock(mu_);
      size_t best = free_.size();
      for (size_t i = 0; i < free_.size(); ++i) {
        if (free_[i].size() == bytes) {
          best = i;
          break;
        }
        if (free_[i].capacity() >= bytes && best == free_.size()) best = i;
      }
      if (best != free_.size()) {
        out = std::move(free_[best]);
        free_.erase(free_.begin() + ptrdiff_t(best));
      }
    }
    out.resize(bytes);
    return out;
  }

  // Takes a buffer back (an empty one is ignored); the oldest goes when kKept are free.
  void Give(std::vector<uint8_t>&& buffer) {
    if (buffer.capacity() == 0) return;
    std::vector<uint8_t> dropped;
    std::lock_guard lock(mu_);
    if (free_.size() >= kKept) {
      dropped = std::move(free_.front());
      free_.erase(free_.begin());
    }
    free_.push_back(std::move(buffer));
  }

  // A frame whose rows and raw samples come back here when its last reference goes.
  std::shared_ptr<Frame> Make() {
    std::weak_ptr<FramePool> self = weak_from_this();
    return std::shared_ptr<Frame>(new Frame, [self](Frame* f) {
      try {
        if (const std::shared_ptr<FramePool> pool = self.lock()) {
          pool->Give(std::move(f->rows));
          pool->Give(std::move(f->raw.data));
        }
      } catch (const std::exception&) {
        // No room to keep the buffer: it is freed with the frame.
      }
      delete f;
    });
  }

  size_t FreeCount() const {
    std::lock_guard lock(mu_);
    return free_.size();
  }

 private:
  FramePool() = default;
  mutable std::mutex mu_;
  std::vector<std::vector<uint8_t>> free_;
};

}  // namespace vgrab
