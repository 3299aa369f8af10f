#pragma once
// Freed picture blocks kept for the next picture of the same size. Opening file after
// file, or stepping through a video's frames, makes one fresh block of tens of megabytes
// a picture; the allocator hands such blocks back to the kernel when they are freed and
// maps them again, zero-filled, for the next picture, and on virtual machines those page
// faults and that zeroing cost more than reading the picture. A block taken from here is
// already mapped and holds the previous picture's bytes: only callers that overwrite
// every byte (or clear what they do not write) take from it.
//
// Ownership: a block is owned either by its caller (between Take and Give) or by the
// pool (between Give and the next Take of that size, an eviction, Clear or the pool's
// end); never by both. Blocks are malloc blocks, so a caller may also free one itself
// instead of giving it back. All members are safe to call from any thread; one mutex
// guards the held list and is never held while another lock is taken.
#include <array>
#include <cstddef>
#include <mutex>

namespace kestrix {

class PictureBlockPool {
 public:
  // Smaller blocks are left to the allocator, which keeps them well enough.
  static constexpr size_t kMinBlockBytes = size_t(1) << 20;
  static constexpr size_t kMaxBlocks = 8;
  // Room for two deep 4096 x 4096 pictures, or a video frame and the one before it.
  static constexpr size_t kDefaultCapBytes = size_t(256) << 20;

  explicit PictureBlockPool(size_t capBytes = kDefaultCapBytes) noexcept : cap_(capBytes) {}
  ~PictureBlockPool();
  PictureBlockPool(const PictureBlockPool&) = delete;
  PictureBlockPool& operator=(const PictureBlockPool&) = delete;

  // The pool every Dib uses.
  static PictureBlockPool& Shared() noexcept;

  // A malloc block of exactly `bytes` bytes: the most recently given block of that
  // size, else a new one. Its contents are unspecified. Null when memory runs out.
  void* Take(size_t bytes) noexcept;
  // Takes back a block of `bytes` bytes from Take or malloc. It is kept when it is at
  // least kMinBlockBytes and fits the cap (the oldest blocks are freed to make room);
  // otherwise it is freed.
  void Give(void* block, size_t bytes) noexcept;

  // A lower cap frees the oldest blocks until the held bytes fit; 0 keeps nothing.
  void SetCap(size_t capBytes) noexcept;
  // Frees every held block (for low memory).
  void Clear() noexcept;
  size_t HeldBytes() const noexcept;
  size_t HeldBlocks() const noexcept;

 private:
  struct Held {
    void* block = nullptr;
    size_t bytes = 0;
  };
  // Frees the oldest blocks until `incoming` more bytes and one more block fit.
  void MakeRoomLocked(size_t incoming) noexcept;
  // Drops entry `index` from the list, freeing its block when `free`.
  void RemoveLocked(size_t index, bool free = false) noexcept;

  mutable std::mutex mutex_;
  std::array<Held, kMaxBlocks> held_{};  // oldest first; count_ entries used
  size_t count_ = 0;
  size_t heldBytes_ = 0;
  size_t cap_;
};

}  // namespace kestrix
