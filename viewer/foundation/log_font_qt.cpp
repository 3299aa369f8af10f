/*
 * Converts between LogFontW and QFont in both directions and computes the point size of a stored
 * height. Both converters use the face name helpers, which translate between the fixed array and
 * QString. A round trip turns a positive height into a negative one: 16 becomes 16 pixels and
 * comes back as -16.
 */
#include "log_font_qt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr int kFaceUnits = 31;  // the 32nd holds the terminator
}

QString LogFontFaceName(const LogFontW& font) {
  // The bound lets a name that fills the array without a terminator be read in full.
  size_t n = 0;
  while (n < std::size(font.lfFaceName) && font.lfFaceName[n] != 0) ++n;
  return QStringView(font.lfFaceName, qsizetype(n)).toString();  // raw units, no byte-order mark
}

void SetLogFontFaceName(LogFontW& font, const QString& face) {
  qsizetype n = std::min<qsizetype>(face.size(), kFaceUnits);
  // With a high surrogate as the 31st unit of a longer name, 30 units are kept.
  if (n > 0 && n < face.size() && face[n - 1].isHighSurrogate()) --n;
  // Clearing the whole array supplies the terminator and removes what is left of a longer earlier
  // name.
  std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
  for (qsizetype i = 0; i < n; ++i) font.lfFaceName[i] = face[i].unicode();
}

QFont FontFromLogFont(const LogFontW& logFont) {
  QFont font(LogFontFaceName(logFont));
  if (logFont.lfHeight != 0) font.setPixelSize(std::max(1, std::abs(logFont.lfHeight)));
  if (logFont.lfWeight > 0) font.setWeight(QFont::Weight(std::clamp(int(logFont.lfWeight), 1, 1000)));
  font.setItalic(logFont.lfItalic != 0);
  font.setUnderline(logFont.lfUnderline != 0);
  font.setStrikeOut(logFont.lfStrikeOut != 0);
  font.setFixedPitch((logFont.lfPitchAndFamily & 0x3) == kFixedPitch);
  return font;
}

LogFontW LogFontFromFont(const QFont& font, int dpiY, const LogFontW& base) {
  LogFontW out = base;
  int pixels = font.pixelSize();
  // A font sized in points has no pixel size; 12 points at 96 DPI become 16 pixels, stored as -16.
  if (pixels <= 0 && font.pointSizeF() > 0) pixels = int(std::lround(font.pointSizeF() * dpiY / 72.0));
  out.lfHeight = pixels > 0 ? -pixels : 0;
  out.lfWeight = int32_t(font.weight());
  out.lfItalic = font.italic() ? 1 : 0;
  out.lfUnderline = font.underline() ? 1 : 0;
  out.lfStrikeOut = font.strikeOut() ? 1 : 0;
  out.lfCharSet = kDefaultCharSet;
  // The low two bits hold the pitch and are replaced; the others stay as in `base`.
  out.lfPitchAndFamily = uint8_t((base.lfPitchAndFamily & ~0x3) | (font.fixedPitch() ? kFixedPitch : 0));
  SetLogFontFaceName(out, font.family());
  return out;
}

int LogFontPointSize(const LogFontW& font, int dpiY) {
  if (font.lfHeight == 0 || dpiY <= 0) return 0;
  return int(std::lround(std::abs(double(font.lfHeight)) * 72.0 / dpiY));
}
