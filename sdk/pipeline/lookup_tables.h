// Per-level tables: the tone table (contrast, brightness, gamma, optional curve), the
// level-range tables, and the conversion of normalised rectangles into pixels.
#pragma once

#include <cstdint>

namespace ostrel {

class Pipeline;
class PlBuild;

// Fills 2^bits entries (bits 1..8) of `table`.
void CalcLut(uint8_t* table, uint8_t bits, uint8_t contrast_form, int32_t contrast,
             int32_t brightness, int32_t gamma, const uint8_t* curve);
// Fills 2^bits entries (bits 1..16) of `table`.
void CalcLut16(uint16_t* table, uint8_t bits, uint8_t contrast_form, int32_t contrast,
               int32_t brightness, int32_t gamma, const uint16_t* curve);

// Rebuild and publish (or hand to the camera) the tone table of each form.
void BuildToneLut(Pipeline& p, PlBuild& build);
void BuildToneLut16(Pipeline& p, PlBuild& build);

// Level-range tables in B, G, R (the first) or R, G, B order of output positions.
void CalcLevelRangeLut(Pipeline& p, PlBuild& build);
void CalcLevelRangeLutRgb(Pipeline& p, PlBuild& build);
void CalcLevelRangeLut16(Pipeline& p, PlBuild& build);
void CalcLevelRangeLut16Rgb(Pipeline& p, PlBuild& build);

// Normalised rectangle (1/10000000 units) to pixels inside the frame.
void RectToPixels(const Pipeline& p, int32_t* out, const uint32_t* in);
void RectToPixels16(const Pipeline& p, int32_t* out, const uint32_t* in);

}  // namespace ostrel
