#pragma once
// The Edit menu's Cut, Copy, Paste and Delete on an image view: the layer's
// measurement objects when the view has a current layer, else the picture
// (Copy), a new layer for pasted objects, and a SER file's current frame.

#include <optional>

#include "view/area_edit.h"

namespace kestrix {

class CScopeView;

inline constexpr int kCmdCut = 57635;
inline constexpr int kCmdCopy = 57634;
inline constexpr int kCmdPaste = 57637;
inline constexpr int kCmdDelete = 30231;

// The part of the picture a selection copies: each coordinate rounded half up.
struct CopyRegion {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const CopyRegion&, const CopyRegion&) = default;
};
CopyRegion SelectionCopyRegion(const AreaRect& selection);

// Whether an Edit command is enabled in `view`; nothing for other commands.
std::optional<bool> EditCommandEnabled(const CScopeView& view, int command);
// Runs an Edit command (`shiftHeld`: the objects are removed without asking);
// false for other commands.
bool RunEditCommand(CScopeView& view, int command, bool shiftHeld);

}  // namespace kestrix
