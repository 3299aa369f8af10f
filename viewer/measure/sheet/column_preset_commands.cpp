/*
 * Converts between the column table of the measurement list and named presets. Saving turns each
 * table slot that names an existing column into an entry; going back, a preset is first validated
 * against the present custom columns, which may have changed since it was saved, and then
 * overwrites the table. ApplyColumnPreset checks no order or duplicates itself, so
 * ValidateColumnPreset has to run and succeed before it.
 */
#include "column_preset_commands.h"

#include <algorithm>
#include <set>

#include "xlate_qt.h"

namespace kestrix {

namespace {

// Entries with an mtype from here upwards are custom columns and are told apart by guid alone;
// smaller values are built-in columns.
constexpr int32_t kCustomId = 128;

// The result points into the list and lasts only while the list is unchanged; it is null for an
// absent list or an unknown guid.
const CustomColumnType* FindColumn(const CustomColumnList& columns, const std::string& guid) {
  if (!columns) return nullptr;
  const auto it = std::find_if(columns->begin(), columns->end(), [&guid](const CustomColumnType& c) { return c.guid == guid; });
  return it == columns->end() ? nullptr : &*it;
}

}  // namespace

ColumnPreset ColumnPresetFromTable(const MeasureListLayout& table, const CustomColumnList& columns, QString name) {
  ColumnPreset preset;
  preset.name = std::move(name);
  for (size_t k = 0; k < kLayoutSlots; ++k) {
    const ColumnKey& key = table.ids[k];
    ColumnPresetEntry e;
    e.width = int32_t(std::clamp<uint32_t>(table.widths[k], 16, 512));
    e.visible = table.visible[k] != 0 ? 1 : 0;
    // The first slot is saved as column 0 whatever its key says, since a valid preset must start
    // with it.
    if (k == 0) {
      e.mtype = 0;
    } else if (key.IsCustom()) {
      if (FindColumn(columns, key.custom) == nullptr) continue;
      e.mtype = kCustomId;
      e.guid = key.custom;
    } else if (key.builtin >= 1 && key.builtin < kBuiltInColumnCount) {
      e.mtype = key.builtin;
    } else {
      continue;
    }
    preset.vec.push_back(std::move(e));
  }
  return preset;
}

bool ValidateColumnPreset(ColumnPreset& preset, const CustomColumnList& columns, int dpi) {
  // Dropping comes before the order check, so 0, unknown, 1 becomes 0, 1 and passes. The caller's
  // preset stays cleaned even when the answer is false.
  std::erase_if(preset.vec, [&columns](const ColumnPresetEntry& e) {
    if (e.mtype >= kCustomId) return FindColumn(columns, e.guid) == nullptr;
    return e.mtype < 0 || e.mtype >= kBuiltInColumnCount;
  });
  std::set<int32_t> ids;
  std::set<std::string> keys;
  for (const ColumnPresetEntry& e : preset.vec) {
    const bool fresh = e.mtype >= kCustomId ? keys.insert(e.guid).second : ids.insert(e.mtype).second;
    if (!fresh) return false;
  }
  if (preset.vec.size() < 2 || preset.vec[0].mtype != 0 || preset.vec[1].mtype != 1) return false;
  if (columns) {
    for (const CustomColumnType& c : *columns) {
      if (keys.count(c.guid) == 0) preset.vec.push_back({kCustomId, 96 * dpi / 96, 0, c.guid});
    }
  }
  return true;
}

void ApplyColumnPreset(const ColumnPreset& preset, MeasureListLayout& table, const CustomColumnList& columns) {
  table = MeasureListLayout{};
  for (size_t k = 0; k < preset.vec.size() && k < kLayoutSlots; ++k) {
    const ColumnPresetEntry& e = preset.vec[k];
    // The table's widths are unsigned; a negative width would wrap to a huge one without this.
    table.widths[k] = uint32_t(std::max(e.width, 0));
    table.visible[k] = e.visible != 0 ? 1 : 0;
    if (e.mtype < kCustomId) {
      table.ids[k] = ColumnKey::BuiltIn(e.mtype);
      if (const char* title = BuiltInColumnTitleKey(e.mtype)) table.titles[k] = xlate_qstring(title);
    } else if (const CustomColumnType* c = FindColumn(columns, e.guid)) {
      table.ids[k] = ColumnKey::Custom(c->guid);
      table.titles[k] = c->name;
    }
  }
}

// Trimming first keeps leading blanks from using up the limit.
QString CleanPresetName(const QString& typed, int limit) { return typed.trimmed().left(limit - 1); }

bool PresetNameTaken(const ColumnPresetList& list, const QString& name) {
  return list && std::any_of(list->begin(), list->end(), [&name](const ColumnPreset& p) { return p.name == name; });
}

}  // namespace kestrix
