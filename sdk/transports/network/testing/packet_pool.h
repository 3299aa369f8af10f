// A small pool of stream packet buffers for tests of the receive side without
// sockets: buffers laid out as the engine lays them (odd gsize included), datagrams
// written into them as the camera sends them, and the free list they start in.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "network/gpkt.h"

namespace ostrel::testing {

class PacketPool {
 public:
  // `count` buffers of `packet_bytes` datagram bytes each, header kind 0 (16 header
  // bytes) or 1 (two leading bytes, then the 16-byte stream header).
  PacketPool(uint32_t count, uint32_t packet_bytes, int header_kind = 0)
      : gsize_(packet_bytes + 64), header_bytes_(header_kind == 1 ? 18 : 16),
        memory_(size_t(gsize_) * count) {
    for (uint32_t i = 0; i < count; ++i) {
      LayPacket(at(i), header_bytes_);
      free.PushBack(at(i));
    }
    count_ = count;
  }

  GPkt* at(uint32_t i) { return reinterpret_cast<GPkt*>(memory_.data() + size_t(i) * gsize_); }
  bool Owns(const GPkt* p) const {
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return b >= memory_.data() && b < memory_.data() + memory_.size() &&
           size_t(b - memory_.data()) % gsize_ == 0;
  }
  uint32_t count() const { return count_; }
  uint32_t header_bytes() const { return header_bytes_; }
  uint32_t gsize() const { return gsize_; }

  // Takes a buffer and writes an image packet into it: the stream header and
  // `payload` bytes, each byte the low byte of (frame + packet + index).
  GPkt* Image(uint32_t frame, uint32_t packet, uint32_t count, uint32_t payload = 8) {
    GPkt* p = free.PopFront();
    if (p == nullptr) return nullptr;
    uint8_t* h = p->header;
    h[0] = 'X';
    h[1] = 'W';
    h[2] = 0;
    h[3] = 0;
    Put(h + 4, frame);
    Put(h + 8, packet);
    Put(h + 12, count);
    for (uint32_t i = 0; i < payload; ++i) p->payload[i] = uint8_t(frame + packet + i);
    p->length = payload;
    return p;
  }

  static void Put(uint8_t* d, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[i] = uint8_t(v >> (8 * i));
  }

  GPktList free;

 private:
  uint32_t gsize_;
  uint32_t header_bytes_;
  uint32_t count_ = 0;
  std::vector<uint8_t> memory_;
};

}  // namespace ostrel::testing
