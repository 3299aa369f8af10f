#pragma once
// The Grids commands an image view answers (the rulers' and the main frame's Grids
// menus): the modes, Divide, Remove All, Merge to Image and the presets; and
// Calibrate, which opens the view's calibration dialog. The preset
// list is the application's; it reaches the views through GridPresetAccess.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "view/grid_modes.h"
#include "view/mouse_modes.h"  // CommandState

namespace kestrix {

class CScopeView;

inline constexpr int kCmdNoGrids = 31000;
inline constexpr int kCmdAutoGrids = 30999;
inline constexpr int kCmdManualGrids = 31001;
inline constexpr int kCmdDivideGrid = 31525;
inline constexpr int kCmdMergeGrid = 31686;
inline constexpr int kCmdRemoveAllGrids = 30979;
inline constexpr int kCmdSaveViewGridPreset = 31522;
inline constexpr int kCmdCalibrate = 31002;
inline constexpr int kCmdFirstViewGridPreset = 30210;
inline constexpr int kCmdLastViewGridPreset = 30229;

// The application's grid presets as the views use them; empty members: no presets.
struct GridPresetAccess {
  std::function<std::vector<QString>()> names;
  std::function<std::vector<GridLine>(int index)> lines;
  // Appends a preset and saves the list.
  std::function<void(const QString& name, const std::vector<GridLine>& lines)> add;
};
void SetGridPresetAccess(GridPresetAccess access);
const GridPresetAccess& TheGridPresetAccess();

// Every command id this file answers.
const std::vector<int>& GridCommandIds();
std::optional<CommandState> GridCommandStateOf(const CScopeView& view, int command);
// Runs the command (Divide and Save open their dialogs); false for other commands.
bool RunGridCommand(CScopeView& view, int command);

// Whether a preset name can be taken: not an existing preset's name (exact match).
bool GridPresetNameFree(const QString& name, const std::vector<QString>& existing);

}  // namespace kestrix
