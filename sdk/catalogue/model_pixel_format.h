// Which pixel formats a model's flag word offers, and the one it starts in.
#pragma once

#include <array>
#include <cstdint>

#include "catalogue/model_record.h"

namespace ostrel {

// Pixel formats by number, as frames, records and kernels use them.
enum PixelFormat : uint8_t {
  RAW8, RAW10, RAW12, RAW14, RAW16, YUV411, VUYY, YUV444, RGB888, GMCY8, GMCY12, UYVY,
  RAW12PACK, RAW11, HDR8HL, HDR10HL, HDR11HL, HDR12HL, HDR14HL,
};
inline constexpr unsigned kPixelFormatCount = 19;

// The flag bit of formats 0 to 13. The HDR formats (14 to 18) have none: the
// drivers that offer them add them.
inline constexpr std::array<uint64_t, 14> kPixelFormatFlags = {
    0x80000000ULL,          // RAW8
    0x1000ULL,              // RAW10
    0x2000ULL,              // RAW12
    0x4000ULL,              // RAW14
    0x8000ULL,              // RAW16
    0x8000000ULL,           // YUV411
    0x10000000ULL,          // VUYY
    0x20000000ULL,          // YUV444
    0x40000000ULL,          // RGB888
    0x100000000ULL,         // GMCY8
    0x200000000ULL,         // GMCY12
    0x400000000ULL,         // UYVY
    0x20000000000000ULL,    // RAW12PACK
    0x80000000000000ULL,    // RAW11
};

constexpr bool FlagOffersPixelFormat(uint64_t flag, unsigned format) {
  return format < kPixelFormatFlags.size() && (flag & kPixelFormatFlags[format]) != 0;
}

// `defpixelformat` when the flag word offers it; else the first format it offers;
// RAW8 when it offers none.
constexpr PixelFormat StartPixelFormat(const ModelRecord& record) {
  const uint64_t flag = record.info.flag;
  if (FlagOffersPixelFormat(flag, record.defpixelformat)) return PixelFormat(record.defpixelformat);
  for (unsigned format = 0; format < kPixelFormatFlags.size(); ++format)
    if (FlagOffersPixelFormat(flag, format)) return PixelFormat(format);
  return RAW8;
}

}  // namespace ostrel
