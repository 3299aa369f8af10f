// A model's frame trailer and raw-frame byte count as data: how many bytes follow the
// pixels, where the frame counter and time stamp sit, the clock of the time stamp,
// further words and the position block, and how the pixel bytes are counted.
#pragma once

#include <cstdint>
#include <span>

namespace ostrel {

// Where a field's offset is counted from.
enum class FieldFrom : uint8_t { kTrailerStart, kBytesEnd };

// How index 12 (packed 12-bit) is counted.
enum class Packed12 : uint8_t { kDown, kUp16 };

struct TrailerForm {
  uint32_t length = 0;              // bytes of trailer after the pixels
  bool decodes = true;              // false: read but not decoded
  FieldFrom from = FieldFrom::kTrailerStart;
  uint32_t counter_at = 48;         // u32 frame counter
  uint32_t stamp_at = 56;           // u64 tick count
  double divisor = 100.0;           // ticks per microsecond; the quotient is truncated
  uint32_t extra32_at = 0;          // 0: no further words (flag 0x3); else flag 0x83
  uint32_t extra64_at = 0;
  uint32_t gps_at = 0;              // 0: no position block
  uint32_t extra_bytes = 0;         // further bytes some forms read after the trailer
};

// A trailer chosen by the FPGA version word: the first row whose `from_version` the
// version reaches, scanning from the last.
struct VersionedTrailer {
  uint16_t from_version;
  TrailerForm form;
};

}  // namespace ostrel
