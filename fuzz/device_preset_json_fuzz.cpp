// The device preset parser on arbitrary bytes; the first byte chooses whether the
// rest is taken as it is or behind the file's identifier, so the JSON reading runs.
// What it accepts must format and parse back to the same list.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "device_preset_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> bytes;
  if (data[0] % 2 == 1) {
    const auto id = kestrix::camera::DevicePresetFileId();
    bytes.assign(id.begin(), id.end());
  }
  bytes.insert(bytes.end(), data + 1, data + size);
  std::vector<kestrix::camera::DevicePreset> list;
  if (kestrix::camera::ParseDevicePresets(bytes, list) != 0) return 0;
  std::vector<kestrix::camera::DevicePreset> back;
  if (kestrix::camera::ParseDevicePresets(kestrix::camera::FormatDevicePresets(list), back) != 0) std::abort();
  // Names that were not valid UTF-16 come back replaced; the values come back exactly.
  if (back.size() != list.size()) std::abort();
  for (size_t i = 0; i < list.size(); ++i) {
    for (const auto& field : kestrix::camera::kDevicePresetFields) {
      if (list[i].*field.member != back[i].*field.member) std::abort();
    }
  }
  return 0;
}
