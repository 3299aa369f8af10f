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
  std::vector<uint8_t> out;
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

DibPtr DecodeWithOpenCv(ByteView file, int significantBits) {
  std::optional<PictureSize> size;
  if (LooksLikePng(file)) {
    size = PngSize(file);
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
  const cv::Mat img = OpenCvDecode(file, cv::IMREAD_UNCHANGED);
  if (img.empty()) Fail("The picture could not be decoded; the file is damaged or truncated.");
  return FromDecodedPicture(img, significantBits);
}

}  // namespace rastio
