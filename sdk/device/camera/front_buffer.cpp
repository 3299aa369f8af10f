/*
 * Allocates 256-byte aligned frame blocks, keeps them across stops and starts, and circulates them
 * between a side that fills them and a side that processes them. The lists hold pointers to
 * descriptors: TakeFree or Claim takes one off the free list, QueueFull queues it filled, TakeFull
 * hands it on and Return frees it again. Init arms the descriptors, Disarm drops them but keeps
 * the blocks, and Fini releases both. One mutex guards lists and blocks, another the frame
 * counters behind the rate figures and limit; they are not nested, and events and the hand-back
 * callback run with neither held.
 */
#include "device/camera/front_buffer.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "win/clock.h"

namespace ostrel {

namespace {

// Each block is preceded by 256 bytes that say how it was had. Frame-sized blocks are
// mapped on their own: given to the heap, a freed one raises the allocator's mapping
// threshold and the next ones stay in the heap after their camera closed (resident
// memory grew by tens of megabytes over some hundred camera opens).
constexpr size_t kHeader = 256;
constexpr size_t kMappedFrom = size_t(1) << 20;
constexpr uint64_t kHeapBlock = 0x68656170626c6bULL;
constexpr uint64_t kMappedBlock = 0x6d6170706564ULL;
// Sits at the start of the 256 bytes below the pointer callers hold. The size is filled in for
// heap blocks too, because AlignedBytes reads it for either kind.
struct BlockHeader {
  uint64_t kind;
  size_t total;  // bytes mapped, header included
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLargeBlocks = false;  // the sanitizer checks heap blocks only
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMapLargeBlocks = false;
#else
constexpr bool kMapLargeBlocks = true;
#endif
#else
constexpr bool kMapLargeBlocks = true;
#endif

}  // namespace

// Returns null for a zero size, a failed allocation, or a size whose rounding and header would
// wrap. Sizes round up to 256: 1000 bytes become 1024, or 1280 with the header. The pointer must
// go back through FreeAligned, since it is not the address the allocator returned.
uint8_t* AllocateAligned(size_t size, bool zero) {
  if (size == 0 || size > SIZE_MAX - 2 * kHeader) return nullptr;
  const size_t rounded = (size + 255) & ~size_t{255};
  const size_t total = rounded + kHeader;
  uint8_t* base = nullptr;
  BlockHeader header{kHeapBlock, total};
  if (kMapLargeBlocks && rounded >= kMappedFrom) {
    void* mapped = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    base = static_cast<uint8_t*>(mapped);
    header.kind = kMappedBlock;
    zero = false;  // fresh mappings are zero
  } else {
    // aligned_alloc wants a size that is a multiple of the alignment; the rounded size and the
    // header both are.
    base = static_cast<uint8_t*>(std::aligned_alloc(256, total));
    if (base == nullptr) return nullptr;
  }
  std::memcpy(base, &header, sizeof header);
  uint8_t* block = base + kHeader;
  if (zero) std::memset(block, 0, rounded);
  return block;
}

// The header is copied out first because it names the matching release call and, for a mapping,
// its full length.
void FreeAligned(uint8_t* block) {
  if (block == nullptr) return;
  uint8_t* base = block - kHeader;
  BlockHeader header{};
  std::memcpy(&header, base, sizeof header);
  if (header.kind == kMappedBlock) {
    ::munmap(base, header.total);
  } else {
    std::free(base);
  }
}

// Gives the rounded size, not the one asked for: 1024 for a 1000-byte request. The block must not
// be null.
size_t AlignedBytes(const uint8_t* block) {
  BlockHeader header{};
  std::memcpy(&header, block - kHeader, sizeof header);
  return header.total - kHeader;
}

namespace {

// Under AddressSanitizer a kept block is poisoned while no stream uses it, and beyond
// its frame while one does, so a write after the stop or past the frame reports as it
// did when each start had a block of its own, freed at the stop.
void Shelve(uint8_t* block) { ASAN_POISON_MEMORY_REGION(block, AlignedBytes(block)); }

// A fresh block needs neither: the allocator made it exactly addressable.
void FitTo(uint8_t* block, size_t size) {
  // Rounds as AllocateAligned does: a 4096-byte block fitted to 1000 opens 1024 bytes and poisons
  // the other 3072. The block must hold at least the rounded size, or the subtraction below wraps.
  const size_t rounded = (size + 255) & ~size_t{255};
  ASAN_UNPOISON_MEMORY_REGION(block, rounded);
  ASAN_POISON_MEMORY_REGION(block + rounded, AlignedBytes(block) - rounded);
}

}  // namespace

void SpareBlocks::Keep(uint8_t* block) {
  if (block == nullptr) return;
  Shelve(block);
  blocks_.push_back(block);
}

// Frees every spare that does not serve this size before allocating anything, then reuses the one
// kept last. The contents are not cleared, and null means the allocation failed.
uint8_t* SpareBlocks::Take(size_t size) {
  std::erase_if(blocks_, [size](uint8_t* block) {
    if (BlockServes(AlignedBytes(block), size)) return false;
    FreeAligned(block);
    return true;
  });
  if (blocks_.empty()) return AllocateAligned(size, false);
  uint8_t* block = blocks_.back();
  blocks_.pop_back();
  FitTo(block, size);
  return block;
}

void SpareBlocks::Clear() {
  for (uint8_t* block : blocks_) FreeAligned(block);
  blocks_.clear();
}

FrontBufferStore::FrontBufferStore(uint32_t front, uint32_t back) : front_count(front), back_count(back) {}

FrontBufferStore::~FrontBufferStore() { Fini(); }

// Returns how many buffers were armed, which is less than asked for when the count is capped or an
// allocation fails. Descriptors are forgotten first, since they point at blocks that may be freed
// below.
uint32_t FrontBufferStore::Init(uint32_t count, uint32_t size, const BinByteSource& bin) {
  count = std::min<uint32_t>(count, kMaxFrontBuffers);
  std::lock_guard<std::mutex> lock(list_mutex_);
  ForgetDescriptorsLocked();
  // Has to be set before the loop below, where Rearm calls it.
  bin_ = bin;
  // Blocks that will not serve go before any new one is had, as when every block was
  // freed at a stop: memory is at its tightest while a large frame is allocated.
  for (size_t i = 0; i < blocks_.size(); ++i) {
    if (i >= count || !BlockServes(AlignedBytes(blocks_[i]), size)) {
      FreeAligned(blocks_[i]);
      blocks_[i] = nullptr;
    }
  }
  // Slots cut off here were freed and nulled above; new slots start null, so the loop allocates
  // for them.
  blocks_.resize(count, nullptr);
  uint32_t made = 0;
  for (; made < count; ++made) {
    uint8_t*& block = blocks_[made];
    if (block != nullptr) {
      FitTo(block, size);
    } else if ((block = AllocateAligned(size, false)) == nullptr) {
      break;
    }
    FrontBuffer& d = descriptors_[made];
    d = FrontBuffer{};
    d.data = block;
    d.capacity = size;
    Rearm(d);
    free_.push_back(&d);
  }
  // Past a failed allocation the store holds nothing it does not arm.
  for (size_t i = made; i < blocks_.size(); ++i) FreeAligned(blocks_[i]);
  // Leaves no null entry in the list, which Disarm relies on when it reads each block's header.
  blocks_.resize(made);
  count_ = made;
  return made;
}

// The caller holds list_mutex_. The blocks themselves stay with the store.
void FrontBufferStore::ForgetDescriptorsLocked() {
  if (count_ != 0) descriptors_.fill(FrontBuffer{});
  free_.clear();
  full_.clear();
  count_ = 0;
}

void FrontBufferStore::Disarm() {
  std::lock_guard<std::mutex> lock(list_mutex_);
  ForgetDescriptorsLocked();
  for (uint8_t* block : blocks_) Shelve(block);
}

void FrontBufferStore::Fini() {
  std::lock_guard<std::mutex> lock(list_mutex_);
  ForgetDescriptorsLocked();
  for (uint8_t* block : blocks_) FreeAligned(block);
  blocks_.clear();
}

// Divides nanoseconds down to microseconds and adds its two flags to whatever is already set.
void StampArrival(FrontBuffer& buffer, uint32_t sequence) {
  buffer.info.seq = sequence;
  buffer.info.timestamp = win::SteadyNs() / 1000;
  buffer.info.flag |= OSTREL_FRAMEINFO_FLAG_SEQ | OSTREL_FRAMEINFO_FLAG_TIMESTAMP;
}

// Runs under list_mutex_, so the bin source must not call back into the store. The byte's high
// four bits are the method, kept in place, and the low four the factor, with 0 read as 1: 0x42
// gives method 0x40 and factor 2, 0x40 gives factor 1.
void FrontBufferStore::Rearm(FrontBuffer& d) {
  d.write = d.data;
  d.pixel_format = kUnknownPixelFormat;
  const uint8_t bin = bin_ ? bin_() : 1;
  d.bin_method = bin & 0xF0;
  d.bin_factor = std::max<uint8_t>(bin & 0x0F, 1);
  d.filled = 0;
}

// Assigned without the lock, so it belongs before other threads use the store. Once set, it
// replaces free_event as the notice of returned buffers.
void FrontBufferStore::SetHandBack(std::function<void(FrontBuffer* const*, uint32_t)> hand_back) {
  hand_back_ = std::move(hand_back);
}

// Call it with list_mutex_ released: the callback may then Claim the buffers it is given, which
// are already on the free list.
void FrontBufferStore::Signal(std::vector<FrontBuffer*> returned) {
  if (hand_back_) {
    if (!returned.empty()) hand_back_(returned.data(), uint32_t(returned.size()));
  } else {
    free_event.Set();
  }
}

FrontBuffer* FrontBufferStore::TakeFree() {
  std::lock_guard<std::mutex> lock(list_mutex_);
  if (free_.empty()) return nullptr;
  FrontBuffer* b = free_.front();
  free_.pop_front();
  Rearm(*b);
  return b;
}

// Takes one particular buffer, for a caller that was told which ones are free. Null means it is
// not on the free list, for example because it is already in use.
FrontBuffer* FrontBufferStore::Claim(FrontBuffer* buffer) {
  std::lock_guard<std::mutex> lock(list_mutex_);
  const auto at = std::find(free_.begin(), free_.end(), buffer);
  if (at == free_.end()) return nullptr;
  free_.erase(at);
  Rearm(*buffer);
  return buffer;
}

void FrontBufferStore::Return(FrontBuffer* buffer) {
  if (buffer == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(list_mutex_);
    // The callback sees the descriptor straight away, so it must be reset by then; without a
    // callback, TakeFree resets it on the way out.
    if (hand_back_) Rearm(*buffer);
    // With many buffers the one just used is still warm in the cache: reuse it first.
    if (front_count > 4) {
      free_.push_front(buffer);
    } else {
      free_.push_back(buffer);
    }
  }
  Signal({buffer});
}

// Goes to the front whatever the buffer count, so it is the next one taken. Unlike Return, it does
// not accept null.
void FrontBufferStore::ReturnUnfilled(FrontBuffer* buffer) {
  {
    std::lock_guard<std::mutex> lock(list_mutex_);
    if (hand_back_) Rearm(*buffer);
    free_.push_front(buffer);
  }
  Signal({buffer});
}

// The frame counts as grabbed even if a later call drops it. With drop_older, waiting frames go
// back to the free list and only this one stays queued.
void FrontBufferStore::QueueFull(FrontBuffer* buffer, bool drop_older) {
  CountGrabbed(0);
  std::vector<FrontBuffer*> dropped;
  {
    std::lock_guard<std::mutex> lock(list_mutex_);
    if (drop_older) {
      for (FrontBuffer* b : full_) {
        if (hand_back_) Rearm(*b);
        free_.push_front(b);
        dropped.push_back(b);
      }
      full_.clear();
    }
    full_.push_back(buffer);
  }
  if (hand_back_ && !dropped.empty()) hand_back_(dropped.data(), uint32_t(dropped.size()));
  full_event.Set();
}

// Does not wait: null when nothing is queued. With A, B, C queued, newest yields C and frees A and
// B, while the other mode yields A and leaves B and C.
FrontBuffer* FrontBufferStore::TakeFull(bool newest) {
  std::vector<FrontBuffer*> dropped;
  FrontBuffer* taken = nullptr;
  {
    std::lock_guard<std::mutex> lock(list_mutex_);
    if (full_.empty()) return nullptr;
    if (newest) {
      taken = full_.back();
      full_.pop_back();
      for (FrontBuffer* b : full_) {
        if (hand_back_) Rearm(*b);
        free_.push_front(b);
        dropped.push_back(b);
      }
      full_.clear();
    } else {
      taken = full_.front();
      full_.pop_front();
    }
  }
  if (hand_back_ && !dropped.empty()) hand_back_(dropped.data(), uint32_t(dropped.size()));
  return taken;
}

// Puts a taken frame back at the head, so an oldest-first take gets it again; it is not counted a
// second time.
void FrontBufferStore::Requeue(FrontBuffer* buffer) {
  {
    std::lock_guard<std::mutex> lock(list_mutex_);
    full_.push_front(buffer);
  }
  full_event.Set();
}

uint32_t FrontBufferStore::DropFull() {
  std::vector<FrontBuffer*> moved;
  {
    std::lock_guard<std::mutex> lock(list_mutex_);
    for (FrontBuffer* b : full_) {
      if (hand_back_) Rearm(*b);
      free_.push_back(b);
      moved.push_back(b);
    }
    full_.clear();
  }
  if (!moved.empty()) Signal(moved);
  return uint32_t(moved.size());
}

void FrontBufferStore::ResetCounters() {
  std::lock_guard<std::mutex> lock(counter_mutex_);
  first_frame_ms_ = 0;
  counted_any_ = false;
  grabbed_ = delivered_ = 0;
  ring_begin_ = ring_size_ = 0;
}

// Restarts the rate window but keeps the totals. LimitAllows lets frames through until the next
// count adds an entry.
void FrontBufferStore::ResetRing() {
  std::lock_guard<std::mutex> lock(counter_mutex_);
  ring_begin_ = ring_size_ = 0;
}

// Every frame raises a total, but ring entries are at least 100 ms apart: frames at 0, 40 and 100
// ms leave entries at 0 and 100, the latter including the frame at 40.
void FrontBufferStore::Count(uint32_t now_ms, bool delivered) {
  std::lock_guard<std::mutex> lock(counter_mutex_);
  if (!counted_any_) {
    counted_any_ = true;
    first_frame_ms_ = now_ms;
  }
  (delivered ? delivered_ : grabbed_) += 1;
  if (ring_size_ != 0) {
    const RingEntry& newest = ring_[(ring_begin_ + ring_size_ - 1) % ring_.size()];
    if (now_ms - newest.time_ms < 100) return;
  }
  const RingEntry entry{now_ms, grabbed_, delivered_};
  if (ring_size_ < ring_.size()) {
    ring_[(ring_begin_ + ring_size_) % ring_.size()] = entry;
    ++ring_size_;
  } else {
    // A full ring overwrites its oldest entry and moves the start on by one.
    ring_[ring_begin_] = entry;
    ring_begin_ = (ring_begin_ + 1) % ring_.size();
  }
}

// Zero asks for the current tick count.
void FrontBufferStore::CountGrabbed(uint32_t now_ms) { Count(now_ms == 0 ? win::TickCount() : now_ms, false); }
void FrontBufferStore::CountDelivered(uint32_t now_ms) { Count(now_ms, true); }

// Finds the newest entry at least 1000 ms old, else the oldest one: at 2500, entries at 1400, 1500
// and 1600 give 1500. The caller holds counter_mutex_ for as long as it uses the pointer.
const FrontBufferStore::RingEntry* FrontBufferStore::Reference(uint32_t now_ms) const {
  if (ring_size_ == 0) return nullptr;
  for (size_t i = ring_size_; i-- > 0;) {
    const RingEntry& e = ring_[(ring_begin_ + i) % ring_.size()];
    if (now_ms - e.time_ms > 999) return &e;
  }
  return &ring_[ring_begin_];
}

bool FrontBufferStore::LimitAllows(uint32_t now_ms, bool exempt) {
  std::lock_guard<std::mutex> lock(counter_mutex_);
  if (exempt || rate_limit_ == 0 || ring_size_ == 0) return true;
  const RingEntry* ref = Reference(now_ms);
  // Compares rates by cross-multiplying in 64 bits. With a limit of 10 and a reference 1000 ms
  // back, 9 delivered frames pass (9000 < 10000) and 10 do not.
  return uint64_t(uint32_t(delivered_ - ref->delivered)) * 1000 < uint64_t(now_ms - ref->time_ms) * rate_limit_;
}

void FrontBufferStore::SetRateLimit(uint32_t limit) {
  std::lock_guard<std::mutex> lock(counter_mutex_);
  rate_limit_ = limit;
}

FrontBufferStore::Rate FrontBufferStore::Measure(uint32_t now_ms) {
  std::lock_guard<std::mutex> lock(counter_mutex_);
  Rate r{};
  r.total = uint32_t(grabbed_);
  r.delivered_total = uint32_t(delivered_);
  const RingEntry* ref = Reference(now_ms);
  // A shorter span is not used as a window; the figures then run from the first counted frame.
  if (ref != nullptr && now_ms - ref->time_ms > 500) {
    // The added one is the frame that made the reference entry: totals of 1 then and 11 now give
    // 11 frames.
    r.frames = uint32_t(grabbed_ - ref->grabbed + 1);
    r.delivered = uint32_t(delivered_ - ref->delivered + 1);
    r.ms = now_ms - ref->time_ms;
  } else {
    r.frames = uint32_t(grabbed_);
    r.delivered = uint32_t(delivered_);
    r.ms = counted_any_ ? now_ms - first_frame_ms_ : 1;
  }
  // Keeps the span nonzero, so callers can divide by it.
  if (r.ms == 0) r.ms = 1;
  return r;
}

// Frames grabbed but not yet delivered are included, so the figure can fall again as they go out.
uint32_t FrontBufferStore::DroppedFrames() {
  std::lock_guard<std::mutex> lock(counter_mutex_);
  return grabbed_ > delivered_ ? uint32_t(grabbed_ - delivered_) : 0;
}

uint32_t FrontBufferStore::FullCount() {
  std::lock_guard<std::mutex> lock(list_mutex_);
  return uint32_t(full_.size());
}

}  // namespace ostrel
