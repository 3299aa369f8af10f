// The colour and tone stage: colour matrix (with hue and saturation) in fixed point
// and the tone curve, or the grey conversion through the tone curve; in place on a
// band of rows of the output image (3 or 4 samples per pixel; samples 0..2 only).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pipeline/pipeline.h"

namespace ostrel {

template <typename S>
struct ColorToneArgs {
  bool monochrome = false;     // MonochromeEnable
  bool isp = false;            // model flag 0x40000
  bool soft_tone = false;      // SoftToneCurve
  bool matrix_active = false;  // MatrixActive
  const double* grey_weight[3] = {};  // i x 0.299, 0.587, 0.114
  const double* hsb_row0 = nullptr;   // first row of HsbMatrix
  const S* tone_lut = nullptr;        // kLutSize<S> entries
  const std::array<std::array<MatrixEntry<S>, kLutSize<S>>, 9>* matrix_tables = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  S* image = nullptr;          // first row of the band
  int32_t contrast = 0;
  int32_t gamma = 100;
  int32_t hue = 0;
  int32_t saturation = 128;
  int32_t brightness = 0;
  uint8_t bit_depth = 8;
  uint8_t out_channels = 3;
};

// Row length in samples of the output image.
size_t OutputRowSamples8(int32_t width, uint8_t channels);
size_t OutputRowSamples16(int32_t width, uint8_t channels);
template <typename S>
size_t OutputRowSamples(int32_t width, uint8_t channels) {
  return sizeof(S) == 1 ? OutputRowSamples8(width, channels) : OutputRowSamples16(width, channels);
}

void ColorToneStage(const ColorToneArgs<uint8_t>& a);       // B, G, R
void ColorToneStageRgb(const ColorToneArgs<uint8_t>& a);    // R, G, B
void ColorToneStage16(const ColorToneArgs<uint16_t>& a);
void ColorToneStage16Rgb(const ColorToneArgs<uint16_t>& a);

// Fills the arguments from one frame's snapshot and the pipeline's fixed tables.
template <typename S>
ColorToneArgs<S> ColorToneArgsOf(const Pipeline& p, const PlFrameTables<S>& t, bool monochrome,
                                 S* image, int32_t width, int32_t height);

}  // namespace ostrel
