/*
 * Holds the table of looks and the number of the one in use, and switches the application between
 * them. SelectUIStyle is the single place that changes the number; SetUIStyle and LoadUIStyle add
 * writing to and reading from the profile around it. The colour getters look up the current row at
 * each call, so callers have to ask again after a switch. Style numbers pass through ClampUIStyle
 * before they index the table.
 */
#include "visual_style.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <algorithm>
#include <array>

#include "profile_store.h"
#include "themed_proxy_style.h"
#include "visual_manager_dialog.h"

namespace {

// Colours of one look. Styles 3-6 give the theme colours from their scheme
// (schemeText, schemeBack); the others from the palette's window colours.
struct StyleRow {
  const char* name;
  // Colours for the palette roles, used by UIStylePalette for scheme and other rows alike.
  COLORREF window, windowText, base, text, button, buttonText, highlight, highlightedText;
  // Decides which pair the theme getters answer: the scheme colours when true, window and
  // windowText when false.
  bool scheme;
  COLORREF schemeText, schemeBack;
};

// Dark look: texts in near white on a near-black background, faces RGB(16, 16, 16).
constexpr COLORREF kDarkText = RGB(235, 235, 235);
// Serves as both window and scheme background of the dark row, so themed painting and palette give
// the same background.
constexpr COLORREF kDarkBack = RGB(37, 37, 38);

// The position in the array is the style number stored in the profile, so reordering rows would
// change what users have saved. The dark row must stay at index kDarkUIStyle, and a new row also
// needs a higher limit in ClampUIStyle.
constexpr std::array<StyleRow, 11> kStyles = {{
    {"Classic", RGB(240, 240, 240), RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(240, 240, 240),
     RGB(0, 0, 0), RGB(0, 120, 215), RGB(255, 255, 255), false, 0, 0},
    {"Light", RGB(245, 246, 247), RGB(30, 30, 30), RGB(255, 255, 255), RGB(30, 30, 30), RGB(236, 238, 241),
     RGB(30, 30, 30), RGB(51, 153, 255), RGB(255, 255, 255), false, 0, 0},
    {"Flat", RGB(238, 238, 242), RGB(20, 20, 20), RGB(255, 255, 255), RGB(20, 20, 20), RGB(238, 238, 242),
     RGB(20, 20, 20), RGB(0, 122, 204), RGB(255, 255, 255), false, 0, 0},
    {"Blue", RGB(214, 226, 242), RGB(21, 66, 139), RGB(255, 255, 255), RGB(0, 0, 0), RGB(201, 217, 239),
     RGB(21, 66, 139), RGB(51, 102, 204), RGB(255, 255, 255), true, RGB(21, 66, 139), RGB(214, 226, 242)},
    {"Dark", kDarkBack, kDarkText, RGB(24, 24, 24), kDarkText, RGB(16, 16, 16), kDarkText, RGB(0, 90, 158),
     RGB(255, 255, 255), true, kDarkText, kDarkBack},
    {"Aqua", RGB(220, 234, 236), RGB(22, 74, 86), RGB(255, 255, 255), RGB(0, 0, 0), RGB(205, 226, 230),
     RGB(22, 74, 86), RGB(40, 140, 160), RGB(255, 255, 255), true, RGB(22, 74, 86), RGB(220, 234, 236)},
    {"Silver", RGB(233, 235, 238), RGB(60, 60, 70), RGB(255, 255, 255), RGB(0, 0, 0), RGB(221, 224, 229),
     RGB(60, 60, 70), RGB(110, 120, 140), RGB(255, 255, 255), true, RGB(60, 60, 70), RGB(233, 235, 238)},
    {"Flat Grey", RGB(228, 228, 228), RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(228, 228, 228),
     RGB(0, 0, 0), RGB(96, 96, 96), RGB(255, 255, 255), false, 0, 0},
    {"Soft", RGB(235, 240, 248), RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(225, 232, 245),
     RGB(0, 0, 0), RGB(49, 106, 197), RGB(255, 255, 255), false, 0, 0},
    {"Plain", RGB(246, 246, 246), RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(240, 240, 240),
     RGB(0, 0, 0), RGB(182, 189, 210), RGB(0, 0, 0), false, 0, 0},
    {"Basic", RGB(212, 208, 200), RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(212, 208, 200),
     RGB(0, 0, 0), RGB(10, 36, 106), RGB(255, 255, 255), false, 0, 0},
}};

// Holds a clamped number at all times; 0 is in force before the first selection, though no palette
// has been installed by then.
int g_style = 0;

// Clamping here makes any number usable as an index: -3 gives row 0 and 42 gives row 10.
const StyleRow& Row(int style) { return kStyles[size_t(ClampUIStyle(style))]; }

}  // namespace

int ClampUIStyle(int style) { return std::clamp(style, 0, 10); }
int CurrentUIStyle() { return g_style; }
QString UIStyleName(int style) { return QString::fromLatin1(Row(style).name); }

QPalette UIStylePalette(int style) {
  const StyleRow& r = Row(style);
  // This constructor derives the shades for bevels and borders from the button and window colours;
  // the roles set below then replace the main ones.
  QPalette p(ToQColor(r.button), ToQColor(r.window));
  const std::pair<QPalette::ColorRole, COLORREF> roles[] = {
      {QPalette::Window, r.window},       {QPalette::WindowText, r.windowText},
      {QPalette::Base, r.base},           {QPalette::AlternateBase, r.window},
      {QPalette::Text, r.text},           {QPalette::Button, r.button},
      {QPalette::ButtonText, r.buttonText}, {QPalette::Highlight, r.highlight},
      {QPalette::HighlightedText, r.highlightedText}, {QPalette::ToolTipBase, r.base},
      {QPalette::ToolTipText, r.text},
  };
  // Active and inactive get the same colours, so a window does not change its look when it loses
  // the focus.
  for (auto [role, colour] : roles) {
    p.setColor(QPalette::Active, role, ToQColor(colour));
    p.setColor(QPalette::Inactive, role, ToQColor(colour));
  }
  const QColor grey(128, 128, 128);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, grey);
  p.setColor(QPalette::Disabled, QPalette::Window, ToQColor(r.window));
  p.setColor(QPalette::Disabled, QPalette::Button, ToQColor(r.button));
  // A disabled input field takes the window colour instead of the base colour, which makes it look
  // unavailable.
  p.setColor(QPalette::Disabled, QPalette::Base, ToQColor(r.window));
  return p;
}

int SelectUIStyle(int style) {
  // Must come first, because re-theming the dialogs below reads its colours through getters that
  // depend on this number.
  g_style = ClampUIStyle(style);
  // The proxy style is installed once and then kept, with the application as its owner; later
  // switches change just the palette and the dialogs.
  if (!qobject_cast<ThemedProxyStyle*>(QApplication::style()))
    QApplication::setStyle(new ThemedProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
  // Set before the dialogs are re-themed, so that buttons going back to the inherited look find
  // the new colours.
  QApplication::setPalette(UIStylePalette(g_style));
  CVisualManagerDialog::ReThemeOpenDialogs();
  return g_style;
}

int SetUIStyle(int style, ProfileStore& profile) {
  const int used = SelectUIStyle(style);
  // Stores the number after clamping: a request for 42 is written as 10.
  profile.WriteProfileInt("Settings", "UIStyle", used);
  return used;
}

// A stored number out of range is clamped for use, but the profile itself is left as it is.
int LoadUIStyle(const ProfileStore& profile) { return SelectUIStyle(profile.GetProfileInt("Settings", "UIStyle", 0)); }

bool IsSchemeStyle() { return Row(g_style).scheme; }
bool IsDarkStyle() { return g_style == kDarkUIStyle; }

COLORREF GetThemeTextColor() {
  const StyleRow& r = Row(g_style);
  return r.scheme ? r.schemeText : r.windowText;
}

COLORREF GetThemeBackColor() {
  const StyleRow& r = Row(g_style);
  return r.scheme ? r.schemeBack : r.window;
}

// The answer for "none" has its top byte set, so it cannot equal a colour made by RGB, which
// leaves that byte 0.
COLORREF GetDarkStyleTextColor() { return IsDarkStyle() ? Row(g_style).schemeText : 0xFFFFFFFFu; }
int GetDarkStyleCode() { return IsDarkStyle() ? 0 : -1; }

bool EnableWindowDarkAware(QWidget* widget, bool enable) {
  if (!widget) return false;
  // Read before the change, as the answer is the former state. Qt also reports a widget as
  // disabled when its parent is.
  const bool wasDisabled = !widget->isEnabled();
  widget->setEnabled(enable);
  if (IsDarkStyle()) widget->update();
  return wasDisabled;
}
