// The stored form of a camera's preset list: one blob of a 16-byte version tag, the
// model name the presets were made for, the records and a CRC-32 trailer. Fifteen
// layout versions exist; the writer makes only the newest, the reader takes them all
// and converts older records into the current 512-byte record. The viewer's preset
// files carry the same bytes, so every layout here is a file format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

inline constexpr size_t kPresetRecordSize = 512;
using PresetRecord = std::array<uint8_t, kPresetRecordSize>;

// Result codes of the reader (also shown by the viewer for preset files).
inline constexpr int32_t kPresetNoValue = -1;
inline constexpr int32_t kPresetBadFormat = -5;
inline constexpr int32_t kPresetOtherProduct = -6;
inline constexpr int32_t kPresetOtherUsbVariant = -7;
inline constexpr int32_t kPresetOtherWbMode = -8;

// Blob frame sizes: versions 1..13 carry a 64-byte name, 14 and 15 a 128-byte one.
inline constexpr size_t kPresetFrameShort = 84;
inline constexpr size_t kPresetFrameLong = 148;
inline constexpr size_t kPresetVersionCount = 15;

// One layout version: its tag bytes (GUID in binary order), frame and record size.
struct PresetVersion {
  std::array<uint8_t, 16> tag;
  uint16_t frame;
  uint16_t record_size;
};
// Index v - 1 holds version v.
extern const std::array<PresetVersion, kPresetVersionCount> kPresetVersions;

// CRC-32 (reflected 0xEDB88320, start and final inversion done by the caller the
// usual way: pass 0 to start, the result is the finished value).
uint32_t Crc32Update(uint32_t crc, const uint8_t* bytes, size_t length);

// Removes a trailing "(USB2.0)", then a trailing "(USB3.0)", each only from a name
// longer than the suffix.
std::u16string StripUsbSuffix(std::u16string_view name);
// 0 when equal; -8 when equal without "@WBRGB"; -7 when equal without USB suffixes
// as well; else -6.
int32_t CheckPresetModelName(std::u16string_view blob_name, std::u16string_view key);

// Replaces `list` with the blob's records and answers 0; any other answer (-5 .. -8)
// leaves `list` as it was.
int32_t ReadPresetBlob(std::span<const uint8_t> blob, std::u16string_view key,
                       std::vector<PresetRecord>& list);
// A version-15 blob of `records` for `key` (at most 63 characters are written).
std::vector<uint8_t> WritePresetBlob(std::span<const PresetRecord> records, std::u16string_view key);

}  // namespace ostrel
