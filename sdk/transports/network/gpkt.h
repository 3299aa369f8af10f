// The stream's fixed records: the packet buffer `GPkt` (its layout is the one the
// stream packet driver shares at level 1, so the offsets are fixed), the free list
// the buffers move through, and the 40-byte stream statistics record.
//
// Buffers start at pool + i x gsize and gsize need not be a multiple of 8, so the
// record is packed: its fields are read and written through the struct, never
// through pointers to them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ostrel {

#pragma pack(push, 1)
struct GPkt {
  GPkt* next;        // free list
  GPkt* prev;
  uint8_t* header;   // the stream header: datagram + 0, or + 2 with header kind 1
  uint64_t unused;
  uint8_t* payload;  // datagram + header bytes
  uint32_t length;   // payload length
  // The datagram as received follows at kDatagramOffset.

  uint8_t* datagram() { return reinterpret_cast<uint8_t*>(this) + kDatagramOffset; }
  static constexpr size_t kDatagramOffset = 44;
};
#pragma pack(pop)
static_assert(offsetof(GPkt, next) == 0);
static_assert(offsetof(GPkt, prev) == 8);
static_assert(offsetof(GPkt, header) == 16);
static_assert(offsetof(GPkt, unused) == 24);
static_assert(offsetof(GPkt, payload) == 32);
static_assert(offsetof(GPkt, length) == 40);
static_assert(sizeof(GPkt) == GPkt::kDatagramOffset);
static_assert(alignof(GPkt) == 1);

// Points a buffer's header and payload at its datagram bytes for a stream header
// of `header_bytes` (16, or 18 with two leading bytes before the stream header).
inline void LayPacket(GPkt* p, uint32_t header_bytes) {
  p->next = p->prev = nullptr;
  p->header = p->datagram() + (header_bytes - 16);
  p->unused = 0;
  p->payload = p->datagram() + header_bytes;
  p->length = 0;
}

// A doubly linked list of buffers with its own head node, used last-in first-out so
// recently touched buffers are reused. Only the receive thread touches it.
class GPktList {
 public:
  GPktList() { head_.next = head_.prev = &head_; }
  GPktList(const GPktList&) = delete;
  GPktList& operator=(const GPktList&) = delete;

  bool empty() const { return head_.next == &head_; }
  void PushFront(GPkt* p) { Link(p, &head_, head_.next); }
  void PushBack(GPkt* p) { Link(p, head_.prev, &head_); }
  // The first buffer, unlinked; null when empty.
  GPkt* PopFront() {
    GPkt* p = head_.next;
    if (p == &head_) return nullptr;
    head_.next = p->next;
    p->next->prev = &head_;
    p->next = p->prev = nullptr;
    return p;
  }
  size_t size() const {
    size_t n = 0;
    for (const GPkt* p = head_.next; p != &head_; p = p->next) ++n;
    return n;
  }

 private:
  static void Link(GPkt* p, GPkt* before, GPkt* after) {
    p->prev = before;
    p->next = after;
    before->next = p;
    after->prev = p;
  }
  GPkt head_{};
};

// The stream statistics as the camera object saves them and the driver returns them.
#pragma pack(push, 1)
struct StreamStatistics {
  uint64_t recv;
  uint64_t lost;
  uint32_t totalframe;
  uint32_t discard;
  uint32_t ack;
  uint32_t drop;
  uint64_t duplicated;
};
#pragma pack(pop)
static_assert(sizeof(StreamStatistics) == 40);
static_assert(offsetof(StreamStatistics, recv) == 0);
static_assert(offsetof(StreamStatistics, lost) == 8);
static_assert(offsetof(StreamStatistics, totalframe) == 16);
static_assert(offsetof(StreamStatistics, discard) == 20);
static_assert(offsetof(StreamStatistics, ack) == 24);
static_assert(offsetof(StreamStatistics, drop) == 28);
static_assert(offsetof(StreamStatistics, duplicated) == 32);

// The engine's counters: raised by the receive thread, read by the stop, the
// statistics reads and the manager's liveness check.
struct StreamCounters {
  std::atomic<uint64_t> emsgsize{0};
  std::atomic<uint64_t> recv{0};
  std::atomic<uint64_t> lost{0};
  std::atomic<uint64_t> duplicated{0};
  std::atomic<uint32_t> totalframe{0};
  std::atomic<uint32_t> discard{0};
  std::atomic<uint32_t> ack{0};
  std::atomic<uint32_t> drop{0};

  StreamStatistics Snapshot() const {
    StreamStatistics s{};
    s.recv = recv.load(std::memory_order_relaxed);
    s.lost = lost.load(std::memory_order_relaxed);
    s.totalframe = totalframe.load(std::memory_order_relaxed);
    s.discard = discard.load(std::memory_order_relaxed);
    s.ack = ack.load(std::memory_order_relaxed);
    s.drop = drop.load(std::memory_order_relaxed);
    s.duplicated = duplicated.load(std::memory_order_relaxed);
    return s;
  }
};

inline void Raise(std::atomic<uint64_t>& c, uint64_t by = 1) { c.fetch_add(by, std::memory_order_relaxed); }
inline void Raise(std::atomic<uint32_t>& c, uint32_t by = 1) { c.fetch_add(by, std::memory_order_relaxed); }

}  // namespace ostrel
