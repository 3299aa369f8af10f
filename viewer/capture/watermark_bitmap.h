#pragma once
// The watermark picture the capture engine takes: a bitmap file's 40-byte
// information header followed by 32-bit blue, green, red, alpha pixels, alpha
// premultiplied. A 24-bit file is turned into one: at transparency 0 the colour of
// its top-left pixel becomes transparent, at 1..99 every pixel is that much
// transparent. Qt-free; any file is checked whole before anything is allocated.

#include <cstdint>
#include <span>
#include <vector>

namespace kestrix {

enum class WatermarkBitmapStatus {
  kOk,
  kUnreadable,  // not a bitmap file we read, or its pixels do not fit the file
  kNotColour,   // a bitmap of another bit count than 24 or 32
};

struct WatermarkBitmap {
  WatermarkBitmapStatus status = WatermarkBitmapStatus::kUnreadable;
  std::vector<uint8_t> record;  // header and pixels, for vgrab_set_water
};

// The largest picture taken (pixels across times rows).
inline constexpr int64_t kMaxWatermarkSide = 16384;

// `file` is the whole bitmap file; `transparency` 0..99 (per cent).
WatermarkBitmap MakeWatermarkBitmap(std::span<const uint8_t> file, int transparency);

// The alpha of a transparency of 1..99 per cent: 255 - floor(2.55 x t).
int WatermarkAlpha(int transparency);

}  // namespace kestrix
