#pragma once
// The Layer menu of an image view and its measurement data commands: new, remove,
// current, show/hide and rename layers, Merge to Image, Combine and Uncombine, the
// ".msm" export and import, and the custom measurement items that arm the
// measure-object tool. The layer container is reached through the view's hooks.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "view/mouse_modes.h"  // CommandState

class QWidget;

namespace kestrix {

class CScopeView;

inline constexpr int kCmdNewLayer = 30505;
inline constexpr int kCmdRemoveLayer = 31105;
inline constexpr int kCmdCurrentLayer = 31106;
inline constexpr int kCmdShowHideLayers = 31104;
inline constexpr int kCmdRenameLayer = 30503;
inline constexpr int kCmdMergeToImage = 31108;
inline constexpr int kCmdCombine = 31579;
inline constexpr int kCmdUncombine = 31580;
inline constexpr int kCmdExportMeasurements = 31588;
inline constexpr int kCmdImportMeasurements = 31587;
inline constexpr int kCmdCustomTool = 31620;
inline constexpr int kCmdFirstCustomMeasurement = 32000;
inline constexpr int kCmdLastCustomMeasurement = 32029;
// The tool type of the measure-object tool, which runs a custom measurement entry.
inline constexpr int kMeasureObjectTool = 44;

// Every command id this file answers.
const std::vector<int>& LayerCommandIds();
// The state of a layer command in `view`; nothing for other commands.
std::optional<CommandState> LayerCommandStateOf(const CScopeView& view, int command);
// Runs the command when it is enabled; false for other commands.
bool RunLayerCommand(CScopeView& view, int command);

// The ".msm" file the Import command opens: an open dialog by default (empty when
// cancelled); tests answer it here.
std::function<QString(QWidget* parent)>& ImportPathChooser();

}  // namespace kestrix
