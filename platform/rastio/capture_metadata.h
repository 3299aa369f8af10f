// The capture fields of an ImageInfo as EXIF and XMP inside encoded files, through
// exiv2. Fields with a standard EXIF tag go there; the others, and the significant bits
// of a deep picture, go to XMP under our own namespace. Empty texts and zero numbers
// are not written.
#pragma once

#include "rastio/dib_block.h"
#include "rastio/image_info.h"

#include <string>
#include <string_view>

namespace rastio {

// A copy of the encoded file with the metadata of `info` (null: none) added; `imageId`
// is written when the record asks for the image id (see PixelRowsMd5). `significantBits`
// (0: none) is stored for deep pictures in formats without a place of their own for it.
// The bytes are moved through untouched when there is nothing to write.
Bytes WriteCaptureMetadata(Bytes encoded, const ImageInfo* info, std::string_view imageId, int significantBits);

// Formats whose files carry EXIF and XMP.
bool CarriesMetadata(uint32_t format);

struct ReadMetadataResult {
  int significantBits = 0;
};
// Reads the file's metadata into `info` (when not null) and our significant-bits
// property. Files without metadata, or with metadata exiv2 cannot parse, read as empty.
ReadMetadataResult ReadCaptureMetadata(ByteView file, ImageInfo* info);

// A complete XMP packet holding only the significant-bits property, for writers that
// embed XMP themselves (TIFF), so a deep picture without other metadata needs no exiv2
// pass over the whole file.
std::string SignificantBitsPacket(int significantBits);

// 32 lower-case hexadecimal digits of the MD5 of the bitmap's pixel rows.
std::string PixelRowsMd5(const BITMAPINFOHEADER* dib);

}  // namespace rastio
