#include "rastio/dib_mat.h"

#include <opencv2/imgproc.hpp>

#include <cstring>

namespace rastio {

uint16_t DeepBitCountFor(int significantBits) {
  switch (significantBits) {
    case 10: return 30;
    case 11: return 33;
    case 12: return 36;
    case 14: return 42;
    default: return 48;
  }
}

namespace {

// The flipped copy an encoder reads, kept per thread: a capture worker saving frame
// after frame reuses the same (already mapped) memory instead of faulting in a fresh
// block of the picture's size each time. A buffer still held by an earlier result is
// never reused, and pictures above kMaxKeptBytes get a block of their own that is freed
// afterwards, so no thread keeps more than that.
constexpr size_t kMaxKeptBytes = size_t(160) << 20;

cv::Mat ScratchFor(int rows, int cols, int type) {
  thread_local cv::Mat scratch;
  if (size_t(rows) * size_t(cols) * CV_ELEM_SIZE(type) > kMaxKeptBytes) {
    scratch.release();
    return cv::Mat(rows, cols, type);
  }
  if (scratch.u != nullptr && scratch.u->refcount > 1) scratch = cv::Mat();
  scratch.create(rows, cols, type);
  return scratch;
}

}  // namespace

EncodePicture ToEncodePicture(const BITMAPINFOHEADER* dib) {
  const auto l = CheckedLayout(dib);
  const int w = dib->biWidth, h = dib->biHeight;
  const uint16_t bc = dib->biBitCount;
  const uint8_t* pixels = PixelsOf(dib, l);
  auto storedRow = [&](int topDownRow) { return pixels + uint64_t(h - 1 - topDownRow) * l.stride; };
  EncodePicture out;
  if (bc == 8 && HasGreyRamp(dib)) {
    out.mat = ScratchFor(h, w, CV_8UC1);
    for (int y = 0; y < h; ++y) std::memcpy(out.mat.ptr(y), storedRow(y), size_t(w));
  } else if (dib_layout::IsPaletteBitCount(bc)) {
    const RGBQUAD* pal = PaletteOf(dib);
    out.mat = ScratchFor(h, w, CV_8UC3);
    const int perByte = 8 / bc;
    for (int y = 0; y < h; ++y) {
      const uint8_t* s = storedRow(y);
      uint8_t* d = out.mat.ptr(y);
      for (int x = 0; x < w; ++x) {
        const int shift = 8 - bc * (x % perByte + 1);
        const RGBQUAD& c = pal[(s[x / perByte] >> shift) & ((1 << bc) - 1)];
        d[3 * x] = c.rgbBlue;
        d[3 * x + 1] = c.rgbGreen;
        d[3 * x + 2] = c.rgbRed;
      }
    }
  } else if (bc == 24 || bc == 32) {
    const cv::Mat view(h, w, bc == 24 ? CV_8UC3 : CV_8UC4, const_cast<uint8_t*>(pixels), size_t(l.stride));
    out.mat = ScratchFor(h, w, CV_8UC3);
    if (bc == 24) {
      cv::flip(view, out.mat, 0);
    } else {
      cv::cvtColor(view, out.mat, cv::COLOR_BGRA2BGR);
      cv::flip(out.mat, out.mat, 0);
    }
  } else {
    const int bits = bc / 3;
    const cv::Mat view(h, w, CV_16UC3, const_cast<uint8_t*>(pixels), size_t(l.stride));
    out.mat = ScratchFor(h, w, CV_16UC3);
    cv::flip(view, out.mat, 0);
    if (bits < 16) out.mat *= double(1 << (16 - bits));
    out.significantBits = bits;
  }
  return out;
}

DibPtr FromDecodedPicture(const cv::Mat& img, int significantBits) {
  if (img.empty() || img.dims != 2) Fail("The picture could not be decoded; the file is damaged.");
  const int w = img.cols, h = img.rows, ch = img.channels();
  if (img.depth() == CV_8U && ch == 1) {
    DibPtr dib = AllocDib(w, h, 8);
    WriteGreyRamp(dib.get());
    const auto l = dib_layout::LayoutOf(*dib);
    for (int y = 0; y < h; ++y) std::memcpy(PixelsOf(dib.get(), l) + uint64_t(h - 1 - y) * l.stride, img.ptr(y), size_t(w));
    return dib;
  }
  if ((img.depth() != CV_8U && img.depth() != CV_16U) || (ch != 3 && ch != 4 && ch != 1)) {
    Fail("The picture's sample form is not supported.");
  }
  const bool deep = img.depth() == CV_16U;
  const uint16_t bc = deep ? DeepBitCountFor(significantBits) : 24;
  DibPtr dib = AllocDib(w, h, bc);
  const auto l = dib_layout::LayoutOf(*dib);
  cv::Mat target(h, w, deep ? CV_16UC3 : CV_8UC3, PixelsOf(dib.get(), l), size_t(l.stride));
  cv::Mat bgr;
  if (ch == 3) {
    bgr = img;
  } else {
    cv::cvtColor(img, bgr, ch == 1 ? cv::COLOR_GRAY2BGR : cv::COLOR_BGRA2BGR);
  }
  cv::flip(bgr, target, 0);
  if (deep && bc != 48) {
    // A right shift, not a rounding division: the result must stay within the form.
    const int shift = 16 - bc / 3;
    for (int y = 0; y < h; ++y) {
      uint16_t* row = target.ptr<uint16_t>(y);
      for (int i = 0; i < 3 * w; ++i) row[i] = uint16_t(row[i] >> shift);
    }
  }
  return dib;
}

}  // namespace rastio
