#include "capture/raw_still_writer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <memory>

#include "rastio/atomic_file.h"
#include "rastio/dib_layout.h"
#include "imaging/image_info.h"

namespace kestrix {
namespace {

// Samples go out in blocks of about this many bytes: few system calls, a buffer that
// stays in the cache.
constexpr size_t kBlockBytes = size_t(4) << 20;

// The widths that write, per kind (bit n: n bytes). The dialog offers fewer; a
// layout stored by hand may hold any of these.
constexpr uint8_t kWritingWidths[kRawHeaderKinds] = {0x16, 0x16, 0x10, 0x16, 0x10, 0x16};

// One header field into `out`; answers the bytes written (0: the slot writes nothing).
size_t HeaderField(const RawHeaderEntry& slot, const BITMAPINFOHEADER& h, const ImageInfo& info, bool bigEndian,
                   uint8_t* out) {
  if (slot.kind >= kRawHeaderKinds || slot.bytes > 4 || ((kWritingWidths[slot.kind] >> slot.bytes) & 1) == 0) {
    return 0;
  }
  if (RawHeaderKind(slot.kind) == RawHeaderKind::Bayer) {
    // The format code is four characters: stored as it is, never swapped.
    std::memcpy(out, &h.biCompression, 4);
    return 4;
  }
  uint32_t value = 0;
  switch (RawHeaderKind(slot.kind)) {
    case RawHeaderKind::Width: value = uint32_t(h.biWidth); break;
    case RawHeaderKind::Height: value = uint32_t(h.biHeight); break;
    case RawHeaderKind::Bitdepth: value = h.biBitCount; break;
    case RawHeaderKind::ExpoTime: value = info.exposureNumerator; break;
    case RawHeaderKind::ExpoGain: value = info.gain; break;
    case RawHeaderKind::Bayer: break;
  }
  for (size_t i = 0; i < slot.bytes; ++i) {
    const size_t shift = 8 * (bigEndian ? slot.bytes - 1 - i : i);
    out[i] = uint8_t(value >> shift);
  }
  return slot.bytes;
}

}  // namespace

bool WriteRawStill(const std::string& path, std::span<const uint8_t> frame, const ImageInfo& info,
                   const RawSaveOptions& options) {
  if (frame.size() < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, frame.data(), sizeof h);
  if (h.biWidth <= 0 || h.biHeight <= 0 || h.biBitCount == 0 || h.biBitCount > 16) return false;
  const int bits = h.biBitCount;
  const uint64_t sampleBytes = bits > 8 ? 2 : 1;
  const uint64_t total = uint64_t(h.biWidth) * uint64_t(h.biHeight) * sampleBytes;
  if (total > frame.size() - sizeof h) return false;
  const uint8_t* samples = frame.data() + sizeof h;
  const bool bigEndian = options.byteOrder == 1;

  try {
    rastio::AtomicFile file(path);
    uint8_t header[kRawHeaderKinds * 4];
    size_t headerBytes = 0;
    for (const RawHeaderEntry& slot : options.layout) {
      headerBytes += HeaderField(slot, h, info, bigEndian, header + headerBytes);
    }
    if (!file.Write(header, headerBytes)) return false;

    const int shift = options.zeroPadding == 1 && bits < 16 ? 16 - bits : 0;
    if (sampleBytes == 1 || (shift == 0 && !bigEndian)) {
      // Nothing to change in the samples: they go out as they lie.
      if (!file.Write(samples, size_t(total))) return false;
    } else {
      const size_t count = size_t(total / 2);
      const size_t block = std::min(count, kBlockBytes / 2);
      std::unique_ptr<uint16_t[]> work(new uint16_t[block]);
      for (size_t done = 0; done < count;) {
        const size_t n = std::min(block, count - done);
        std::memcpy(work.get(), samples + done * 2, n * 2);
        for (size_t i = 0; i < n; ++i) {
          uint16_t v = uint16_t(work[i] << shift);
          if (bigEndian) v = uint16_t((v >> 8) | (v << 8));
          work[i] = v;
        }
        if (!file.Write(work.get(), n * 2)) return false;
        done += n;
      }
    }
    file.Commit();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool WriteRawPicture(const std::string& path, const Dib& frame, const ImageInfo& info, const RawSaveOptions& options) {
  return frame && WriteRawStill(path, {frame.data(), frame.size()}, info, options);
}

bool IsDngPath(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".dng";
}

bool SaveCaptureRaw(std::span<const uint8_t> frame, const CaptureInfo& info, ImageInfo& imageInfo,
                    const std::string& path, const RawSaveOptions& options, const RawDngWriter& dng) {
  CopyCaptureInfoToImageInfoBasic(imageInfo, &info);
  if (IsDngPath(path)) return dng && dng(path, frame, imageInfo);
  return WriteRawStill(path, frame, imageInfo, options);
}

}  // namespace kestrix
