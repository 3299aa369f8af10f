// Arithmetic every model driver shares: FPGA timer tick counts, the frame length a
// frame rate asks for, the gain laws, and the camera's frame-memory ring. One function
// per rule, so a guard against a wrapped count or a zero divisor lives in one place.
//
// The rules these functions keep for every driver:
// - a tick count is computed in 64 bits and saturates at the width its registers carry
//   (a minute-long exposure must never come out as a short one);
// - no formula divides by a value that can be 0 (the precise frame-rate value before
//   the first frame-rate set, a line length before the start-up sets it);
// - a gain below 100 % (0 included) counts as 100 % in every gain law.
#pragma once

#include <cstdint>

namespace ostrel {

// ---- FPGA tick counts ----------------------------------------------------------------

// The widths of the tick registers: two 16-bit halves of a 32-bit count, or three
// 16-bit words of a 48-bit count.
enum class TickWidth : uint8_t { k32, k48 };
inline constexpr uint64_t kMaxTicks32 = 0xFFFFFFFFull;
inline constexpr uint64_t kMaxTicks48 = 0xFFFFFFFFFFFFull;

// trunc(time x ticks_per_unit) in 64 bits; 0 for a negative or undefined product,
// UINT64_MAX above 64 bits.
uint64_t TicksOf(double time, double ticks_per_unit);

// The register words of a tick count saturated at its width: `top` is bits 32-47 (0 at
// 32 bits), `high` bits 16-31, `low` bits 0-15.
struct TickWords {
  uint16_t top = 0;
  uint16_t high = 0;
  uint16_t low = 0;
  uint64_t value = 0;  // the count the words carry, after saturation
  friend bool operator==(const TickWords&, const TickWords&) = default;
};
TickWords SplitTicks(uint64_t ticks, TickWidth width = TickWidth::k32);

// A tick count as whole microseconds, rounded to the nearest and saturated at 32 bits
// (the exposure a driver reports for the ticks it programs).
uint32_t MicrosecondsOfTicks(uint64_t ticks, double ticks_per_us);

// ---- Frame length ----------------------------------------------------------------

// What a model's frame length from its frame rate reads: V = trunc(K / (L x P x d)).
struct FrameLineInputs {
  uint64_t numerator = 0;    // K (clock x 10,000,000 for the usual precise value)
  uint32_t line_length = 0;  // L
  uint32_t precise = 0;      // P, frames per second x 10; 0 before the first frame-rate set
  uint32_t min_frame = 0;    // the model's minimum frame length
  uint32_t divisor = 1;      // a further factor of the divisor (2 for binned HDR readouts ...)
};

// The frame length the frame rate asks for, the product of the divisors in 64 bits and
// the quotient saturated at 32 bits. A divisor of 0 answers the minimum frame length:
// the model runs at its fastest until a frame rate and a line length are known. The
// caller applies its own lower bound on a computed value (most models take the larger
// of this and the minimum frame length).
uint32_t FrameLines(const FrameLineInputs& in);

// ---- Gain laws -----------------------------------------------------------------------

// The gain every law sees: g below 100 % counts as 100 %.
double GainFloor(double gain_percent);

enum class GainLaw : uint8_t {
  kLog10Ratio,      // log10(g / 100): decibel-step codes
  kQuotient409500,  // 409500 / g: the 12-bit inverse code 4095 - 409500 / g
  kQuotient16000,   // 16000 / g: the analogue step of the 16000 / g - 1 sensors
  kTimes1_5,        // g x 1.5: the sensors whose unity gain reads 1.5
};

// The law's value in double precision over the floored gain.
double GainLawValue(GainLaw law, double gain_percent);
// The integer-division form of a quotient law (`numerator` / g, g floored to 100), as
// the 32-bit unsigned division most sensors' codes use.
uint32_t GainQuotient(uint32_t numerator, uint32_t gain_percent);

// ---- Frame-memory ring -----------------------------------------------------------------

inline constexpr uint32_t kFrameMemoryBytes = 512000000;  // 512,000,000 bytes, not 512 MiB
inline constexpr uint32_t kRingMargin = 4096;             // slot margin of most FPGAs
inline constexpr uint32_t kRingMarginWide = 4104;

struct RingLayout {
  uint32_t slot_bytes = 0;  // image bytes + margin; 0xFFFFFFFF when that does not fit 32 bits
  uint16_t depth = 0;       // slots in the memory less one (low 16 bits); 0 when not even two fit
  uint32_t ring_bytes = 0;  // depth x slot bytes
  friend bool operator==(const RingLayout&, const RingLayout&) = default;
};
// The ring of frames of `image_bytes` each in the camera's frame memory: depth =
// memory / slot - 1, kept to its low 16 bits as the camera's register keeps it (so
// depth x slot never passes the memory).
RingLayout FrameRing(uint64_t image_bytes, uint32_t margin = kRingMargin,
                     uint32_t memory = kFrameMemoryBytes);

// The transfer packing of a line: blocks of 1024 bytes (512 pixels at two bytes per
// sample), `rest` the remainder in 16-byte units. `word` = rest x 256 + whole blocks;
// `rows` = blocks per line (a started block counts) x height, kept to 16 bits.
struct LinePackingValues {
  uint16_t whole = 0;
  uint16_t rest = 0;
  uint16_t word = 0;
  uint16_t rows = 0;
  friend bool operator==(const LinePackingValues&, const LinePackingValues&) = default;
};
LinePackingValues LinePacking(uint32_t width, uint32_t height, bool deep);

}  // namespace ostrel
