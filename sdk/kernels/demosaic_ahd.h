// Homogeneity-directed demosaic (kind 3) and the work buffers it keeps between frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kernels/demosaic_args.h"

namespace ostrel {

// The eight work buffers of the homogeneity demosaic. Owned by the pipeline (one set
// per pipeline, touched only by the thread that processes its frames, one frame at a
// time). Nothing is allocated until the first frame that needs them; the first
// allocation takes the larger of that frame and the largest frame announced with
// SetLargestFrame (the model's), and a later frame beyond it grows the set, so frames
// after the first allocate nothing in normal use. Contents never carry over: every
// cell a frame reads is written by that frame first.
//
// Layouts, for a frame of width W: candidates and their Y'CbCr images hold three
// samples per pixel, top-down, pixel (x, y) at 3 * (y * W + x); per-pixel cells at
// y * W + x.
template <typename T>
class AhdWorkBuffers {
 public:
  void SetLargestFrame(uint32_t width, uint32_t height) {
    largest_pixels_ = size_t(width) * height;
  }
  // Room for a frame of `pixels` pixels; allocates only when the set is too small.
  void Reserve(size_t pixels);
  size_t CapacityPixels() const { return capacity_; }

  std::unique_ptr<T[]> horz;       // candidate interpolated horizontally (AhdHorz)
  std::unique_ptr<T[]> vert;       // candidate interpolated vertically (AhdVert)
  std::unique_ptr<T[]> ycc_horz;   // Y, Cb, Cr of horz (AhdYccHorz)
  std::unique_ptr<T[]> ycc_vert;   // Y, Cb, Cr of vert (AhdYccVert)
  std::unique_ptr<T[]> eps_l;      // luminance threshold per pixel (AhdEpsL)
  // Chroma threshold per pixel (AhdEpsC): up to sqrt(2) x the sample range, so 32-bit
  // cells; narrower cells would wrap at extreme chroma steps.
  std::unique_ptr<uint32_t[]> eps_c;
  std::unique_ptr<uint8_t[]> hom_horz;  // homogeneity count 0..5 (AhdHomHorz)
  std::unique_ptr<uint8_t[]> hom_vert;  // (AhdHomVert)

 private:
  size_t largest_pixels_ = 0;
  size_t capacity_ = 0;
};

using AhdWorkBuffers8 = AhdWorkBuffers<uint8_t>;
using AhdWorkBuffers16 = AhdWorkBuffers<uint16_t>;

// Border fill; two candidates interpolated horizontally and vertically; both converted
// to Y'CbCr; per pixel a luminance and a chroma threshold from the nearer-changing
// direction; per candidate and pixel the count of its 4 neighbours (and itself) within
// both thresholds; each inner pixel from the candidate with the larger 3 x 3 count sum
// (ties to the vertical one); finally an in-place median refinement of the colour
// differences, row by row, later pixels seeing earlier refined ones. The border band of
// the candidates holds the border fill's values and their Y'CbCr is computed there too,
// so every value the inner steps read belongs to the current frame. `color_bgr` tells
// which of positions 0 and 2 is red (for the Y'CbCr conversion).
void DemosaicAhd(const DemosaicArgs8& args, bool color_bgr, AhdWorkBuffers8& work);
void DemosaicAhd16(const DemosaicArgs16& args, bool color_bgr, AhdWorkBuffers16& work);

// BT.601 studio-range Y'CbCr of one pixel in double precision, offsets scaled by
// s = (2^bit_depth - 1) / 255 rounded down; each result limited to 0..2^bit_depth - 1
// and truncated.
void RgbToYcc(int32_t r, int32_t g, int32_t b, uint8_t& y, uint8_t& cb, uint8_t& cr,
              uint8_t bit_depth);
void RgbToYcc16(int32_t r, int32_t g, int32_t b, uint16_t& y, uint16_t& cb, uint16_t& cr,
                uint8_t bit_depth);

}  // namespace ostrel
