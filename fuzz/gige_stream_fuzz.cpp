// The stream's receive side fed arbitrary datagrams: the image packet test, basket
// placement, resend scans, camera acknowledgements, drop notices, pause and flush.
// Input: a settings byte (header kind, wait percent, count lost), then datagrams,
// each a two-byte little-endian length (cut at the input's end and at the buffer's
// room) followed by its bytes; a length's top bit also serves a flush first and
// the next bit toggles pause. Every delivered frame must be whole and in order, and
// every buffer must be back in the free list once the baskets are dropped.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "catalogue/model_pixel_format.h"
#include "network/datagram.h"
#include "network/stream_receiver.h"

using namespace ostrel;

namespace {

class CheckingSink : public AssemblySink {
 public:
  explicit CheckingSink(const StreamReceiver*& receiver) : receiver_(receiver) {}
  void OnFrame(GPkt* const* packets, uint32_t count) override {
    if (count == 0) __builtin_trap();
    const uint32_t frame = LoadU32(packets[0]->header + 4);
    if (frame <= last_) __builtin_trap();
    last_ = frame;
    for (uint32_t i = 0; i < count; ++i) {
      const GPkt* p = packets[i];
      if (p == nullptr || !receiver_->InPool(p)) __builtin_trap();
      if (LoadU32(p->header + 4) != frame || LoadU32(p->header + 8) != i) __builtin_trap();
      if (p->length > receiver_->packet_bytes()) __builtin_trap();
    }
  }
  void SendReply(std::span<const uint8_t> d) override {
    if (d.size() < 8 || d[0] != 'X' || d[1] != 'W') __builtin_trap();
  }

 private:
  const StreamReceiver*& receiver_;
  uint32_t last_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t settings = data[0];
  const uint32_t header_bytes = (settings & 1) ? 18 : 16;
  const uint32_t payload = 256;
  StreamSizes sizes;
  // 32 x 32 RAW8: maxnum 64 slots of 256 bytes.
  if (ComputeStreamSizes(32, 32, RAW8, 0, header_bytes + payload, payload, sizes) != 0) return 0;
  const StreamReceiver* view = nullptr;
  CheckingSink sink(view);
  StreamReceiver receiver(sizes, header_bytes, payload, 1, (settings >> 1) & 0x7F ? 100 : 0, sink);
  view = &receiver;
  receiver.SetCountLost(settings & 0x80);
  size_t at = 1;
  uint32_t now = 0;
  while (at + 2 <= size) {
    const uint16_t head = uint16_t(data[at] | (data[at + 1] << 8));
    at += 2;
    if (head & 0x8000) {
      receiver.RequestFlush();
      receiver.ServeFlush();
    }
    if (head & 0x4000) receiver.SetPause(!receiver.paused());
    receiver.ServePause();
    size_t n = std::min<size_t>(head & 0x3FFF, size - at);
    GPkt* b = receiver.TakeBuffer();
    if (b == nullptr) __builtin_trap();  // every buffer returns after each datagram or sits in a basket
    if (n > receiver.packet_bytes()) {
      receiver.ReturnBuffer(b);
      receiver.OnOversized();
    } else {
      std::memcpy(b->datagram(), data + at, n);
      receiver.OnDatagram(b, n, now);
    }
    at += n;
    now += 3;
  }
  receiver.assembly().DropAll();
  if (receiver.free_list().size() != receiver.pool_buffers()) __builtin_trap();
  return 0;
}
