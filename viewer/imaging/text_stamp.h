#pragma once
// Text labels burnt into a picture (object numbers and measures at the objects'
// centres): the label is rendered, without antialiasing, in the program's menu
// font and written into the target by DibStampMask.
#include <QFont>
#include <QString>
#include <cstdint>
#include <optional>

#include "imaging/dib.h"

namespace kestrix {

// What stays the same while labels go into one picture. Empty (no font, no target)
// when it could not be set up; drawing with an empty stamp does nothing.
struct TextStamp {
  Dib* target = nullptr;
  std::optional<QFont> font;
};

// Clears the record, then takes the target and the menu font with antialiasing off;
// without a running Qt application the record stays empty.
TextStamp& TextStampInit(TextStamp& stamp, Dib& target);

// Writes `text` as one line centred on column x and stored row y (rows counted from
// the bottom of the picture), in `colour` (0x00BBGGRR) or XORed with white; clipped
// at the picture's edges. An empty text or an empty stamp does nothing.
void TextStampDraw(const TextStamp& stamp, const QString& text, int x, int y, uint32_t colour,
                   bool xorMode);

}  // namespace kestrix
