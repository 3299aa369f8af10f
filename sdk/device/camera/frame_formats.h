// The raw pixel formats and output formats of delivered images, and the copies into a
// caller's buffer: the bit depth the caller asks for against the output format the
// pipeline produced (the bits x format matrix of the pull slots).
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalogue/model_pixel_format.h"
#include "ostrel.h"
#include "win/hresult.h"

namespace ostrel {

inline constexpr uint8_t kPixelFormatUnknown = kPixelFormatCount;

struct RawFormat {
  const char* name;
  uint8_t bytes_per_pixel;  // after unpacking
  uint8_t header_bits;      // bit count of a raw bitmap header
  uint8_t depth;            // sample depth
  bool mosaic;
  bool zero_offset;         // the software zero offset applies
};

// Index 0..18; anything else answers the "unknown" row (name "na", 1 byte per pixel).
const RawFormat& RawFormatOf(uint8_t pixel_format);

// Output formats of the pipeline: 0 RGB24, 1 RGB48, 2 RGB32, 3 grey 8, 4 grey 16,
// 5 RGB64.
enum class OutputFormat : uint8_t { kRgb24, kRgb48, kRgb32, kGrey8, kGrey16, kRgb64 };
inline constexpr uint8_t kOutputFormatCount = 6;
// Bits per pixel of an output format index; 0 outside 0..5.
uint32_t OutputBits(uint8_t output_format);
// Rows of processed images are padded to 4 bytes.
constexpr size_t RowBytes(uint32_t width, uint32_t bits) { return ((size_t(width) * bits + 31) / 32) * 4; }

// Matches the bits a caller asks for with the output format: 0 takes the format's
// own bits. E_INVALIDARG (with its log line) when they do not fit.
HRESULT CheckBits(int32_t& bits, uint8_t output_format);

// Copies a processed image of `width` x `height` in `output_format` (rows padded to 4
// bytes where the format pads) into `destination` at `bits` (already checked) with
// `row_pitch` (0: padded rows of the requested bits, -1: unpadded rows). Answers 0, or
// E_OUTOFMEMORY for a pitch below the requested row. Combinations outside the matrix
// copy nothing and answer 0.
HRESULT CopyProcessedImage(const uint8_t* source, uint32_t width, uint32_t height, uint8_t output_format,
                           void* destination, int32_t bits, int32_t row_pitch);

// Copies raw data of `bytes_per_pixel` per pixel (unpadded rows) with `row_pitch`
// (0 or -1: the row itself). E_OUTOFMEMORY for a smaller pitch.
HRESULT CopyRawImage(const uint8_t* source, uint32_t width, uint32_t height, uint32_t bytes_per_pixel,
                     void* destination, int32_t row_pitch);

// The FOURCC of raw data: "YYYY" for a monochrome model, the Bayer order of the first
// pixel of the region for mosaic formats (bayer code 0 GBRG, 1 RGGB, 2 BGGR, 3 GRBG
// moved by the parity of the region's origin), fixed codes for the others, 0 else.
uint32_t RawFourcc(uint8_t pixel_format, bool monochrome, uint8_t bayer, int32_t x0, int32_t y0);

// The bitmap header of a delivered image: a raw image carries the raw bit count, the
// FOURCC and width x height x bytes per pixel; a processed one the output bits and
// padded rows.
OstrelBitmapHeader ImageHeader(uint32_t width, uint32_t height, bool raw, uint8_t pixel_format,
                               uint8_t output_format, uint32_t fourcc);

// Zero offset, software binning and zero padding of a raw frame in place (width and
// height before binning).
struct PrepareSettings {
  uint8_t zero_offset = 0;         // the model's value; 0 none
  bool software_zero_offset = false;
  uint8_t bin_factor = 1;
  uint8_t bin_method = 0;          // 0x00 saturating sum, 0x40 plain sum, other average
  bool colour = true;
  bool zero_padding = false;
};
void PrepareFrame(uint8_t* data, uint32_t width, uint32_t height, uint8_t pixel_format,
                  const PrepareSettings& settings);

}  // namespace ostrel
