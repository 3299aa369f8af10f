#pragma once
// Program-wide objects that exist before the application object starts up. main()
// makes the one ViewerGlobals before it creates the application's windows and
// destroys it after them; everything here belongs to the user-interface thread.
#include <QBrush>
#include <QEvent>
#include <QPen>
#include <QString>
#include <array>
#include <map>

#include "colorref.h"

// Glyph of an axis label of the 3D surface view.
struct AxisGlyph {
  int texture;
  int width;
  int height;
  int bearingX;
  int bearingY;
  int advance;  // 1/64 pixel
};

// Layout values of the folder browser, in pixels.
struct BrowserLayout {
  int ThumbSize = 96;
  int ThumbMargin = 8;
  int ThumbCaptionHeight = 24;
  int ListIconSize = 32;
  int ListMargin = 6;
  int ListTextWidth = 144;
  int ListGap = 8;

  int ThumbCellWidth() const { return ThumbSize + 2 * ThumbMargin; }
  int ThumbCellHeight() const { return ThumbCaptionHeight + 2 * ThumbMargin + ThumbSize; }
  int ListRowHeight() const { return ListIconSize + 2 * ListMargin; }
  int ListRowWidth() const { return ListTextWidth + 2 * ListMargin + ListGap; }

  // The seven base values scaled by MulDiv(value, dpiY, 96); derived ones follow.
  BrowserLayout ScaledTo(int dpiY) const;
};

// The event type registered for `name`; the same name gives the same type for the
// whole run, different names different types.
QEvent::Type RegisteredEventType(const char* name);

class ViewerGlobals {
 public:
  ViewerGlobals();
  ~ViewerGlobals();
  ViewerGlobals(const ViewerGlobals&) = delete;
  ViewerGlobals& operator=(const ViewerGlobals&) = delete;

  const QBrush WhiteBrush{ToQColor(0xFFFFFF)};
  const QBrush RedBrush{ToQColor(0x0000FF)};
  const QBrush GreenBrush{ToQColor(0x00FF00)};
  const QBrush BlueBrush{ToQColor(0xFF0000)};
  // Width 0: cosmetic, one pixel at any scale.
  const QPen BlackPen{ToQColor(0x000000), 0};
  const QPen RedPen{ToQColor(0x0000FF), 0};
  const QPen GreenPen{ToQColor(0x00FF00), 0};
  const QPen BluePen{ToQColor(0xFF0000), 0};
  const QPen GreyPen{ToQColor(0x808080), 0};

  // Posted by a property's "..." button to the property grid.
  const QEvent::Type MsgPropertyEditDlg;
  const QEvent::Type MsgPropertyEditName;

  const std::map<char, AxisGlyph> AxisGlyphs;
  BrowserLayout Browser;
  // Command id -> translated tooltip; the first registration of a command wins.
  std::map<unsigned, QString> ToolbarTooltips;
};

// The one instance; only valid while it lives.
ViewerGlobals& Globals();
bool HaveGlobals();

// Tenths of a degree shown for the alignment slider's position.
constexpr int AlignSliderTenths(int position) {
  return position <= 101 ? (9 * position + 91) / 100 : (9 * position - 809) / 10;
}
