// Column presets of the measurement list: a preset made from the column table, the
// rules a preset must keep to be applied, applying it, and the names the dialogs
// accept.
#pragma once

#include <QString>
#include <optional>

#include "column_layout.h"
#include "column_presets.h"
#include "custom_sheet_lists.h"

namespace kestrix {

// One entry per used table position, position 0 always: widths clamped as the list
// shows them (16 to 512 logical pixels).
ColumnPreset ColumnPresetFromTable(const MeasureListLayout& table, const CustomColumnList& columns, QString name);
// Cleans `preset` (entries naming no column dropped, custom columns it lacks appended
// hidden and 96 pixels wide at `dpi`) and answers whether it can be applied: no column
// twice, at least two entries, the row number first and the name second.
bool ValidateColumnPreset(ColumnPreset& preset, const CustomColumnList& columns, int dpi);
// The table becomes the (validated) preset.
void ApplyColumnPreset(const ColumnPreset& preset, MeasureListLayout& table, const CustomColumnList& columns);

// A typed name trimmed and cut below `limit` characters (256 for a new preset, 260 for
// a rename).
QString CleanPresetName(const QString& typed, int limit);
// Some preset of the list has exactly this name.
bool PresetNameTaken(const ColumnPresetList& list, const QString& name);

}  // namespace kestrix
