// Kernels on the raw frame before demosaic or grey conversion: the Bayer pattern of a
// cropped frame, black-level subtraction, raw white-balance tables, the hot/cold
// filter of monochrome frames, 16-bit fixed-pattern subtraction, and the report of a
// white-balance result. Raw frames are dense (rows of exactly width samples).
#pragma once

#include <cstdint>

namespace ostrel {

class Pipeline;

uint8_t BayerPatternAt(uint8_t pattern, int32_t left, int32_t top);
// Colour of the Bayer site at (x, y): 0 red, 1 green, 2 blue.
int BayerColourAt(uint8_t pattern, int32_t x, int32_t y);

void SubtractBlackRaw(uint8_t pattern, const uint8_t* levels, int32_t width, int32_t height, uint8_t* raw);
void SubtractBlackRaw16(uint8_t pattern, const uint16_t* levels, int32_t width, int32_t height,
                        uint16_t* raw);
void ApplyWbLutRaw(uint8_t pattern, const uint8_t* lut_red, const uint8_t* lut_green,
                   const uint8_t* lut_blue, int32_t width, int32_t height, uint8_t* raw);
// Tables of 65536 entries.
void ApplyWbLutRaw16(uint8_t pattern, const uint16_t* lut_red, const uint16_t* lut_green,
                     const uint16_t* lut_blue, int32_t width, int32_t height, uint16_t* raw);
// Row y of a frame through the tables red, green, blue (lut[0..2]) by site, from src
// to dst (which may be src): the frame forms are these rows.
void ApplyWbLutRow(uint8_t pattern, const uint8_t* const* lut, int32_t width, int32_t y, const uint8_t* src,
                   uint8_t* dst);
void ApplyWbLutRow16(uint8_t pattern, const uint16_t* const* lut, int32_t width, int32_t y, const uint16_t* src,
                     uint16_t* dst);
void FilterHotPixelsMono(uint8_t* image, int32_t width, int32_t height, uint8_t cold_percent,
                         uint8_t hot_percent);
void FilterHotPixelsMono16(uint16_t* image, int32_t width, int32_t height, uint8_t cold_percent,
                           uint8_t hot_percent);
void SubtractFpn16(int32_t width, int32_t height, uint16_t* raw16, const int32_t* table, uint8_t bit_depth);
// Tells the sensor side the white balance just measured, in the mode of the camera.
void ReportWhiteBalance(Pipeline& p);

}  // namespace ostrel
