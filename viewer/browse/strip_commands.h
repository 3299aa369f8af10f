// The thumbnail strip's commands on the selected pictures: closing their windows,
// copying a path, and comparing them side by side. User-interface thread only.
#pragma once

#include <optional>
#include <vector>

#include "browse/compare_view.h"

namespace kestrix {

class CMainFrame;
class CThumbnailView;

inline constexpr int kStripCmdClose = 31512;
inline constexpr int kStripCmdCloseOthers = 31513;
inline constexpr int kStripCmdDelete = 30231;
inline constexpr int kStripCmdCopyFullPath = 31098;
inline constexpr int kStripCmdCompare = 31625;

// The selected cells as comparison panes, in display order: all of one size (a live
// cell counts with the live picture's size, and only while no comparison window shows
// the live picture), two or four of them; nullopt otherwise.
std::optional<std::vector<ComparePane>> CollectCompareViews(const CThumbnailView& strip);

// Whether a strip command is enabled; nullopt for commands that are not the strip's.
std::optional<bool> StripCommandEnabled(const CThumbnailView& strip, int command);
// Runs an enabled strip command; false for commands that are not the strip's.
// `main` (may be null) makes the comparison frame and closes tabbed windows.
bool RunStripCommand(CThumbnailView& strip, CMainFrame* main, int command);

}  // namespace kestrix
