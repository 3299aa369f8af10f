/*
 * Carries commands from calling threads to the loop thread and brings the answers back. Enqueue
 * and EnqueueAll number the commands and append them; Pump moves one into the current slot and
 * sends it through req(). The slot is then freed by res() when the answer arrives, or by
 * RetryRule() once attempts run out. RetryRule() pumps the next command itself, while after res()
 * the slot stays empty until Pump() is called again.
 */
#include "network/gige_queue.h"

#include <cstring>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "network/datagram.h"
#include "win/clock.h"

namespace ostrel {

void gres_res(GRes& res, int32_t result) {
  {
    std::lock_guard lock(res.mutex);
    res.result = result;
    res.done = true;
  }
  res.done_changed.NotifyAll();
}

uint32_t GCmd::val0() const { return LoadU32(value.data()); }
uint32_t GCmd::val1() const { return LoadU32(value.data() + 4); }
void GCmd::SetValues(uint32_t v0, uint32_t v1) {
  for (int i = 0; i < 4; ++i) {
    // The bytes are laid out low byte first on any host: 0x103 becomes 03 01 00 00.
    value[size_t(i)] = uint8_t(v0 >> (8 * i));
    value[size_t(4 + i)] = uint8_t(v1 >> (8 * i));
  }
}

namespace {

// -1 until set: the option as loaded.
std::atomic<int32_t> g_retry_setting{-1};

}  // namespace

uint16_t GvcpRetrySetting() {
  const int32_t set = g_retry_setting.load();
  // A setting of 0 counts as set and is returned as 0; the queue constructor then replaces values
  // below 2 with 4.
  return set >= 0 ? uint16_t(set) : g_options.gvcp_retry;
}

void SetGvcpRetrySetting(uint16_t retry) { g_retry_setting = retry; }

GQueue::GQueue()
    : timeout_(g_options.gvcp_timeout != 0 ? g_options.gvcp_timeout : 15),
      retry_(GvcpRetrySetting() >= 2 ? GvcpRetrySetting() : 4) {}

void GQueue::update(std::span<const uint8_t>) {}

uint16_t GQueue::SlowFactor() { return (PrivateFlag() & kFlagSlowDevice) ? 2 : 1; }

uint32_t GQueue::WaitTime(const GCmd& cmd) const {
  // With 4 tries of 15 ms this is 75 ms, or 135 ms under the slow factor, so the caller outlasts
  // the attempts by 15 ms.
  return uint32_t(retry_) * SlowFactor() * cmd.timeout + 15;
}

void GQueue::Enqueue(const std::shared_ptr<GCmd>& cmd, bool wait, bool coalesce) {
  {
    std::lock_guard lock(mutex_);
    if (coalesce) {
      // Stops at the first entry that has a waiter or another para, so the order among different
      // paras is kept. Dropped entries already had a seq, so the numbers sent may have gaps.
      while (!fifo_.empty() && !fifo_.back()->result && fifo_.back()->para == cmd->para) {
        fifo_.pop_back();
      }
    }
    cmd->seq = ++seq_;
    if (wait) {
      cmd->waiting = true;
      cmd->result = std::make_shared<GRes>();
    }
    fifo_.push_back(cmd);
  }
  Wake();
}

void GQueue::EnqueueAll(const std::vector<std::shared_ptr<GCmd>>& cmds) {
  {
    // One lock for the whole batch keeps its seqs consecutive, with no other caller's command in
    // between.
    std::lock_guard lock(mutex_);
    for (const auto& cmd : cmds) {
      cmd->seq = ++seq_;
      cmd->waiting = true;
      cmd->result = std::make_shared<GRes>();
      fifo_.push_back(cmd);
    }
  }
  Wake();
}

int32_t GQueue::Wait(GCmd& cmd, uint32_t wait_ms) {
  // Requires a command queued with a waiter; otherwise `result` is empty.
  GRes& res = *cmd.result;
  const uint64_t deadline = win::DeadlineAfterMs(win::CurrentClock(), wait_ms);
  std::unique_lock lock(res.mutex);
  if (!res.done_changed.WaitUntilNs(lock, deadline, [&res] { return res.done; })) {
    // Stops further resends: RetryRule drops a command nobody waits for.
    cmd.waiting = false;
    return kRpcTimeout;
  }
  return res.result < 0 ? res.result : 0;
}

void GQueue::Pump() {
  if (current_) return;
  {
    std::lock_guard lock(mutex_);
    if (!fifo_.empty()) {
      current_ = std::move(fifo_.front());
      fifo_.pop_front();
      if (IsCoalesced(current_->para) && !current_->result) {
        // For a run of queued values of one para, the newest is sent: 1, 2, 3 sends 3.
        while (!fifo_.empty() && fifo_.front()->para == current_->para && !fifo_.front()->result) {
          current_ = std::move(fifo_.front());
          fifo_.pop_front();
        }
      }
    }
  }
  if (!current_) return;
  current_->first_send = current_->last_send = win::TickCount();
  req(*current_);
}

void GQueue::RetryRule() {
  GCmd& cmd = *current_;
  const uint32_t now = win::TickCount();
  // The first send counts as a try, so a limit of 4 allows three resends. Requires a current
  // command.
  if (cmd.waiting && cmd.retries + 1u < uint32_t(retry_) * SlowFactor()) {
    ++cmd.retries;
    OSTREL_TRACE("%s: retry = %u, seq = 0x%08x, para = 0x%08x, delta = %u", "timeout",
                 unsigned(cmd.retries), cmd.seq, cmd.para, now - cmd.first_send);
    cmd.last_send = now;
    req(cmd);
    return;
  }
  OSTREL_TRACE_ERROR("%s: give up, seq = 0x%08x, para = 0x%08x, delta = %u", "timeout", cmd.seq,
                     cmd.para, now - cmd.first_send);
  // The waiter is not completed here; its own deadline in Wait() ends the sleep with kRpcTimeout.
  current_.reset();
  Pump();
}

void GQueue::res(std::span<const uint8_t> d) {
  if (!current_) return;
  const uint32_t para = LoadU32(d.data() + 8);
  if (IsCached(para) && d.size() >= 28) {
    update(d);
    current_.reset();
    return;
  }
  GCmd& cmd = *current_;
  OSTREL_TRACE("%s: seq = 0x%08x, para = 0x%08x, delta = %u, length = %d", "res", cmd.seq,
               cmd.para, win::TickCount() - cmd.first_send, int(d.size()));
  if (cmd.result) {
    int32_t result = 0;
    {
      std::lock_guard lock(cmd.result->mutex);
      if (d[3] == gige::kAnswer) {
        // `limit` 0 keeps nothing of an 'R' answer, but in the 'r' branch below it means no cap.
        if (cmd.limit != 0 && d.size() > 12) {
          const size_t n = std::min<size_t>(d.size() - 12, cmd.limit);
          cmd.payload.assign(d.begin() + 12, d.begin() + 12 + long(n));
        } else {
          cmd.payload.clear();
        }
      } else {
        result = int32_t(LoadU32(d.data() + 12));
        if (d.size() > 16) {
          size_t n = d.size() - 16;
          if (cmd.limit != 0) n = std::min<size_t>(n, cmd.limit);
          cmd.payload.assign(d.begin() + 16, d.begin() + 16 + long(n));
        } else {
          cmd.payload.clear();
        }
      }
    }
    // gres_res locks the same mutex, so the block above must have released it.
    gres_res(*cmd.result, result);
  }
  current_.reset();
}

}  // namespace ostrel
