// The command queue of the network transport: one queued command (`GCmd`), the
// completion a waiting caller sleeps on (`GRes`), and the queue discipline shared by
// every camera connection and the manager's own identity commands (`GQueue`):
// coalescing, sequence numbers, the pump, the time-out and retry rule and the
// answer matching.
//
// Threads: callers on any thread append under `mutex_` and sleep on their `GRes`;
// the manager's loop thread alone touches the current-command slot and sends. The
// answer data and the result are written under the `GRes` mutex before done is set.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "win/condition_variable.h"

namespace ostrel {

inline constexpr int32_t kRpcTimeout = int32_t(0x8001011Fu);

struct GRes {
  int32_t result = 0;
  bool done = false;
  std::mutex mutex;
  win::ConditionVariable done_changed;
};

// The library-wide GvcpRetry as the transport keeps it: the load-time option until
// the local command 0x20000003 changes it (queues made later take the new value).
uint16_t GvcpRetrySetting();
void SetGvcpRetrySetting(uint16_t retry);

// Completes a waiter: the result and done under its mutex, then the wake-up.
void gres_res(GRes& res, int32_t result);

struct GCmd {
  uint32_t para = 0;
  std::array<uint8_t, 16> value{};  // val0, val1 are its first two words
  uint8_t kind = 'P';
  uint8_t session = 0;
  std::atomic<bool> waiting{false};  // the caller clears it when its wait runs out
  uint16_t timeout = 0;              // ms per attempt
  uint16_t retries = 0;
  uint16_t sends = 1;  // datagrams per attempt
  uint16_t limit = 0;  // most answer bytes kept
  uint32_t last_send = 0;
  uint32_t first_send = 0;
  uint32_t seq = 0;
  std::vector<uint8_t> payload;  // out: the command's data; back: the answer's
  std::shared_ptr<GRes> result;  // empty when nobody waits

  uint32_t val0() const;
  uint32_t val1() const;
  void SetValues(uint32_t v0, uint32_t v1);
};

class GQueue {
 public:
  GQueue();
  virtual ~GQueue() = default;
  GQueue(const GQueue&) = delete;
  GQueue& operator=(const GQueue&) = delete;

  // A notification's value for the parameter cache; nothing here.
  virtual void update(std::span<const uint8_t> datagram);

  uint16_t timeout() const { return timeout_.load(); }
  uint16_t retry() const { return retry_; }
  // 2 under the private flag 0x80000, else 1: time-outs and retry limits double.
  static uint16_t SlowFactor();

 protected:
  // Appends `cmd` with its seq (coalescing a trailing unwaited entry of the same
  // para when `coalesce`), attaching a waiter when `wait`. Caller holds nothing.
  void Enqueue(const std::shared_ptr<GCmd>& cmd, bool wait, bool coalesce);
  // Appends several commands at once, in order, each with a waiter.
  void EnqueueAll(const std::vector<std::shared_ptr<GCmd>>& cmds);
  // The caller's wait: done, or RPC_E_TIMEOUT when `wait_ms` runs out (one deadline,
  // whatever spurious wake-ups happen).
  static int32_t Wait(GCmd& cmd, uint32_t wait_ms);
  // retry limit x factor x time-out + 15 ms.
  uint32_t WaitTime(const GCmd& cmd) const;

  // Loop thread: moves the next command into the slot (skipping older unwaited
  // entries of a coalesced para) and sends it. No-op while one is current.
  void Pump();
  // Loop thread: the time-out rule for the current command; true when it acted.
  void RetryRule();
  // Loop thread: answer matching ('R' or 'r' of the current seq checked by the caller).
  void res(std::span<const uint8_t> datagram);

  // Sends the slot's command (the datagram is the queue owner's business).
  virtual void req(GCmd& cmd) = 0;
  virtual bool IsCoalesced(uint32_t) const { return false; }
  virtual bool IsCached(uint32_t) const { return false; }
  // The wake-up of the manager's loop after every queued command.
  virtual void Wake() {}

  std::mutex mutex_;  // guards fifo_, seq_ (and the owner's cache)
  std::deque<std::shared_ptr<GCmd>> fifo_;
  std::shared_ptr<GCmd> current_;  // loop thread only
  uint32_t seq_ = 0;
  std::atomic<uint16_t> timeout_;  // the local command 0x20000002 changes it
  uint16_t retry_;
};

}  // namespace ostrel
