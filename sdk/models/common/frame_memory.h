// The camera-side frame memory of the bridged-sensor boards: the ring a window needs
// (frames it holds, their size and the USB transfer blocks of one frame) and the
// paced flush that empties it. Later model groups borrow both.
#pragma once

#include <cstdint>

#include "base/usb/cusb.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::group3 {

struct DdrRing {
  uint16_t count = 0;  // frames the 512,000,000-byte memory holds (16 bits, as the register)
  HwList frames;       // 0xB600 count (0 in real-time mode), 0xB800/0xBA00 size, 0xBC00/0xBE00 ring bytes
  HwList blocks;       // 0x5A00 rest, 0x5C00/0x5E00 whole blocks of 512 (deep) or 1024 bytes
};
// A w x h window (16 bits each) of one- or two-byte samples.
DdrRing ConfigDdrFrames1(uint32_t width, uint32_t height, bool deep, bool realtime);

// 0xB200 = 1, 1 ms, the stream reset (request 0x2A), 30 ms, 0xB200 = 0, 1 ms; the
// first failure ends it.
HRESULT DdrFlushPaced(CUsb& usb);

}  // namespace ostrel::models::group3
