#pragma once
// Output rows of an in-place neighbourhood filter, held until no later row reads
// the input row they replace, so the filter needs a few rows of memory instead of
// a copy of the picture. Internal to the library.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kestrix {

// Rows are begun in ascending order; computing row y reads input rows from
// y - lag upward. Owns only its slots; the pixel rows belong to the caller's Dib.
class RowRing {
 public:
  // False when the slots cannot be allocated.
  bool Init(uint8_t* bits, size_t stride, size_t lag, size_t height) {
    bits_ = bits;
    stride_ = stride;
    slots_ = std::min(height, lag + 1);
    first_ = next_ = 0;
    try {
      ring_.resize(slots_ * stride_);
    } catch (...) {
      return false;
    }
    return true;
  }

  // The slot of row y, holding the input row until the caller writes its result.
  uint8_t* Begin(size_t y) {
    if (first_ == next_) first_ = next_ = y;
    if (next_ - first_ == slots_) WriteBackOldest();  // row first_ < y - lag: nobody reads it any more
    ++next_;
    uint8_t* slot = Slot(y);
    std::memcpy(slot, bits_ + y * stride_, stride_);
    return slot;
  }

  // Writes every held row back (at the end of a pass).
  void Flush() {
    while (first_ != next_) WriteBackOldest();
  }

 private:
  uint8_t* Slot(size_t y) { return ring_.data() + (y % slots_) * stride_; }
  void WriteBackOldest() {
    std::memcpy(bits_ + first_ * stride_, Slot(first_), stride_);
    ++first_;
  }

  uint8_t* bits_ = nullptr;
  size_t stride_ = 0, slots_ = 0, first_ = 0, next_ = 0;
  std::vector<uint8_t> ring_;
};

}  // namespace kestrix
