// The socket path's receive side without the socket: the packet pool and its free
// list, the image packet test and the sorting of every other datagram, the loss
// simulation, the oversized-datagram rule, and the frame assembly it feeds. The
// engine's loop receives into the buffers it hands out and reports each datagram
// here; tests and the fuzz target do the same without a network.
//
// Threads: one receive thread owns the pool, the free list and the assembly. The
// settings (wait percent, pause, flush request, loss rate, count lost) are atomics
// that any thread stores; the counters are atomics that any thread reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>

#include "network/frame_assembly.h"
#include "network/gpkt.h"
#include "network/stream_layout.h"

namespace ostrel {

// What became of one datagram.
enum class StreamFate : uint8_t {
  kSimulatedLoss,
  kImage,    // handed to the frame assembly
  kPaused,   // an image packet while paused
  kShort,    // not an image packet and below 8 bytes
  kForeign,  // not 'X', 'W'
  kAck,      // a camera acknowledgement
  kDrop,     // a drop notice
  kControl,  // any other kind: counted and acknowledged
};

// Fatal reasons of the receive loop (the event is 0x80000000 | reason).
inline constexpr uint32_t kFatalReceive = 1;
inline constexpr uint32_t kFatalOversized = 2;
// Above this payload an oversized datagram may be a jumbo frame the path cut.
inline constexpr uint32_t kStandardPayload = 1408;

class StreamReceiver {
 public:
  // The pool of 4 x maxnum buffers is allocated here (not cleared: every byte is
  // written by a receive before it is read); status() tells whether it was.
  StreamReceiver(const StreamSizes& sizes, uint32_t header_bytes, uint32_t payload_bytes,
                 uint8_t session, uint32_t wait_percent, AssemblySink& sink);
  StreamReceiver(const StreamReceiver&) = delete;
  StreamReceiver& operator=(const StreamReceiver&) = delete;

  // 0, or 0x8007000E when the pool could not be allocated.
  int32_t status() const { return pool_ ? 0 : kStreamOutOfMemory; }
  // The datagram room of each buffer (the packet bytes).
  uint32_t packet_bytes() const { return packet_bytes_; }
  uint32_t header_bytes() const { return header_bytes_; }

  // Receive thread: a buffer to receive into (null when every one is in a basket),
  // and back to the front of the free list when the receive gave nothing.
  GPkt* TakeBuffer() { return free_.PopFront(); }
  void ReturnBuffer(GPkt* buffer) { free_.PushFront(buffer); }
  // A datagram of `n` bytes (at most packet_bytes) now in `buffer`'s datagram bytes,
  // at millisecond tick `now`. The buffer is the assembly's or back in the list.
  StreamFate OnDatagram(GPkt* buffer, size_t n, uint32_t now);
  // A datagram longer than the buffer: 0 to go on, else the fatal reason.
  uint32_t OnOversized();
  // The top of each pass: a flush request empties the baskets and acknowledges 0.
  void ServeFlush();
  // The flush request, taken (the driver road tells the driver instead).
  bool TakeFlushRequest() { return flush_.exchange(false, std::memory_order_relaxed); }
  // The first byte of the packet pool (null without one).
  const uint8_t* pool_base() const { return pool_.get(); }
  // While paused every pass drops the baskets.
  void ServePause();

  // Settings, any thread.
  void SetWaitPercent(uint32_t percent) { assembly_.SetWaitPercent(percent); }
  void RequestFlush() { flush_.store(true, std::memory_order_relaxed); }
  void SetPause(bool on) { pause_.store(on, std::memory_order_relaxed); }
  void SetGvspLost(uint32_t value);
  void SetCountLost(bool on) { assembly_.SetCountLost(on); }
  bool paused() const { return pause_.load(std::memory_order_relaxed); }
  uint16_t gvsplost() const { return uint16_t(loss_threshold_.load(std::memory_order_relaxed) / 65535); }
  // The loss rule: a draw r of 0..65535 is a loss when r x 10000 is below the rate
  // x 65535, so on average `rate` of every 10000 datagrams are lost.
  static bool IsSimulatedLoss(uint32_t draw, uint32_t threshold) { return draw * 10000u < threshold; }
  // The loss source (a seed from the clock in the engine, a fixed one in tests).
  void Seed(uint32_t seed) { random_.seed(seed); }

  const StreamCounters& counters() const { return counters_; }
  StreamCounters& counters() { return counters_; }
  FrameAssembly& assembly() { return assembly_; }
  const GPktList& free_list() const { return free_; }
  uint32_t pool_buffers() const { return pool_ ? 4 * maxnum_ : 0; }
  // Whether `p` is the start of a buffer of the pool (driver reports are checked so).
  bool InPool(const void* p) const;

 private:
  bool IsImagePacket(const GPkt* buffer, size_t n) const;

  const uint32_t gsize_;
  const uint32_t maxnum_;
  const uint32_t header_bytes_;
  const uint32_t packet_bytes_;
  const uint32_t payload_bytes_;
  std::unique_ptr<uint8_t[]> pool_;
  GPktList free_;
  StreamCounters counters_;
  FrameAssembly assembly_;
  std::atomic<bool> flush_{false};
  std::atomic<bool> pause_{false};
  std::atomic<uint32_t> loss_threshold_{0};
  std::mt19937 random_;
  std::uniform_int_distribution<uint32_t> draw_{0, 65535};
};

}  // namespace ostrel
