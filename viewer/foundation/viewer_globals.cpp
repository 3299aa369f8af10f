/*
 * Keeps the pointer behind Globals() and fills the tables of ViewerGlobals. The constructor
 * registers two event types, builds the glyph map and then publishes the object in g_globals; the
 * destructor clears the pointer, after which HaveGlobals() is false. The event-type table is a
 * function static, so it outlasts the instance.
 */
#include "viewer_globals.h"

#include <QHash>
#include <QByteArray>
#include <cassert>

#include "screen_dpi.h"

namespace {

ViewerGlobals* g_globals = nullptr;

struct AxisGlyphRow {
  char character;
  AxisGlyph glyph;
};

// Values follow the field order of AxisGlyph; the last, 1152, is an advance of 18 pixels.
constexpr std::array<AxisGlyphRow, 13> kAxisGlyphs = {{
    {'0', {1, 15, 33, 1, 32, 1152}},  {'1', {2, 5, 32, 6, 32, 1152}},   {'2', {3, 14, 32, 1, 32, 1152}},
    {'3', {4, 13, 33, 2, 32, 1152}},  {'4', {5, 15, 32, 1, 32, 1152}},  {'5', {6, 13, 33, 2, 32, 1152}},
    {'6', {7, 14, 33, 2, 32, 1152}},  {'7', {8, 14, 33, 2, 32, 1152}},  {'8', {9, 15, 33, 1, 32, 1152}},
    {'9', {10, 14, 32, 2, 32, 1152}}, {'X', {11, 17, 32, 0, 32, 1088}}, {'Y', {12, 15, 32, 0, 32, 960}},
    {'Z', {13, 14, 32, 0, 32, 896}},
}};

std::map<char, AxisGlyph> MakeAxisGlyphs() {
  std::map<char, AxisGlyph> glyphs;
  for (const AxisGlyphRow& row : kAxisGlyphs) glyphs.emplace(row.character, row.glyph);
  return glyphs;
}

}  // namespace

QEvent::Type RegisteredEventType(const char* name) {
  // Qt registers by number only; the name table keeps one type per name.
  static QHash<QByteArray, QEvent::Type> types;
  // Keyed by the characters, not the pointer, so equal names from different places share one type.
  const QByteArray key(name);
  const auto it = types.constFind(key);
  if (it != types.constEnd()) return *it;
  const auto type = QEvent::Type(QEvent::registerEventType());
  types.insert(key, type);
  return type;
}

BrowserLayout BrowserLayout::ScaledTo(int dpiY) const {
  BrowserLayout s;
  // Pairs each field of the result with this object's value, which stays unchanged. At 144 dpi
  // ThumbSize 96 becomes 144 and ThumbMargin 8 becomes 12, so ThumbCellWidth() gives 168. Call it
  // on the 96-dpi values, since scaling a scaled layout compounds.
  for (auto [out, in] : {std::pair{&s.ThumbSize, ThumbSize}, {&s.ThumbMargin, ThumbMargin},
                         {&s.ThumbCaptionHeight, ThumbCaptionHeight}, {&s.ListIconSize, ListIconSize},
                         {&s.ListMargin, ListMargin}, {&s.ListTextWidth, ListTextWidth}, {&s.ListGap, ListGap}}) {
    *out = MulDiv(in, dpiY, 96);
  }
  return s;
}

ViewerGlobals::ViewerGlobals()
    : MsgPropertyEditDlg(RegisteredEventType("MSG_PROPERTY_EDITDLG")),
      MsgPropertyEditName(RegisteredEventType("MSG_PROPERTY_EDITNAME")),
      AxisGlyphs(MakeAxisGlyphs()) {
  assert(!g_globals && "one ViewerGlobals per run");
  g_globals = this;
}

ViewerGlobals::~ViewerGlobals() { g_globals = nullptr; }

ViewerGlobals& Globals() {
  assert(g_globals && "ViewerGlobals is made by main before any window");
  return *g_globals;
}

bool HaveGlobals() { return g_globals != nullptr; }
