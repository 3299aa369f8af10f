// The packet checks of the frame read (the USB base's and the C2630 one) fed with the
// block lengths a device might return: whatever it sends, nothing may be written
// outside the frame, and an accepted frame must be complete.
//
// Input: byte 0 picks the check and the frame size, byte 1 the block size; then one
// 16-bit length per completed block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/usb/c2630_protocol.h"
#include "base/usb/usb_frame_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool c2630 = (data[0] & 0x80) != 0;
  const uint32_t block_size = 16u * (1u + data[1] % 64);  // 16 .. 1024
  const uint32_t frame_size = uint32_t(data[0] & 0x7F) * 37u;
  constexpr uint32_t kGuard = 64;
  // The destination as the frame reader sizes it, with guard bytes after it.
  const uint32_t plan_bytes = (frame_size / block_size + 2) * block_size;
  std::vector<uint8_t> destination(plan_bytes + kGuard, 0xA5);
  std::vector<uint8_t> block(65536, 0x11);
  const uint8_t* buffers[1] = {block.data()};
  uint32_t bytes_read[1] = {0};
  ostrel::GrabPlan plan;
  plan.destination = destination.data();
  plan.frame_size = frame_size;
  plan.block_size = block_size;
  plan.bytes_read = bytes_read;
  plan.buffers = buffers;
  if (c2630) {
    ostrel::Calc2630(plan);
  } else {
    plan.block_count = frame_size / block_size + 1;
    plan.last_bytes = frame_size % block_size;
  }
  for (size_t at = 2; at + 1 < size && plan.blocks_done.load() < plan.block_count; at += 2) {
    // A real read never returns more than the block size it asked for.
    bytes_read[0] = (uint32_t(data[at]) | uint32_t(data[at + 1]) << 8) % (block_size + 1);
    const bool ok = c2630 ? ostrel::OnGrabPacket2630(plan, 0) : ostrel::OnGrabPacketUsb(plan, 0);
    if (!ok) break;
  }
  const uint32_t limit = c2630 ? frame_size : plan_bytes;
  for (uint32_t i = limit; i < destination.size(); ++i) {
    if (destination[i] != 0xA5) std::abort();
  }
  if (plan.blocks_done.load() == plan.block_count && c2630 && plan.bytes_copied != frame_size) std::abort();
  return 0;
}
