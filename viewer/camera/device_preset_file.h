// The preset list of a capture-engine device as a file: a 16-byte identifier followed
// by JSON text, one object per preset with its name and 24 property values.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kestrix::camera {

// A value the device did not answer: stored, never written to the device.
inline constexpr int32_t kDeviceValueNone = int32_t(0x80000000u);

struct DevicePreset {
  QString name;
  int32_t fliphorz = kDeviceValueNone;
  int32_t flipvert = kDeviceValueNone;
  int32_t aexpotarget = kDeviceValueNone;
  int32_t denoise = kDeviceValueNone;
  int32_t wbmode = kDeviceValueNone;
  int32_t expotime = kDeviceValueNone;
  int32_t aexpo = kDeviceValueNone;
  int32_t sharpness = kDeviceValueNone;
  int32_t saturation = kDeviceValueNone;
  int32_t gamma = kDeviceValueNone;
  int32_t contrast = kDeviceValueNone;
  int32_t brightness = kDeviceValueNone;
  int32_t hz = kDeviceValueNone;
  int32_t wbred = kDeviceValueNone;
  int32_t wbgreen = kDeviceValueNone;
  int32_t wbblue = kDeviceValueNone;
  int32_t hue = kDeviceValueNone;
  int32_t chrome = kDeviceValueNone;
  int32_t bps = kDeviceValueNone;
  int32_t light_adjustment = kDeviceValueNone;
  int32_t again = kDeviceValueNone;
  int32_t negative = kDeviceValueNone;
  int32_t codec = kDeviceValueNone;
  int32_t res = kDeviceValueNone;

  bool operator==(const DevicePreset&) const = default;
};

// One value of a preset: its JSON key and, for the twenty that are device
// properties, the property number (-1 for the others).
struct DevicePresetField {
  const char* key;
  int32_t DevicePreset::*member;
  int property;
};
// In the preset's field order: the twenty properties first, then gain, negative,
// codec and resolution.
extern const std::array<DevicePresetField, 24> kDevicePresetFields;
inline constexpr size_t kDevicePropertyFieldCount = 20;

// The file's identifier, {E3926FA5-93BA-4873-B3E3-D935D57E26E5} in binary order.
std::array<uint8_t, 16> DevicePresetFileId();

nlohmann::json DevicePresetToJson(const DevicePreset& preset);
// Empty unless the object carries every key, the name as text and every value as an
// integer within the signed 32-bit range.
std::optional<DevicePreset> DevicePresetFromJson(const nlohmann::json& object);

// Replaces `list` with the file image's presets and answers 0; -5 on any deviation
// (length, identifier, JSON, structure, key, type, a number out of range), `list`
// unchanged.
int32_t ParseDevicePresets(std::span<const uint8_t> bytes, std::vector<DevicePreset>& list);
// The whole file image: identifier, then the JSON array indented by 4.
std::vector<uint8_t> FormatDevicePresets(std::span<const DevicePreset> list);
// -4 when the file cannot be opened or read whole, else ParseDevicePresets' answer.
int32_t ReadDevicePresetFile(const QString& path, std::vector<DevicePreset>& list);
// -4 when the file cannot be written (an existing file keeps its bytes).
int32_t WriteDevicePresetFile(const QString& path, std::span<const DevicePreset> list);

// The file name of a device's presets, from its display name: kept when it ends in
// ".hpst" (any case), else "hpst" added after a trailing '.', else ".hpst". The name
// comes from the device, so path separators and < > : " / \ | ? * become '_', and
// an empty name, "." or ".." gives an empty result (nothing is written).
QString DevicePresetFileName(const QString& deviceName);

}  // namespace kestrix::camera
