// Properties of the 19 pixel formats the pipeline base chooses between. The flag bit
// that offers a format is the catalogue's (model_pixel_format.h).
#pragma once

#include <array>
#include <cstdint>

#include "catalogue/model_pixel_format.h"

namespace ostrel {

struct PixelFormatInfo {
  const char* name;
  uint8_t bits;   // bits per sample
  uint8_t bytes;  // bytes per pixel in the raw frame
};

inline constexpr std::array<PixelFormatInfo, kPixelFormatCount> kPixelFormatInfo = {{
    {"RAW8", 8, 1},    {"RAW10", 10, 2},  {"RAW12", 12, 2},    {"RAW14", 14, 2},
    {"RAW16", 16, 2},  {"YUV411", 8, 2},  {"VUYY", 8, 2},      {"YUV444", 8, 3},
    {"RGB888", 8, 3},  {"GMCY8", 8, 1},   {"GMCY12", 12, 2},   {"UYVY", 8, 2},
    {"RAW12PACK", 12, 2}, {"RAW11", 11, 2}, {"HDR8HL", 16, 2}, {"HDR10HL", 16, 2},
    {"HDR11HL", 16, 2}, {"HDR12HL", 16, 2}, {"HDR14HL", 16, 2},
}};

inline constexpr uint8_t kFormatUnknown = 19;
inline constexpr uint8_t kFormatRaw12Pack = RAW12PACK;
inline constexpr uint8_t kFormatYuv444 = YUV444;
inline constexpr uint8_t kFormatRgb888 = RGB888;

constexpr const char* PixelFormatName(uint8_t format) {
  return format < kPixelFormatCount ? kPixelFormatInfo[format].name : "";
}
constexpr uint8_t BitsOfFormat(uint8_t format) {
  return format < kPixelFormatCount ? kPixelFormatInfo[format].bits : 8;
}
constexpr uint8_t BytesOfFormat(uint8_t format) {
  return format < kPixelFormatCount ? kPixelFormatInfo[format].bytes : 1;
}
// More than 8 bits per sample.
constexpr bool IsDeepFormat(uint8_t format) { return BitsOfFormat(format) > 8; }
constexpr bool IsYuvFormat(uint8_t format) {
  return format == YUV411 || format == VUYY || format == YUV444 || format == UYVY;
}

}  // namespace ostrel
