#pragma once
// The image views' grids and rulers joined to the application: the grid preset list
// read from the per-user ".grid" file at start-up and saved when it changes, the
// units table and grid pen the rulers and grids draw with, the rulers' context menu
// (the unit and Grids popups of the option commands) and the grid page.
#include <QString>

#include <vector>

#include "option_commands.h"
#include "view/grid_presets_file.h"

namespace kestrix {

struct AppState;

// Conversions between the shell's presets (QString names, raw line records) and the
// file's records.
std::vector<GridPreset> PresetsFromRecords(const GridPresetList& records);
GridPresetList RecordsFromPresets(const std::vector<GridPreset>& presets);

// The ".grid" file of the user's folder; empty when there is none.
QString GridPresetFilePath(const AppState& s);
// Reads the list at start-up: a missing or damaged file leaves it empty, silently.
void LoadAppGridPresets(AppState& s);
// Writes the list; nothing when the path cannot be built or the file not written.
void SaveAppGridPresets(const AppState& s);

// Fills the grid members of the option hooks.
void SetGridOptionHooks(AppState* s, OptionHooks& hooks);
// Sets the views' sources (presets, units, pen) and the rulers' menu, cleared again
// when the main frame goes, and registers the grid page of the preferences.
void AttachGridServices(AppState* s, OptionCommands* options, Edition edition);

}  // namespace kestrix
