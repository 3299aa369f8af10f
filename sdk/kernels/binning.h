// Software binning of raw frames and of RGB888 frames, in place.
//
// A frame of W x H pixels becomes W' x H' pixels at the start of the same buffer,
// with W' = floor(W / f) and H' = floor(H / f) each rounded down to an even number.
// Source columns from f*W' on and rows from f*H' on are never read; nothing past
// the first W' x H' pixels is written. The kernels keep no state, allocate nothing
// and never fail: a frame below 2f in either direction is left as it was.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel {

// The method half of a binning setting byte (the factor is its low four bits).
inline constexpr uint8_t kBinSaturatingSum = 0x00;
inline constexpr uint8_t kBinUnclippedSum = 0x40;  // raw frames; RGB888 calls it the plain sum
inline constexpr uint8_t kBinAverage = 0x80;

inline constexpr uint32_t kBinFactorMin = 2;
inline constexpr uint32_t kBinFactorMax = 8;

// Binned extent of one axis: floor(n / factor), rounded down to even. 0 for a
// factor of 0.
constexpr uint32_t BinnedExtent(uint32_t n, uint32_t factor) {
  if (factor == 0) return 0;
  const uint32_t q = n / factor;
  return q - (q & 1u);
}

// One raw kernel: samples (read and written), width and height before binning,
// bit depth (only the saturating sum uses it), and the layout (true: 2 x 2 Bayer
// mosaic, binned by colour so the mosaic phase is kept; false: monochrome).
//
// Saturating sum: min(S, 2^depth - 1). Unclipped sum: S, but held at the sample
// width's maximum (255 or 65535) rather than wrapping. Average: floor(S / f^2).
using RawBin8Kernel = void (*)(uint8_t* samples, uint32_t width, uint32_t height,
                               uint32_t bitDepth, bool colour);
using RawBin16Kernel = void (*)(uint16_t* samples, uint32_t width, uint32_t height,
                                uint32_t bitDepth, bool colour);

// The kernel for a factor and a method byte: 0x00 saturating sum, 0x40 unclipped
// sum, anything else the average. Null for a factor outside 2..8.
RawBin8Kernel SelectRawBin8(uint32_t factor, uint8_t method);
RawBin16Kernel SelectRawBin16(uint32_t factor, uint8_t method);

// Bins a raw frame with the kernel that its bit depth (8: 8-bit samples, above:
// 16-bit samples in machine order), factor and method select. Returns false and
// leaves the frame alone for a factor outside 2..8 or a depth outside 1..16.
bool BinRawFrame(void* samples, uint32_t width, uint32_t height, uint32_t bitDepth,
                 uint32_t factor, uint8_t method, bool colour);

// One `BinRgb888` kernel: frame of three 8-bit samples per pixel, rows of 3W
// bytes, binned per channel. Saturating sum: min(S, 255); plain sum: S mod 256;
// average: floor(S / n^2).
using Rgb888BinKernel = void (*)(uint8_t* frame, uint32_t width, uint32_t height);

// Null for a factor outside 2..8; method as for the raw kernels.
Rgb888BinKernel SelectBinRgb888(uint32_t factor, uint8_t method);

namespace binning_detail {
// The AVX2 form of the 8-bit raw rows (binning_256.cpp); only called when the active
// SIMD level is k256. `limit` is the clip value of the sums (unused by the average).
void BinRaw8Rows256(uint8_t* samples, uint32_t width, uint32_t outWidth, uint32_t outHeight,
                    uint32_t factor, uint8_t method, bool colour, uint32_t limit);
// The same for the 16-bit raw rows (binning_256_16.cpp).
void BinRaw16Rows256(uint16_t* samples, uint32_t width, uint32_t outWidth, uint32_t outHeight,
                     uint32_t factor, uint8_t method, bool colour, uint32_t limit);
}  // namespace binning_detail

}  // namespace ostrel
