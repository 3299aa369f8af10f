// Named arrangements of the measurement list's columns (".jct"): which columns, in
// which order, how wide and whether shown. Applying one is the measurement list's.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "preset_container.h"

namespace kestrix {

struct ColumnPresetEntry {
  int32_t mtype = 0;  // below 128 a built-in column; 128 or more a custom column by guid
  int32_t width = 0;
  int32_t visible = 0;
  std::string guid;
  friend bool operator==(const ColumnPresetEntry&, const ColumnPresetEntry&) = default;
};

struct ColumnPreset {
  QString name;
  std::vector<ColumnPresetEntry> vec;
  friend bool operator==(const ColumnPreset&, const ColumnPreset&) = default;
};

using ColumnPresetList = std::optional<std::vector<ColumnPreset>>;
inline constexpr int32_t kCustomColumnPresetKind = 128;

PresetRead ParseColumnPresets(std::vector<ColumnPreset>& target, std::span<const uint8_t> bytes);
Json ColumnPresetsToJson(const std::vector<ColumnPreset>& list);
// The ".jct" GUID and the JSON text of the list.
std::string SerializeColumnPresets(const std::vector<ColumnPreset>& list);

void LoadColumnPresetFile(ColumnPresetList& list, const QString& path, SettingsFileReport* report);
bool SaveColumnPresetFile(const ColumnPresetList& list, const QString& path, SettingsFileReport* report);

}  // namespace kestrix
