#pragma once
// The 92-byte font description that travels inside measurement data and option
// records: five 32-bit numbers, eight flag bytes and a face name of 32 UTF-16LE code
// units ending in a zero. Its bytes are a stored format, so the record is packed and
// every offset pinned; equality compares all 92 bytes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)
struct LogFontW {
  int32_t lfHeight = 0;  // < 0: character height in pixels; > 0: cell height; 0: default
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;  // 0 default, 100..900 (400 normal, 700 bold)
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char16_t lfFaceName[32] = {};

  friend bool operator==(const LogFontW& a, const LogFontW& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};
#pragma pack(pop)

// The face name is stored in the machine's order; the stored format is little-endian.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(LogFontW) == 92);
static_assert(offsetof(LogFontW, lfHeight) == 0);
static_assert(offsetof(LogFontW, lfWidth) == 4);
static_assert(offsetof(LogFontW, lfEscapement) == 8);
static_assert(offsetof(LogFontW, lfOrientation) == 12);
static_assert(offsetof(LogFontW, lfWeight) == 16);
static_assert(offsetof(LogFontW, lfItalic) == 20);
static_assert(offsetof(LogFontW, lfUnderline) == 21);
static_assert(offsetof(LogFontW, lfStrikeOut) == 22);
static_assert(offsetof(LogFontW, lfCharSet) == 23);
static_assert(offsetof(LogFontW, lfOutPrecision) == 24);
static_assert(offsetof(LogFontW, lfClipPrecision) == 25);
static_assert(offsetof(LogFontW, lfQuality) == 26);
static_assert(offsetof(LogFontW, lfPitchAndFamily) == 27);
static_assert(offsetof(LogFontW, lfFaceName) == 28);

inline constexpr uint8_t kDefaultCharSet = 1;
inline constexpr uint8_t kFixedPitch = 1;
