// The icons of commands, docking panes and status panes: monochrome line drawings
// kept as SVG resources (":/svg/<number>.svg", the number being the command id or
// the icon resource number), painted in the palette's text colour at the moment
// they are drawn, so they read under the light and the dark styles alike and follow
// a style change without being loaded again.
#pragma once

#include <QIcon>

namespace kestrix {

// The icon drawn for a command id or icon resource number; a null icon when the
// program has no drawing for it.
QIcon ThemedIcon(int number);
bool HasThemedIcon(int number);

// The program's own icon (the idle status pane and the window).
inline constexpr int kProgramIcon = 101;

}  // namespace kestrix
