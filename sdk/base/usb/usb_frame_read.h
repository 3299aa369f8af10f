// The frame read of USB cameras: one frame from the bulk IN pipe as consecutive
// transfers of the block size (a shorter last one; a frame that is a whole number of
// blocks ends with an empty transfer), with up to the object's block count of reads
// in flight, consumed strictly in the order they were queued.
//
// Results (the grab results every grab loop shares): 1 a frame; 0 no frame (time-out,
// cancel, a refused frame after its retries, or an error after which the pipe was
// recovered); -1 failure; -2 the device is gone; -3 no data within the no-packet
// time-out.
//
// Threads: runs on the camera's grab thread only; the packet check runs inside the
// same call. The cancel event may be set from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/usb/cusb.h"
#include "win/event.h"

namespace ostrel {

// The record of one frame read, handed to the packet check.
struct GrabPlan {
  uint8_t* destination = nullptr;
  // 0 the ordinary plan; 1, 2 or 4 the C2630 plan (c2630_protocol.h), + 8 once its
  // packet check has extended it after a short block.
  uint32_t kind = 0;
  std::atomic<uint32_t> blocks_done{0};
  uint32_t block_count = 0;
  uint32_t frame_size = 0;
  uint32_t bytes_copied = 0;  // the C2630 check only
  uint32_t block_size = 0;
  uint32_t last_bytes = 0;
  const uint32_t* bytes_read = nullptr;  // per block buffer, filled by the completed reads
  const uint8_t* const* buffers = nullptr;  // the block buffers the bytes were read into
};

// What the frame read takes from outside the USB part besides the object itself
// (whose trigger mode and packet check slot, OnGrabPacket, it uses): the no-packet
// time-out of the camera options, the model's frame-retry count and the SlowUsbGrab
// option.
struct FrameReadSettings {
  uint32_t no_packet_timeout_ms = 0;        // 0: none; applies in video mode only
  uint8_t frame_retries = 0;                // tripled for the C2630 framing
  uint32_t slow_usb_grab_ms = 0xFFFFFFFFu;  // 0xFFFFFFFF: no delay before each read
};

// Reads one frame into `destination`, which holds (block count - 1) x block size +
// last-block bytes (the frame size for the computed plan). `cancel` may be null.
// `block_count_override` 0 computes the block count from the frame size. Each block
// goes through the object's OnGrabPacket slot; `context` is the caller's and unused.
int32_t UsbGrabFrame(CUsb& usb, const FrameReadSettings& settings, void* destination, win::Event* cancel,
                     uint32_t frame_size, uint32_t timeout_ms, uint32_t block_count_override, void* context);

// The packet check of the USB base: the block must hold exactly the expected length
// (the last-block bytes for the last block, else the block size); it is copied to
// its place in the destination.
bool OnGrabPacketUsb(GrabPlan& plan, uint32_t index);

// Pipe recovery of the frame read, on the object's bulk IN pipe.
HRESULT AbortPipe(CUsb& usb);
void ResetPipe(CUsb& usb);
// Whether a transfer error means the device has left; a yes sticks to the object
// until its next NewHandle.
bool IsDeviceGone(CUsb& usb, uint32_t error);

// The counters the frame read keeps on the object (cleared by CloseUSB).
struct FrameReadCounters {
  uint32_t frame_retries = 0;
  uint32_t blocks = 0;
  uint32_t bad_blocks = 0;
  int32_t resubmit_budget = 0;
  bool device_gone = false;
};
FrameReadCounters GetFrameReadCounters(const CUsb& usb);

// Friend of CUsb: the operations above, on its members.
class UsbFrameReader {
 public:
  static int32_t Grab(CUsb& usb, const FrameReadSettings& settings, void* destination, win::Event* cancel,
                      uint32_t frame_size, uint32_t timeout_ms, uint32_t block_count_override, void* context);
  static HRESULT Abort(CUsb& usb);
  static void Reset(CUsb& usb);
  static bool DeviceGone(CUsb& usb, uint32_t error);
  static FrameReadCounters Counters(const CUsb& usb);
};

}  // namespace ostrel
