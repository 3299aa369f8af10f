// Brightness of the auto-exposure rectangle of a frame as the camera delivered it,
// on the 8-bit scale 0..255, for each kind of input. Plain routines over caller
// buffers: they write no frame memory and allocate nothing.
//
// Frames hold their rows bottom-up (rectangle row y, counted from the top, is buffer
// row height - 1 - y) without padding. Every function first clips the rectangle to the
// frame; an empty clipped rectangle, a null buffer or an unusable histogram answers
// -1 (a frame without measurement). Sums, pixel counts and the peak sample count are
// 64-bit, so frames of any sensor size measure correctly.
#pragma once

#include <cstdint>
#include <span>

namespace ostrel {

// Pixel rectangle; right and bottom exclusive.
struct IntensityRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Mean of 8-bit raw samples.
int AvgIntensityByte(int32_t width, int32_t height, const IntensityRect& rect, const uint8_t* data);
// Mean of 16-bit words holding bitDepth significant bits, scaled to 8 bits.
int AvgIntensityUshort(int32_t width, int32_t height, const IntensityRect& rect, uint8_t bitDepth,
                       const uint16_t* data);

// Mean of the brightest `percent` per cent of the rectangle (at least one sample, at
// most all of them). `histogram` is the caller's scratch of at least 256 entries
// (2^bitDepth for the 16-bit member); it is cleared first. A sample above the top level
// counts in the top bin.
int PeakAverageIntensityByte(uint8_t percent, int32_t width, int32_t height, const IntensityRect& rect,
                             const uint8_t* data, std::span<uint32_t> histogram);
int PeakAverageIntensityUshort(uint8_t percent, int32_t width, int32_t height, const IntensityRect& rect,
                               uint8_t bitDepth, const uint16_t* data, std::span<uint32_t> histogram);

// Mean luma of a VUYY (format 6) or UYVY (format 11) frame, 2 bytes per pixel, each
// luma byte looked up in `lumaTable`; other formats give 0. Limited to 0..255.
int AvgIntensityYuv(int32_t width, int32_t height, const IntensityRect& rect, const uint8_t* data,
                    std::span<const int32_t, 256> lumaTable, uint8_t pixelFormat);

// GMCY samples read as bytes (one byte per pixel), weighted by 3/2.
int AvgIntensityGmcy(int32_t width, int32_t height, const IntensityRect& rect, const uint8_t* data);

// Frames of cameras with their own image processor: the three i64 colour sums R, G, B
// stored right behind the image data give the brightness; the rectangle only sets the
// divisor. The 8-bit member takes 1-byte samples, the 16-bit member 2-byte samples
// (the RAW12PACK image part is the same in both). Limited to 0..255.
int GetAverageIntensityIsp(int32_t width, int32_t height, const IntensityRect& rect, uint8_t maxBitDepth,
                           const uint8_t* data, uint8_t pixelFormat);
int GetAverageIntensityIsp16(int32_t width, int32_t height, const IntensityRect& rect, uint8_t maxBitDepth,
                             const uint16_t* data, uint8_t pixelFormat);

// The peak-average arithmetic, exposed so that sizes beyond any test buffer can be
// checked: the number of samples taken, rows x columns x percent / 100 limited to
// 1..rows x columns ...
uint64_t PeakSampleCount(uint64_t rows, uint64_t columns, uint8_t percent);
// ... and the sum of the `count` brightest samples counted in `histogram` (bin index =
// level), walking from the top bin down.
uint64_t PeakSampleSum(std::span<const uint32_t> histogram, uint64_t count);
// Offset in bytes of the colour-sum trailer of an image-processor frame.
uint64_t IspTrailerOffset(int32_t width, int32_t height, uint8_t pixelFormat, uint32_t sampleBytes);

}  // namespace ostrel
