// Frame assembly on the socket path: up to four frames at once, each in a basket
// that keeps its packet buffers by packet number; resend requests for the gaps;
// delivery in frame-number order, a complete frame waiting for an older one that is
// nearly complete (the wait percent); a delivery or a drop notice abandons older
// frames.
//
// Threads: everything here runs on the engine's receive thread, which owns the
// baskets, the slot arrays and the free list (no lock). The wait percent and count
// lost are atomics that other threads set; the counters are the engine's atomics.
// Buffers placed in slots belong to the basket until it is delivered or dropped;
// then they go back to the front of the free list.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "network/gpkt.h"
#include "network/stream_layout.h"

namespace ostrel {

// Where the assembly's results go: the frame (the channel's packet callback) and the
// host acknowledgements and resend requests (the reply socket).
class AssemblySink {
 public:
  // The frame's buffers in packet order; they return to the free list afterwards.
  virtual void OnFrame(GPkt* const* packets, uint32_t count) = 0;
  virtual void SendReply(std::span<const uint8_t> datagram) = 0;

 protected:
  ~AssemblySink() = default;
};

class FrameAssembly {
 public:
  static constexpr int kBaskets = 4;
  // The forward scan runs at most once per this many milliseconds.
  static constexpr uint32_t kScanIntervalMs = 5;
  // Requests one forward scan sends for one basket at most.
  static constexpr uint32_t kMaxRequestsPerBasket = 128;

  struct Basket {
    uint32_t frame = 0;  // 0: empty
    uint32_t num = 0;
    uint32_t tot = 0;
    std::vector<GPkt*> slots;  // maxnum entries, all null while empty
  };

  FrameAssembly(uint32_t maxnum, uint8_t session, GPktList& free_list, StreamCounters& counters,
                AssemblySink& sink);

  // A packet that passed the image packet test, its payload length set: frame f,
  // packet p below its count c, c at most maxnum.
  void Place(GPkt* buffer, uint32_t f, uint32_t p, uint32_t c);
  // A camera acknowledgement of frame `a` at millisecond tick `now`.
  void CameraAck(uint32_t a, uint32_t now);
  // A drop notice for every frame up to `d`.
  void DropNotice(uint32_t d);
  // Flush and pause: every basket in use is dropped.
  void DropAll();
  // Sets the host acknowledgement's frame number (a flush sets 0) and sends it.
  void SendHostAck(uint32_t frame);
  // Sends the host acknowledgement as it stands (the answer to a control datagram).
  void SendHostAck() { sink_.SendReply(host_ack_); }

  uint32_t last_delivered() const { return last_delivered_; }
  uint32_t maxnum() const { return maxnum_; }
  void SetWaitPercent(uint32_t percent) { wait_percent_.store(percent, std::memory_order_relaxed); }
  uint32_t wait_percent() const { return wait_percent_.load(std::memory_order_relaxed); }
  void SetCountLost(bool on) { count_lost_.store(on, std::memory_order_relaxed); }
  bool count_lost() const { return count_lost_.load(std::memory_order_relaxed); }
  const Basket& basket(int i) const { return baskets_[i]; }

 private:
  bool check_frame(const Basket& b) const;
  void scan_frame(Basket& b);
  void drop_basket(Basket& b);
  void DropOlderBaskets();
  void DeliverReadyFrames();
  void Complete(Basket& b);
  void BackwardLost(const Basket& b, uint32_t p);
  uint32_t forward_lost(const Basket& b);
  void Request(uint32_t frame, uint32_t first, uint32_t last);

  const uint32_t maxnum_;
  const uint8_t session_;
  GPktList& free_;
  StreamCounters& counters_;
  AssemblySink& sink_;
  std::array<Basket, kBaskets> baskets_;
  uint32_t last_delivered_ = 0;
  uint32_t last_request_tick_ = 0;
  std::atomic<uint32_t> wait_percent_{0};
  std::atomic<bool> count_lost_{false};
  std::array<uint8_t, kHostAckSize> host_ack_;
};

}  // namespace ostrel
