// Room for docking panes as they are shown. A pane that starts hidden is given, when it
// first appears, only what its content asks for, and content still waiting for its
// owner asks for nothing: the pane would open as a bare title bar, its title cut off
// by its neighbour. A docked pane shown with less room than that gets its default size;
// one that has room (from the user, or from a restored layout) keeps what it has.
#pragma once

#include <QSize>

class QDockWidget;
class QMainWindow;

namespace kestrix {

// The rectangle docking panes are created with, in pixels at 96 DPI.
inline constexpr QSize kPaneDefaultSize{300, 640};

// Watches `pane` of `frame` from now on. The pane's object name stays free for its id.
void KeepRoomForPane(QMainWindow* frame, QDockWidget* pane);

}  // namespace kestrix
