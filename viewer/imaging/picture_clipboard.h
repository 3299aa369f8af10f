#pragma once
// Small requests of the image view about its picture: whether it has colour,
// and copying an area of it to the clipboard.

#include <cstdint>

#include "imaging/dib.h"

namespace kestrix {

// True-colour and deep forms are colour; palette forms when an entry is not grey.
bool IsColorImage(const Dib* picture);

// Puts the area (top counted from the picture's top row) on the clipboard as a
// bitmap ("image/bmp" and an image). 1 on success; 0, with the clipboard left as
// it was, without a picture, for an area not inside it, or for a form other than
// 1, 4, 8 or 24 bits.
int CopyDibAreaToClipboard(const Dib* picture, int32_t left, int32_t top, int32_t width, int32_t height);

}  // namespace kestrix
