// Mirror and rotation kernels for output images, 8-bit and 16-bit samples.
//
// Image layout: `channels` samples per pixel, rows of width x channels samples
// padded to a multiple of 4 bytes, stored one after the other from row 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kernels/vector_routines.h"

namespace ostrel {

// Row stride in bytes: ((width x channels x bits + 31) / 32) x 4.
constexpr size_t OutputRowBytes(uint32_t width, uint32_t channels, uint32_t sampleBytes) {
  return RowBytes8(size_t(width) * channels * sampleBytes);
}

// Bytes of a width x height image.
constexpr size_t OutputImageBytes(uint32_t width, uint32_t height, uint32_t channels,
                                  uint32_t sampleBytes) {
  return OutputRowBytes(width, channels, sampleBytes) * height;
}

// Bytes an image buffer needs to be turned a quarter in place: the larger of the
// image before and after the turn (rows are re-padded for the new width).
constexpr size_t QuarterTurnBytes(uint32_t width, uint32_t height, uint32_t channels,
                                  uint32_t sampleBytes) {
  const size_t before = OutputImageBytes(width, height, channels, sampleBytes);
  const size_t after = OutputImageBytes(height, width, channels, sampleBytes);
  return before > after ? before : after;
}

// `RotateScratch`: the copy of the image a quarter turn reads from. Owned by one
// pipeline and used by one frame at a time. Allocated on the first quarter turn,
// sized for the model's largest frame in both orientations, and grown (never
// shrunk) if a later image needs more. Contents are never initialised.
class RotateScratch {
 public:
  // Makes sure `bytes` fit; false (scratch unchanged) when the memory is not there.
  bool Reserve(size_t bytes) noexcept;
  uint8_t* data() const { return data_.get(); }
  size_t capacity() const { return capacity_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t capacity_ = 0;
};

// `AllocRotateBuffer` (8-bit samples) and `AllocRotateBuffer16` (16-bit samples):
// reserve the largest of row(W) x H, row(H) x W, row(w) x h and row(h) x w, with
// W x H the model's largest frame and w x h the current one. False when the memory
// is not there.
bool AllocRotateBuffer(RotateScratch& scratch, uint32_t maxWidth, uint32_t maxHeight,
                       uint32_t width, uint32_t height, uint32_t channels);
bool AllocRotateBuffer16(RotateScratch& scratch, uint32_t maxWidth, uint32_t maxHeight,
                         uint32_t width, uint32_t height, uint32_t channels);

// `MirrorImage` / `MirrorImage16`: direction bit 0 mirrors left-right (pixels swap,
// all samples together), bit 1 top-bottom; other bits are ignored. `useIpp` is the
// pipeline's stored switch and changes nothing: the result is the same either way.
void MirrorImage(uint8_t direction, uint32_t width, uint32_t height, uint8_t* image,
                 uint32_t channels, bool useIpp);
void MirrorImage16(uint8_t direction, uint32_t width, uint32_t height, uint16_t* image,
                   uint32_t channels, bool useIpp);

// `FlipRows` / `FlipRows16`: swap row i with row height - 1 - i, padding included.
void FlipRows(uint32_t width, uint32_t height, uint8_t* image, uint32_t channels);
void FlipRows16(uint32_t width, uint32_t height, uint16_t* image, uint32_t channels);

// `Rotate180` / `Rotate180_16`: half turn in place.
void Rotate180(uint8_t* image, uint32_t width, uint32_t height, uint32_t channels);
void Rotate180_16(uint16_t* image, uint32_t width, uint32_t height, uint32_t channels);

// Quarter turns through the scratch: afterwards the buffer holds a height-wide,
// width-high image with rows padded for the new width (padding written as 0).
// `Rotate90Ccw`: source (y, x) goes to row width - 1 - x, column y.
// `Rotate90Cw`: source (y, x) goes to row x, column height - 1 - y.
// Refused (false, image unchanged) when the scratch is null or holds less than the
// image, or when `imageBytes` is below QuarterTurnBytes().
bool Rotate90Ccw(uint8_t* image, size_t imageBytes, const RotateScratch* scratch,
                 uint32_t width, uint32_t height, uint32_t channels);
bool Rotate90Cw(uint8_t* image, size_t imageBytes, const RotateScratch* scratch,
                uint32_t width, uint32_t height, uint32_t channels);
bool Rotate90Ccw16(uint16_t* image, size_t imageBytes, const RotateScratch* scratch,
                   uint32_t width, uint32_t height, uint32_t channels);
bool Rotate90Cw16(uint16_t* image, size_t imageBytes, const RotateScratch* scratch,
                  uint32_t width, uint32_t height, uint32_t channels);

}  // namespace ostrel
