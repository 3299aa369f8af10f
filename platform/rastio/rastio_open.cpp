// Rastio_Open and Rastio_OpenMemory: the format from the bytes themselves (the path's
// extension only tells a plain TFT file from a BMP), then the picture, the metadata and
// the measurement block.
#include "rastio/atomic_file.h"
#include "rastio/bmp_codec.h"
#include "rastio/boundary.h"
#include "rastio/capture_metadata.h"
#include "rastio/container_segments.h"
#include "rastio/cv_codec.h"
#include "rastio/memory_tiff.h"
#include "rastio/raw_codec.h"
#include "rastio/rastio.h"
#include "rastio/tft_format.h"
#include "rastio/tiff_codec.h"

#include <cstring>

namespace rastio {

namespace {

constexpr uint8_t kBzip2Magic[3] = {'B', 'Z', 'h'};

bool IsDng(ByteView file) {
  // DNGVersion (tag 50706) in the first directory marks a DNG among TIFF files.
  auto m = MemoryTiff::OpenForReading(file);
  const uint8_t* version = nullptr;
  return TIFFGetField(m->tiff(), TIFFTAG_DNGVERSION, &version) == 1;
}

// A "BM" file laid out exactly as a plain TFT bitmap part (40-byte header, full table,
// size field = 54 + table + rows) and followed by more bytes is a plain TFT file; any
// other BMP, even one with a wrong size field, stays a BMP.
bool LooksLikePlainTft(ByteView file) {
  if (file.size() < 54 || tft::DetectForm(file) != tft::Form::Plain) return false;
  const BITMAPINFOHEADER h = dib_layout::HeaderOf(file.data() + 14);
  const uint16_t bc = h.biBitCount;
  if (h.biSize != 40 || !(bc == 1 || bc == 4 || bc == 8 || bc == 24)) return false;
  const dib_layout::Layout l = dib_layout::LayoutOf(h);
  const uint64_t declared = ReadLe32(file.data() + 2);
  return l.valid && declared == 54 + dib_layout::ColourTableBytes(bc) + l.pixelBytes && declared < file.size();
}

uint32_t DetectFormat(ByteView file, uint32_t hint) {
  if (file.size() >= tft::kLeadSize && tft::DetectForm(file) == tft::Form::Jpeg) return RASTIO_FMT_TFT;
  if (file.size() >= 3 && std::memcmp(file.data(), kBzip2Magic, 3) == 0) return RASTIO_FMT_TFT;
  if (LooksLikeBmp(file)) return (hint == RASTIO_FMT_TFT || LooksLikePlainTft(file)) ? RASTIO_FMT_TFT : RASTIO_FMT_BMP;
  if (LooksLikeJpeg(file)) return RASTIO_FMT_JPEG;
  if (LooksLikePng(file)) return RASTIO_FMT_PNG;
  if (LooksLikeWebp(file)) return RASTIO_FMT_WEBP;
  if (LooksLikeTiff(file)) return IsDng(file) ? RASTIO_FMT_DNG : RASTIO_FMT_TIFF;
  if (hint == RASTIO_FMT_TFT) return RASTIO_FMT_TFT;  // packed form with a damaged start
  return RASTIO_FMT_CAMERA_RAW;
}

struct Opened {
  DibPtr dib;
  std::optional<Bytes> block;
  uint32_t tftForm = 0;
};

Opened OpenTft(ByteView file, bool wantBlock) {
  tft::File f = tft::Read(file, wantBlock);
  Opened out;
  out.tftForm = uint32_t(f.form);
  out.block = std::move(f.block);
  out.dib = f.form == tft::Form::Jpeg ? DecodeWithOpenCv(f.jpeg, 0) : std::move(f.dib);
  return out;
}

Opened Decode(ByteView file, uint32_t format, bool wantBlock, int significantBits) {
  Opened out;
  switch (format) {
    case RASTIO_FMT_TFT:
      return OpenTft(file, wantBlock);
    case RASTIO_FMT_BMP:
      out.dib = ReadBmp(file);
      return out;
    case RASTIO_FMT_TIFF: {
      TiffPicture t = ReadTiff(file, significantBits, wantBlock);
      out.dib = std::move(t.dib);
      out.block = std::move(t.block);
      return out;
    }
    case RASTIO_FMT_DNG:
    case RASTIO_FMT_CAMERA_RAW:
      out.dib = ReadWithLibRaw(file);
      return out;
    default:
      break;
  }
  if (wantBlock) {
    const auto block = format == RASTIO_FMT_JPEG ? FindJpegBlock(file)
                       : format == RASTIO_FMT_PNG ? FindPngChunk(file, kPngBlockChunk)
                                                  : std::nullopt;
    if (block && !block->empty()) out.block = Bytes(block->begin(), block->end());
  }
  out.dib = DecodeWithOpenCv(file, significantBits);
  return out;
}

BITMAPINFOHEADER* OpenBytes(ByteView file, ImageInfo* info, uint32_t hint) {
  if (file.empty()) Fail("The file is empty.");
  const bool pictureOnly = info && info->PictureOnly();
  const bool wantBlock = info && !pictureOnly && info->measurementSize != 0;
  if (info) {
    info->measurementBlock = nullptr;
    info->measurementSize = 0;
  }
  const uint32_t format = DetectFormat(file, hint);
  int significantBits = 0;
  if (CarriesMetadata(format)) {
    significantBits = ReadCaptureMetadata(file, pictureOnly ? nullptr : info).significantBits;
  }
  Opened opened = Decode(file, format, wantBlock, significantBits);
  BlockPtr block = opened.block && !opened.block->empty() ? CopyToBlock(*opened.block) : nullptr;
  if (info) {
    info->SetFormatNumber(format);
    if (format == RASTIO_FMT_TFT) info->tftForm = opened.tftForm;
    if (block) {
      info->measurementSize = uint32_t(std::min<size_t>(opened.block->size(), UINT32_MAX));
      info->measurementBlock = block.release();
    }
  }
  return opened.dib.release();
}

// Files above this are not pictures this program opens (and would not fit the decoders).
constexpr uint64_t kMaxFileBytes = uint64_t(2) << 30;

}  // namespace

}  // namespace rastio

BITMAPINFOHEADER* Rastio_Open(const char* path, ImageInfo* info) {
  return rastio::AtBoundary<BITMAPINFOHEADER*>(info, nullptr, [&] {
    if (path == nullptr || *path == '\0') rastio::Fail("No file name was given.");
    const rastio::FileBytes file = rastio::ReadWholeFile(path, rastio::kMaxFileBytes);
    return rastio::OpenBytes(file.view(), info, Rastio_GetExtFmt(path));
  });
}

BITMAPINFOHEADER* Rastio_OpenMemory(const void* data, size_t size, ImageInfo* info) {
  return rastio::AtBoundary<BITMAPINFOHEADER*>(info, nullptr, [&] {
    if (data == nullptr) rastio::Fail("No picture data was given.");
    return rastio::OpenBytes(rastio::ByteView(static_cast<const uint8_t*>(data), size), info, RASTIO_FMT_NONE);
  });
}

void Rastio_Free(void* block) { std::free(block); }

void rastio_set_pixel_limit(uint64_t pixels) { rastio::SetPixelLimit(pixels); }
