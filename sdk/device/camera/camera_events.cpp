// Events of a started camera: the dispatcher every source calls, the callback thread
// that delivers plain event callbacks in order, the event thread that reads hardware
// events from the device, and the window-message mode.
#include <array>
#include <cstring>
#include <vector>

#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_pipeline.h"
#include "win/clock.h"
#include "win/message_post.h"
#include "win/thread_id.h"

namespace ostrel {
namespace {

// Device event types of the event thread and the codes they raise. Models with flag
// bit 37 read the lens focus position instead (event 0x84), and lens models hand
// types 3 and 4 to their lens controller first; the lens controller's owner adds both
// in front of this table.
struct DeviceEventCode {
  uint8_t type;
  uint32_t code;
  const char* line;  // logged with the 32-bit value after the type byte; null: no log
};
constexpr std::array<DeviceEventCode, 5> kDeviceEvents = {{
    {1, OSTREL_EVENT_EXPO_START, "%s: expo start, %u"},
    {2, OSTREL_EVENT_EXPO_STOP, "%s: expo stop, %u"},
    {3, OSTREL_EVENT_TRIGGER_ALLOW, "%s: trigger allow"},
    {4, OSTREL_EVENT_TRIGGER_IN, "%s: trigger in"},
    {238, OSTREL_EVENT_HEARTBEAT, nullptr},
}};

}  // namespace

void BaseImpl::EvtCallback(uint32_t code, uint32_t length, const void* data) {
  OSTREL_TRACE("%s: evt = 0x%x, len = %u", "EvtCallback", code, length);
  // A network camera's lens reports arrive as events 3 and 4 with data: the lens
  // controller takes them (the code byte, then the data), and they count as no image.
  if ((ModelFlags() & kFlagNetwork) != 0 && lens_ != nullptr && data != nullptr && length != 0 &&
      (code == 3 || code == 4)) {
    std::vector<uint8_t> block(size_t(length) + 1);
    block[0] = uint8_t(code);
    std::memcpy(block.data() + 1, data, length);
    (void)LensDeviceEvent(block.data(), block.size());
  } else {
    if (code == OSTREL_EVENT_IMAGE) ++image_events_;
    if (code == OSTREL_EVENT_STILLIMAGE) ++still_events_;
  }
  if (code >= kEventPrivateFirst) {
    OSTREL_TRACE("%s: 0x%x", "PrivateEvent", code);
    if (code == kEventDeviceGone) device_gone_ = true;
  }
  if (event_ext_ != nullptr) {
    event_ext_(code, data, length, event_ctx_);
  } else if (callback_queue_on_.load()) {
    {
      std::lock_guard<std::mutex> lock(event_mutex_);
      event_queue_.push_back(code);
    }
    callback_event_.Set();
  } else if (event_cb_ != nullptr) {
    event_cb_(code, event_ctx_);
  }
}

void BaseImpl::CallbackLoop() {
  OSTREL_TRACE("%s: <--", "thread_callback");
  callback_thread_id_ = win::CurrentThreadId();
  while (grab_running_.load()) {
    uint32_t code = 0;
    {
      std::unique_lock<std::mutex> lock(event_mutex_);
      if (event_queue_.empty()) {
        lock.unlock();
        callback_event_.Wait(INFINITE);
        continue;
      }
      code = event_queue_.front();
      event_queue_.pop_front();
    }
    if (event_cb_ != nullptr) {
      event_cb_(code, event_ctx_);
    } else if (event_ext_ != nullptr) {
      event_ext_(code, nullptr, 0, event_ctx_);
    }
  }
  OSTREL_TRACE("%s: -->", "thread_callback");
}

void BaseImpl::EventLoop() {
  OSTREL_TRACE("%s: <--", "thread_event");
  event_thread_id_ = win::CurrentThreadId();
  std::array<uint8_t, 256> record{};
  while (pipeline_running_.load()) {
    HRESULT hr = EnsureOpen();
    int64_t got = 0;
    if (SUCCEEDED(hr)) {
      got = device_->ReadPipe(2, record.data(), uint32_t(record.size()), &stop_event_);
      if (got < 0) hr = HRESULT(got);
    }
    if (FAILED(hr)) {
      OSTREL_TRACE("%s: hr = 0x%08x", "thread_event", unsigned(hr));
      if (hr == E_INVALIDARG) break;
      win::SleepMs(2);
      continue;
    }
    if (got == 0 || record[0] == 255 || LensDeviceEvent(record.data(), size_t(got))) continue;
    if ((ModelFlags() & kFlagFocusPosition) != 0) {
      CheckFocusPos();
      continue;
    }
    const uint32_t value = uint32_t(record[1]) | uint32_t(record[2]) << 8 | uint32_t(record[3]) << 16 |
                           uint32_t(record[4]) << 24;
    bool mapped = false;
    for (const DeviceEventCode& e : kDeviceEvents) {
      if (e.type != record[0]) continue;
      if (e.line != nullptr) OSTREL_TRACE(e.line, "thread_event", value);
      EvtCallback(e.code, 0, nullptr);
      mapped = true;
    }
    if (!mapped) OSTREL_TRACE("%s: 0x%hhx", "thread_event", record[0]);
  }
  OSTREL_TRACE("%s: -->", "thread_event");
}

uint16_t BaseImpl::FocusStatePosition() {
  std::array<uint8_t, 28> record{};  // seven 32-bit words
  if (PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr) base->FillModelInfo(record.data());
  uint32_t word = 0;
  std::memcpy(&word, record.data() + 8, sizeof word);
  return uint16_t(word);
}

void BaseImpl::CheckFocusPos() {
  int32_t position = 0;
  const HRESULT hr = device_->GetFocusPos(&position);
  if (FAILED(hr)) {
    // A model without a position read answers E_NOTIMPL at every device event.
    if (hr != E_NOTIMPL) OSTREL_TRACE_ERROR("%s: CheckFocusPos, hr = 0x%08x", "thread_event", unsigned(hr));
    return;
  }
  const uint16_t now = uint16_t(position);
  OSTREL_TRACE("%s: CheckFocusPos, %hu", "thread_event", now);
  if (focus_pos_.exchange(now) != now) EvtCallback(OSTREL_EVENT_FOCUSPOS, 0, nullptr);
}

void BaseImpl::HwndCallback(unsigned code, void* camera) {
  auto* self = static_cast<BaseImpl*>(camera);
  OSTREL_TRACE("%s: 0x%x", "HWND_CALLBACK", code);
  if (code < kEventPrivateFirst) {
    win::PostMessage(self->window_, self->message_, code, 0);
    return;
  }
  OSTREL_TRACE("%s: 0x%x", "PrivateEvent", code);
  if (code == kEventDeviceGone) self->device_gone_ = true;
}

}  // namespace ostrel
