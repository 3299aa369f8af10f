// Rastio_Save: picks the format, encodes in memory, adds the metadata and the
// measurement block, and replaces the file atomically.
#include "rastio/atomic_file.h"
#include "rastio/bmp_codec.h"
#include "rastio/boundary.h"
#include "rastio/capture_metadata.h"
#include "rastio/container_segments.h"
#include "rastio/cv_codec.h"
#include "rastio/jpeg_writer.h"
#include "rastio/raw_codec.h"
#include "rastio/rastio.h"
#include "rastio/save_options.h"
#include "rastio/tft_format.h"
#include "rastio/tiff_codec.h"

#include <future>
#include <string>
#include <system_error>

namespace rastio {

namespace {

// The options a save uses: those of the record when its format number names the
// format being written, else the built-in defaults. The TFT fields are always the
// caller's.
ImageInfo EffectiveOptions(const ImageInfo* info, uint32_t format) {
  ImageInfo options{};
  if (info && info->FormatNumber() == format) {
    std::memcpy(options.formatOptions, info->formatOptions, sizeof options.formatOptions);
  } else {
    ApplyBuiltInDefaults(format, options);
  }
  if (info) {
    options.tftForm = info->tftForm;
    options.tftRatio = info->tftRatio;
  }
  return options;
}

int32_t Option(const ImageInfo& options, uint32_t format, const char* key) {
  for (const OptionDescription& o : OptionsOf(format)) {
    if (std::strcmp(o.nameKey, key) == 0) return OptionValue(options, o);
  }
  return 0;
}

// The image id is an MD5 over every pixel row, a serial hash about as slow as the JPEG
// encoder, so it runs on a thread of its own while the picture is encoded. The future's
// destructor waits for it, so the bitmap outlives the hash on every path.
class ImageIdJob {
 public:
  ImageIdJob(const BITMAPINFOHEADER* dib, const ImageInfo* info) {
    if (info == nullptr || info->imageIdFlag != 1) return;
    try {
      job_ = std::async(std::launch::async, [dib] { return PixelRowsMd5(dib); });
    } catch (const std::system_error&) {
      dib_ = dib;  // no thread to be had: hashed in Get
    }
  }
  // The id, or empty when the record does not ask for one.
  std::string Get() {
    if (job_.valid()) return job_.get();
    return dib_ != nullptr ? PixelRowsMd5(dib_) : std::string();
  }

 private:
  std::future<std::string> job_;
  const BITMAPINFOHEADER* dib_ = nullptr;
};

Bytes Encode(const BITMAPINFOHEADER* dib, uint32_t format, const ImageInfo* info, ByteView block) {
  const ImageInfo options = EffectiveOptions(info, format);
  ImageIdJob imageId(dib, CarriesMetadata(format) ? info : nullptr);
  switch (format) {
    case RASTIO_FMT_BMP:
      return WriteBmp(dib);
    case RASTIO_FMT_TFT: {
      if (info && info->tftForm > 2) Fail("TFT form " + std::to_string(info->tftForm) + " does not exist; use 0, 1 or 2.");
      return tft::Write(dib, tft::Form(info ? info->tftForm : 1u), options.tftRatio, block);
    }
    case RASTIO_FMT_JPEG: {
      if (block.size() > kMaxJpegBlock) InsertJpegBlock({}, block);  // refuses with the error text
      Bytes jpeg = WriteJpeg(dib, Option(options, format, "quality"));
      Bytes tagged = WriteCaptureMetadata(std::move(jpeg), info, imageId.Get(), 0);
      return block.empty() ? tagged : InsertJpegBlock(tagged, block);
    }
    case RASTIO_FMT_PNG: {
      const EncodePicture pic = ToEncodePicture(dib);
      Bytes png = EncodePng(pic, Option(options, format, "compression"));
      png = WriteCaptureMetadata(std::move(png), info, imageId.Get(), 0);
      return block.empty() ? png : InsertPngChunk(png, kPngBlockChunk, block, false);
    }
    case RASTIO_FMT_TIFF: {
      Bytes tiff = WriteTiff(dib, TiffCompression(Option(options, format, "compression")), block);
      return WriteCaptureMetadata(std::move(tiff), info, imageId.Get(), 0);
    }
    case RASTIO_FMT_WEBP: {
      Bytes webp = EncodeWebp(ToEncodePicture(dib), Option(options, format, "quality"),
                                    Option(options, format, "lossless") != 0);
      return WriteCaptureMetadata(std::move(webp), info, imageId.Get(), 0);
    }
    case RASTIO_FMT_DNG: {
      Bytes dng = WriteLinearDng(dib);
      return WriteCaptureMetadata(std::move(dng), info, imageId.Get(), 0);
    }
    case RASTIO_FMT_CAMERA_RAW:
      Fail("Camera raw files can be opened but not saved; choose another format such as DNG or TIFF.");
    case RASTIO_FMT_NONE:
      Fail("The format of this file name is unknown; use an extension such as .png, .jpg, .tif or .tft.");
    default:
      Fail("Format number " + std::to_string(format) + " is not one this program writes; choose another format.");
  }
}

}  // namespace

}  // namespace rastio

namespace rastio {

namespace {

// Largest sides the encoders take: libjpeg's, libwebp's and libpng's default limits.
constexpr int64_t kMaxJpegSide = 65500;
constexpr int64_t kMaxWebpSide = 16383;
constexpr int64_t kMaxPngSide = 1000000;

// Bytes of a BMP file of the picture: 32-bit and deep pictures are written as 24 bits.
uint64_t BmpFileSize(const BITMAPINFOHEADER& dib) {
  const uint16_t bc = dib.biBitCount == 32 || dib_layout::IsDeepBitCount(dib.biBitCount) ? 24 : dib.biBitCount;
  const uint64_t stride = (uint64_t(dib.biWidth) * bc + 31) / 32 * 4;
  return 14 + 40 + uint64_t(dib_layout::ColourTableBytes(bc)) + stride * uint64_t(dib.biHeight);
}

bool SidesAtMost(const BITMAPINFOHEADER& dib, int64_t side) { return dib.biWidth <= side && dib.biHeight <= side; }

}  // namespace

}  // namespace rastio

int Rastio_CanSave(const BITMAPINFOHEADER* dib, const ImageInfo* options) {
  if (dib == nullptr || options == nullptr) return 0;
  const dib_layout::Layout l = dib_layout::LayoutOf(*dib);
  if (!l.valid) return 0;
  const uint16_t bc = dib->biBitCount;
  switch (options->FormatNumber()) {
    case RASTIO_FMT_BMP:
      return rastio::BmpFileSize(*dib) <= UINT32_MAX;
    case RASTIO_FMT_JPEG:
      return rastio::SidesAtMost(*dib, rastio::kMaxJpegSide) && options->measurementSize <= rastio::kMaxJpegBlock;
    case RASTIO_FMT_PNG:
      return rastio::SidesAtMost(*dib, rastio::kMaxPngSide);
    case RASTIO_FMT_WEBP:
      return rastio::SidesAtMost(*dib, rastio::kMaxWebpSide);
    case RASTIO_FMT_TIFF:
    case RASTIO_FMT_DNG:
      return 1;
    case RASTIO_FMT_TFT:
      return bc == 1 || bc == 4 || bc == 8 || bc == 24;
    default:
      return 0;  // camera raw is read only; other numbers name no writer
  }
}

int Rastio_SupportExif(uint32_t format) { return rastio::CarriesMetadata(format) ? 1 : 0; }

int Rastio_Save(const char* path, const BITMAPINFOHEADER* dib, ImageInfo* info) {
  return rastio::AtBoundary<int>(info, 0, [&] {
    if (path == nullptr || *path == '\0') rastio::Fail("No file name was given.");
    uint32_t format = info ? info->FormatNumber() : 0;
    if (format == RASTIO_FMT_NONE) format = Rastio_GetExtFmt(path);
    if (rastio::IsRawFrame(dib)) {
      // A camera's raw frame is no bitmap: only DNG keeps its samples as they are.
      if (format != RASTIO_FMT_DNG) rastio::Fail("A camera's raw frame can be saved as DNG only; choose a .dng name.");
      rastio::Bytes bytes = rastio::WriteCaptureMetadata(rastio::WriteRawFrameDng(dib), info, {}, dib->biBitCount);
      rastio::WriteFileAtomically(path, bytes);
      rastio::ReturnOutputBuffer(std::move(bytes));
      return 1;
    }
    rastio::CheckedLayout(dib);
    const RASTIO_FMTINFO* fmt = Rastio_GetFmtInfo(format);
    rastio::ByteView block;
    if (fmt && (fmt->flags & RASTIO_FMTF_MEASUREMENT) && info && info->measurementBlock && info->measurementSize > 0) {
      block = rastio::ByteView(static_cast<const uint8_t*>(info->measurementBlock), info->measurementSize);
    }
    rastio::Bytes bytes = rastio::Encode(dib, format, info, block);
    rastio::WriteFileAtomically(path, bytes);
    rastio::ReturnOutputBuffer(std::move(bytes));
    return 1;
  });
}
