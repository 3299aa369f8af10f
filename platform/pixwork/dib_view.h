// Checked views of packed bitmaps as cv::Mat, the status values every pixwork call
// answers, and the blocks pixwork hands back. Every entry point goes through ViewOf
// before it touches a pixel, so the header rules live here once.
#pragma once

#include "rastio/dib_layout.h"

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>

namespace pixwork {

// Status answers (HRESULT values).
inline constexpr int32_t kDone = 0;
inline constexpr int32_t kOutOfMemory = int32_t(0x8007000Eu);
inline constexpr int32_t kInvalidArg = int32_t(0x80070057u);

// Largest width and height a pixwork call takes.
inline constexpr int32_t kMaxSide = 65535;

// Forms, as a mask of what a call accepts.
enum Form : uint32_t {
  kFormNone = 0,
  kForm1 = 1u << 0,
  kForm4 = 1u << 1,
  kForm8Palette = 1u << 2,  // 8 bits with any palette but the identity grey one
  kForm8Grey = 1u << 3,     // 8 bits with entry i = (i, i, i)
  kForm24 = 1u << 4,
  kForm32 = 1u << 5,
  kFormDeep = 1u << 6,  // 30, 33, 36, 42, 48
  kFormAny = 0x7Fu,
};

// A checked bitmap. `rows` views the pixel rows in stored order (bottom-up unless the
// height is negative): CV_8UC1 for 8 bits, CV_8UC3 for 24, CV_8UC4 for 32, CV_16UC3 for
// the deep forms, and for 1 and 4 bits CV_8UC1 rows of `stride` bytes.
struct DibView {
  BITMAPINFOHEADER* header = nullptr;
  dib_layout::Layout layout;
  Form form = kFormNone;
  uint32_t bitCount = 0;
  int width = 0;
  int height = 0;         // always positive
  bool topDown = false;   // negative biHeight
  uint32_t sampleMax = 0; // 255, or 2^(bitCount / 3) - 1 for the deep forms
  RGBQUAD* palette = nullptr;  // colour table of the palette forms, else null
  cv::Mat rows;
};

// The form of a header, kFormNone when it cannot be laid out: not a header size
// dib_layout accepts, compressed, a side outside 1..65535, an unknown bit count, or a
// block whose size overflows. The palette is read only for 8-bit headers.
Form FormOf(const BITMAPINFOHEADER* dib);

// Fills `view` when the header is sound and its form is in `accepted`; kInvalidArg
// otherwise, without reading a pixel.
int32_t ViewOf(BITMAPINFOHEADER* dib, uint32_t accepted, DibView& view);
int32_t ViewOf(const BITMAPINFOHEADER* dib, uint32_t accepted, DibView& view);

// Converts an exception in flight to a status: no memory -> kOutOfMemory, any other
// -> kInvalidArg. Call only inside a catch block.
int32_t StatusOfCurrentException() noexcept;

// Runs `work` and answers its status, or the status of what it threw.
template <typename Work>
int32_t Guarded(Work&& work) noexcept {
  try {
    return work();
  } catch (...) {
    return StatusOfCurrentException();
  }
}

// Runs `work(copy)` on a deep copy of `view.rows` and writes the copy back only when
// the work answered kDone, so a failed filter leaves the picture as it was. The copy
// has the rows' type and size; `work` may replace it with a matrix of the same type
// and size.
template <typename Work>
int32_t OnCopy(const DibView& view, Work&& work) noexcept {
  return Guarded([&]() -> int32_t {
    cv::Mat copy = view.rows.clone();
    const int32_t status = work(copy);
    if (status != kDone) return status;
    if (copy.type() != view.rows.type() || copy.size() != view.rows.size()) return kInvalidArg;
    copy.copyTo(view.rows);
    return kDone;
  });
}

// Forms of the preview filters: colour, 32-bit (fourth byte kept), grey and deep.
inline constexpr uint32_t kFormsAll = kForm24 | kForm32 | kForm8Grey | kFormDeep;
// 24 bits and grey.
inline constexpr uint32_t kFormsColourOrGrey = kForm24 | kForm8Grey;
// Grey only.
inline constexpr uint32_t kFormsGrey = kForm8Grey;
// 24 bits and deep.
inline constexpr uint32_t kFormsColourOrDeep = kForm24 | kFormDeep;

// Runs `work(samples, maximum)` on a copy of the samples as a filter sees them: grey
// (CV_8UC1) and 24 bits (CV_8UC3) as they are, 32 bits as three channels (the fourth
// byte is kept), deep forms as floats (CV_32FC3) written back rounded and clamped to
// 0..maximum. The picture changes only when the work answers kDone.
template <typename Work>
int32_t OnSamples(const DibView& view, Work&& work) noexcept {
  return OnCopy(view, [&](cv::Mat& copy) -> int32_t {
    const float maximum = float(view.sampleMax);
    if (copy.type() == CV_8UC4) {
      cv::Mat bgr(copy.size(), CV_8UC3);
      const int toBgr[] = {0, 0, 1, 1, 2, 2};
      cv::mixChannels(&copy, 1, &bgr, 1, toBgr, 3);
      const int32_t status = work(bgr, maximum);
      if (status != kDone) return status;
      cv::mixChannels(&bgr, 1, &copy, 1, toBgr, 3);
      return kDone;
    }
    if (copy.depth() == CV_16U) {
      cv::Mat samples;
      copy.convertTo(samples, CV_32F);
      const int32_t status = work(samples, maximum);
      if (status != kDone) return status;
      cv::min(cv::max(samples, 0.0), double(maximum), samples);
      samples.convertTo(copy, CV_16U);
      return kDone;
    }
    return work(copy, maximum);
  });
}

// The allocation function pxop_init stored (malloc when none was given); every block
// pixwork hands back comes from it and is freed by the program with free().
using AllocateFunction = void* (*)(size_t);
void SetAllocateFunction(AllocateFunction allocate) noexcept;
void* AllocateBlock(size_t bytes) noexcept;

// A new block from AllocateBlock: a 40-byte header of the form, the identity grey
// palette for 8 bits (zeros for 1 and 4 bits), and `rows` (stored order, the form's
// matrix type as in DibView) copied in with the padding bytes zeroed. Null for a form
// or size the layout refuses, a matrix that does not match, or no memory.
BITMAPINFOHEADER* NewDib(const cv::Mat& rows, uint16_t bitCount, int32_t xPelsPerMeter,
                         int32_t yPelsPerMeter) noexcept;

// The picture as top-down 8-bit BGR, whatever its form: palettes expanded, the fourth
// byte of 32 bits dropped, deep samples shifted down to 8 bits.
cv::Mat ToBgr8TopDown(const DibView& view);

// The rows of a view in top-down order (a view when already top-down, else a flipped
// copy); `StoredOrder` turns top-down rows back into the stored order.
cv::Mat RowsTopDown(const DibView& view);
cv::Mat StoredOrder(const cv::Mat& topDown, bool topDownStorage);

}  // namespace pixwork
