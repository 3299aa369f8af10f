// Re-skinning the main frame after the user-interface style changed: the panes that
// follow the style, the camera pane's device entries, the tab groups' button images
// and automatic colours. The frame runs it itself whenever the application's style or
// palette changes.
#pragma once

#include <QColor>
#include <QIcon>

class QWidget;

namespace kestrix {

class CMainFrame;
class TabGroupArea;

// A pane content or camera dialog that redraws itself in the current style's colours.
class StyleFollower {
 public:
  virtual ~StyleFollower() = default;
  virtual void RefreshColours() = 0;
};

enum class TabButton { kScrollLeft, kScrollRight, kClose };
// The image of a tab-group button, drawn in `colour`.
QIcon TabButtonIcon(TabButton button, const QColor& colour);

// White images under the dark style, black otherwise: the scroll buttons of every
// group and a close button of ours on every tab (it closes its tab like the bar's own).
void SetTabButtonImages(TabGroupArea* tabs, bool dark_style);

// The frame's re-skin: history and folders panes, the camera pane's entries and its
// style-following dialogs, tab button images, tab colours, then a full redraw.
void ApplyUiStyle(CMainFrame* frame);

// Runs ApplyUiStyle on the frame whenever the application's palette changes (every
// style choice sets it). Owned by the frame.
void FollowUiStyle(CMainFrame* frame);

}  // namespace kestrix
