// ImageInfo: the 2208-byte metadata block that travels beside a packed bitmap through
// open and save. Its bytes are a fixed layout shared with the viewer, so the struct is
// packed and every offset is pinned; multi-byte fields that are not naturally aligned
// (the time stamp at 60) are read and written through the accessors.
//
// Bytes Rastio gives a meaning to:
//   0..31   format options: u32 format number at 0, then that format's options
//           (u32 quality at 4, PNG level at 8, TIFF compression at 9, WebP lossless at
//           11); byte 10 is the open option (1 = picture only: neither metadata nor a
//           measurement block is read).
//   48/56   before an open, a non-zero size asks for the file's measurement block;
//           after it, the block Rastio returned (free with Rastio_Free) and its size.
//           Before a save, the block to embed.
//   1210    after a failed open or save, a zero-terminated UTF-8 error text (512 bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#pragma pack(push, 1)
struct ImageInfo {
  uint8_t formatOptions[32];     // 0
  uint32_t exposureNumerator;    // 32
  uint32_t exposureDenominator;  // 36
  int32_t latitude;              // 40, degrees x 1,000,000
  int32_t longitude;             // 44
  void* measurementBlock;        // 48
  uint32_t measurementSize;      // 56
  uint8_t timeStampBytes[8];     // 60, u64 (unaligned: use TimeStamp())
  uint32_t frameNumber;          // 68
  uint8_t imageIdFlag;           // 72
  char dateTaken[24];            // 73, "%Y-%m-%dT%H:%M:%S"
  char dateDigitized[24];        // 97
  char cameraModel[32];          // 121
  char serialNumber[32];         // 153
  char copyright[256];           // 185
  char observer[256];            // 441
  char comment[256];             // 697
  char description[256];         // 953
  uint8_t reserved1209;          // 1209
  char errorText[512];           // 1210
  uint8_t monoFlag;              // 1722
  uint8_t reserved1723;          // 1723
  uint32_t tftForm;              // 1724: 0 plain, 1 bzip2, 2 JPEG
  uint32_t tftRatio;             // 1728: 0..100
  int16_t saveFlag;              // 1732
  uint8_t reserved1734[30];      // 1734
  float pixelWidth;              // 1764, micrometres
  float pixelHeight;             // 1768
  uint8_t reserved1772[4];       // 1772
  double resolution;             // 1776
  uint32_t gain;                 // 1784
  int32_t binning;               // 1788
  char sensorTemperature[32];    // 1792
  char object[256];              // 1824
  char imageType[128];           // 2080

  uint64_t TimeStamp() const {
    uint64_t v;
    std::memcpy(&v, timeStampBytes, sizeof v);
    return v;
  }
  void SetTimeStamp(uint64_t v) { std::memcpy(timeStampBytes, &v, sizeof v); }

  uint32_t FormatNumber() const { return ReadU32(0); }
  void SetFormatNumber(uint32_t v) { WriteU32(0, v); }
  uint32_t Quality() const { return ReadU32(4); }
  void SetQuality(uint32_t v) { WriteU32(4, v); }
  uint8_t PngLevel() const { return formatOptions[8]; }
  uint8_t TiffCompression() const { return formatOptions[9]; }
  bool PictureOnly() const { return formatOptions[10] == 1; }
  bool WebpLossless() const { return formatOptions[11] != 0; }

 private:
  uint32_t ReadU32(size_t at) const {
    uint32_t v;
    std::memcpy(&v, formatOptions + at, sizeof v);
    return v;
  }
  void WriteU32(size_t at, uint32_t v) { std::memcpy(formatOptions + at, &v, sizeof v); }
};
#pragma pack(pop)

static_assert(sizeof(ImageInfo) == 2208);
static_assert(offsetof(ImageInfo, exposureNumerator) == 32);
static_assert(offsetof(ImageInfo, exposureDenominator) == 36);
static_assert(offsetof(ImageInfo, latitude) == 40);
static_assert(offsetof(ImageInfo, longitude) == 44);
static_assert(offsetof(ImageInfo, measurementBlock) == 48);
static_assert(offsetof(ImageInfo, measurementSize) == 56);
static_assert(offsetof(ImageInfo, timeStampBytes) == 60);
static_assert(offsetof(ImageInfo, frameNumber) == 68);
static_assert(offsetof(ImageInfo, imageIdFlag) == 72);
static_assert(offsetof(ImageInfo, dateTaken) == 73);
static_assert(offsetof(ImageInfo, dateDigitized) == 97);
static_assert(offsetof(ImageInfo, cameraModel) == 121);
static_assert(offsetof(ImageInfo, serialNumber) == 153);
static_assert(offsetof(ImageInfo, copyright) == 185);
static_assert(offsetof(ImageInfo, observer) == 441);
static_assert(offsetof(ImageInfo, comment) == 697);
static_assert(offsetof(ImageInfo, description) == 953);
static_assert(offsetof(ImageInfo, errorText) == 1210);
static_assert(offsetof(ImageInfo, monoFlag) == 1722);
static_assert(offsetof(ImageInfo, tftForm) == 1724);
static_assert(offsetof(ImageInfo, tftRatio) == 1728);
static_assert(offsetof(ImageInfo, saveFlag) == 1732);
static_assert(offsetof(ImageInfo, pixelWidth) == 1764);
static_assert(offsetof(ImageInfo, pixelHeight) == 1768);
static_assert(offsetof(ImageInfo, resolution) == 1776);
static_assert(offsetof(ImageInfo, gain) == 1784);
static_assert(offsetof(ImageInfo, binning) == 1788);
static_assert(offsetof(ImageInfo, sensorTemperature) == 1792);
static_assert(offsetof(ImageInfo, object) == 1824);
static_assert(offsetof(ImageInfo, imageType) == 2080);

namespace rastio {

// A fixed text field up to its terminator (or its end when it has none).
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// Copies `text` into a fixed field, cut at a whole UTF-8 character so the field always
// keeps its terminator and never ends inside a character.
template <size_t N>
void SetFieldText(char (&field)[N], std::string_view text) {
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  while (n > 0 && n < text.size() && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), n);
}

}  // namespace rastio
