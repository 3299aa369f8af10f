// The save options of each format, described as data: the options dialog is drawn
// from these descriptions and the encoders read the values through them. Values live
// in the ImageInfo: inside the 32-byte format record (offsets below 32) or, for TFT, in
// the TFT form and ratio fields.
#pragma once

#include "rastio/image_info.h"

#include <cstdint>
#include <span>

namespace rastio {

enum class OptionKind : uint8_t { Integer, Choice, Flag };

struct OptionDescription {
  uint32_t format;
  const char* nameKey;  // stable key: settings name and dialog control name
  const char* label;    // English label of the control
  OptionKind kind;
  int32_t minimum;
  int32_t maximum;
  int32_t defaultValue;
  uint16_t offset;  // byte offset in the ImageInfo
  uint8_t width;    // 1 or 4 bytes
  std::span<const char* const> choices;  // texts of a Choice, index = value
};

// The options of a format (empty when it has none).
std::span<const OptionDescription> OptionsOf(uint32_t format);

// The stored value of an option, or its default when the stored value is out of range.
int32_t OptionValue(const ImageInfo& info, const OptionDescription& option);
void SetOptionValue(ImageInfo& info, const OptionDescription& option, int32_t value);

// Writes the format number and every option's built-in default.
void ApplyBuiltInDefaults(uint32_t format, ImageInfo& info);

}  // namespace rastio
