#include "network/frame_assembly.h"

#include "base/log/trace_log.h"

namespace ostrel {

FrameAssembly::FrameAssembly(uint32_t maxnum, uint8_t session, GPktList& free_list,
                             StreamCounters& counters, AssemblySink& sink)
    : maxnum_(maxnum), session_(session), free_(free_list), counters_(counters), sink_(sink),
      host_ack_(BuildHostAck(session, 0)) {
  for (Basket& b : baskets_) b.slots.assign(maxnum, nullptr);
}

void FrameAssembly::Place(GPkt* buffer, uint32_t f, uint32_t p, uint32_t c) {
  for (Basket& b : baskets_) {
    if (b.frame != f) continue;
    // The count came from the packet that opened the basket; a packet beyond it
    // would leave a hole in the delivered array.
    if (p >= b.tot) {
      Raise(counters_.discard);
      free_.PushFront(buffer);
      return;
    }
    if (b.slots[p] != nullptr) {
      Raise(counters_.duplicated);
      free_.PushFront(buffer);
      return;
    }
    b.slots[p] = buffer;
    if (++b.num >= b.tot) {
      Complete(b);
    } else {
      BackwardLost(b, p);
    }
    return;
  }
  for (Basket& b : baskets_) {
    if (b.frame != 0) continue;
    OSTREL_TRACE_VERBOSE("%s: first packet, fno = %u, pno = %u", "loopsock", f, p);
    b.frame = f;
    b.slots[p] = buffer;
    b.num = 1;
    b.tot = c;
    if (b.num >= b.tot) Complete(b);
    return;
  }
  OSTREL_TRACE_VERBOSE("%s: basket full, fno = %u, pno = %u", "loopsock", f, p);
  Raise(counters_.discard);
  free_.PushFront(buffer);
}

void FrameAssembly::Complete(Basket& b) {
  if (!check_frame(b)) return;
  scan_frame(b);
  DropOlderBaskets();
  DeliverReadyFrames();
}

void FrameAssembly::BackwardLost(const Basket& b, uint32_t p) {
  if (p < 2 || b.slots[p - 1] != nullptr) return;
  const uint32_t last = p - 1;
  uint32_t first = last;
  while (first > 0 && b.slots[first - 1] == nullptr) --first;
  Request(b.frame, first, last);
  OSTREL_TRACE_VERBOSE("%s: fno = %u, lost = [%u, %u]", "backward_lost", b.frame, first, last);
}

void FrameAssembly::Request(uint32_t frame, uint32_t first, uint32_t last) {
  const auto request = BuildResendRequest(session_, frame, first, last);
  if (count_lost()) Raise(counters_.lost, uint64_t(last - first) + 1);
  sink_.SendReply(request);
}

bool FrameAssembly::check_frame(const Basket& b) const {
  if (b.num < b.tot) return false;
  OSTREL_TRACE_VERBOSE("%s: full, fno = %u, num = %u, tot = %u", "check_frame", b.frame, b.num, b.tot);
  const uint32_t wait = wait_percent();
  if (wait == 0) return true;
  for (const Basket& o : baskets_) {
    if (o.frame == 0 || o.frame >= b.frame) continue;
    // Unsigned 32-bit as the camera's peers compute it: an older frame missing no
    // more than wait percent of its packets may still be completed by resends.
    if (uint32_t(o.tot * wait) / 100 + o.num >= o.tot) {
      OSTREL_TRACE_VERBOSE("%s: wait frame, fno = %u, wait = %u", "check_frame", b.frame, o.frame);
      return false;
    }
  }
  return true;
}

void FrameAssembly::scan_frame(Basket& b) {
  last_delivered_ = b.frame;
  const uint32_t total = counters_.totalframe.fetch_add(1, std::memory_order_relaxed) + 1;
  OSTREL_TRACE("%s: fno = %u, num = %u, total = %u", "scan_frame", b.frame, b.num, total);
  sink_.OnFrame(b.slots.data(), b.num);
  for (uint32_t i = 0; i < b.num; ++i) {
    free_.PushFront(b.slots[i]);
    b.slots[i] = nullptr;
  }
  SendHostAck(b.frame);
  b.num = b.tot = b.frame = 0;
}

void FrameAssembly::drop_basket(Basket& b) {
  OSTREL_TRACE("%s: fno = %u, num = %u, tot = %u", "drop_basket", b.frame, b.num, b.tot);
  for (GPkt*& slot : b.slots) {
    if (slot == nullptr) continue;
    free_.PushFront(slot);
    slot = nullptr;
  }
  b.num = b.tot = b.frame = 0;
}

void FrameAssembly::DropOlderBaskets() {
  for (Basket& b : baskets_) {
    if (b.frame != 0 && b.frame < last_delivered_) drop_basket(b);
  }
}

void FrameAssembly::DeliverReadyFrames() {
  for (;;) {
    Basket* best = nullptr;
    for (Basket& b : baskets_) {
      if (b.frame == 0 || b.frame == 0xFFFFFFFFu) continue;
      if (best != nullptr && b.frame >= best->frame) continue;
      if (check_frame(b)) best = &b;
    }
    if (best == nullptr) return;
    scan_frame(*best);
    DropOlderBaskets();
  }
}

void FrameAssembly::CameraAck(uint32_t a, uint32_t now) {
  if (now - last_request_tick_ < kScanIntervalMs) return;
  uint32_t n = 0;
  for (const Basket& b : baskets_) {
    if (b.frame != 0 && b.frame <= a && b.num < b.tot) n += forward_lost(b);
  }
  if (n > 0) last_request_tick_ = now;
}

uint32_t FrameAssembly::forward_lost(const Basket& b) {
  uint32_t sent = 0;
  uint32_t i = 0;
  while (i < b.tot && sent < kMaxRequestsPerBasket) {
    if (b.slots[i] != nullptr) {
      ++i;
      continue;
    }
    const uint32_t first = i;
    while (i < b.tot && b.slots[i] == nullptr) ++i;
    const uint32_t last = i - 1;
    Request(b.frame, first, last);
    OSTREL_TRACE_VERBOSE("%s: fno = %u, lost = [%u, %u]", "forward_lost", b.frame, first, last);
    ++sent;
  }
  return sent;
}

void FrameAssembly::DropNotice(uint32_t d) {
  bool dropped = false;
  for (Basket& b : baskets_) {
    if (b.frame != 0 && b.frame <= d) {
      drop_basket(b);
      dropped = true;
    }
  }
  if (dropped) DeliverReadyFrames();
}

void FrameAssembly::DropAll() {
  for (Basket& b : baskets_) {
    if (b.frame != 0) drop_basket(b);
  }
}

void FrameAssembly::SendHostAck(uint32_t frame) {
  for (int i = 0; i < 4; ++i) host_ack_[4 + i] = uint8_t(frame >> (8 * i));
  sink_.SendReply(host_ack_);
}

}  // namespace ostrel
