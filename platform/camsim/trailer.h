// Frame trailers of simulated cameras, from a per-profile description: where the
// sequence number and the time stamp sit (counted from the trailer's start or end),
// the time stamp's tick rate, an optional GPS block and level-range bytes.
#pragma once

#include <cstdint>
#include <span>

namespace camsim {

struct TrailerField {
  uint32_t offset = 0;
  bool from_end = false;  // offset counted back from the trailer's end
  uint8_t bytes = 0;      // 0: the field is absent; little-endian otherwise (at most 8)
};

struct TrailerLayout {
  uint32_t length = 0;  // 0: no trailer
  TrailerField sequence{};
  TrailerField timestamp{};
  uint64_t tick_hz = 1000000;  // time stamp ticks per second
  TrailerField gps{};           // a GPS block: `bytes` bytes of a fixed, recognisable form
  TrailerField level_range{};   // level-range bytes: the value `level_range_value` repeated
  uint8_t level_range_value = 0;
};

struct TrailerValues {
  uint64_t sequence = 0;
  uint64_t time_ns = 0;  // since the stream started
};

// The byte of the GPS block at `i` (so tests can recognise it).
constexpr uint8_t GpsByte(uint32_t i) { return uint8_t(0x47 + 3 * i); }

// Writes the trailer into `out` (layout.length bytes); bytes outside the fields are
// 0. Fields that would not fit are left out.
void WriteTrailer(const TrailerLayout& layout, const TrailerValues& values, std::span<uint8_t> out);
// Reads a little-endian field back; false when it is absent or does not fit.
bool ReadTrailerField(const TrailerLayout& layout, const TrailerField& field, std::span<const uint8_t> trailer,
                      uint64_t& value);

}  // namespace camsim
