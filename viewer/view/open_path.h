#pragma once
// Which reader a path goes to, and the window title a path gives. Plain
// functions over the path text; the view does the reading.

#include <QString>

#include <cstdint>

#include "imaging/dib.h"
#include "imaging/edition.h"

namespace kestrix {

enum class PathReader {
  kSer,     // astronomy edition, "*.ser"
  kFits,    // astronomy edition, "*.fit" and "*.fits" (falls back to the image-file library)
  kTft,     // standard edition, "*.tft"
  kRastio,  // everything else, and every URL
};

PathReader ChooseReader(const QString& path, Edition edition, bool isUrl);

// The name a window shows for a path: the part after the last '/'. A URL is
// unescaped first and cut at its last '?'. At most 260 UTF-16 units.
QString TitleOfPath(const QString& path, bool isUrl);

// Takes a picture block of the image-file library (a malloc block). Its size
// comes from the bit count (2, 16 or 256 colours) in 64 bits, never from the
// header's colours-used count; a layout the viewer does not know, or a picture
// above `budget` bytes, is freed and the result is empty.
Dib TakeLibraryPicture(void* block, uint64_t budget);

// The next automatic name of an untitled picture: "0001", "0002", ... for the
// whole process.
QString NextAutoName(uint32_t* number = nullptr);

}  // namespace kestrix
