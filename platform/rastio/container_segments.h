// Private data inside PNG and JPEG byte streams: the walkers that find, add and size
// chunks and segments without decoding the picture. Every length read from the stream
// is checked against the bytes present.
#pragma once

#include "rastio/dib_block.h"

#include <optional>
#include <string_view>

namespace rastio {

struct PictureSize {
  int64_t width = 0;
  int64_t height = 0;
};

bool LooksLikePng(ByteView file);
bool LooksLikeJpeg(ByteView file);
bool LooksLikeWebp(ByteView file);

// Picture sizes from the headers, so a decoder is never started on a picture above the
// pixel limit; nullopt when the header is missing or truncated.
std::optional<PictureSize> PngSize(ByteView png);
std::optional<PictureSize> JpegSize(ByteView jpeg);
std::optional<PictureSize> WebpSize(ByteView webp);
// Colour components of a JPEG's frame header (1 grey, 3 colour, 4 CMYK); 0 when unknown.
int JpegComponents(ByteView jpeg);

// True when the JPEG's scan data ends with the EOI marker: libjpeg decodes a truncated
// file into a picture padded with grey, which must not pass for the real one.
bool JpegIsComplete(ByteView jpeg);

// True when a chunk before IEND claims more bytes than the file holds. libpng allocates a
// text chunk's claimed length before reading it, so such a file is refused up front.
bool PngChunkOverruns(ByteView png);

// The data of the first chunk of `type` before IDAT data ends (or anywhere, for the
// private block chunk), or nullopt.
std::optional<ByteView> FindPngChunk(ByteView png, std::string_view type);
// A copy of `png` with a chunk added right after IHDR (`afterHeader`) or before IEND.
Bytes InsertPngChunk(ByteView png, std::string_view type, ByteView data, bool afterHeader);

// The measurement block of a JPEG (APP10 segment with the "KXMB\0" signature).
std::optional<ByteView> FindJpegBlock(ByteView jpeg);
// A copy of `jpeg` with the block in one APP10 segment after the leading APPn segments.
// Blocks above kMaxJpegBlock bytes do not fit one segment and are refused.
inline constexpr size_t kMaxJpegBlock = 65000;
Bytes InsertJpegBlock(ByteView jpeg, ByteView block);

// PNG chunk type of the measurement block: ancillary, private, safe to copy.
inline constexpr std::string_view kPngBlockChunk = "kxMb";

}  // namespace rastio
