/*
 * Loads a job's frames into padded, mirrored work buffers, plans the buffers and pyramid levels,
 * and writes the fused image back as 24-bit rows. Loading comes first: it fixes the geometry from
 * which the one common buffer size follows, and without that size no slot can be acquired. Memory
 * is allocated when a slot is first used, and the slot then stays bound to it, so steps pass data
 * on by slot number. PreparePyramid clears the accumulation slots before frames are stacked.
 * WriteResult reads a snapshot of the output slot, not the slot itself.
 */
#include "edf_stacker.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The slot's words lie this far into their pool block.
constexpr size_t kLeadBytes = 4096;

// Read when a stacker makes its plans, so a change does not touch plans that already exist.
std::atomic<bool> g_depth_map_plans_estimate{false};

// The odd factors 3^j x 5^k x 7^l that do not exceed 32.
constexpr int64_t kOddFactors[] = {1, 3, 5, 7, 9, 15, 21, 25, 27};

bool IsFrameSlot(int32_t slot) { return slot >= 0 && slot < int32_t(kEdfMaxFrames); }

// Folds a coordinate into 0..n-1 by mirroring about the first and last index. Within
// one frame width of the image this is the plain mirror; frames narrower than their
// margins fold again instead of reading outside the image.
int32_t Mirror(int32_t i, int32_t n) {
  // With n = 1 the period would be 0 and the remainder below would divide by zero.
  if (n == 1) return 0;
  const int32_t period = 2 * (n - 1);
  // The edge index itself is not repeated: with n = 5 the period is 8, so -2 becomes 6 and then 2,
  // and 6 also gives 2.
  int32_t m = i % period;
  if (m < 0) m += period;
  return m < n ? m : period - m;
}

}  // namespace

int32_t PaddedSize(int64_t n) {
  // The smallest 2^i x m (i >= 2) from n + 4 on, over the allowed odd factors m. Within
  // n + 4 .. n + 2003 this is the smallest such size there; beyond that range (sides
  // from 16,381 on) it still gives the next one, at worst the next power of two.
  if (n < 1) return 0;
  // At least 4 extra pixels leave a margin of 2 or more on either side of the frame.
  const int64_t least = n + 4;
  int64_t best = std::numeric_limits<int64_t>::max();
  for (const int64_t m : kOddFactors) {
    // Starting at 4 x m and only doubling keeps every candidate a multiple of 4. For n = 100 the
    // least size is 104; m = 1 reaches 128, m = 7 reaches 112 and m = 27 reaches 108, which wins.
    int64_t b = 4 * m;
    while (b < least) b *= 2;
    best = std::min(best, b);
  }
  return best > std::numeric_limits<int32_t>::max() ? 0 : int32_t(best);
}

// Expects sides from PaddedSize, so the first halving is exact. For 8 x 8, level 1 has interior 4
// x 4 and level 2 has 2 x 2, so L = 2. With borders these take 64 and 36 words, level 3 repeats
// the 36, the offsets are 0, 64 and 100, and half_size is 136.
EdfPyramidTable EdfMakePyramidTable(int32_t padded_width, int32_t padded_height) {
  EdfPyramidTable t;
  t.width[0] = padded_width + 4;
  t.height[0] = padded_height + 4;
  int32_t w = padded_width / 2;
  int32_t h = padded_height / 2;
  int32_t level = 1;
  // Level L (interior 2 x 2, or the last that fits) and L + 1 must both have a row.
  for (;;) {
    t.width[size_t(level)] = w + 4;
    t.height[size_t(level)] = h + 4;
    // The second condition stops at level 23, so that the extra level L + 1 still fits the last
    // array index, 24.
    if ((w <= 2 && h <= 2) || level + 1 >= kEdfMaxLevels - 1) break;
    w /= 2;
    h /= 2;
    // Rounding up also holds a side at 2 (2 to 1 to 2) while the longer side is still shrinking.
    w += w & 1;
    h += h & 1;
    ++level;
  }
  t.levels = level;
  t.width[size_t(level + 1)] = t.width[size_t(level)];
  t.height[size_t(level + 1)] = t.height[size_t(level)];
  // offset[1] keeps its initial 0; each pass places the next level right behind level k, up to L +
  // 1.
  for (int32_t k = 1; k <= level; ++k) {
    t.offset[size_t(k + 1)] = t.offset[size_t(k)] + t.width[size_t(k)] * t.height[size_t(k)];
  }
  t.half_size = t.offset[size_t(level + 1)] + t.width[size_t(level + 1)] * t.height[size_t(level + 1)];
  t.twice_half = 2 * t.half_size;
  return t;
}

void edf_set_depth_map_plans_estimate(bool estimate) { g_depth_map_plans_estimate.store(estimate); }

// ---- construction and release ----

EdfStacker::EdfStacker(bool depth_map, EdfRun& run, const Method& method)
    : run_(run), method_(method), depth_map_(depth_map) {}

EdfStacker::~EdfStacker() {
  // Workers must have ended before the buffers they read and write are freed.
  StopWorkers();
  for (PoolEntry& entry : pool_) {
    if (entry.block != nullptr) fftwf_free(entry.block);
  }
  pool_.clear();
  slots_.assign(kEdfSlotCount, Slot{});
  DestroyFftPlans();
}

bool EdfStacker::MakeFftPlans() {
  const int32_t w = padded_width_;
  const int32_t h = padded_height_;
  // In place: each transform row is padded to room for H' / 2 + 1 complex values.
  const size_t floats = size_t(w) * size_t(h / 2 * 2 + 2);
  // FFTW_MEASURE overwrites the array it plans on, so planning uses scratch memory and no slot.
  // The scratch is freed below, so the plans may only be executed through FFTW's new-array calls,
  // on in-place buffers aligned like fftwf_malloc memory.
  float* scratch = static_cast<float*>(fftwf_malloc(floats * sizeof(float)));
  if (scratch == nullptr) return false;
  auto* spectrum = reinterpret_cast<fftwf_complex*>(scratch);
  fft.forward = fftwf_plan_dft_r2c_2d(w, h, scratch, spectrum, FFTW_ESTIMATE);
  const unsigned backward_flags = g_depth_map_plans_estimate.load() ? FFTW_ESTIMATE : FFTW_MEASURE;
  fft.backward = fftwf_plan_dft_c2r_2d(w, h, spectrum, scratch, backward_flags);
  fftwf_free(scratch);
  fft.plan_width = w;
  fft.plan_height = h;
  fft.plans_exist = fft.forward != nullptr && fft.backward != nullptr;
  // Drops a plan that was made alone, so plans_exist means that both can be used.
  if (!fft.plans_exist) DestroyFftPlans();
  return fft.plans_exist;
}

// May be called repeatedly: the pointers are cleared, so the destructor's call after a failed
// MakeFftPlans does nothing.
void EdfStacker::DestroyFftPlans() {
  if (fft.forward != nullptr) fftwf_destroy_plan(fft.forward);
  if (fft.backward != nullptr) fftwf_destroy_plan(fft.backward);
  fft.forward = fft.backward = nullptr;
  fft.plans_exist = false;
}

// ---- buffer pool ----

bool EdfStacker::AllocateBuffers() {
  padded_width_ = PaddedSize(width_);
  padded_height_ = PaddedSize(height_);
  // PaddedSize gives 0 for a side below 1 or one too large for 31 bits; both callers report this
  // as no memory.
  if (padded_width_ == 0 || padded_height_ == 0) return false;
  // The selection buffers hold the packed levels, their low-pass copies and their
  // labels (3 x the half size): for the smallest frames that is more than the margins
  // give, so the buffer grows to hold it.
  const uint64_t words = std::max(uint64_t(padded_height_ + 16) * uint64_t(padded_width_ + 16),
                                  3 * uint64_t(EdfMakePyramidTable(padded_width_, padded_height_).half_size));
  // Keeps the byte count, and the lead bytes AcquireBuffer adds to it, from wrapping where size_t
  // has 32 bits.
  if (words > std::numeric_limits<size_t>::max() / 4 - kLeadBytes) return false;
  buffer_bytes_ = size_t(words) * 4;
  // One margin serves both axes, so the smaller one counts. A 100 x 50 frame is padded to 108 x
  // 56, with half differences 4 and 3: the margin is 3, leaving 5 columns on the right and 3 rows
  // at the bottom.
  margin_ = std::min((padded_width_ - width_) / 2, (padded_height_ - height_) / 2);
  if (depth_map_ && !MakeFftPlans()) return false;
  slots_.assign(kEdfSlotCount, Slot{});
  // The entries start without memory; AcquireBuffer allocates a block when a slot first needs one.
  pool_.assign(size_t(frame_count_) + kEdfPoolSpare, PoolEntry{});
  pool_entries_ = int32_t(pool_.size());
  // These two slots start with a fill word of their own. Other slots hold whatever the allocator
  // returned until a step writes them.
  for (const auto& [slot, word] : {std::pair{kEdfSlotDepthMap, kEdfInvalidDepth}, std::pair{kEdfSlotOutput, 0x2000000u}}) {
    uint32_t* p = Acquire<uint32_t>(slot);
    if (p == nullptr) return false;
    std::fill(p, p + buffer_words(), word);
    KeepBuffer(slot);
  }
  return true;
}

void* EdfStacker::AcquireBuffer(int32_t slot) {
  if (slot < 0 || slot >= kEdfSlotCount || buffer_bytes_ == 0) return nullptr;
  Slot& s = slots_[size_t(slot)];
  if (s.words == nullptr) {
    // Only a slot's first access gets here; later ones return the same pointer with the content
    // intact.
    auto entry = std::find_if(pool_.begin(), pool_.end(), [](const PoolEntry& e) { return e.unallocated; });
    if (entry == pool_.end()) {
      entry = std::find_if(pool_.begin(), pool_.end(),
                           [](const PoolEntry& e) { return e.block != nullptr && e.owner < 0; });
    }
    if (entry == pool_.end()) return nullptr;
    if (entry->unallocated) {
      entry->block = fftwf_malloc(buffer_bytes_ + kLeadBytes);
      // The entry stays unallocated and the slot unbound, so a later call can try again.
      if (entry->block == nullptr) return nullptr;
      entry->unallocated = false;
    }
    entry->owner = slot;
    s.pool = int32_t(entry - pool_.begin());
    // The block pointer, not this shifted one, is what must go to fftwf_free.
    s.words = static_cast<uint8_t*>(entry->block) + kLeadBytes;
  }
  ++s.locks;
  return s.words;
}

void EdfStacker::ReleaseBuffer(int32_t slot) {
  if (slot < 0 || slot >= kEdfSlotCount) return;
  Slot& s = slots_[size_t(slot)];
  // Only the count drops, and never below 0; the slot keeps its buffer and content.
  if (s.locks > 0) --s.locks;
}

void EdfStacker::KeepBuffer(int32_t slot) {
  ReleaseBuffer(slot);
  if (slot >= 0 && slot < kEdfSlotCount) slots_[size_t(slot)].kept = true;
}

bool EdfStacker::CopyBuffer(int32_t from, int32_t to) {
  void* source = AcquireBuffer(from);
  if (source == nullptr) return false;
  void* target = AcquireBuffer(to);
  if (target == nullptr) {
    // Undoes the lock on the source, so a failed copy leaves its count as it was.
    ReleaseBuffer(from);
    return false;
  }
  // With 512 frames the first snapshot slot is the output slot itself.
  if (target != source) std::memcpy(target, source, buffer_bytes_);
  KeepBuffer(to);
  ReleaseBuffer(from);
  return true;
}

int32_t EdfStacker::TakeSnapshot() {
  // Snapshots follow the frames: with 3 frames the first goes to slot 3, the next to slot 4. The
  // counter moves only after a successful copy.
  const int32_t slot = next_result_slot_;
  if (!CopyBuffer(kEdfSlotOutput, slot)) return -1;
  ++next_result_slot_;
  return slot;
}

bool EdfStacker::ReportNoMemory() {
  run_.report.Fail(kEdfNoMemory);
  return false;
}

// Counts every bound slot behind the last frame, snapshots included: 2 once AllocateBuffers has
// bound the depth map and output slots, 3 after a first snapshot.
int32_t EdfStacker::BoundWorkSlots() const {
  int32_t bound = 0;
  for (int32_t slot = frame_count_; slot < kEdfSlotCount; ++slot) {
    if (slots_[size_t(slot)].words != nullptr) ++bound;
  }
  return bound;
}

// ---- frames ----

void EdfStacker::MirrorMargins(uint32_t* words) const {
  const size_t stride = size_t(padded_width_);
  // Columns come first and only for image rows; the second loop then copies whole rows, which
  // fills the corners too. With width 100 and margin 4, column 0 takes column 8 and column 107
  // takes column 99.
  for (int32_t y = margin_; y < margin_ + height_; ++y) {
    uint32_t* row = words + size_t(y) * stride;
    for (int32_t x = 0; x < padded_width_; ++x) {
      if (x >= margin_ && x < margin_ + width_) continue;
      row[x] = row[margin_ + Mirror(x - margin_, width_)];
    }
  }
  for (int32_t y = 0; y < padded_height_; ++y) {
    if (y >= margin_ && y < margin_ + height_) continue;
    const int32_t from = margin_ + Mirror(y - margin_, height_);
    std::memcpy(words + size_t(y) * stride, words + size_t(from) * stride, stride * 4);
  }
}

bool EdfStacker::PlaceFrame(int32_t frame, const uint8_t* rows, size_t stride) {
  if (!IsFrameSlot(frame)) return false;
  uint32_t* words = Acquire<uint32_t>(frame);
  if (words == nullptr) return false;
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* p = rows + size_t(y) * stride;
    uint32_t* out = words + size_t(margin_ + y) * size_t(padded_width_) + size_t(margin_);
    // Bytes 10, 20, 30 become 0x001E140A. Rows keep their order in memory; nothing is flipped
    // here.
    for (int32_t x = 0; x < width_; ++x, p += 3) out[x] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  }
  MirrorMargins(words);
  KeepBuffer(frame);
  return true;
}

// ---- loading ----

void EdfStacker::FinishLoading() {
  // Set only after all frames are placed, so snapshots cannot land on a frame's slot.
  next_result_slot_ = frame_count_;
  edf_start_workers(*this);
}

bool EdfStacker::LoadImages(const uint8_t* const* frames, int32_t count, int32_t width, int32_t height) {
  frame_count_ = count;
  height_ = height;
  width_ = width;
  // The count is checked before AllocateBuffers, which sizes the pool from it. A count out of
  // range is also reported as no memory.
  if (count < 1 || count > int32_t(kEdfMaxFrames) || !AllocateBuffers()) return ReportNoMemory();
  if (!run_.GoOn(EdfStage::kFrame)) return false;
  run_.report.Progress(2);
  const size_t stride = EdfStride(width);
  for (int32_t i = 0; i < count; ++i) {
    if (!PlaceFrame(i, frames[i], stride)) return ReportNoMemory();
    run_.report.FrameTaken(uint64_t(i));
    if (!run_.GoOn(EdfStage::kFrame)) return false;
    // Four frames report 2, 6, 10 and 14.
    run_.report.Progress(i * 16 / count + 2);
  }
  FinishLoading();
  return true;
}

bool EdfStacker::LoadFiles(const char* const* paths, int32_t count) {
  frame_count_ = count;
  if (count < 1 || count > int32_t(kEdfMaxFrames)) return ReportNoMemory();
  for (int32_t i = 0; i < count; ++i) {
    const EdfOpenedBitmap dib = edf_open_image_file(paths[i]);
    if (!dib) {
      run_.report.Fail(kEdfOpenFailed, uintptr_t(i));
      return false;
    }
    const BITMAPINFOHEADER header = dib_layout::HeaderOf(dib.get());
    const dib_layout::Layout layout = dib_layout::LayoutOf(header);
    if (header.biBitCount != 24 || !layout.valid) {
      run_.report.Fail(kEdfNot24Bit);
      return false;
    }
    const uint8_t* rows = reinterpret_cast<const uint8_t*>(dib.get()) + layout.pixelOffset;
    // The first file sets the size for the whole series, so the buffers can only be allocated once
    // it is open.
    if (i == 0) {
      if (!run_.GoOn(EdfStage::kFrame)) return false;
      run_.report.Progress(1);
      width_ = header.biWidth;
      height_ = header.biHeight;
      if (!AllocateBuffers()) return ReportNoMemory();
      if (!run_.GoOn(EdfStage::kFrame)) return false;
      run_.report.Progress(3);
      if (!PlaceFrame(0, rows, size_t(layout.stride))) return ReportNoMemory();
      first_header_ = header;
    } else {
      // All frames share one geometry, so a differing size ends the job, reporting the index of
      // the file.
      if (header.biWidth != width_ || header.biHeight != height_) {
        run_.report.Fail(kEdfSizeDiffers, uintptr_t(i));
        return false;
      }
      if (!PlaceFrame(i, rows, size_t(layout.stride))) return ReportNoMemory();
    }
    if (!run_.GoOn(EdfStage::kFrame)) return false;
    run_.report.Progress(i == 0 ? 4 : 4 + 16 * i / count);
  }
  FinishLoading();
  return true;
}

// ---- pyramid geometry and result ----

bool EdfStacker::PreparePyramid() {
  pyramid_ = EdfMakePyramidTable(padded_width_, padded_height_);
  // The selection buffers hold the levels, their low-pass copies and their labels.
  if (uint64_t(pyramid_.half_size) * 3 > buffer_words()) return ReportNoMemory();
  // Clears 15 slots, 524 to 538: five groups of three channels. Their memory is not zeroed on
  // allocation, and sums, labels and best activities have to start from 0.
  for (int32_t slot = kEdfSlotSelection0; slot <= kEdfSlotBestLevels + 2; ++slot) {
    void* words = AcquireBuffer(slot);
    if (words == nullptr) return ReportNoMemory();
    std::memset(words, 0, buffer_bytes_);
    KeepBuffer(slot);
  }
  return true;
}

bool EdfStacker::WriteResult(uint8_t* rows) {
  const int32_t snapshot = TakeSnapshot();
  if (snapshot < 0) return ReportNoMemory();
  // Needs no null check, since TakeSnapshot has just bound this slot.
  const uint32_t* words = Acquire<uint32_t>(snapshot);
  const size_t stride = EdfStride(width_);
  for (int32_t y = 0; y < height_; ++y) {
    const uint32_t* in = words + size_t(margin_ + y) * size_t(padded_width_) + size_t(margin_);
    uint8_t* out = rows + size_t(y) * stride;
    for (int32_t x = 0; x < width_; ++x, out += 3) {
      // Bits 24-31 are dropped, so an output word still holding its fill value 0x2000000 comes out
      // black. Padding bytes at the end of each row are left untouched.
      out[0] = uint8_t(in[x]);
      out[1] = uint8_t(in[x] >> 8);
      out[2] = uint8_t(in[x] >> 16);
    }
  }
  ReleaseBuffer(snapshot);
  return true;
}
