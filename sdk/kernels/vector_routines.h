// Small whole-image operations that run on every frame, each in a plain, a 128-bit
// (SSSE3) and a 256-bit (AVX2) form with identical results.
//
// Image layout: rows follow each other; an 8-bit row of n samples (n = width x
// samples per pixel) occupies n rounded up to a multiple of 4 bytes, a 16-bit row n
// rounded up to an even number of samples. Padding is never read for a result nor
// written. All routines are re-entrant: they touch only the buffers passed in and
// allocate nothing. Non-positive sizes do nothing.
//
// The image routines below choose their form themselves (see each comment); the
// per-form run kernels are reachable through VectorFormsFor() for tests and for
// kernels that walk their own rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/cpu_dispatch.h"

namespace ostrel {

// Bytes of an 8-bit row of `samples` samples (multiple of 4).
inline constexpr size_t RowBytes8(size_t samples) { return (samples + 3) & ~size_t{3}; }
// Samples of a 16-bit row of `samples` samples (even).
inline constexpr size_t RowSamples16(size_t samples) { return (samples + 1) & ~size_t{1}; }

// s = 255 - s. useSimd: the active vector form; else the plain form.
void Negative8(uint8_t* buffer, int32_t width, int32_t height, int32_t samplesPerPixel,
               bool useSimd);
// s = M - s (16-bit wrap, so a stray value above M wraps), M = 0xFFFF >> (16 - bitDepth).
void Negative16(uint16_t* buffer, int32_t width, int32_t height, int32_t samplesPerPixel,
                int32_t bitDepth, bool useSimd);

// One sample per pixel: s = (s - (value & 0xFF)) mod 256. The vector form runs only
// while the global SIMD switch (kFlagUseSimd) is set, else the plain form.
void SubtractOffset8(uint8_t* buffer, int32_t width, int32_t height, uint32_t value);
// One sample per pixel: s = (s - (value & 0xFFFF)) mod 65536; chosen as SubtractOffset8.
void SubtractOffset16(uint16_t* buffer, int32_t width, int32_t height, uint32_t value);

// s = s > v ? s - v : 0 over one run of width x height samples (no row padding);
// v = value & 0xFF. Runs the active form.
void SubtractSat8(int32_t width, int32_t height, uint8_t* buffer, uint32_t value);
// As SubtractSat8 with v = value & 0xFFFF.
void SubtractSat16(int32_t width, int32_t height, uint16_t* buffer, uint32_t value);

// One sample per pixel: shift > 0: s << shift; shift < 0: s >> -shift (logical); a
// count of 16 or more gives 0; shift 0 changes nothing. Vector form while the global
// SIMD switch is set.
void ShiftSamples16(uint16_t* buffer, int32_t width, int32_t height, int16_t shift);

// d = low 8 bits of (s >> (bitDepth - 8)) (no shift for bitDepth <= 8). Source rows
// and destination rows each keep their own padding, which is not written.
void Narrow16To8(const uint16_t* src, uint8_t* dst, int32_t width, int32_t height,
                 int32_t samplesPerPixel, int32_t bitDepth, bool useSimd);

// Unsharp combine, per colour sample (every sample for 1 or 3 samples per pixel,
// samples 0..2 for 4; the fourth and the row padding of dst are never touched):
// d = o - b; v = o + ((amount x d) >> 7) (arithmetic shift) when |d| > threshold,
// else o; v clamped to 0..255 (0..2^bitDepth - 1 for UsmCombine16). amount is limited
// to -32768..32767 so the product never overflows. Runs the active vector form and
// answers true; answers false at the plain level, and the caller runs
// UsmCombineRows / UsmCombineRows16 with SimdLevel::kPlain.
bool UsmCombine(const uint8_t* orig, const uint8_t* blur, uint8_t* dst, int32_t width,
                int32_t height, int32_t samplesPerPixel, int32_t amount, uint32_t threshold);
bool UsmCombine16(const uint16_t* orig, const uint16_t* blur, uint16_t* dst, int32_t width,
                  int32_t height, int32_t samplesPerPixel, int32_t bitDepth, int32_t amount,
                  uint32_t threshold);
// The same combine in the form of `level`, with an explicit maximum (an 8-bit image
// of fewer than 8 significant bits limits to 255 >> (8 - bitDepth)).
void UsmCombineRows(SimdLevel level, const uint8_t* orig, const uint8_t* blur, uint8_t* dst,
                    int32_t width, int32_t height, int32_t samplesPerPixel, int32_t amount,
                    uint32_t threshold, uint8_t max);
void UsmCombineRows16(SimdLevel level, const uint16_t* orig, const uint16_t* blur,
                      uint16_t* dst, int32_t width, int32_t height, int32_t samplesPerPixel,
                      int32_t amount, uint32_t threshold, uint16_t max);

// s = min(s, 0xFFFF >> (16 - bitDepth)). Runs the active form.
void ClampToBitDepth16(uint16_t* buffer, int32_t width, int32_t height, int32_t samplesPerPixel,
                       int32_t bitDepth);

// One run of `pixels` grey samples to pixels of `channels` samples (1: a copy; 3: the
// sample three times; 4: three times and a zero fourth sample), src and dst apart.
// Other channel counts do nothing. useSimd: the active vector form; else the plain form.
void ExpandGrey8(const uint8_t* src, uint8_t* dst, size_t pixels, uint8_t channels, bool useSimd);
void ExpandGrey16(const uint16_t* src, uint16_t* dst, size_t pixels, uint8_t channels, bool useSimd);

// Per-form kernels over one contiguous run of n samples. Pointers need no alignment.
// usm runs start at a pixel boundary; `skipAlpha` leaves every fourth sample of dst.
struct VectorForms {
  SimdLevel level;
  void (*negate8)(uint8_t* p, size_t n);
  void (*negate16)(uint16_t* p, size_t n, uint16_t max);
  void (*subtract_wrap8)(uint8_t* p, size_t n, uint8_t value);
  void (*subtract_wrap16)(uint16_t* p, size_t n, uint16_t value);
  void (*subtract_sat8)(uint8_t* p, size_t n, uint8_t value);
  void (*subtract_sat16)(uint16_t* p, size_t n, uint16_t value);
  // 1 <= count <= 15 (callers handle 0 and >= 16); left when count > 0 else right.
  void (*shift16)(uint16_t* p, size_t n, int32_t count);
  void (*narrow16to8)(const uint16_t* src, uint8_t* dst, size_t n, int32_t shift);
  void (*usm_combine8)(const uint8_t* orig, const uint8_t* blur, uint8_t* dst, size_t n,
                       bool skipAlpha, int32_t amount, int32_t threshold, uint8_t max);
  void (*usm_combine16)(const uint16_t* orig, const uint16_t* blur, uint16_t* dst, size_t n,
                        bool skipAlpha, int32_t amount, int32_t threshold, uint16_t max);
  void (*clamp16)(uint16_t* p, size_t n, uint16_t max);
  // channels 1, 3 or 4; src and dst do not overlap.
  void (*expand_grey8)(const uint8_t* src, uint8_t* dst, size_t pixels, uint8_t channels);
  void (*expand_grey16)(const uint16_t* src, uint16_t* dst, size_t pixels, uint8_t channels);
};

// The kernels of one level. Not guarded: running a level the processor lacks faults,
// so callers check CpuSupportsSimdLevel first.
const VectorForms& VectorFormsFor(SimdLevel level);
// The kernels of ActiveSimdLevel().
const VectorForms& ActiveVectorForms();

}  // namespace ostrel
