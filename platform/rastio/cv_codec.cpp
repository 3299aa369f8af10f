#include "rastio/cv_codec.h"

#include "rastio/container_segments.h"

#include <opencv2/imgcodecs.hpp>

#include <mutex>

namespace rastio {

namespace {

// OpenCV builds its codec registry lazily on first use, with an unsynchronised check;
// building it once here, before any concurrent call, makes later calls only read it.
void InitialiseCodecsOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::vector<uint8_t> probe;
    cv::imencode(".png", cv::Mat(1, 1, CV_8UC1, cv::Scalar(0)), probe);
    cv::imdecode(probe, cv::IMREAD_UNCHANGED);
  });
}

Bytes Encode(const char* ext, const cv::Mat& mat, const std::vector<int>& params) {
  InitialiseCodecsOnce();
  Bytes out = TakeOutputBuffer();
  // 8-bit only for JPEG and WebP: deep pictures are reduced to their top 8 bits.
  cv::Mat src = mat;
  if ((ext[1] == 'j' || ext[1] == 'w') && mat.depth() == CV_16U) mat.convertTo(src, CV_8U, 1.0 / 256.0);
  if (!cv::imencode(ext, src, out, params)) Fail(std::string("The picture could not be encoded as ") + (ext + 1) + ".");
  return out;
}

}  // namespace

Bytes EncodeJpeg(const EncodePicture& pic, int quality) {
  return Encode(".jpg", pic.mat, {cv::IMWRITE_JPEG_QUALITY, quality});
}

Bytes EncodePng(const EncodePicture& pic, int level) {
  Bytes png = Encode(".png", pic.mat, {cv::IMWRITE_PNG_COMPRESSION, level});
  if (pic.significantBits > 0 && pic.significantBits < 16) {
    const Bytes sbit(size_t(pic.mat.channels()), uint8_t(pic.significantBits));
    png = InsertPngChunk(png, "sBIT", sbit, true);
  }
  return png;
}

Bytes EncodeWebp(const EncodePicture& pic, int quality, bool lossless) {
  // OpenCV takes a quality above 100 as the lossless switch.
  return Encode(".webp", pic.mat, {cv::IMWRITE_WEBP_QUALITY, lossless ? 101 : quality});
}

cv::Mat OpenCvDecode(ByteView file, int flags) {
  if (file.size() > size_t(INT32_MAX)) Fail("The file is too large to decode (2 GB at most).");
  InitialiseCodecsOnce();
  const cv::Mat in(1, int(file.size()), CV_8UC1, const_cast<uint8_t*>(file.data()));
  try {
    return cv::imdecode(in, flags);
  } catch (const cv::Exception&) {
    return cv::Mat();
  }
}

namespace {

// The bitmap form a PNG or JPEG decodes to, when its header tells it for sure: then the
// decoder writes straight into the bitmap's rows. 0 when unknown (decode, then convert).
int DirectType(ByteView file) {
  if (LooksLikeJpeg(file)) {
    const auto components = JpegComponents(file);
    return components == 1 ? CV_8UC1 : components == 3 ? CV_8UC3 : 0;
  }
  if (LooksLikePng(file) && file.size() > 25 && !FindPngChunk(file, "tRNS")) {
    const uint8_t depth = file[24], colour = file[25];
    if (colour == 0 && depth == 8) return CV_8UC1;
    if (colour == 2) return depth == 8 ? CV_8UC3 : depth == 16 ? CV_16UC3 : 0;
  }
  return 0;
}

}  // namespace

DibPtr DecodeWithOpenCv(ByteView file, int significantBits) {
  std::optional<PictureSize> size;
  if (LooksLikePng(file)) {
    size = PngSize(file);
    if (PngChunkOverruns(file)) Fail("The PNG file is truncated or damaged: a chunk runs past the end of the file.");
    if (significantBits == 0) {
      if (auto sbit = FindPngChunk(file, "sBIT"); sbit && !sbit->empty()) significantBits = (*sbit)[0];
    }
  } else if (LooksLikeJpeg(file)) {
    size = JpegSize(file);
    if (!JpegIsComplete(file)) Fail("The JPEG file is truncated: its picture data ends early.");
  } else if (LooksLikeWebp(file)) {
    size = WebpSize(file);
  }
  if (size) CheckPictureSize(size->width, size->height);

  const int type = size ? DirectType(file) : 0;
  if (type != 0) {
    const bool deep = CV_MAT_DEPTH(type) == CV_16U;
    const uint16_t bc = type == CV_8UC1 ? 8 : deep ? DeepBitCountFor(significantBits) : 24;
    DibPtr dib = AllocDib(size->width, size->height, bc);
    const auto l = dib_layout::LayoutOf(*dib);
    uint8_t* pixels = PixelsOf(dib.get(), l);
    cv::Mat rows(int(size->height), int(size->width), type, pixels, size_t(l.stride));
    if (file.size() > size_t(INT32_MAX)) Fail("The file is too large to decode (2 GB at most).");
    InitialiseCodecsOnce();
    const cv::Mat in(1, int(file.size()), CV_8UC1, const_cast<uint8_t*>(file.data()));
    try {
      cv::imdecode(in, cv::IMREAD_UNCHANGED, &rows);
    } catch (const cv::Exception&) {
      rows.release();
    }
    if (rows.empty()) Fail("The picture could not be decoded; the file is damaged or truncated.");
    if (rows.data != pixels) return FromDecodedPicture(rows, significantBits);  // not the form announced
    cv::flip(rows, rows, 0);  // decoders write top-down; bitmaps are bottom-up
    if (bc == 8) WriteGreyRamp(dib.get());
    if (deep && bc != 48) {
      const int shift = 16 - bc / 3;
      for (int y = 0; y < rows.rows; ++y) {
        uint16_t* r = rows.ptr<uint16_t>(y);
        for (int i = 0; i < 3 * rows.cols; ++i) r[i] = uint16_t(r[i] >> shift);
      }
    }
    return dib;
  }
  const cv::Mat img = OpenCvDecode(file, cv::IMREAD_UNCHANGED);
  if (img.empty()) Fail("The picture could not be decoded; the file is damaged or truncated.");
  return FromDecodedPicture(img, significantBits);
}

}  // namespace rastio
