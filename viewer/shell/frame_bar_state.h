// The main frame's part of the bar state: the shortcuts of its command actions (and
// the main toolbar's buttons when the frame has a MainToolbar), read as a BarLayout
// and put back from one. Stored and removed by bar_state's rules.
#pragma once
#include "bar_state.h"

class QWidget;

namespace kestrix {

// Every command action below `frame` (objectName = its id) with its shortcuts, sorted
// by id; several keys of one command are kept as one portable list text.
BarLayout FrameBarLayout(const QWidget* frame);

// Whether `frame` has a command action with this id.
bool FrameHasCommand(const QWidget* frame, int id);

// Puts `wanted`'s shortcuts on the frame's actions: a command of `loaded` that
// `wanted` does not list loses its keys.
void ApplyFrameShortcuts(QWidget* frame, const BarLayout& loaded, const BarLayout& wanted);

// The shortcuts as above, and `wanted`'s button order on the frame's MainToolbar when
// it differs from `loaded`'s.
void ApplyFrameBarLayout(QWidget* frame, const BarLayout& loaded, const BarLayout& wanted);

}  // namespace kestrix
