/*
 * Tells whether a picture has colour, by its depth or else by its palette, and copies an area to
 * the clipboard. The checks of a copy come before the one call that changes the clipboard, so a
 * refusal leaves it alone.
 */
#include "imaging/picture_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "imaging/dib_geometry.h"
#include "imaging/dib_mime.h"

namespace kestrix {

bool IsColorImage(const Dib* picture) {
  if (picture == nullptr || picture->empty()) return false;
  const int bits = picture->bitCount();
  if (bits == 24 || bits == 32 || DibIsDeepBitCount(bits)) return true;
  if (bits >= 9) return false;
  const uint16_t count = DibPaletteCount(*picture);
  // Other counts below 9 have no colour table this program reads: treated as colour.
  if (count == 0) return true;
  const RGBQUAD* colours = DibColours(*picture);
  for (uint16_t i = 0; i < count; ++i) {
    // One unequal channel settles it: blue 255, green 255, red 254 is coloured.
    if (colours[i].rgbRed != colours[i].rgbGreen || colours[i].rgbGreen != colours[i].rgbBlue) return true;
  }
  return false;
}

int CopyDibAreaToClipboard(const Dib* picture, int32_t left, int32_t top, int32_t width, int32_t height) {
  if (picture == nullptr || picture->empty()) return 0;
  const Dib area = DibCopyRegion(*picture, left, top, width, height);
  if (area.empty()) return 0;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return 0;
  // The clipboard takes ownership of the mime object.
  clipboard->setMimeData(DibToClipboardMime(area));
  return 1;
}

}  // namespace kestrix
