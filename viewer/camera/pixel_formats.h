// The camera's numbered pixel formats (the values of option 26) and which model
// flags announce them; the format class of an attached camera is derived from them.
#pragma once

#include <cstdint>
#include <span>

namespace kestrix::camera {

struct PixelFormatInfo {
  int number;
  const char* name;
  int depth;      // decides 8-bit against high-bit handling
  int labelBits;  // shown for an HDR format
  bool raw;
  bool hdr;
  uint64_t announcingFlag;  // 0: no model flag announces it
};

inline constexpr int kPixelFormatCount = 19;
// Message 1129 to the groups whose ranges follow the pixel format: read them again.
inline constexpr int kPixelFormatChangedMessage = 1129;
std::span<const PixelFormatInfo> PixelFormats();
// Null outside 0..18.
const PixelFormatInfo* FindPixelFormat(int number);
// The bit count of a format (its depth); 8 for a number outside the table.
int PixelFormatDepth(int number);

// The model flags' announced formats: how many, and whether every one is raw.
int CountAnnouncedFormats(uint64_t modelFlags);
bool AllAnnouncedFormatsRaw(uint64_t modelFlags);

}  // namespace kestrix::camera
