/*
 * Converts lists of column presets to and from the JSON of a preset file. Reading takes the
 * records first and then removes unusable entries and presets. The file functions hand this parser
 * and the JSON writer to the shared container functions, which do the file work.
 */
#include "column_presets.h"

namespace kestrix {

namespace {

ColumnPreset ReadColumnPreset(const Json& v) {
  RequireObject(v);
  ColumnPreset p;
  p.name = Utf8ToWide(RequiredString(v, "name"));
  for (const Json& e : RequiredArray(v, "vec")) {
    RequireObject(e);
    // With `true` as the last argument, the tests read 80.9 as 80 and `true` as 1, but a width
    // given as text refuses the file.
    p.vec.push_back({.mtype = RequiredInt(e, "mtype", true),
                     .width = RequiredInt(e, "width", true),
                     .visible = RequiredInt(e, "visible", true),
                     .guid = RequiredString(e, "guid")});
  }
  return p;
}

}  // namespace

PresetRead ParseColumnPresets(std::vector<ColumnPreset>& target, std::span<const uint8_t> bytes) {
  const PresetRead read = ParsePresetRecords<ColumnPreset>(kColumnPresetsFile, bytes, ReadColumnPreset, target);
  for (ColumnPreset& p : target) {
    // Entries go before presets, so a preset left without entries is removed below. An mtype of
    // 200 without a guid goes, while 128 without one stays.
    std::erase_if(p.vec, [](const ColumnPresetEntry& e) {
      return e.width < 0 || (e.mtype > kCustomColumnPresetKind && e.guid.empty());
    });
  }
  std::erase_if(target, [](const ColumnPreset& p) { return p.name.isEmpty() || p.vec.empty(); });
  return read;
}

Json ColumnPresetsToJson(const std::vector<ColumnPreset>& list) {
  Json array = Json::array();
  for (const ColumnPreset& p : list) {
    Json vec = Json::array();
    for (const ColumnPresetEntry& e : p.vec)
      vec.push_back({{"guid", e.guid}, {"mtype", e.mtype}, {"visible", e.visible}, {"width", e.width}});
    array.push_back({{"name", WideToUtf8(p.name)}, {"vec", std::move(vec)}});
  }
  return array;
}

std::string SerializeColumnPresets(const std::vector<ColumnPreset>& list) {
  return PresetFileBytes(kColumnPresetsFile, ColumnPresetsToJson(list));
}

void LoadColumnPresetFile(ColumnPresetList& list, const QString& path, SettingsFileReport* report) {
  LoadPresetList(list, path, report, ParseColumnPresets);
}

bool SaveColumnPresetFile(const ColumnPresetList& list, const QString& path, SettingsFileReport* report) {
  return SavePresetList(list, kColumnPresetsFile, path, report, ColumnPresetsToJson);
}

}  // namespace kestrix
