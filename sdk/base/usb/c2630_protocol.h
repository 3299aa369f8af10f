// The older start-up and framing protocol of the C2630 sensor base: its block plan
// (the frame may end one bulk block early), its packet check, the numbered legacy
// steps, the packet format request and its own open-time check and challenge.
//
// The C2630 sensor class calls these from its slots (bLegacyInit, OnGrabPacket,
// bLegacyFini, bCheckSelf, bCheckCRC, SendChallenge) and adds Set2630Format.
// Threads: the packet check runs on the grab thread; the rest on the thread that
// opens, starts, stops or closes the camera.
#pragma once

#include <cstdint>

#include "base/usb/cusb.h"
#include "base/usb/usb_frame_read.h"

namespace ostrel {

// Granule of the C2630 firmware's last transfer: a remainder that is a multiple of it
// ends without an empty transfer.
inline constexpr uint32_t kC2630Granule = 16384;
// A short block is taken as the frame's early end when at most this many bytes are
// missing from it.
inline constexpr uint32_t kC2630EarlyEndMax = 32;

// The block plan of C2630-framing models, from the plan's frame and block size.
void Calc2630(GrabPlan& plan);
// The C2630 packet check (the block plan may grow by one or two blocks).
bool OnGrabPacket2630(GrabPlan& plan, uint32_t index);

// Vendor request 0x11 with the packet format; legacy revisions below 2 need 20 ms.
HRESULT Set2630Format(CUsb& usb, uint16_t value, uint16_t index);
// Steps 0 and 1 answer S_FALSE without traffic; others send request 0x01.
HRESULT bLegacyInit2630(CUsb& usb, uint8_t step);
// Request 0x17, then a wait for the bulk stream to stop.
HRESULT bLegacyFini2630(CUsb& usb);
// 1 when the camera's bulk stream has stopped (request 0x37); 0 otherwise or on failure.
uint8_t bIsBulkStop(CUsb& usb);
HRESULT bCheckSelf2630(CUsb& usb);
HRESULT bCheckCRC2630(CUsb& usb);
HRESULT SendChallenge2630(CUsb& usb, const uint8_t* bytes, uint32_t length);

}  // namespace ostrel
