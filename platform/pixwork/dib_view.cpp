/*
 * Turns packed bitmap headers into checked matrix views, and matrices back into packed blocks.
 * FormOf classifies a header, ViewOf refuses the forms a caller did not ask for and then points a
 * cv::Mat straight at the block's pixels, and the conversions further down read through that view.
 * A view owns nothing, so the block must outlive it and writes to its rows change the picture.
 * NewDib goes the opposite way and takes its memory from the one piece of shared state, the stored
 * allocation function.
 */
#include "pixwork/dib_view.h"

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace pixwork {
namespace {

// Null selects malloc. Atomic, so a store on one thread and a load on another never meet half-way.
std::atomic<AllocateFunction> g_allocate{nullptr};

// Reads all 256 entries, so the table must be full length. The reserved byte of an entry plays no
// part in the answer.
bool IsIdentityGrey(const RGBQUAD* palette) {
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD& e = palette[i];
    if (e.rgbBlue != i || e.rgbGreen != i || e.rgbRed != i) return false;
  }
  return true;
}

int MatTypeOf(uint32_t bitCount) {
  switch (bitCount) {
    case 1:
    case 4:
    case 8:
      return CV_8UC1;
    case 24:
      return CV_8UC3;
    case 32:
      return CV_8UC4;
    default:
      return dib_layout::IsDeepBitCount(bitCount) ? CV_16UC3 : -1;
  }
}

// Height without its sign; 0 for a height whose magnitude is out of range.
int64_t SideOfHeight(int32_t biHeight) {
  // Widened before the sign is turned: the lowest 32-bit height, -2147483648, has no positive
  // 32-bit counterpart. As 64 bits it becomes 2147483648, which FormOf refuses against kMaxSide.
  const int64_t h = biHeight < 0 ? -int64_t(biHeight) : int64_t(biHeight);
  return h;
}

}  // namespace

Form FormOf(const BITMAPINFOHEADER* dib) {
  if (dib == nullptr) return kFormNone;
  const BITMAPINFOHEADER h = dib_layout::HeaderOf(dib);
  const int64_t height = SideOfHeight(h.biHeight);
  if (h.biCompression != BI_RGB || h.biWidth < 1 || h.biWidth > kMaxSide || height < 1 ||
      height > kMaxSide) {
    return kFormNone;
  }
  if (!dib_layout::LayoutOf(h.biSize, h.biWidth, height, h.biBitCount).valid) return kFormNone;
  switch (h.biBitCount) {
    case 1:
      return kForm1;
    case 4:
      return kForm4;
    case 8: {
      // The table starts biSize bytes into the block, not at a fixed 40, so longer headers find
      // theirs too.
      const auto* palette =
          reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(dib) + h.biSize);
      return IsIdentityGrey(palette) ? kForm8Grey : kForm8Palette;
    }
    case 24:
      return kForm24;
    case 32:
      return kForm32;
    default:
      return dib_layout::IsDeepBitCount(h.biBitCount) ? kFormDeep : kFormNone;
  }
}

int32_t ViewOf(BITMAPINFOHEADER* dib, uint32_t accepted, DibView& view) {
  const Form form = FormOf(dib);
  if (form == kFormNone || (form & accepted) == 0) return kInvalidArg;
  const BITMAPINFOHEADER h = dib_layout::HeaderOf(dib);
  // Filled in a local and assigned at the end, so a refused header leaves the caller's view
  // untouched.
  DibView v;
  v.header = dib;
  v.form = form;
  v.bitCount = h.biBitCount;
  v.width = h.biWidth;
  v.height = int(SideOfHeight(h.biHeight));
  v.topDown = h.biHeight < 0;
  v.layout = dib_layout::LayoutOf(h.biSize, v.width, v.height, v.bitCount);
  v.sampleMax = dib_layout::DeepSampleMax(v.bitCount);
  auto* base = reinterpret_cast<uint8_t*>(dib);
  if (dib_layout::IsPaletteBitCount(v.bitCount)) v.palette = reinterpret_cast<RGBQUAD*>(base + h.biSize);
  // Below 8 bits several pixels share a byte, so a matrix column is one byte of the stride. Pixel
  // loops must take their bound from view.width, not from rows.cols.
  const int cols = v.bitCount < 8 ? int(v.layout.stride) : v.width;
  v.rows = cv::Mat(v.height, cols, MatTypeOf(v.bitCount), base + v.layout.pixelOffset,
                   size_t(v.layout.stride));
  view = v;
  return kDone;
}

int32_t ViewOf(const BITMAPINFOHEADER* dib, uint32_t accepted, DibView& view) {
  // The view is only read through by callers holding a const block.
  return ViewOf(const_cast<BITMAPINFOHEADER*>(dib), accepted, view);
}

int32_t StatusOfCurrentException() noexcept {
  try {
    // Rethrows the exception in flight to sort it by type; with none in flight this would end the
    // program.
    throw;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (const cv::Exception& e) {
    // OpenCV can report a failed allocation as its own exception type, so the code is checked too.
    return e.code == cv::Error::StsNoMem ? kOutOfMemory : kInvalidArg;
  } catch (...) {
    return kInvalidArg;
  }
}

void SetAllocateFunction(AllocateFunction allocate) noexcept { g_allocate.store(allocate); }

void* AllocateBlock(size_t bytes) noexcept {
  // Loaded once, so the null test and the call use the same pointer even if another thread stores
  // a new one in between.
  const AllocateFunction allocate = g_allocate.load();
  return allocate != nullptr ? allocate(bytes) : std::malloc(bytes);
}

BITMAPINFOHEADER* NewDib(const cv::Mat& rows, uint16_t bitCount, int32_t xPelsPerMeter,
                         int32_t yPelsPerMeter) noexcept {
  if (rows.empty() || rows.cols > kMaxSide || rows.rows > kMaxSide) return nullptr;
  const int type = MatTypeOf(bitCount);
  const int width = bitCount < 8 ? 0 : rows.cols;
  if (type < 0 || rows.type() != type || bitCount < 8) return nullptr;
  const dib_layout::Layout l = dib_layout::LayoutOf(sizeof(BITMAPINFOHEADER), width, rows.rows, bitCount);
  // A size beyond size_t would be cut by the cast below, and the copies would then run past the
  // block.
  if (!l.valid || l.blockSize > SIZE_MAX) return nullptr;
  auto* block = static_cast<uint8_t*>(AllocateBlock(size_t(l.blockSize)));
  if (block == nullptr) return nullptr;
  BITMAPINFOHEADER h = dib_layout::MakeHeader(width, rows.rows, bitCount);
  h.biXPelsPerMeter = xPelsPerMeter;
  h.biYPelsPerMeter = yPelsPerMeter;
  std::memcpy(block, &h, sizeof h);
  if (bitCount == 8) {
    auto* palette = reinterpret_cast<RGBQUAD*>(block + sizeof h);
    for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  }
  const size_t rowBytes = size_t(width) * rows.elemSize();
  for (int y = 0; y < rows.rows; ++y) {
    uint8_t* out = block + l.pixelOffset + uint64_t(y) * l.stride;
    std::memcpy(out, rows.ptr(y), rowBytes);
    // Fresh memory holds arbitrary bytes, so the row padding is cleared. A 24-bit row of 3 pixels
    // has 9 bytes in a stride of 12, leaving 3 to zero.
    std::memset(out + rowBytes, 0, size_t(l.stride) - rowBytes);
  }
  return reinterpret_cast<BITMAPINFOHEADER*>(block);
}

cv::Mat RowsTopDown(const DibView& view) {
  // Shares the picture's pixels here, whereas the flipped result is separate; writing to the
  // result reaches the picture only in this case.
  if (view.topDown) return view.rows;
  cv::Mat flipped;
  cv::flip(view.rows, flipped, 0);
  return flipped;
}

cv::Mat StoredOrder(const cv::Mat& topDown, bool topDownStorage) {
  if (topDownStorage) return topDown;
  cv::Mat flipped;
  cv::flip(topDown, flipped, 0);
  return flipped;
}

cv::Mat ToBgr8TopDown(const DibView& view) {
  cv::Mat out(view.height, view.width, CV_8UC3);
  for (int y = 0; y < view.height; ++y) {
    const int stored = view.topDown ? y : view.height - 1 - y;
    const uint8_t* in = view.rows.ptr(stored);
    uint8_t* bytes = out.ptr(y);
    auto* o = out.ptr<cv::Vec3b>(y);
    switch (view.bitCount) {
      case 1:
      case 4:
      case 8: {
        const int bits = int(view.bitCount);
        const int perByte = 8 / bits;
        const int mask = (1 << bits) - 1;
        for (int x = 0; x < view.width; ++x) {
          // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by
          // 0; at 1 bit, x = 9 reads byte 1 with a shift of 6.
          const int shift = 8 - bits * (x % perByte + 1);
          const RGBQUAD& e = view.palette[(in[x / perByte] >> shift) & mask];
          o[x] = cv::Vec3b(e.rgbBlue, e.rgbGreen, e.rgbRed);
        }
        break;
      }
      case 24:
        std::memcpy(bytes, in, size_t(view.width) * 3);
        break;
      case 32:
        for (int x = 0; x < view.width; ++x) o[x] = cv::Vec3b(in[4 * x], in[4 * x + 1], in[4 * x + 2]);
        break;
      default: {
        const auto* s = reinterpret_cast<const uint16_t*>(in);
        const int shift = int(view.bitCount / 3) - 8;
        for (int x = 0; x < 3 * view.width; ++x) {
          // Clamped before the shift so the result fits a byte. At 30 bits the maximum is 1023 and
          // the shift 2, giving 255; a stray 5000 would otherwise shift to 1250 and wrap to 226.
          const uint32_t v = std::min<uint32_t>(s[x], view.sampleMax);
          bytes[x] = uint8_t(v >> shift);
        }
        break;
      }
    }
  }
  return out;
}

}  // namespace pixwork
