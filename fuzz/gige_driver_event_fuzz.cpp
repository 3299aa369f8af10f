// The packet driver's frame reports over arbitrary bytes: a level-1 record whose
// addresses are drawn partly from the engine's own pool, and a level-2 event record
// against a few bound buffers. A report that passes may name only pool buffers or
// bound buffers within their capacity.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "catalogue/model_pixel_format.h"
#include "network/datagram.h"
#include "network/packet_driver_records.h"
#include "network/stream_receiver.h"

using namespace ostrel;

namespace {
class NoSink : public AssemblySink {
 public:
  void OnFrame(GPkt* const*, uint32_t) override {}
  void SendReply(std::span<const uint8_t>) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  static NoSink sink;
  StreamSizes sizes;
  if (ComputeStreamSizes(32, 32, RAW8, 0, 272, 256, sizes) != 0) return 0;
  static StreamReceiver receiver(sizes, 16, 256, 1, 0, sink);
  GPkt* first = receiver.TakeBuffer();
  receiver.ReturnBuffer(first);
  const uintptr_t base = reinterpret_cast<uintptr_t>(first);

  // Level 1: the input is the record; each address whose top byte is 0xA5 becomes
  // pool base + its low 24 bits, so some reports name real buffers.
  std::vector<uint8_t> record(data, data + size);
  for (size_t at = 16; at + 8 <= record.size(); at += 8) {
    uint64_t v = 0;
    std::memcpy(&v, &record[at], 8);
    if ((v >> 56) == 0xA5) {
      v = base + (v & 0xFFFFFF);
      std::memcpy(&record[at], &v, 8);
    }
  }
  const std::vector<GPkt*> packets = CheckLevel1Frame(record.data(), record.size(), sizes.maxnum, receiver);
  for (const GPkt* p : packets) {
    if (!receiver.InPool(p)) __builtin_trap();
  }

  // Level 2: the first 32 bytes as an event record against three bound buffers.
  if (size >= 32) {
    static FrontBuffer buffers[3];
    FrontBuffer* bound[] = {&buffers[0], &buffers[1], &buffers[2]};
    for (int i = 0; i < 3; ++i) buffers[i].capacity = 1000u * uint32_t(i + 1);
    DriverEventRecord e;
    std::memcpy(&e, data, sizeof e);
    if ((e.buffer >> 56) == 0xA5) e.buffer = reinterpret_cast<uintptr_t>(bound[(e.buffer & 0xFF) % 3]);
    if (FrontBuffer* b = CheckLevel2Frame(e, bound)) {
      if (e.length > b->capacity) __builtin_trap();
    }
  }
  return 0;
}
