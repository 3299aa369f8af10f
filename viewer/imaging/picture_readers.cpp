/*
 * Reads a picture from a byte source by examining its first bytes and choosing the matching
 * reader: plain bitmap, embedded JPEG or bzip2-packed bitmap. Exceptions of the bitmap readers are
 * caught here and become an empty Dib.
 */
#include "imaging/picture_readers.h"

#include "imaging/bitmap_part.h"
#include "rastio/image_info.h"
#include "rastio/rastio.h"

#include <fcntl.h>

#include <cstring>
#include <vector>

namespace kestrix {

std::unique_ptr<FdByteSource> OpenForReading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<FdByteSource>(fd, false);
}

Dib ReadPackedBmp(ByteSource& source, uint64_t offset) {
  try {
    SourceCursor raw(source, offset);
    tft::Bzip2Source unpacked(raw);
    return ReadBitmapPartWithin(unpacked, SizeField::Ignored);
  } catch (const std::exception&) {
    return {};
  }
}

Dib ReadEmbeddedJpeg(ByteSource& source, uint64_t offset, uint32_t length, uint8_t openOption) {
  const std::optional<uint64_t> size = source.Size();
  // The offset is compared first so that the subtraction cannot wrap, and no sum is formed that
  // could overflow: with size 100 and offset 90, length 10 passes and 11 is refused.
  if (length == 0 || !size || offset > *size || length > *size - offset) return {};
  std::vector<uint8_t> jpeg;
  try {
    jpeg.resize(length);
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (!source.ReadExactly(offset, jpeg.data(), jpeg.size())) return {};
  ImageInfo info;
  std::memset(&info, 0, sizeof info);
  info.formatOptions[10] = openOption;
  return Dib::adopt(Rastio_OpenMemory(jpeg.data(), jpeg.size(), &info));
}

Dib ReadDibFile(ByteSource& source) {
  uint8_t lead[tft::kLeadSize];
  if (!source.ReadExactly(0, lead, sizeof lead)) return {};
  switch (tft::DetectForm(rastio::ByteView(lead, sizeof lead))) {
    case tft::Form::Plain:
      try {
        SourceCursor cursor(source, 0);
        return ReadBitmapPartWithin(cursor, SizeField::Ignored);
      } catch (const std::exception&) {
        return {};
      }
    case tft::Form::Jpeg: {
      uint32_t p;
      // Bytes 10 to 13 of the lead hold the JPEG's length, and the JPEG follows the lead directly;
      // memcpy avoids an unaligned read.
      std::memcpy(&p, lead + 10, 4);
      return ReadEmbeddedJpeg(source, tft::kLeadSize, p, 1);
    }
    case tft::Form::Packed:
      break;
  }
  // The whole file is one bzip2 stream here, so unpacking starts at byte 0, lead included.
  return ReadPackedBmp(source, 0);
}

Dib ReadDibFile(const std::string& path) {
  const auto source = OpenForReading(path);
  return source ? ReadDibFile(*source) : Dib{};
}

}  // namespace kestrix
