/*
 * Turns a grab request into a picture or raw frame held in memory, and decides whether the capture
 * command is available. The rectangle and the buffer size are worked out from the request first,
 * so an impossible or oversized grab ends before anything is allocated or the engine is called.
 * What the engine wrote is then checked against its own header before any pixel is copied. A
 * picture covering the full frame is handed on in the engine's buffer; a smaller rectangle is
 * copied out into a new one.
 */
#include "capture/still_capture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "rastio/dib_layout.h"

namespace kestrix {
namespace {

// Halves go up for negative values too: 10.5 gives 11 and -0.5 gives 0, where std::round would
// give -1.
int32_t RoundHalfUp(double v) { return int32_t(std::floor(v + 0.5)); }

// Win32 MulDiv: rounded to nearest, halves away from zero; 64-bit inside.
int32_t MulDiv64(int32_t value, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return value;
  const int64_t p = int64_t(value) * numerator;
  // Half the divisor is added to the magnitude and the sign put back after: 5 * 3 / 2 is (15 + 1)
  // / 2 = 8, and -5 * 3 / 2 is -8.
  const int64_t half = std::abs(int64_t(denominator)) / 2;
  const int64_t q = (p >= 0) == (denominator > 0) ? (std::abs(p) + half) / std::abs(int64_t(denominator))
                                                    : -((std::abs(p) + half) / std::abs(int64_t(denominator)));
  return int32_t(q);
}

bool IsRgb(int format) { return format == kCaptureRgb24 || format == kCaptureRgb48; }

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so 16 bytes.
uint64_t RowBytes(uint64_t width, int bits) { return (uint64_t(bits) * width + 31) / 32 * 4; }

}  // namespace

std::optional<RECT> GrabRectangle(const GrabRequest& r) {
  const int32_t width = r.still ? r.stillWidth : r.liveWidth;
  const int32_t height = r.still ? r.stillHeight : r.liveHeight;
  if (width <= 0 || height <= 0) return std::nullopt;
  RECT rect{0, 0, width, height};
  if (r.crop && IsRgb(r.format) && r.selection) {
    const RECT s{RoundHalfUp(r.selection->left), RoundHalfUp(r.selection->top), RoundHalfUp(r.selection->right),
                 RoundHalfUp(r.selection->bottom)};
    // A selection reaching the right or bottom edge is not used.
    if (s.left >= 0 && s.top >= 0 && s.left < s.right && s.top < s.bottom && s.right < r.liveWidth &&
        s.bottom < r.liveHeight) {
      rect = s;
      // The selection is in live coordinates: with a live width of 100 and a still width of 400, a
      // left edge of 10 becomes 40.
      if (r.still && r.liveWidth > 0 && r.liveHeight > 0) {
        rect = {MulDiv64(s.left, width, r.liveWidth), MulDiv64(s.top, height, r.liveHeight),
                MulDiv64(s.right, width, r.liveWidth), MulDiv64(s.bottom, height, r.liveHeight)};
      }
    }
  }
  if (r.still && IsRgb(r.format) && r.stillRegion) {
    const RECT& g = *r.stillRegion;
    const RECT both{std::max(rect.left, g.left), std::max(rect.top, g.top), std::min(rect.right, g.right),
                    std::min(rect.bottom, g.bottom)};
    // Where the two do not overlap, the stored region wins over the selection.
    rect = both.left < both.right && both.top < both.bottom ? both : g;
  }
  // The region has not been checked against the still: one with right 500 in a still 400 wide is
  // cut to 400 here.
  rect = {std::clamp(rect.left, 0, width), std::clamp(rect.top, 0, height), std::clamp(rect.right, 0, width),
          std::clamp(rect.bottom, 0, height)};
  if (rect.left >= rect.right || rect.top >= rect.bottom) return std::nullopt;
  return rect;
}

uint64_t GrabBufferBytes(const GrabRequest& r) {
  // Negative sizes become 0 before the cast, which would otherwise make them enormous.
  uint64_t width = uint64_t(std::max(r.still ? r.stillWidth : r.liveWidth, 0));
  uint64_t height = uint64_t(std::max(r.still ? r.stillHeight : r.liveHeight, 0));
  // A turned still has other row padding, so the sides are swapped before counting: 100 by 60 at
  // 90 degrees needs 100 rows of 180 bytes.
  if (r.still && (r.rotation == 90 || r.rotation == 270)) std::swap(width, height);
  const int bits = r.format == kCaptureRgb48 ? 48 : 24;
  return sizeof(BITMAPINFOHEADER) + height * RowBytes(width, bits);
}

GrabResult GrabImage(const GrabRequest& r, const EngineGrab& grab) {
  GrabResult result;
  const std::optional<RECT> rect = GrabRectangle(r);
  if (!rect || !grab) return result;
  const uint64_t length = GrabBufferBytes(r);
  const uint64_t budget = r.memoryBudget != 0 ? r.memoryBudget : ImageMemoryBudget();
  // The SIZE_MAX test keeps the casts to size_t below from cutting the length short where size_t
  // has 32 bits.
  if (length > budget || length > SIZE_MAX) return result;
  // A picture's buffer comes from the picture block pool (big fresh blocks cost a page
  // fault per page); a raw frame's is a plain malloc block.
  Dib pooled;
  RawFrameBlock block;
  uint8_t* buffer = nullptr;
  if (r.format == kCaptureRaw) {
    // Must be malloc, because RawFrameBlock and whoever takes the block from it release it with
    // free.
    buffer = static_cast<uint8_t*>(std::malloc(size_t(length)));
    block = RawFrameBlock(buffer, size_t(length));
  } else {
    pooled = Dib::allocate(size_t(length));
    buffer = pooled.data();
  }
  if (buffer == nullptr) return result;
  const RECT whole{0, 0, r.still ? r.stillWidth : r.liveWidth, r.still ? r.stillHeight : r.liveHeight};
  const bool cropped = rect->left != whole.left || rect->top != whole.top || rect->right != whole.right ||
                       rect->bottom != whole.bottom;
  // The engine takes an all-zero rectangle as the whole picture, so a rectangle is passed only for
  // a real crop.
  const RECT engineCrop = cropped ? *rect : RECT{};
  const uint64_t written =
      grab(buffer, &result.frameInfo, length, r.format, r.still ? 1 : 0, engineCrop);
  // The header is touched next, so it must have been written in full. A fresh result is returned
  // so that no frame information from a failed grab gets out.
  if (written < sizeof(BITMAPINFOHEADER) || written > length) return GrabResult{};
  auto& header = *reinterpret_cast<BITMAPINFOHEADER*>(buffer);
  header.biXPelsPerMeter = r.captureDpi;
  header.biYPelsPerMeter = r.captureDpi;
  // A raw header carries a format code and not a picture layout, so raw frames leave before the
  // layout check.
  if (r.format == kCaptureRaw) {
    result.raw = std::move(block);
    return result;
  }
  // The engine's header must describe a picture inside what it wrote.
  const dib_layout::Layout layout = dib_layout::LayoutOfBlock(buffer, written);
  if (!layout.valid || (header.biBitCount != 24 && header.biBitCount != 48)) return GrabResult{};
  // The block now holds what its header describes; it may be longer (a turned still).
  Dib full = std::move(pooled);
  const int32_t fullWidth = header.biWidth, fullHeight = header.biHeight;
  // The rectangle came from the requested size; limiting it to the size in the header keeps the
  // copy inside the delivered rows.
  const RECT want{std::clamp(rect->left, 0, fullWidth), std::clamp(rect->top, 0, fullHeight),
                  std::clamp(rect->right, 0, fullWidth), std::clamp(rect->bottom, 0, fullHeight)};
  if (want.left >= want.right || want.top >= want.bottom) return GrabResult{};
  if (want.left == 0 && want.top == 0 && want.right == fullWidth && want.bottom == fullHeight) {
    result.picture = std::move(full);
    return result;
  }
  const int bits = full.bitCount();
  const size_t w = size_t(want.right - want.left), h = size_t(want.bottom - want.top);
  Dib part = DibAllocateLike(full, w, h, bits);
  if (!part) return GrabResult{};
  // The strides differ: at 24 bits a picture 13 wide has rows of 40 bytes, and a part 7 wide has
  // rows of 24, of which 21 are pixels.
  const size_t from = DibStride(full), to = DibStride(part);
  const size_t rowBytes = w * size_t(bits / 8);
  const uint8_t* src = DibGetBits(full);
  uint8_t* dst = DibGetBits(part);
  // Top-down row y of the rectangle is bottom-up row (height - 1 - y) of the picture.
  for (size_t i = 0; i < h; ++i) {
    // With a height of 9 and a top of 2, the first row copied is stored row 6 of the source and
    // goes to the last stored row of the part.
    const size_t srcRow = size_t(fullHeight) - 1 - (size_t(want.top) + i);
    std::memcpy(dst + (h - 1 - i) * to, src + srcRow * from + size_t(want.left) * size_t(bits / 8), rowBytes);
  }
  // The copy writes pixels only and leaves the padding at the row ends untouched.
  ZeroRowPadding(part);
  result.picture = std::move(part);
  return result;
}

// The order of the tests matters: a pending still, time-lapse or batch record refuses even a kind
// 1 snap, which is otherwise allowed without asking the engine.
bool CanCapture(const CaptureConditions& c) {
  if (c.stillPending || c.timeLapse || c.batchRecord) return false;
  if (c.kind == 3 && c.recording && c.stillSnapNeeded) return false;
  if (c.kind == 1 && c.stillSnapNeeded) return true;
  // An unset engineCanGrab counts as no.
  return c.engineCanGrab && c.engineCanGrab();
}

}  // namespace kestrix
