// The marker records the program edits on its overlay pages, kept in the engine's
// settings group beside the capture-with-marker switch.
//
// Ownership: the records live here under their own lock; marker_init loads them for
// its owner and marker_fini forgets them (marker.cpp calls both, holding its own lock:
// that lock is taken before this one, never after).
#pragma once

#include "overlay_marker.h"
#include "settings_group.h"

namespace vgrab {

void LoadMarkerRecords(const SettingsOwner& owner);
void ForgetMarkerRecords();

// The records a fresh settings file gives: a red cross, and a text block in the top
// left corner with the scale bar shown in yellow, dates in green, clarity in blue.
VgrabMarkerGeo DefaultGeo();
VgrabMarkerTxt DefaultTxt();

}  // namespace vgrab
