/*
 * Sorts the datagrams of a stream: image packets go to the frame assembly, and other datagrams
 * that carry the magic are answered with a host acknowledgement. The constructor cuts the pool
 * into buffers and fills the free list. The receive loop takes a buffer, receives into it and
 * passes it to OnDatagram, which hands it to the assembly or puts it back. ServeFlush and
 * ServePause empty the baskets, so they must run on that same thread.
 */
#include "network/stream_receiver.h"

#include <cerrno>
#include <new>

#include "base/log/trace_log.h"
#include "network/datagram.h"

namespace ostrel {

// A gsize below 64, as in zeroed sizes, would wrap in the subtraction, so it counts as no packet
// room.
StreamReceiver::StreamReceiver(const StreamSizes& sizes, uint32_t header_bytes, uint32_t payload_bytes,
                               uint8_t session, uint32_t wait_percent, AssemblySink& sink)
    : gsize_(sizes.gsize), maxnum_(sizes.maxnum), header_bytes_(header_bytes),
      packet_bytes_(sizes.gsize >= 64 ? sizes.gsize - 64 : 0), payload_bytes_(payload_bytes),
      assembly_(sizes.maxnum, session, free_, counters_, sink) {
  assembly_.SetWaitPercent(wait_percent);
  if (sizes.pool_bytes == 0 || packet_bytes_ < header_bytes_) return;
  pool_.reset(new (std::nothrow) uint8_t[sizes.pool_bytes]);
  if (!pool_) {
    OSTREL_TRACE_ERROR("%s: out of memory, size = %llu", "GEng", static_cast<unsigned long long>(sizes.pool_bytes));
    return;
  }
  for (uint32_t i = 0; i < 4 * maxnum_; ++i) {
    auto* p = reinterpret_cast<GPkt*>(pool_.get() + size_t(i) * gsize_);
    LayPacket(p, header_bytes_);
    free_.PushBack(p);
  }
}

bool StreamReceiver::InPool(const void* p) const {
  if (!pool_) return false;
  const auto* b = static_cast<const uint8_t*>(p);
  const uint8_t* base = pool_.get();
  if (b < base || b >= base + size_t(gsize_) * 4 * maxnum_) return false;
  return size_t(b - base) % gsize_ == 0;
}

void StreamReceiver::SetGvspLost(uint32_t value) {
  // The product is at most 65535 x 65535 = 4294836225, which fits 32 bits. A rate of 500 gives
  // 32767500, so draws up to 3276 are losses.
  loss_threshold_.store(uint32_t(uint16_t(value)) * 65535u, std::memory_order_relaxed);
}

// The length is tested first, so the fields read below were written by this datagram. A packet
// number below its count also rules out a count of 0, and the strict comparison rules out frame 0.
bool StreamReceiver::IsImagePacket(const GPkt* buffer, size_t n) const {
  if (n <= header_bytes_) return false;
  const uint8_t* h = buffer->header;
  if (h[0] != gige::kMagic0 || h[1] != gige::kMagic1) return false;
  const uint32_t frame = LoadU32(h + 4);
  const uint32_t packet = LoadU32(h + 8);
  const uint32_t count = LoadU32(h + 12);
  return frame > assembly_.last_delivered() && count <= maxnum_ && packet < count;
}

StreamFate StreamReceiver::OnDatagram(GPkt* buffer, size_t n, uint32_t now) {
  const uint32_t threshold = loss_threshold_.load(std::memory_order_relaxed);
  // Comes before the sorting, so acknowledgements and drop notices are lost at the same rate as
  // image packets.
  if (threshold != 0 && IsSimulatedLoss(draw_(random_), threshold)) {
    Raise(counters_.recv);
    Raise(counters_.discard);
    free_.PushFront(buffer);
    return StreamFate::kSimulatedLoss;
  }
  if (IsImagePacket(buffer, n)) {
    Raise(counters_.recv);
    if (paused()) {
      Raise(counters_.discard);
      free_.PushFront(buffer);
      return StreamFate::kPaused;
    }
    // Set before Place, which takes the buffer over and may complete the frame.
    buffer->length = uint32_t(n - header_bytes_);
    const uint8_t* h = buffer->header;
    assembly_.Place(buffer, LoadU32(h + 4), LoadU32(h + 8), LoadU32(h + 12));
    return StreamFate::kImage;
  }
  Raise(counters_.recv);
  const uint8_t* d = buffer->datagram();
  if (n < 8) {
    Raise(counters_.discard);
    free_.PushFront(buffer);
    return StreamFate::kShort;
  }
  if (d[0] != gige::kMagic0 || d[1] != gige::kMagic1) {
    // Not the camera's: thrown away unanswered, so a flood of foreign datagrams
    // draws no traffic back.
    Raise(counters_.discard);
    free_.PushFront(buffer);
    return StreamFate::kForeign;
  }
  StreamFate fate = StreamFate::kControl;
  // Copied out before the buffer goes back to the list, after which its bytes may be overwritten.
  const uint32_t frame = LoadU32(d + 4);
  const uint8_t kind = d[gige::kKindOffset];
  free_.PushFront(buffer);
  if (kind == gige::kAck) {
    Raise(counters_.ack);
    assembly_.CameraAck(frame, now);
    fate = StreamFate::kAck;
  } else if (kind == gige::kStreamDrop) {
    Raise(counters_.drop);
    OSTREL_TRACE("%s: drop, fno = %u", "loopsock", frame);
    assembly_.DropNotice(frame);
    fate = StreamFate::kDrop;
  }
  assembly_.SendHostAck();
  return fate;
}

uint32_t StreamReceiver::OnOversized() {
  if (payload_bytes_ <= kStandardPayload) {
    OSTREL_TRACE_ERROR("%s: errno = %u", "loopsock", unsigned(EMSGSIZE));
    return kFatalReceive;
  }
  const uint64_t big = counters_.emsgsize.fetch_add(1, std::memory_order_relaxed) + 1;
  const uint64_t recv = counters_.recv.load(std::memory_order_relaxed);
  // The 1st, 101st, 201st and so on are logged and skip the ratio test below, so with nothing
  // received it is the 102nd that ends the loop.
  if (big % 100 == 1) {
    OSTREL_TRACE("%s: errcode = %u, maybe jumbo frame, emsgsize = %llu, packet = %llu", "loopsock",
                 unsigned(EMSGSIZE), static_cast<unsigned long long>(big), static_cast<unsigned long long>(recv));
    return 0;
  }
  if (recv + big > 100 && big * 100 / (recv + big) > 10) {
    OSTREL_TRACE_ERROR("%s: errcode = %u, maybe jumbo frame, emsgsize = %llu, packet = %llu", "loopsock",
                       unsigned(EMSGSIZE), static_cast<unsigned long long>(big),
                       static_cast<unsigned long long>(recv));
    return kFatalOversized;
  }
  return 0;
}

void StreamReceiver::ServeFlush() {
  // The exchange takes the request, so it is served once; several requests made before one pass
  // merge.
  if (!flush_.exchange(false, std::memory_order_relaxed)) return;
  OSTREL_TRACE("%s: flush", "loopsock");
  assembly_.DropAll();
  assembly_.SendHostAck(0);
}

void StreamReceiver::ServePause() {
  // Clears what was placed before the pause; OnDatagram turns away the image packets that come
  // later.
  if (paused()) assembly_.DropAll();
}

}  // namespace ostrel
