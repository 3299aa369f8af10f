#pragma once
// The grid preset file (".grid" beside the other per-user settings files): a format
// GUID, the presets with UTF-16LE names and their 16-byte line records, and the MD5
// of everything between GUID and digest. Version 1 kept 8-byte line records; it is
// read and converted, never written. No Qt: the parser is fuzzed alone.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "view/grid_modes.h"

namespace kestrix {

struct GridPresetRecord {
  std::u16string name;
  std::vector<GridLine> lines;
  bool operator==(const GridPresetRecord&) const = default;
};
using GridPresetList = std::vector<GridPresetRecord>;

inline constexpr int kGridFileOk = 0;
inline constexpr int kGridFileCannotOpen = -2;
inline constexpr int kGridFileInvalid = -3;

// Files larger than this are not preset files (a full list is a few kilobytes).
inline constexpr uint64_t kMaxGridFileBytes = 16u << 20;

// One version's reader over the whole file: 0 with `list` replaced, or -3 with
// `list` untouched.
int ParseGridPresetsV2(std::span<const uint8_t> bytes, GridPresetList& list);
int ParseGridPresetsV1(std::span<const uint8_t> bytes, GridPresetList& list);
// The file's bytes (always version 2).
std::string SerializeGridPresets(const GridPresetList& list);

// 0, -2 when the file cannot be opened (or read), -3 when it is not a whole file of
// that version; `list` is replaced only on success.
int ReadGridPresetsV2(const std::string& path, GridPresetList& list);
int ReadGridPresetsV1(const std::string& path, GridPresetList& list);
// Version 2, then version 1 converted: 0, -2 or -3; on failure `list` is empty.
int LoadGridPresets(const std::string& path, GridPresetList& list);
// 0, or -2 when the file cannot be written; the previous file stays whole on failure.
int WriteGridPresets(const std::string& path, const GridPresetList& list);

}  // namespace kestrix
