#include "device/camera/frame_window.h"

#include <algorithm>

#include "device/camera/frame_formats.h"
#include "kernels/frame_helpers.h"
#include "kernels/unpack_raw12.h"

namespace ostrel {
namespace {

constexpr uint8_t kRaw12Pack = 12;

uint32_t Extent(int32_t from, int32_t to) { return to > from ? uint32_t(to - from) : 0; }

}  // namespace

FrameWindow CutFrameWindow(FrontBuffer& buffer, uint32_t width, uint32_t height,
                           const std::function<void()>& after_unpack,
                           const std::function<void(uint32_t, uint32_t)>& convert) {
  FrameWindow out;
  out.width = width;
  out.height = height;
  int32_t window[4] = {buffer.window[0], buffer.window[1], buffer.window[2], buffer.window[3]};
  if (buffer.cropped && window[0] == 0 && window[1] == 0 && window[2] == 0 && window[3] == 0) {
    window[2] = int32_t(width);
    window[3] = int32_t(height);
  }
  // The samples the block holds: the window of a cropped frame, else the binned frame.
  const uint32_t ww = buffer.cropped ? Extent(window[0], window[2]) : width;
  const uint32_t wh = buffer.cropped ? Extent(window[1], window[3]) : height;
  const int32_t* r = buffer.roi;
  if (buffer.cropped) {
    const bool inside = window[0] >= 0 && window[1] >= 0 && ww <= width && wh <= height && r[0] >= window[0] &&
                        r[1] >= window[1] && r[2] <= window[2] && r[3] <= window[3] && r[2] > r[0] && r[3] > r[1];
    if (!inside) {
      out.ok = false;
      return out;
    }
  }
  if (buffer.pixel_format == kRaw12Pack) {
    // The frame's size counts the packed samples (3 bytes a pair, rounded down) and what
    // the device appended, which lies behind the samples padded to 16 bytes; the
    // unpacker moves it behind the unpacked ones, where the pipeline reads it.
    const size_t packed = size_t(ww) * wh * 3 / 2;
    const uint32_t extra = buffer.filled > packed ? uint32_t(buffer.filled - packed) : 0;
    if (!UnpackRaw12Pack(buffer.data, buffer.capacity, extra, ww, wh)) {
      out.ok = false;
      return out;
    }
    buffer.filled = uint32_t(size_t(ww) * wh * 2 + extra);
    out.unpacked = true;
    if (after_unpack) after_unpack();
  }
  if (convert) convert(ww, wh);
  if (!buffer.cropped) return out;
  const uint32_t bpp = RawFormatOf(buffer.pixel_format).bytes_per_pixel;
  const uint32_t rw = Extent(r[0], r[2]), rh = Extent(r[1], r[3]);
  if (rw != ww || rh != wh) {
    // What the device appended after the window stays behind the cut rows.
    const uint64_t pixels = uint64_t(ww) * wh * bpp;
    const uint32_t trailer = buffer.filled <= pixels ? 0 : uint32_t(buffer.filled - pixels);
    if (!CopyRoiRows(buffer.data, ww, wh, rw, rh, uint32_t(r[0] - window[0]), uint32_t(r[1] - window[1]),
                     uint8_t(bpp), trailer)) {
      out.ok = false;
      return out;
    }
  }
  out.width = rw;
  out.height = rh;
  out.cropped = true;
  std::copy(r, r + 4, out.region);
  return out;
}

}  // namespace ostrel
