#include "base/usb/usb_frame_read.h"

#include <array>
#include <cstring>
#include <deque>
#include <vector>

#include "base/usb/c2630_protocol.h"
#include "base/log/trace_log.h"
#include "win/clock.h"

namespace ostrel {

namespace {

constexpr uint32_t kFinalWaitMs = 5000;
// Line numbers the error line carries, telling the three failure places apart.
constexpr int kLineTimeout = 2881;
constexpr int kLineQueue = 2841;
constexpr int kLineCompletion = 2914;

// The reader's transfer records, one per block buffer, kept on the CUsb object for
// the life of its device. `busy` marks a read the device still owns.
struct BlockReads {
  std::array<std::unique_ptr<usb::BulkRead>, kMaxBlocks> reads;
  std::array<bool, kMaxBlocks> busy{};
};

}  // namespace

HRESULT UsbFrameReader::Abort(CUsb& usb) {
  OSTREL_TRACE("%s", "AbortPipe");
  if (!usb.device_) return E_UNEXPECTED;
  const uint32_t error = usb.device_->AbortPipe(uint8_t(usb.endpoint_ | 0x80));
  return error == 0 ? S_OK : HRESULT_FROM_WIN32(error);
}

void UsbFrameReader::Reset(CUsb& usb) {
  OSTREL_TRACE_ERROR("%s", "ResetPipe");
  if (usb.device_) usb.device_->ResetPipe(uint8_t(usb.endpoint_ | 0x80));
}

bool UsbFrameReader::DeviceGone(CUsb& usb, uint32_t error) {
  if (usb.device_gone_) return true;
  if (error != ERROR_GEN_FAILURE) return false;
  bool gone = true;
  if (usb.kernel_driver_) {
    // The driver confirms: a general failure alone may be a transient bus error.
    bool answer = false;
    gone = usb.device_ && usb.device_->QueryDeviceGone(answer) == 0 && answer;
  }
  if (gone) usb.device_gone_ = 1;
  return gone;
}

FrameReadCounters UsbFrameReader::Counters(const CUsb& usb) {
  return {usb.frame_retries_, usb.blocks_, usb.bad_blocks_, usb.resubmit_budget_, usb.device_gone_ != 0};
}

int32_t UsbFrameReader::Grab(CUsb& usb, const FrameReadSettings& settings, void* destination, win::Event* cancel,
                             uint32_t frame_size, uint32_t timeout_ms, uint32_t block_count_override,
                             void* /*context: the packet check slot takes none*/) {
  const uint32_t buffers = usb.block_count_;
  if (!usb.device_ || buffers == 0 || usb.block_size_ == 0 || destination == nullptr) return -1;
  for (uint32_t i = 0; i < buffers; ++i) {
    if (usb.buffers_[i] == nullptr) return -1;  // not open
  }
  if (!usb.frame_read_state_) usb.frame_read_state_ = std::make_shared<BlockReads>();
  BlockReads& state = *std::static_pointer_cast<BlockReads>(usb.frame_read_state_);
  const uint8_t pipe = uint8_t(usb.endpoint_ | 0x80);

  // A read a former call left with the device (its final wait ran out) must end
  // before its record is used again.
  std::vector<win::Event*> leftovers;
  for (uint32_t i = 0; i < kMaxBlocks; ++i) {
    if (state.busy[i] && state.reads[i]) leftovers.push_back(&state.reads[i]->done);
  }
  if (!leftovers.empty()) {
    Abort(usb);
    if (win::WaitForMultiple(leftovers, true, kFinalWaitMs) != WAIT_OBJECT_0) return -1;
    state.busy.fill(false);
  }
  for (uint32_t i = 0; i < buffers; ++i) {
    auto& read = state.reads[i];
    if (!read || read->buffer != usb.buffers_[i] || read->length != usb.block_size_) {
      read = std::make_unique<usb::BulkRead>(usb.buffers_[i], usb.block_size_);
    }
  }

  uint32_t t = timeout_ms;
  bool no_packet = false;
  if (settings.no_packet_timeout_ms != 0 && usb.m_trigger_mode.load(std::memory_order_relaxed) == 0) {
    if (settings.no_packet_timeout_ms < t) t = settings.no_packet_timeout_ms;
    no_packet = true;
  }
  std::array<uint32_t, kMaxBlocks> bytes_read{};
  GrabPlan plan;
  plan.destination = static_cast<uint8_t*>(destination);
  plan.frame_size = frame_size;
  plan.block_size = usb.block_size_;
  plan.bytes_read = bytes_read.data();
  plan.buffers = usb.buffers_.data();
  if (usb.c2630_) {
    Calc2630(plan);
  } else {
    plan.block_count = block_count_override != 0 ? block_count_override : frame_size / usb.block_size_ + 1;
    plan.last_bytes = frame_size % usb.block_size_;
  }
  const int32_t retry_limit = int32_t(settings.frame_retries) * (usb.c2630_ ? 3 : 1);
  OSTREL_TRACE_VERBOSE("%s: blocksize = %u, framesize = %u, timeout = %u, blocknum = %u, lastbytes = %u",
                       "UsbGrabFrame", plan.block_size, frame_size, t, plan.block_count, plan.last_bytes);

  auto error_line = [&](uint32_t error, int line) {
    OSTREL_TRACE_ERROR("%s: errno = %u, line = %d, blocksize = %u, framesize = %u, timeout = %u, blocknum = %u",
                       "UsbGrabFrame", error, line, plan.block_size, frame_size, t, plan.block_count);
  };
  auto busy_events = [&] {
    std::vector<win::Event*> events;
    for (uint32_t i = 0; i < buffers; ++i) {
      if (state.busy[i]) events.push_back(&state.reads[i]->done);
    }
    return events;
  };

  std::deque<uint32_t> queue;  // buffer indices, oldest read first
  uint32_t queued = 0;         // reads queued in this attempt
  int32_t retries = 0;
  int32_t result = 0;
  bool cancelled = false;  // a stop or interrupt: the reads in flight are aborted at once

  // Steps 6 and 7: a read that could not start or did not complete. Answers true
  // when the call goes on to the drain (with result 0), false for the final wait.
  auto transfer_failure = [&](uint32_t error, int line) {
    error_line(error, line);
    if (error == ERROR_OPERATION_ABORTED) return true;
    if (DeviceGone(usb, error)) {
      Abort(usb);
      result = -2;
      return false;
    }
    if (usb.resubmit_budget_ <= 0) {
      Abort(usb);
      result = -1;
      return false;
    }
    --usb.resubmit_budget_;
    Abort(usb);
    win::SleepMs(20);
    Reset(usb);
    win::SleepMs(50);
    if (DeviceGone(usb, error)) {
      result = -2;
      return false;
    }
    return true;
  };

  // WAIT_OBJECT_0: cancelled, WAIT_OBJECT_0 + 1: the read completed, or WAIT_TIMEOUT.
  auto wait_for = [&](usb::BulkRead& read) {
    if (cancel != nullptr) return win::WaitForMultiple({cancel, &read.done}, false, t);
    return read.done.Wait(t) == WAIT_OBJECT_0 ? uint32_t(WAIT_OBJECT_0 + 1) : uint32_t(WAIT_TIMEOUT);
  };

  // After the last retry the reads in flight hold the next blocks of the device's
  // stream; dropping them and starting the next call there would start it inside a
  // frame, and a stream out of step without retries would never get back in step.
  // Instead the stream is read on (and discarded) up to the last short or empty
  // transfer, which ends a frame, so the next call starts on a frame boundary: the
  // refused block itself when it was short and nothing is in flight (so a trigger-mode
  // camera is not waited for), else the end of the frame the reads in flight belong
  // to. A short block inside a frame only costs one more refused frame. At most a
  // frame's blocks are read; true when the end was found.
  auto skip_to_frame_end = [&](bool refused_short) {
    uint32_t budget = plan.block_count + 1;
    bool at_end = refused_short;
    for (;;) {
      if (queue.empty()) {
        if (at_end || budget == 0) return at_end;
        --budget;
        uint32_t i = 0;
        while (i < buffers && state.busy[i]) ++i;
        if (i == buffers || usb.device_->SubmitBulkRead(pipe, *state.reads[i]) != 0) return false;
        state.busy[i] = true;
        queue.push_back(i);
      }
      const uint32_t index = queue.front();
      usb::BulkRead& read = *state.reads[index];
      if (wait_for(read) != WAIT_OBJECT_0 + 1) return false;  // cancelled or silent: the drain ends the rest
      queue.pop_front();
      state.busy[index] = false;
      if (read.error != 0) return false;
      // Reads after a frame's end belong to the next frame: that one is skipped too.
      at_end = read.bytes < plan.block_size;
    }
  };

  bool drain = false;
  for (;;) {
    // Queue: free buffers in index order while the attempt still needs blocks.
    bool failed_start = false;
    while (queued < plan.block_count) {
      uint32_t i = 0;
      while (i < buffers && state.busy[i]) ++i;
      if (i == buffers) break;
      if (settings.slow_usb_grab_ms != 0xFFFFFFFFu) win::SleepMs(settings.slow_usb_grab_ms);
      const uint32_t error = usb.device_->SubmitBulkRead(pipe, *state.reads[i]);
      if (error != 0) {
        drain = transfer_failure(error, kLineQueue);
        failed_start = true;
        break;
      }
      state.busy[i] = true;
      queue.push_back(i);
      ++queued;
    }
    if (failed_start) break;
    if (queue.empty()) {  // nothing could be queued: cannot happen with a plan of >= 1 block
      result = -1;
      break;
    }

    // Wait for the oldest read.
    const uint32_t index = queue.front();
    usb::BulkRead& read = *state.reads[index];
    const uint32_t wait = wait_for(read);
    if (wait == WAIT_OBJECT_0) {
      cancelled = true;
      drain = true;
      break;
    }
    if (wait == WAIT_TIMEOUT) {
      error_line(WAIT_TIMEOUT, kLineTimeout);
      Abort(usb);
      win::SleepMs(20);
      Reset(usb);
      win::SleepMs(30);
      if (no_packet) {
        Abort(usb);
        result = -3;
      } else {
        drain = true;
      }
      break;
    }
    if (wait != WAIT_OBJECT_0 + 1) {
      Abort(usb);
      result = -1;
      break;
    }

    // Completion.
    queue.pop_front();
    state.busy[index] = false;
    if (read.error != 0) {
      drain = transfer_failure(read.error, kLineCompletion);
      break;
    }
    usb.resubmit_budget_ = int32_t(usb.block_count_ + 1);
    bytes_read[index] = read.bytes;
    if (read.bytes > 0) ++usb.blocks_;
    if (usb.OnGrabPacket(plan, index)) {
      if (plan.blocks_done.load() < plan.block_count) continue;
      if (queue.empty()) return 1;
      // Only a re-planned C2630 restart can leave reads beyond the plan: they would
      // complete into buffers the next call reuses, so they end here.
      Abort(usb);
      result = 1;
      break;
    }
    ++usb.bad_blocks_;
    if (retries < retry_limit) {
      ++retries;
      ++usb.frame_retries_;
      OSTREL_TRACE("%s: retry = %d", "UsbGrabFrame", retries);
      // The reads still in flight are the first blocks of the new attempt.
      plan.blocks_done.store(0);
      plan.bytes_copied = 0;
      if (usb.c2630_) Calc2630(plan);
      queued = uint32_t(queue.size());
      continue;
    }
    OSTREL_TRACE_ERROR("%s: retry give up, %d >= %d", "UsbGrabFrame", retries, retry_limit);
    if (!usb.c2630_ && !skip_to_frame_end(read.bytes < plan.block_size)) {
      OSTREL_TRACE_ERROR("%s: no frame end within %u blocks", "UsbGrabFrame", plan.block_count + 1);
    }
    drain = true;
    break;
  }

  if (drain) {
    result = 0;
    // A silent device would hold a stop for the whole read time-out (and the final wait).
    if (t > kFinalWaitMs || cancelled) Abort(usb);
    for (;;) {
      std::vector<win::Event*> events = busy_events();
      if (events.empty()) return 0;
      std::vector<win::Event*> waits;
      if (cancel != nullptr) waits.push_back(cancel);
      waits.insert(waits.end(), events.begin(), events.end());
      const uint32_t w = win::WaitForMultiple(waits, false, t);
      const uint32_t first = cancel != nullptr ? 1 : 0;
      if (cancel != nullptr && w == WAIT_OBJECT_0) {
        Abort(usb);
        break;
      }
      if (w < WAIT_OBJECT_0 + first || w >= WAIT_OBJECT_0 + waits.size()) {
        Abort(usb);
        result = -1;
        break;
      }
      for (uint32_t i = 0; i < buffers; ++i) {
        if (state.busy[i] && &state.reads[i]->done == waits[w - WAIT_OBJECT_0]) state.busy[i] = false;
      }
    }
  }

  // Final wait: the device must let go of every buffer before they are reused.
  std::vector<win::Event*> events = busy_events();
  if (!events.empty()) {
    if (win::WaitForMultiple(events, true, kFinalWaitMs) != WAIT_OBJECT_0) return -1;
    state.busy.fill(false);
  }
  return result;
}

int32_t UsbGrabFrame(CUsb& usb, const FrameReadSettings& settings, void* destination, win::Event* cancel,
                     uint32_t frame_size, uint32_t timeout_ms, uint32_t block_count_override, void* context) {
  return UsbFrameReader::Grab(usb, settings, destination, cancel, frame_size, timeout_ms, block_count_override,
                              context);
}

HRESULT AbortPipe(CUsb& usb) { return UsbFrameReader::Abort(usb); }
void ResetPipe(CUsb& usb) { UsbFrameReader::Reset(usb); }
bool IsDeviceGone(CUsb& usb, uint32_t error) { return UsbFrameReader::DeviceGone(usb, error); }
FrameReadCounters GetFrameReadCounters(const CUsb& usb) { return UsbFrameReader::Counters(usb); }

}  // namespace ostrel
