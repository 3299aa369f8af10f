#include "imaging/picture_block_pool.h"

#include <sanitizer/asan_interface.h>

#include <cstdlib>

namespace kestrix {

// Under AddressSanitizer a held block is poisoned, so a Dib used after its end still
// reports, as it would had its block been freed.

PictureBlockPool::~PictureBlockPool() { Clear(); }

PictureBlockPool& PictureBlockPool::Shared() noexcept {
  // Never destroyed: Dibs in static storage may end after it would.
  static PictureBlockPool* const pool = new PictureBlockPool();
  return *pool;
}

void* PictureBlockPool::Take(size_t bytes) noexcept {
  if (bytes == 0) return nullptr;
  {
    std::lock_guard lock(mutex_);
    for (size_t i = count_; i-- > 0;) {
      if (held_[i].bytes != bytes) continue;
      void* block = held_[i].block;
      RemoveLocked(i);
      ASAN_UNPOISON_MEMORY_REGION(block, bytes);
      return block;
    }
  }
  return std::malloc(bytes);
}

void PictureBlockPool::Give(void* block, size_t bytes) noexcept {
  if (block == nullptr) return;
  {
    std::lock_guard lock(mutex_);
    if (bytes >= kMinBlockBytes && bytes <= cap_) {
      MakeRoomLocked(bytes);
      ASAN_POISON_MEMORY_REGION(block, bytes);
      held_[count_++] = {block, bytes};
      heldBytes_ += bytes;
      return;
    }
  }
  std::free(block);
}

void PictureBlockPool::SetCap(size_t capBytes) noexcept {
  std::lock_guard lock(mutex_);
  cap_ = capBytes;
  while (count_ > 0 && heldBytes_ > cap_) RemoveLocked(0, true);
}

void PictureBlockPool::Clear() noexcept {
  std::lock_guard lock(mutex_);
  while (count_ > 0) RemoveLocked(0, true);
}

size_t PictureBlockPool::HeldBytes() const noexcept {
  std::lock_guard lock(mutex_);
  return heldBytes_;
}

size_t PictureBlockPool::HeldBlocks() const noexcept {
  std::lock_guard lock(mutex_);
  return count_;
}

void PictureBlockPool::MakeRoomLocked(size_t incoming) noexcept {
  while (count_ > 0 && (count_ == kMaxBlocks || heldBytes_ + incoming > cap_)) RemoveLocked(0, true);
}

void PictureBlockPool::RemoveLocked(size_t index, bool free) noexcept {
  const Held gone = held_[index];
  for (size_t i = index; i + 1 < count_; ++i) held_[i] = held_[i + 1];
  held_[--count_] = {};
  heldBytes_ -= gone.bytes;
  if (free) {
    // Freeing is quick (the allocator unmaps); done under the lock to keep this simple.
    ASAN_UNPOISON_MEMORY_REGION(gone.block, gone.bytes);
    std::free(gone.block);
  }
}

}  // namespace kestrix
