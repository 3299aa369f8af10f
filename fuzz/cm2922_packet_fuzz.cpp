// CM2922's frames through the packet check of its bridge base, at the camera's own
// sizes: a 1920 x 1080 or 960 x 540 frame of one- or two-byte samples, cut into the
// record's transfer blocks scaled by the "usbblocksize" percentage, each block returned
// with the length the input chooses. The device sends its bytes in order, so a short
// block's missing bytes arrive at the head of the next one. Whatever comes, nothing is
// stored past the frame (the frame buffer is allocated at exactly its size), and a
// frame the check accepts as complete holds exactly the bytes sent, in order.
//
// Input: [0] bit 0 the resolution index, bit 1 two-byte samples; [1] the block size
// percentage (10 .. 200; 0 keeps the record's block); then per block a u16: bit 15
// clear sends the block whole, set sends it (bits 0-14) bytes short; blocks past the
// input are sent whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/usb/c2630_protocol.h"
#include "base/usb/cusb.h"
#include "catalogue/model_catalogue.h"
#include "models/common/cm2922_driver.h"

namespace {

constexpr size_t kRecord = 146;

// The bytes the camera sends, for the largest frame (1920 x 1080, two bytes a sample).
const std::vector<uint8_t>& Stream() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> v(size_t(1920) * 1080 * 2);
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 131 + (i >> 11));
    return v;
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  using namespace ostrel::models::group3;
  if (size < 2) return 0;
  const ModelRecord& record = *Models().at(kRecord);
  const Cm2922Geometry g = Cm2922GeometryOf(data[0] & 1);
  const uint32_t frame_size = g.width * g.height * ((data[0] & 2) != 0 ? 2 : 1);
  const uint32_t percent = data[1] == 0 ? 100 : 10 + data[1] % 191;
  const uint32_t block_size = UsbBlockSize(record.blocksize, percent, false);
  if (block_size == 0) std::abort();  // the record gives the camera's transfer block

  std::unique_ptr<uint8_t[]> frame(new uint8_t[frame_size]);
  std::vector<uint8_t> block(block_size);
  const uint8_t* buffers[1] = {block.data()};
  uint32_t bytes_read[1] = {0};
  GrabPlan plan;
  plan.destination = frame.get();
  plan.frame_size = frame_size;
  plan.block_size = block_size;
  plan.bytes_read = bytes_read;
  plan.buffers = buffers;
  Calc2630(plan);

  uint64_t sent = 0;  // stream bytes the camera has sent
  size_t at = 2;
  bool accepted = true;
  while (accepted && plan.blocks_done.load() < plan.block_count) {
    // What the camera has left of the frame, at most one block.
    const uint64_t left = sent < frame_size ? frame_size - sent : 0;
    uint32_t n = uint32_t(left < block_size ? left : block_size);
    if (at + 1 < size) {
      const uint32_t code = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8;
      at += 2;
      if ((code & 0x8000) != 0) n -= (code & 0x7FFF) < n ? (code & 0x7FFF) : n;
    }
    if (n > 0) std::memcpy(block.data(), Stream().data() + sent, n);
    bytes_read[0] = n;
    sent += n;
    accepted = OnGrabPacket2630(plan, 0);
  }
  if (accepted) {
    if (plan.bytes_copied != frame_size) std::abort();
    if (std::memcmp(frame.get(), Stream().data(), frame_size) != 0) std::abort();
  }
  return 0;
}
