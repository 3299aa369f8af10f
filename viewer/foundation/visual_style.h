#pragma once
// The eleven looks of the viewer (UI styles 0-10, profile value "Settings"
// "UIStyle"). Each is the Fusion style with a palette of its own, behind one
// proxy style that paints the themed controls; style 4 is the dark style.
#include <QString>

#include "colorref.h"

class ProfileStore;
class QPalette;
class QWidget;

inline constexpr int kDarkUIStyle = 4;

// Clamps to 0..10.
int ClampUIStyle(int style);
// The style in use (0 until one is selected).
int CurrentUIStyle();
// A neutral name for the style's menu entry.
QString UIStyleName(int style);
// The palette of a style.
QPalette UIStylePalette(int style);

// Selects the style (clamped): installs the themed proxy style and the style's
// palette, and re-themes the open CVisualManagerDialogs (sliders repainted).
// Answers the style number used.
int SelectUIStyle(int style);
// SelectUIStyle and store the number as "Settings" "UIStyle".
int SetUIStyle(int style, ProfileStore& profile);
// Selects the stored style (0 when none is stored).
int LoadUIStyle(const ProfileStore& profile);

// Styles 3-6 take the theme colours from their scheme.
bool IsSchemeStyle();
bool IsDarkStyle();

COLORREF GetThemeTextColor();
COLORREF GetThemeBackColor();
// The scheme's text colour under the dark style, otherwise 0xFFFFFFFF (none).
COLORREF GetDarkStyleTextColor();
// 0 under the dark style, -1 otherwise.
int GetDarkStyleCode();

// Enables or disables the widget; under the dark style it is repainted too.
// Answers true when the widget was disabled before, as EnableWindow does.
bool EnableWindowDarkAware(QWidget* widget, bool enable);
