// The browser in the program: the frame factory makes "CDbFrame" for the current
// database, and its two status panes go to the main frame's database layout.
#pragma once

namespace kestrix {
struct AppState;
}

// Adds the browser to the main frame's frame classes (nothing without a main frame).
void RegisterDbFrame(kestrix::AppState& state);
