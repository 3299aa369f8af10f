// The first step of delivering a grabbed frame: unpacking 12-bit packed samples and
// cutting the region of interest out of the window the device delivered, in place in
// the front buffer's block, so that the rest of the delivery sees a dense frame of the
// size it reports.
#pragma once

#include <cstdint>
#include <functional>

#include "device/camera/front_buffer.h"

namespace ostrel {

struct FrameWindow {
  uint32_t width = 0;   // of the frame as it now lies in the block
  uint32_t height = 0;
  bool cropped = false;
  int32_t region[4] = {};  // x0, y0, x1, y1 of a cropped frame in the binned frame
  bool unpacked = false;   // 12-bit packed samples were unpacked (the raw step is due)
  bool ok = true;          // false: the frame does not fit its block or its window
};

// `width` x `height`: the binned resolution. A cropped frame's window (all zero: the
// whole binned frame) is unpacked, `after_unpack` runs on the unpacked window,
// `convert` (when set) runs on every window with its width and height, and the window
// is cut to the region; an uncropped frame is only unpacked and converted. A region
// outside the window, a window larger than the binned frame or a packed frame its
// block cannot hold unpacked leaves the block untouched (ok false).
FrameWindow CutFrameWindow(FrontBuffer& buffer, uint32_t width, uint32_t height,
                           const std::function<void()>& after_unpack,
                           const std::function<void(uint32_t, uint32_t)>& convert = nullptr);

}  // namespace ostrel
