/*
 * Moves save option values between an ImageInfo and plain numbers, using the byte offset and width
 * in one table row per option. OptionsOf picks a format's rows; SetOptionValue and OptionValue
 * write and read through them. The range is checked on reading only, so a stored value may lie
 * outside it.
 */
#include "rastio/save_options.h"

#include "rastio/rastio.h"

#include <cstring>

namespace rastio {

namespace {

constexpr const char* kTiffCompressions[] = {"None", "LZW", "Deflate"};
constexpr const char* kTftForms[] = {"Plain", "bzip2", "JPEG"};

// Rows of one format must stay adjacent, because OptionsOf returns them as a single span. The
// maximum of a Choice is the last index of its texts: 2 for three texts.
constexpr OptionDescription kOptions[] = {
    {RASTIO_FMT_JPEG, "quality", "Quality", OptionKind::Integer, 1, 100, 90, 4, 4, {}},
    {RASTIO_FMT_PNG, "compression", "Compression level", OptionKind::Integer, 0, 9, 3, 8, 1, {}},
    {RASTIO_FMT_TIFF, "compression", "Compression", OptionKind::Choice, 0, 2, 1, 9, 1, kTiffCompressions},
    {RASTIO_FMT_WEBP, "quality", "Quality", OptionKind::Integer, 1, 100, 90, 4, 4, {}},
    {RASTIO_FMT_WEBP, "lossless", "Lossless", OptionKind::Flag, 0, 1, 0, 11, 1, {}},
    {RASTIO_FMT_TFT, "form", "Form", OptionKind::Choice, 0, 2, 1, offsetof(ImageInfo, tftForm), 4, kTftForms},
    {RASTIO_FMT_TFT, "ratio", "JPEG quality", OptionKind::Integer, 0, 100, 100, offsetof(ImageInfo, tftRatio), 4, {}},
};

}  // namespace

std::span<const OptionDescription> OptionsOf(uint32_t format) {
  const OptionDescription* first = nullptr;
  size_t n = 0;
  for (const OptionDescription& o : kOptions) {
    if (o.format != format) continue;
    if (!first) first = &o;
    ++n;
  }
  return first ? std::span<const OptionDescription>(first, n) : std::span<const OptionDescription>();
}

int32_t OptionValue(const ImageInfo& info, const OptionDescription& option) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&info) + option.offset;
  // 64 bits keep a stored 0xFFFFFFFF at 4294967295, above the maximum, so the default comes back
  // rather than -1.
  int64_t v = bytes[0];
  if (option.width == 4) {
    uint32_t u;
    std::memcpy(&u, bytes, 4);
    v = u;
  }
  // A zeroed field gives 90 for JPEG quality (minimum 1) but stays 0 for PNG compression, where 0
  // is in range.
  return (v < option.minimum || v > option.maximum) ? option.defaultValue : int32_t(v);
}

void SetOptionValue(ImageInfo& info, const OptionDescription& option, int32_t value) {
  auto* bytes = reinterpret_cast<uint8_t*>(&info) + option.offset;
  if (option.width == 4) {
    const uint32_t u = uint32_t(value);
    std::memcpy(bytes, &u, 4);
  } else {
    bytes[0] = uint8_t(value);
  }
}

void ApplyBuiltInDefaults(uint32_t format, ImageInfo& info) {
  info.SetFormatNumber(format);
  for (const OptionDescription& o : OptionsOf(format)) SetOptionValue(info, o, o.defaultValue);
}

}  // namespace rastio
