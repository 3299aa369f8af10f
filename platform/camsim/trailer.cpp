/*
 * Lays a frame trailer's fields out as little-endian bytes and reads them back. Both directions
 * locate a field through the same placement check, so with equal layout and buffer size the reader
 * rejects what the writer left out.
 */
#include "camsim/trailer.h"

#include <algorithm>

namespace camsim {

namespace {

// The field's first byte in the trailer, or false when it does not fit.
bool Place(const TrailerLayout& layout, const TrailerField& f, size_t size, size_t& at) {
  // Summed in 64 bits so that a huge offset cannot wrap past the length check; a buffer shorter
  // than the layout refuses every field.
  if (f.bytes == 0 || uint64_t(f.offset) + f.bytes > layout.length || layout.length > size) return false;
  // Counted back, the offset is the gap after the field: length 32, offset 4 and 8 bytes start at
  // 20.
  at = f.from_end ? layout.length - f.offset - f.bytes : f.offset;
  return true;
}

void Put(const TrailerLayout& layout, const TrailerField& f, uint64_t value, std::span<uint8_t> out) {
  size_t at = 0;
  // Beyond 8 bytes the shift would exceed the 64-bit value, which is undefined.
  if (f.bytes > 8 || !Place(layout, f, out.size(), at)) return;
  for (uint32_t i = 0; i < f.bytes; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

}  // namespace

void WriteTrailer(const TrailerLayout& layout, const TrailerValues& values, std::span<uint8_t> out) {
  std::fill(out.begin(), out.end(), uint8_t{0});
  size_t at = 0;
  if (Place(layout, layout.gps, out.size(), at)) {
    for (uint32_t i = 0; i < layout.gps.bytes; ++i) out[at + i] = GpsByte(i);
  }
  if (Place(layout, layout.level_range, out.size(), at)) {
    std::fill_n(out.begin() + ptrdiff_t(at), layout.level_range.bytes, layout.level_range_value);
  }
  Put(layout, layout.sequence, values.sequence, out);
  // Ticks = ns * tick_hz / 1e9 without overflow for the spans a test runs.
  const unsigned __int128 ticks = (unsigned __int128)values.time_ns * layout.tick_hz / 1000000000u;
  // At 1 MHz, 1500 ns gives 1 tick; a field under 8 bytes keeps the low bytes and so wraps.
  Put(layout, layout.timestamp, uint64_t(ticks), out);
}

bool ReadTrailerField(const TrailerLayout& layout, const TrailerField& f, std::span<const uint8_t> trailer,
                      uint64_t& value) {
  size_t at = 0;
  if (f.bytes > 8 || !Place(layout, f, trailer.size(), at)) return false;
  value = 0;
  for (uint32_t i = 0; i < f.bytes; ++i) value |= uint64_t(trailer[at + i]) << (8 * i);
  return true;
}

}  // namespace camsim
