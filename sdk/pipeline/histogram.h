// Histograms of the finished output image and the blinking auto-exposure marker.
// Output images are bottom-up, rows padded (4 bytes for 8-bit, even count for 16-bit).
#pragma once

#include <cstdint>

#include "pipeline/pipeline.h"

namespace ostrel {

// Fills four 256-bin counts (luminance, red, green, blue); with `publish` copies them
// into the pipeline's published histogram under FrameMutex.
void CalcHistogram(Pipeline& p, bool grey, const uint8_t* image, int32_t width, int32_t height,
                   bool publish, int32_t* lum, int32_t* red, int32_t* green, int32_t* blue);
void CalcHistogramRgb(Pipeline& p, bool grey, const uint8_t* image, int32_t width, int32_t height,
                      bool publish, int32_t* lum, int32_t* red, int32_t* green, int32_t* blue);
void CalcHistogram16(Pipeline& p, bool grey, const uint16_t* image, int32_t width, int32_t height,
                     bool publish, int32_t* lum, int32_t* red, int32_t* green, int32_t* blue);
void CalcHistogram16Rgb(Pipeline& p, bool grey, const uint16_t* image, int32_t width, int32_t height,
                        bool publish, int32_t* lum, int32_t* red, int32_t* green, int32_t* blue);

// One bin per sample value (2^BitDepth per channel); samples above the top count in
// the top bin. Calls `callback` once with the counts.
void UserHistogram(const Pipeline& p, const uint8_t* image, int32_t width, int32_t height, bool grey,
                   PlHistogramCallbackV2 callback, void* ctx);
void UserHistogramRgb(const Pipeline& p, const uint8_t* image, int32_t width, int32_t height, bool grey,
                      PlHistogramCallbackV2 callback, void* ctx);
void UserHistogram16(const Pipeline& p, const uint16_t* image, int32_t width, int32_t height, bool grey,
                     PlHistogramCallbackV2 callback, void* ctx);
void UserHistogram16Rgb(const Pipeline& p, const uint16_t* image, int32_t width, int32_t height,
                        bool grey, PlHistogramCallbackV2 callback, void* ctx);

// Inverts the auto-exposure rectangle on three frames of four. The image is
// width x height; `roi_left`, `roi_top` place it inside the full frame (0, 0 for a
// full frame). Parts of the rectangle outside the image are left out.
void MarkAeRect(Pipeline& p, uint8_t* image, int32_t width, int32_t height, int32_t roi_left = 0,
                int32_t roi_top = 0);
void MarkAeRect16(Pipeline& p, uint16_t* image, int32_t width, int32_t height, int32_t roi_left = 0,
                  int32_t roi_top = 0);

}  // namespace ostrel
