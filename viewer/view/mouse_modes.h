#pragma once
// The commands that choose a view's mouse mode and the program's measurement
// tool, with their enabled and checked states: the tool table, the toolbar's
// drop-down groups, and the mode and selection commands.

#include <optional>
#include <span>

namespace kestrix {

class CScopeView;

// A measurement tool command: its tool type and the text key of the type's name
// (null: no name of its own; `second`: the connection kind added to it).
struct ToolCommand {
  int command;
  int toolType;
  const char* textKey;
  const char* second;
};
std::span<const ToolCommand> ToolCommands();
// The tool command of `command`, or null.
const ToolCommand* FindToolCommand(int command);

// A toolbar drop-down group: its id and the tool types it stands for.
struct ToolGroup {
  int id;
  std::span<const int> toolTypes;
};
std::span<const ToolGroup> ToolGroups();

// Mode and selection commands.
inline constexpr int kCmdTrack = 30775;
inline constexpr int kCmdPipette = 31564;
inline constexpr int kCmdImageSelect = 30774;
inline constexpr int kCmdSelectAll = 30778;
inline constexpr int kCmdSelectNone = 30777;
inline constexpr int kCmdScaleBar = 31439;
inline constexpr int kCmdZTop = 30950;
inline constexpr int kCmdZBottom = 30951;
inline constexpr int kCmdZUp = 30952;
inline constexpr int kCmdZDown = 30953;

struct CommandState {
  bool enabled = false;
  bool checked = false;
  friend bool operator==(const CommandState&, const CommandState&) = default;
};

// The state of a mode, tool, group or selection command in `view`; nothing for
// other commands.
std::optional<CommandState> MouseModeCommandState(const CScopeView& view, int command);
// Whether `command` chooses a mode or tool, and so shows checked while it is current.
bool IsModeChoosingCommand(int command);
// Runs one of those commands; false for other commands.
bool RunMouseModeCommand(CScopeView& view, int command);

}  // namespace kestrix
