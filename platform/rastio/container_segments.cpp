/*
 * Reads picture sizes from PNG, JPEG and WebP headers and finds or inserts PNG chunks and JPEG
 * application segments, without decoding pixels. ForEachPngChunk and ForEachJpegSegment do the
 * bounds checking and hand each part to a callback, which returns false to stop the walk. The find
 * functions return views into the caller's bytes, which must outlive the result, while the insert
 * functions build a new buffer.
 */
#include "rastio/container_segments.h"

#include <zlib.h>

#include <cstring>

namespace rastio {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kJpegBlockSignature[5] = {'K', 'X', 'M', 'B', 0};
constexpr uint8_t kApp10 = 0xEA;

struct PngChunk {
  size_t at;  // start of the length field
  uint32_t length;
  std::string_view type;
  ByteView data;
};

// Calls `f` for each whole chunk; stops at IEND, at a truncated chunk or when f says so.
// False when it stopped at a chunk whose length runs past the end.
template <typename F>
bool ForEachPngChunk(ByteView png, F f) {
  size_t at = sizeof kPngSignature;
  // The size test comes first because png.size() - 12 would wrap round on a shorter input. Twelve
  // bytes are the length, type and CRC around the data; the CRC is not checked.
  while (png.size() >= 12 && at <= png.size() - 12) {
    const uint32_t length = ReadBe32(png.data() + at);
    // Compared by subtraction, which the loop condition keeps from wrapping, so a huge length
    // cannot overflow a sum.
    if (length > png.size() - at - 12) return false;
    const PngChunk c{at, length, std::string_view(reinterpret_cast<const char*>(png.data() + at + 4), 4),
                     png.subspan(at + 8, length)};
    if (!f(c) || c.type == "IEND") return true;
    at += 12 + size_t(length);
  }
  return true;
}

Bytes MakePngChunk(std::string_view type, ByteView data) {
  Bytes out;
  AppendBe32(out, uint32_t(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type and the data but not the length, and takes exactly four type bytes.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  // zlib takes the length as uInt: feed big chunks in pieces.
  for (size_t done = 0; done < data.size();) {
    const size_t n = std::min<size_t>(data.size() - done, 1u << 30);
    crc = crc32(crc, data.data() + done, uInt(n));
    done += n;
  }
  AppendBe32(out, uint32_t(crc));
  return out;
}

// Calls `f` with (marker, segment start, payload) for each marker segment before the
// scan data; stops at SOS, at a truncated segment or when f says so.
template <typename F>
void ForEachJpegSegment(ByteView jpeg, F f) {
  size_t at = 2;
  while (at + 4 <= jpeg.size()) {
    if (jpeg[at] != 0xFF) return;
    const uint8_t marker = jpeg[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // SOI, the restart markers and TEM stand alone, with no length field to read.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker: 00 10 means 16, so the payload is 14
    // bytes and the next segment starts 18 bytes on. Below 2, length - 2 would wrap.
    const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    if (length < 2 || length > jpeg.size() - at - 2) return;
    if (!f(marker, at, jpeg.subspan(at + 4, length - 2)) || marker == 0xDA) return;
    at += 2 + length;
  }
}

}  // namespace

bool LooksLikePng(ByteView file) {
  return file.size() >= 8 && std::memcmp(file.data(), kPngSignature, 8) == 0;
}
bool LooksLikeJpeg(ByteView file) { return file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF; }
bool LooksLikeWebp(ByteView file) {
  return file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 && std::memcmp(file.data() + 8, "WEBP", 4) == 0;
}

std::optional<PictureSize> PngSize(ByteView png) {
  // IHDR has to be the first chunk: 8 signature bytes and 4 length bytes put its type at 12, the
  // width at 16 and the height at 20.
  if (!LooksLikePng(png) || png.size() < 24 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) return std::nullopt;
  return PictureSize{ReadBe32(png.data() + 16), ReadBe32(png.data() + 20)};
}

std::optional<PictureSize> JpegSize(ByteView jpeg) {
  std::optional<PictureSize> size;
  if (!LooksLikeJpeg(jpeg)) return size;
  ForEachJpegSegment(jpeg, [&](uint8_t marker, size_t, ByteView data) {
    // C4, C8 and CC lie within the range of the frame headers but are none themselves.
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof && data.size() >= 5) {
      // The payload starts with precision, height, width: 08 01 E0 02 80 gives 640 x 480.
      size = PictureSize{int64_t(data[3]) << 8 | data[4], int64_t(data[1]) << 8 | data[2]};
      return false;
    }
    return true;
  });
  return size;
}

int JpegComponents(ByteView jpeg) {
  int components = 0;
  if (!LooksLikeJpeg(jpeg)) return components;
  ForEachJpegSegment(jpeg, [&](uint8_t marker, size_t, ByteView data) {
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof && data.size() >= 6) {
      components = data[5];
      return false;
    }
    return true;
  });
  return components;
}

std::optional<PictureSize> WebpSize(ByteView webp) {
  // Thirty bytes reach the last one read below, c[17] at file offset 29.
  if (!LooksLikeWebp(webp) || webp.size() < 30) return std::nullopt;
  const uint8_t* c = webp.data() + 12;
  if (std::memcmp(c, "VP8 ", 4) == 0) {
    // The upper two bits of each field are a scaling hint and not part of the size.
    return PictureSize{ReadLe16(c + 14) & 0x3FFF, ReadLe16(c + 16) & 0x3FFF};
  }
  if (std::memcmp(c, "VP8L", 4) == 0) {
    // After the signature byte at c + 8 come width - 1 and height - 1 in 14 bits each: 640 x 480
    // is stored as 639 | 479 << 14.
    const uint32_t bits = ReadLe32(c + 9);
    return PictureSize{int64_t(bits & 0x3FFF) + 1, int64_t((bits >> 14) & 0x3FFF) + 1};
  }
  if (std::memcmp(c, "VP8X", 4) == 0) {
    const uint32_t w = uint32_t(c[12]) | uint32_t(c[13]) << 8 | uint32_t(c[14]) << 16;
    const uint32_t h = uint32_t(c[15]) | uint32_t(c[16]) << 8 | uint32_t(c[17]) << 16;
    return PictureSize{int64_t(w) + 1, int64_t(h) + 1};
  }
  return std::nullopt;
}

bool JpegIsComplete(ByteView jpeg) {
  size_t scanAt = 0;
  ForEachJpegSegment(jpeg, [&](uint8_t marker, size_t at, ByteView data) {
    // The walk ends at the first SOS, so this is where its entropy-coded data starts; 0 means no
    // scan was reached.
    if (marker == 0xDA) scanAt = at + 4 + data.size();
    return true;
  });
  if (scanAt == 0) return false;
  // Entropy-coded data stuffs every 0xFF byte, so FF D9 there can only be the EOI.
  for (size_t i = jpeg.size(); i-- > scanAt + 1;) {
    if (jpeg[i - 1] == 0xFF && jpeg[i] == 0xD9) return true;
  }
  return false;
}

bool PngChunkOverruns(ByteView png) {
  return LooksLikePng(png) && !ForEachPngChunk(png, [](const PngChunk&) { return true; });
}

std::optional<ByteView> FindPngChunk(ByteView png, std::string_view type) {
  std::optional<ByteView> found;
  if (!LooksLikePng(png)) return found;
  ForEachPngChunk(png, [&](const PngChunk& c) {
    if (c.type == type) found = c.data;
    return !found;
  });
  return found;
}

Bytes InsertPngChunk(ByteView png, std::string_view type, ByteView data, bool afterHeader) {
  // 0 stands for "not found", as a real position lies behind the 8-byte signature. With a 13-byte
  // IHDR a chunk after the header goes in at 8 + 12 + 13 = 33. Chunks of the same type already
  // there stay.
  size_t insertAt = 0;
  ForEachPngChunk(png, [&](const PngChunk& c) {
    if ((afterHeader && c.type == "IHDR")) {
      insertAt = c.at + 12 + c.length;
      return false;
    }
    if (!afterHeader && c.type == "IEND") insertAt = c.at;
    return true;
  });
  if (insertAt == 0) Fail("The encoded PNG stream is malformed.");
  const Bytes chunk = MakePngChunk(type, data);
  Bytes out;
  out.reserve(png.size() + chunk.size());
  out.insert(out.end(), png.begin(), png.begin() + ptrdiff_t(insertAt));
  out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), png.begin() + ptrdiff_t(insertAt), png.end());
  return out;
}

std::optional<ByteView> FindJpegBlock(ByteView jpeg) {
  std::optional<ByteView> found;
  if (!LooksLikeJpeg(jpeg)) return found;
  ForEachJpegSegment(jpeg, [&](uint8_t marker, size_t, ByteView data) {
    if (marker == kApp10 && data.size() >= sizeof kJpegBlockSignature &&
        std::memcmp(data.data(), kJpegBlockSignature, sizeof kJpegBlockSignature) == 0) {
      // An empty block still gives a value, an empty view, unlike a file that has no block.
      found = data.subspan(sizeof kJpegBlockSignature);
    }
    return !found;
  });
  return found;
}

Bytes InsertJpegBlock(ByteView jpeg, ByteView block) {
  if (block.size() > kMaxJpegBlock) {
    Fail("The measurement data (" + std::to_string(block.size()) + " bytes) is larger than a JPEG file can carry (" +
         std::to_string(kMaxJpegBlock) + " bytes); save as PNG, TIFF or TFT instead.");
  }
  if (!LooksLikeJpeg(jpeg)) Fail("The encoded JPEG stream is malformed.");
  size_t insertAt = 2;
  ForEachJpegSegment(jpeg, [&](uint8_t marker, size_t at, ByteView data) {
    // Goes behind the leading run of APP0 to APP15, so a JFIF or EXIF segment keeps its place
    // after SOI; with none, the block goes in at 2.
    if (marker < 0xE0 || marker > 0xEF) return false;
    insertAt = at + 4 + data.size();
    return true;
  });
  // Has to fit the two length bytes below, which leaves at most 65535 - 7 = 65528 bytes for the
  // block. A 100-byte block gives 107 and makes the file 109 bytes longer.
  const size_t length = 2 + sizeof kJpegBlockSignature + block.size();
  Bytes out;
  out.reserve(jpeg.size() + length + 2);
  out.insert(out.end(), jpeg.begin(), jpeg.begin() + ptrdiff_t(insertAt));
  out.push_back(0xFF);
  out.push_back(kApp10);
  out.push_back(uint8_t(length >> 8));
  out.push_back(uint8_t(length));
  out.insert(out.end(), kJpegBlockSignature, kJpegBlockSignature + sizeof kJpegBlockSignature);
  out.insert(out.end(), block.begin(), block.end());
  out.insert(out.end(), jpeg.begin() + ptrdiff_t(insertAt), jpeg.end());
  return out;
}

}  // namespace rastio
