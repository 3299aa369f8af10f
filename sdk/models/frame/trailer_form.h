// A model's frame trailer and raw-frame byte count as data: how many bytes follow the
// pixels, where the frame counter and time stamp sit, the clock of the time stamp,
// further words and the position block, and how the pixel bytes are counted.
#pragma once

#include <cstdint>
#include <span>

namespace ostrel {

// Where the counter, time stamp and further words are counted from: the trailer's first
// byte, or back from the end of the bytes read (20: the word that starts 20 bytes
// before the end). The position block and the flag-0x200 byte count from the trailer's
// first byte either way.
enum class FieldFrom : uint8_t { kTrailerStart, kBytesEnd };

// How index 12 (packed 12-bit) is counted.
enum class Packed12 : uint8_t { kDown, kUp16 };

// Frame statistics a trailer carries, counted from the trailer's first byte: further
// words into the frame information's values A (u32, flag 0x20), B (u32, 0x4), C (u16,
// 0x8), D (u16, 0x10) and E (u32, no flag), and the camera's mean value, a signed
// 64-bit sum over the product of two u32 factors.
struct TrailerStatistics {
  uint32_t a_at = 0, b_at = 0, c_at = 0, d_at = 0, e_at = 0;
  uint32_t sum_at = 0;
  uint32_t factor_at[2] = {};
};

// The mean of a statistics block: sum / (first x second), the product taken unsigned in
// 64 bits; -1 when the product is 0 or passes the signed range, so a hostile trailer can
// neither divide by 0 nor overflow the division.
int64_t TrailerMean(int64_t sum, uint32_t first, uint32_t second);

struct TrailerForm {
  uint32_t length = 0;              // bytes of trailer after the pixels
  bool decodes = true;              // false: read but not decoded
  FieldFrom from = FieldFrom::kTrailerStart;
  uint32_t counter_at = 48;         // u32 frame counter
  uint32_t stamp_at = 56;           // u64 tick count
  double divisor = 100.0;           // ticks per microsecond; the quotient is truncated
  uint32_t extra32_at = 0;          // 0: no further words (flag 0x3); else flag 0x83, the u32 into
  uint32_t extra64_at = 0;          // the frame's luminance word and the u64 into its focus value
  uint32_t gps_at = 0;              // 0: no position block
  uint32_t extra_bytes = 0;         // further bytes some forms read after the trailer
  double overclock_divisor = 0;     // used instead of `divisor` while the overclock level is not 0
  bool integer_quotient = false;    // the counter divided in integer arithmetic, not as a double
  int32_t flag200_byte = -1;        // trailer byte whose non-zero value sets frame flag 0x200; -1: none
  bool stored = true;               // the length is set in the request; false: the request's stays
  bool preset = false;              // the request's trailer length (as the pipeline left it) is read
                                    // before the trailer, bounded by the model's largest trailer
  uint32_t extra_rows = 0;          // rows of the frame's (or region's) width read after the pixels
  const TrailerStatistics* statistics = nullptr;  // further frame words and the mean; null: none
};

// A trailer chosen by the FPGA version word: the first row whose `from_version` the
// version reaches, scanning from the last.
struct VersionedTrailer {
  uint16_t from_version;
  TrailerForm form;
};

// How long a frame read waits: `trigger_ms` in any trigger mode, else the exposure bound
// / 1000 + `after_exposure_ms` (rows with a long readout replace both).
struct FrameWait {
  uint32_t trigger_ms = 0xFFFFFFFFu;
  uint32_t after_exposure_ms = 3000;
};

}  // namespace ostrel
