// Kernels on the output image: grey raw frame to output pixels, vignetting tables and
// correction, and the grey, level-range and tone-table look-ups. Output rows are
// width x channels samples padded to 4 bytes (8-bit) or an even count (16-bit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel {

class Pipeline;
struct VignetSet;

void GreyToOutput(const Pipeline& p, int32_t snap, int32_t width, int32_t height, const uint8_t* grey,
                  uint8_t* out);
void GreyToOutput16(const Pipeline& p, int32_t snap, int32_t width, int32_t height, const uint16_t* grey,
                    uint16_t* out);

// Radius per pixel and factor per whole radius, from the pipeline's amount and mid point.
void BuildVignetTables(const Pipeline& p, int32_t width, int32_t height, std::vector<int32_t>& radius,
                       std::vector<double>& factor);
// `radius` points at the entry of the first pixel handled; `factor` has `factors` entries.
void CorrectVignet(const Pipeline& p, uint8_t* image, int32_t width, int32_t rows, const int32_t* radius,
                   const double* factor, size_t factors, uint8_t bit_depth);
void CorrectVignetRgb(const Pipeline& p, uint8_t* image, int32_t width, int32_t rows,
                      const int32_t* radius, const double* factor, size_t factors, uint8_t bit_depth);
void CorrectVignet16(const Pipeline& p, uint16_t* image, int32_t width, int32_t rows,
                     const int32_t* radius, const double* factor, size_t factors, uint8_t bit_depth);
void CorrectVignet16Rgb(const Pipeline& p, uint16_t* image, int32_t width, int32_t rows,
                        const int32_t* radius, const double* factor, size_t factors, uint8_t bit_depth);

// Tables of 256 (8-bit) or 65536 (16-bit) entries.
void ApplyGreyLut(const uint8_t* table, int32_t width, int32_t height, uint8_t* image, uint8_t channels);
void ApplyGreyLut16(const uint16_t* table, int32_t width, int32_t height, uint16_t* image, uint8_t channels);
void ApplyLevelLutGrey(const uint8_t* table, int32_t width, int32_t height, uint8_t* image, uint8_t channels);
void ApplyLevelLutGrey16(const uint16_t* table, int32_t width, int32_t height, uint16_t* image,
                         uint8_t channels);
void ApplyLevelLut(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int32_t width,
                   int32_t height, uint8_t* image, uint8_t channels);
void ApplyLevelLutRgb(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int32_t width,
                      int32_t height, uint8_t* image, uint8_t channels);
void ApplyLevelLut16(const uint16_t* red, const uint16_t* green, const uint16_t* blue, int32_t width,
                     int32_t height, uint16_t* image, uint8_t channels);
void ApplyLevelLut16Rgb(const uint16_t* red, const uint16_t* green, const uint16_t* blue, int32_t width,
                        int32_t height, uint16_t* image, uint8_t channels);

// The tone-mapping table for this frame, or null. `tone_map` is the frame's snapshot
// of the pipeline's ToneMapLut (u8 entries at bit depth 8, else u16). Reads the
// settings' Flags under SettingsMutex.
const void* SelectToneTable(Pipeline& p, uint8_t bit_depth, const void* tone_map);
// The same with the frame's copy of the settings' Flags.
const void* SelectToneTable(const Pipeline& p, uint32_t flags, uint8_t bit_depth, const void* tone_map);
void ApplyToneTable(const uint8_t* table, int32_t width, int32_t height, uint8_t* image, uint8_t channels);
void ApplyToneTable16(const uint16_t* table, int32_t width, int32_t height, uint16_t* image,
                      uint8_t channels);

}  // namespace ostrel
