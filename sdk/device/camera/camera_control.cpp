// Capture control of a running camera: trigger, trigger-and-wait, snap, flush, pause,
// stop with its statistics, close, and the interruption handshakes with the grab and
// pipeline loops.
#include <algorithm>
#include <cstring>
#include <limits>

#include "base/config/implcfg.h"
#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "base/sensor/cam.h"
#include "base/usb/cusb.h"
#include "base/usb/usb_frame_read.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/export_frame.h"
#include "device/camera/open_cameras.h"
#include "device/cpu_policy.h"
#include "win/clock.h"
#include "win/thread_id.h"

namespace ostrel {

void BaseImpl::ControlGate::Lock() {
  const uint32_t self = win::CurrentThreadId();
  if (owner_.load() == self) {
    ++depth_;
    return;
  }
  free_.Wait(INFINITE);
  owner_ = self;
  depth_ = 1;
}

void BaseImpl::ControlGate::Unlock() {
  if (--depth_ != 0) return;
  owner_ = 0;
  free_.Set();
}

bool BaseImpl::EnterCallerTurn() {
  if (OnWorkerThread()) return false;
  control_.Lock();
  return true;
}

void BaseImpl::LeaveCallerTurn() { control_.Unlock(); }

CallerTurn::CallerTurn(HOstrel h) {
  BaseImpl* camera = FindOpenCamera(CameraOf(h));
  if (camera != nullptr && camera->EnterCallerTurn()) camera_ = camera;
}

CallerTurn::~CallerTurn() {
  if (camera_ != nullptr) static_cast<BaseImpl*>(camera_)->LeaveCallerTurn();
}

HRESULT BaseImpl::CheckWrongThread() const {
  if (!started() || !OnWorkerThread()) return S_OK;
  OSTREL_TRACE_ERROR("%s: wrong thread", "CheckWrongThread");
  return kWrongThread;
}

bool BaseImpl::OnWorkerThread() const {
  const uint32_t self = win::CurrentThreadId();
  return self == grab_thread_id_.load() || self == pipeline_thread_id_.load() ||
         self == callback_thread_id_.load() || self == event_thread_id_.load();
}

// ---- Interruption handshakes ----------------------------------------------------------------

bool BaseImpl::interrupt_grab(bool enter) {
  if ((ModelFlags() & kFlagNotUsb) != 0) return device_->InterruptGrab(enter);
  if (win::CurrentThreadId() == grab_thread_id_.load()) {
    OSTREL_TRACE("%s: ignore, wrong thread", "interrupt_grab");
    return false;
  }
  OSTREL_TRACE_VERBOSE("%s: <--, enter = %d, eloop = %s", "interrupt_grab", int(enter), LoopStateName(grab_loop_));
  if (!enter) {
    int32_t state = kLoopInterrupted;
    if (grab_loop_.compare_exchange_strong(state, kLoopRun)) grab_interrupt_.Reset();
    OSTREL_TRACE_VERBOSE("%s: <--, true, eloop = %s", "interrupt_grab", LoopStateName(grab_loop_));
    return true;
  }
  int32_t state = kLoopRun;
  if (grab_loop_.compare_exchange_strong(state, kLoopInterrupting)) {
    grab_interrupt_.Set();
    free_event.Set();
    if (trigger_event_ != nullptr && InTriggerMode()) trigger_event_->Set();
    while (grab_loop_.load() == kLoopInterrupting) win::SleepMs(2);
    if (grab_loop_.load() == kLoopInterrupted) {
      OSTREL_TRACE_VERBOSE("%s: <--, true, eloop = %s", "interrupt_grab", LoopStateName(grab_loop_));
      return true;
    }
  }
  OSTREL_TRACE_VERBOSE("%s: <--, false, eloop = %s", "interrupt_grab", LoopStateName(grab_loop_));
  return false;
}

void BaseImpl::interrupt_pipeline(bool enter) {
  if (win::CurrentThreadId() == pipeline_thread_id_.load()) {
    OSTREL_TRACE("%s: ignore, wrong thread", "interrupt_pipeline");
    return;
  }
  OSTREL_TRACE_VERBOSE("%s: <--, enter = %d, eloop = %s", "interrupt_pipeline", int(enter),
                       LoopStateName(pipeline_loop_));
  if (enter) {
    int32_t state = kLoopRun;
    if (pipeline_loop_.compare_exchange_strong(state, kLoopInterrupting)) {
      full_event.Set();
      back_cv_.NotifyAll();
      while (pipeline_loop_.load() == kLoopInterrupting) win::SleepMs(2);
    }
  } else {
    int32_t state = kLoopInterrupted;
    pipeline_loop_.compare_exchange_strong(state, kLoopRun);
  }
  OSTREL_TRACE_VERBOSE("%s: -->, eloop = %s", "interrupt_pipeline", LoopStateName(pipeline_loop_));
}

// ---- Trigger, snap, flush, pause ------------------------------------------------------------

HRESULT BaseImpl::TriggerOne(uint16_t count, const char* tag) {
  if (!started_.load()) return E_UNEXPECTED;
  if (!InTriggerMode()) {
    OSTREL_TRACE_ERROR("%s: must trigger mode", tag);
    return E_UNEXPECTED;
  }
  if ((ModelFlags() & kFlagHardwareTrigger) != 0) {
    const HRESULT hr = device_->SoftwareTrigger(count);
    if (FAILED(hr)) OSTREL_TRACE_ERROR("%s: failed, hr = 0x%08x", tag, unsigned(hr));
    return hr;
  }
  FlushFrames(3, true);
  trigger_count_ = count == 0xFFFF ? 0x7FFFFFFF : int32_t(count);
  if (trigger_event_ != nullptr) trigger_event_->Set();
  return S_OK;
}

HRESULT BaseImpl::Trigger(uint16_t count) {
  OSTREL_TRACE_VERBOSE("%s: %hu", "trigger", count);
  if ((ModelFlags() & kFlagSingleTrigger) != 0 && count >= 2) {
    OSTREL_TRACE("%s: single trigger, num = %hu", "trigger", count);
    return E_INVALIDARG;
  }
  return TriggerOne(count, "trigger");
}

uint32_t TriggerSyncWaitMs(uint32_t exposure_us, uint32_t factor, uint32_t addend_ms) {
  // The exposure is in microseconds and the addend in milliseconds: the percentage is
  // taken in milliseconds (taking the microseconds as milliseconds waited a thousand
  // times too long for a lost frame). In 64 bits: a long exposure must not wrap the
  // wait round to a short one (or 0).
  const uint64_t total = (uint64_t(exposure_us) * factor + 50000) / 100000 + addend_ms;
  return uint32_t(std::min<uint64_t>(total, INFINITE - 1));
}

HRESULT BaseImpl::TriggerSync(uint32_t wait_ms, void* buffer, int32_t bits, int32_t row_pitch, FrameInfo* info) {
  OSTREL_TRACE_VERBOSE("%s: waitms = %u, bits = %d, rowpitch = %d", "triggersync", wait_ms, bits, row_pitch);
  if (buffer == nullptr) return E_POINTER;
  const PullCaller inside(pull_callers_);  // before anything reads the object
  if (OnWorkerThread()) return kWrongThread;
  if (!grab_running_.load() || !pipeline_running_.load()) {
    OSTREL_TRACE_ERROR("%s: unexpected", "triggersync");
    return E_UNEXPECTED;
  }
  if (!PullMode()) {
    OSTREL_TRACE_ERROR("%s: must pull mode", "triggersync");
    return E_UNEXPECTED;
  }
  if (triggered_frame_ == nullptr) triggered_frame_ = std::make_unique<win::Event>(win::Event::ResetMode::kAuto);
  if (g_options.flush_trigger_sync != 0) FlushFrames(2, g_options.flush_trigger_sync > 1);
  waiting_triggered_ = true;
  triggered_frame_->Reset();
  if (FAILED(TriggerOne(1, "trigger"))) waiting_triggered_ = false;
  if (waiting_triggered_.load()) {
    const uint32_t wait =
        wait_ms != 0 ? wait_ms
                     : TriggerSyncWaitMs(pipeline_->ExposureTime(), record_ != nullptr ? record_->triggertimeout[0] : 0,
                                         record_ != nullptr ? record_->triggertimeout[1] : 0);
    triggered_frame_->Wait(wait);
    waiting_triggered_ = false;
  }
  const HRESULT hr = PullOnce(false, buffer, bits, row_pitch, info);
  if (FAILED(hr)) {
    OSTREL_TRACE_ERROR("%s: failed, hr = 0x%08x", "triggersync", unsigned(hr));
    return hr == kNotReady ? kTimeout : hr;
  }
  return hr;
}

HRESULT BaseImpl::Snap(uint32_t resolution, uint32_t count, uint8_t raw, uint64_t user) {
  if (count == 0) return E_INVALIDARG;
  if (!started_.load()) return E_UNEXPECTED;
  if (InTriggerMode()) {
    OSTREL_TRACE_ERROR("%s: cannot snap in trigger mode", "snap");
    return E_UNEXPECTED;
  }
  const uint32_t current = pipeline_->ResolutionIndex();
  if (resolution == 0xFFFFFFFFu) {
    resolution = current;
  } else if (resolution == 0xEEEEEEEEu) {
    resolution = model_->still > 0 ? still_index_ : current;
  }
  if (resolution != current) {
    if (model_->still == 0) return E_NOTIMPL;
    if (resolution >= model_->still) return E_INVALIDARG;
  }
  {
    std::lock_guard<std::mutex> lock(snap_mutex_);
    snap_queue_.push_back(SnapRequest{user, count, uint8_t(resolution), raw});
  }
  snap_pending_ = true;
  return S_OK;
}

HRESULT BaseImpl::Flush() { return FlushFrames(3, true); }

HRESULT BaseImpl::FlushFrames(int32_t mode, bool interrupt) {
  if (!started_.load()) return S_OK;
  OSTREL_TRACE_VERBOSE("%s: %d, interrupt = %d", "flush", mode, int(interrupt));
  if ((mode & 1) != 0 && (ModelFlags() & kFlagDdr) != 0) {
    OSTREL_TRACE_VERBOSE("%s: ddrflush", "flush");
    const HRESULT hr = device_->DdrFlush();
    if (FAILED(hr)) return hr;
  }
  if ((mode & 2) == 0) return S_OK;
  uint32_t front = 0;
  if (PullMode()) {
    if (interrupt) {
      interrupt_grab(true);
      interrupt_pipeline(true);
    }
    front = DropFull();
    if (interrupt) {
      interrupt_pipeline(false);
      interrupt_grab(false);
    }
  }
  uint32_t back = 0;
  std::vector<FrontBuffer*> fronts;
  {
    std::lock_guard<std::mutex> lock(back_mutex_);
    for (BackBuffer* r : live_queue_) {
      if (r->front != nullptr) fronts.push_back(std::exchange(r->front, nullptr));
      free_back_.push_back(r);
      ++back;
    }
    live_queue_.clear();
  }
  for (FrontBuffer* f : fronts) Return(f);
  back_cv_.NotifyAll();
  OSTREL_TRACE_VERBOSE("%s: front = %u, back = %u", "flush", front, back);
  return HRESULT(front + back);
}

HRESULT BaseImpl::Pause(int32_t value) {
  OSTREL_TRACE("%s: %d", "pause", value);
  if (!started_.load()) return E_UNEXPECTED;
  const uint8_t wanted = uint8_t(value);
  if (wanted > 1 || (wanted != 0) == paused_.load()) return S_FALSE;
  device_->Pause(wanted);
  const bool entered = win::CurrentThreadId() != grab_thread_id_.load() && interrupt_grab(true);
  paused_ = wanted != 0;
  seen_frame_ = false;
  if (entered) interrupt_grab(false);
  return S_OK;
}

// ---- Stop and close ---------------------------------------------------------------------------

void BaseImpl::stopThread() {
  OSTREL_TRACE("%s", "stopThread");
  grab_running_ = false;
  pipeline_running_ = false;
  grab_loop_ = kLoopStop;
  pipeline_loop_ = kLoopStop;
  trigger_count_ = 0;
  free_event.Set();
  full_event.Set();
  if (trigger_event_ != nullptr) trigger_event_->Set();
  if (triggered_frame_ != nullptr) triggered_frame_->Set();
  {
    // Taken so that a pipeline thread between its check and its wait sees the stop.
    std::lock_guard<std::mutex> lock(back_mutex_);
  }
  back_cv_.NotifyAll();
  callback_event_.Set();
  grab_interrupt_.Set();
  stop_event_.Set();
  caller_waits_.CancelCurrent();
}

void BaseImpl::reset_backbuffer() {
  OSTREL_TRACE("%s", "reset_backbuffer");
  std::vector<FrontBuffer*> fronts;
  {
    std::lock_guard<std::mutex> lock(back_mutex_);
    while (!live_queue_.empty()) {
      BackBuffer* r = live_queue_.back();
      live_queue_.pop_back();
      if (r->front != nullptr) fronts.push_back(std::exchange(r->front, nullptr));
      free_back_.push_back(r);
    }
    for (BackBuffer* r : still_queue_) {
      if (r->front != nullptr) fronts.push_back(std::exchange(r->front, nullptr));
      if (r->kind == 'B') {
        free_back_.push_back(r);
      } else {
        if (r->kind == 'S') FreeAligned(r->data);
        delete r;
      }
    }
    still_queue_.clear();
    OSTREL_TRACE("%s: backend = %d, %u", "reset_backbuffer", int(back_count), unsigned(free_back_.size()));
  }
  for (FrontBuffer* f : fronts) Return(f);
  back_cv_.NotifyAll();
}

void BaseImpl::stopStep() {
  OSTREL_TRACE("%s: <--", "stopStep");
  device_->EnableAcquisition(nullptr, 0);
  stopThread();
  callback_queue_on_ = false;
  for (std::unique_ptr<win::Thread>* t : {&grab_thread_, &pipeline_thread_, &callback_thread_, &event_thread_}) {
    if (*t == nullptr) continue;
    OSTREL_TRACE_VERBOSE("%s: begin to join thread: %u", "stopStep", (*t)->Id());
    // Threads that never ran (a failed start) are released here without running.
    (*t)->Resume();
    (*t)->Join(INFINITE);
    OSTREL_TRACE_VERBOSE("%s: finish to join thread: %u", "stopStep", (*t)->Id());
    t->reset();
  }
  grab_thread_id_ = pipeline_thread_id_ = callback_thread_id_ = event_thread_id_ = 0;
  if (PullMode()) {
    OSTREL_TRACE("%s: begin to wait pull, %d", "stopStep", pulls_in_progress_.load());
    while (pulls_in_progress_.load() > 0) win::SleepMs(1);
    OSTREL_TRACE("%s: fini to wait pull, %d", "stopStep", pulls_in_progress_.load());
  }
  reset_backbuffer();
  Disarm();
  const Statistics s = statistics();
  OSTREL_TRACE(
      "%s: evt image = %u, pull image ok = %u, evt still = %u, pull still ok = %u, pipeline = %u, front(grab) full "
      "= %u, back(pipeline) full = %u",
      "stopStep", s.image_events, s.pulled_images, s.still_events, s.pulled_stills, s.pipeline, s.front_full,
      s.back_full);
  if ((ModelFlags() & kFlagNetwork) != 0) {
    // The device part's saved stream statistics: received, lost, frames, discarded,
    // acknowledgements, then further words.
    uint8_t stat[kNamedValueOutSize] = {};
    (void)device_->ReadNamedValue("stat", stat, 0);
    uint64_t recv = 0, lost = 0;
    uint32_t total = 0, discard = 0, ack = 0;
    std::memcpy(&recv, stat, 8);
    std::memcpy(&lost, stat + 8, 8);
    std::memcpy(&total, stat + 16, 4);
    std::memcpy(&discard, stat + 20, 4);
    std::memcpy(&ack, stat + 24, 4);
    OSTREL_TRACE("%s: eth recv = %llu, lost = %llu, total = %u, discard = %u, ack = %u", "stopStep",
                 static_cast<unsigned long long>(recv), static_cast<unsigned long long>(lost), total, discard, ack);
  }
  if (usb_ != nullptr) {
    const FrameReadCounters c = GetFrameReadCounters(*usb_);
    OSTREL_TRACE("%s: grab ok = %u, retry = %u, err = %u, sequencegap = %u, directretry = %u, badpacket = %u",
                 "stopStep", s.grab_ok, s.grab_retry, s.grab_error, s.sequence_gap, c.frame_retries, c.bad_blocks);
  }
  OSTREL_TRACE("%s: -->", "stopStep");
}

void BaseImpl::ReleaseBackBuffers() {
  std::lock_guard<std::mutex> lock(back_mutex_);
  OSTREL_TRACE("%s: still front buffer, %u", "stop", unsigned(still_blocks_.size()));
  for (uint8_t* block : still_blocks_) FreeAligned(block);
  still_blocks_.clear();
  OSTREL_TRACE("%s: free back buffer, %u", "stop", unsigned(free_back_.size()));
  OSTREL_TRACE("%s: used back buffer, %u", "stop", unsigned(live_queue_.size()));
  OSTREL_TRACE("%s: still back buffer, %u", "stop", unsigned(still_queue_.size()));
  for (std::deque<BackBuffer*>* queue : {&free_back_, &live_queue_, &still_queue_}) {
    for (BackBuffer* r : *queue) {
      if (r->kind == 'B') {
        spare_back_.Keep(r->data);
      } else if (r->kind != 'N') {
        FreeAligned(r->data);
      }
      delete r;
    }
    queue->clear();
  }
}

HRESULT BaseImpl::Stop() {
  OSTREL_TRACE("%s: <--", "stop");
  // Stop joins the worker threads: on one of them it would wait for itself.
  if (OnWorkerThread()) return kWrongThread;
  ControlScope control(control_);
  if ((ModelFlags() & kFlagAccessory) != 0 || !started_.load()) {
    OSTREL_TRACE("%s: -->", "stop");
    return S_OK;
  }
  stopStep();
  UpdateCpuPolicy(false, ModelFlags(), config_->cpulatency);
  StoreSizes();
  OSTREL_TRACE("%s", "Fini");
  pipeline_->Fini();
  if (save_cfg_at_stop_.load() && config_->has_tree()) WriteConfig();
  OSTREL_TRACE("%s: StopCamera", "stop");
  StopCamera();
  if (usb_ != nullptr) {
    if (!usb_->legacy_firmware()) {
      OSTREL_TRACE("%s", "bNewStop");
      usb_->VenReq(VenSetup{0, 0x8B, 0, 0}, nullptr, 0, nullptr, false);
    } else {
      usb_->CloseUSB();
    }
  }
  FreeAligned(push_block_);
  push_block_ = nullptr;
  ReleaseBackBuffers();
  {
    std::lock_guard<std::mutex> lock(snap_mutex_);
    snap_queue_.clear();
  }
  snap_pending_ = false;
  started_ = false;
  OSTREL_TRACE("%s: -->", "stop");
  return S_OK;
}

void BaseImpl::Close() {
  OSTREL_TRACE("%s: <--", "close");
  if (OnWorkerThread()) {
    OSTREL_TRACE_ERROR("%s: wrong thread", "close");
    return;
  }
  // A blocking call of another thread holds the gate: it ends first and hands it over.
  // Never released: the object goes with the close.
  caller_waits_.Interrupt();
  control_.Lock();  // held to the end: the object goes with it
  lens_.reset();
  if ((ModelFlags() & kFlagAccessory) != 0) {
    if (usb_ != nullptr) usb_->CloseUSB();
  } else {
    Stop();
  }
  if (usb_ != nullptr) {
    if (!usb_->legacy_firmware() || (PrivateFlag() & kFlagSlowDevice) != 0) usb_->CloseUSB();
    usb_->DelHandle();
  } else if (device_ != nullptr) {
    device_->CloseCam();
  }
  // Pulls waiting on other threads found the camera stopped at their next attempt (at
  // most a millisecond away); the object goes only when none is inside.
  while (pull_callers_.load() > 0) win::SleepMs(1);
  OSTREL_TRACE("%s: -->", "close");
  DeleteObject(1);
}

}  // namespace ostrel
