#pragma once
// Pictures of TFT and bitmap files without their measurements (previews, thumbnails),
// and the two pieces the TFT readers share: the bzip2-packed bitmap and the embedded
// JPEG. Every failure gives an empty Dib; nothing is shown.

#include "imaging/byte_source.h"
#include "imaging/dib.h"

#include <memory>
#include <string>

namespace kestrix {

// The picture of a TFT file of any form or of a plain bitmap file (1, 4, 8, 24 bits).
Dib ReadDibFile(const std::string& path);
Dib ReadDibFile(ByteSource& source);

// The bitmap of the bzip2 stream that starts at `offset`. The file size field of the
// bitmap header is not checked.
Dib ReadPackedBmp(ByteSource& source, uint64_t offset);

// The JPEG picture of `length` bytes at `offset`, decoded by Rastio from memory with the
// given open option (byte 10 of its metadata block). Length 0, or more bytes than the
// source holds there, gives an empty Dib before anything is allocated.
Dib ReadEmbeddedJpeg(ByteSource& source, uint64_t offset, uint32_t length, uint8_t openOption);

// Opens a file for reading; nullptr with errno set when it cannot be opened.
std::unique_ptr<FdByteSource> OpenForReading(const std::string& path);

}  // namespace kestrix
