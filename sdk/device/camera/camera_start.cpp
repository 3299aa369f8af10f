// The start road of the camera object: start, the start step with the buffers and the
// worker threads, the grab loop and the pipeline loop with its still capture.
#include <algorithm>
#include <cstring>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/cam.h"
#include "base/sensor/capability.h"
#include "base/usb/cusb.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "catalogue/model_record.h"
#include "base/plbase/plbase.h"
#include "device/camera/base_impl.h"
#include "device/camera/frame_formats.h"
#include "device/cpu_policy.h"
#include "win/clock.h"
#include "win/thread_id.h"

namespace ostrel {
namespace {

// FrontBufferSize tests this mask and the next one for a nonzero overlap, so one matching model
// bit is enough. The bit alone does not decide the case: the recorded frame size must fit the
// matching formula as well.
constexpr uint64_t kFlagsThreeBytesPerPixel = 0x60000000ULL;
constexpr uint64_t kFlagsDeep = 0xA000061800F000ULL;
constexpr uint64_t kFlagHandBack = 0x8000000000000000ULL;

// Divides and then drops to the even number below, so 1000 with factor 3 gives 333 and then 332.
// Factors 0 and 1 both mean no binning; they return the value untouched, odd or not, which also
// keeps the division away from zero.
uint32_t EvenBelow(uint32_t value, uint8_t factor) {
  if (factor <= 1) return value;
  const uint32_t q = value / factor;
  return q - (q & 1u);
}

}  // namespace

bool BaseImpl::PushMode() const {
  return data_v1_ != nullptr || data_v2_ != nullptr || data_v4_ != nullptr || data_ext_ != nullptr;
}

// Pull mode needs an event callback and no data callback. With neither kind set, both PushMode and
// PullMode are false, and startStep then creates no pipeline thread. The answer depends on the
// stored callbacks, so start must store them before it asks.
bool BaseImpl::PullMode() const { return !PushMode() && (event_cb_ != nullptr || event_ext_ != nullptr); }

bool BaseImpl::InTriggerMode() const { return device_ != nullptr && device_->m_trigger_mode.load() != 0; }

// Gives the size frames have after binning, which sizes the front buffers, the image blocks and
// each grab. Without a pipeline it falls back to resolution 0, and an index above 15 is read as 15
// so the lookup stays within the first sixteen entries.
void BaseImpl::BinnedResolution(uint32_t& width, uint32_t& height) const {
  const uint8_t index = pipeline_ != nullptr ? pipeline_->ResolutionIndex() : 0;
  width = model_->res[std::min<uint32_t>(index, 15)].width;
  height = model_->res[std::min<uint32_t>(index, 15)].height;
  if (device_ != nullptr) {
    width = EvenBelow(width, device_->m_bin_x.load());
    height = EvenBelow(height, device_->m_bin_y.load());
  }
}

// While the pipeline has a base part, its m_binning is the value that counts; bin_byte_ answers
// only without one. SetBinByte writes both, so the two agree after a set.
uint8_t BaseImpl::BinByte() const {
  const PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  return base != nullptr ? base->m_binning : bin_byte_.load();
}

void BaseImpl::SetBinByte(uint8_t byte) {
  if (PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr) base->m_binning = byte;
  bin_byte_ = byte;
}

// The recorded framesize belongs to the full resolution. When it matches a known formula for that
// resolution, the same formula is applied to the current binned area; otherwise the recorded size
// is used unchanged. Without a usable record, or off USB, the size is area plus 8192 pixels times
// the bytes per pixel: 1920 x 1080 at 2 bytes gives (2073600 + 8192) * 2 = 4163584.
uint32_t BaseImpl::FrontBufferSize() {
  uint32_t w = 0, h = 0;
  BinnedResolution(w, h);
  const uint32_t bpp = RawFormatOf(pipeline_->PixelFormat()).bytes_per_pixel;
  const uint64_t flags = ModelFlags();
  const uint64_t area = uint64_t(w) * h;
  if ((flags & kFlagNotUsb) != 0 || record_ == nullptr || record_->framesize == 0)
    return uint32_t((area + 8192) * bpp);
  const uint64_t s = record_->framesize;
  const uint64_t full = uint64_t(model_->res[0].width) * model_->res[0].height;
  if ((flags & kFlagsThreeBytesPerPixel) != 0 && s == (full + 8192) * 3) return uint32_t((area + 8192) * bpp);
  // full * 2 + 16384 is the same as (full + 8192) * 2, the two-byte form of the test above, with
  // the margin counted in pixels.
  if ((flags & kFlagsDeep) != 0 && s == full * 2 + 16384) return uint32_t((area + 8192) * bpp);
  // This is the one-byte form, and it shrinks the buffer only for a resolution other than 0. At
  // resolution 0 the recorded size is kept, even if binning has made the frame smaller.
  if (pipeline_->ResolutionIndex() != 0 && s == full + 8192) return uint32_t(area + 8192);
  return uint32_t(s);
}

// Refusals come first and leave the stream state alone. Once started_ is set, the failures below
// go through Stop() before returning, so a new step that can fail has to do the same.
HRESULT BaseImpl::start(OSTREL_DATA_CALLBACK v1, OSTREL_DATA_CALLBACK_V2 v2, OSTREL_DATA_CALLBACK_V4 v4,
                        OSTREL_DATA_CALLBACK_EXT ext, OSTREL_BUFFER_PROVIDER provider, void* data_ctx,
                        OSTREL_EVENT_CALLBACK event, OSTREL_EVENT_CALLBACK_EXT event_ext, void* event_ctx,
                        void* window, uint32_t message) {
  if ((ModelFlags() & kFlagAccessory) != 0) return S_FALSE;
  if (OnWorkerThread()) return kWrongThread;
  ControlScope control(control_);
  if (started_.load()) {
    OSTREL_TRACE_ERROR("%s: already start", "start");
    return E_UNEXPECTED;
  }
  if (device_ == nullptr || pipeline_ == nullptr) return E_UNEXPECTED;
  const HRESULT status = device_->m_status.load();
  // kDeviceNotOpen is let through because startStep calls EnsureOpen itself; any other failed
  // status ends the start here.
  if (FAILED(status) && status != kDeviceNotOpen) {
    OSTREL_TRACE_ERROR("%s: hropen = 0x%08x", "start", unsigned(status));
    return status;
  }
  const uint8_t format = pipeline_->PixelFormat(), resolution = pipeline_->ResolutionIndex();
  // A pair of pixel format and resolution that the device does not list is refused before anything
  // is changed, unless the god setting overrides the list.
  if (!device_->PlbIsValueListed(format, resolution) && !config_->god) {
    OSTREL_TRACE_ERROR("%s: checkepf failed, pixelformat = %s, res = %hhu", "start", RawFormatOf(format).name,
                       resolution);
    return E_NOTIMPL;
  }

  ResetCounters();
  grab_ok_ = grab_retry_ = grab_error_ = sequence_gap_ = 0;
  image_events_ = still_events_ = pulled_stills_ = 0;
  sequence_check_.Reset();
  started_ = true;
  device_gone_ = false;

  data_v1_ = v1;
  data_v2_ = v2;
  data_v4_ = v4;
  data_ext_ = ext;
  provider_ = provider;
  data_ctx_ = data_ctx;
  // White balance completions belong to the stream that asked for them.
  awb_once_cb_.Set(nullptr, nullptr);
  awb_init_cb_.Set(nullptr, nullptr);
  window_ = nullptr;
  message_ = 0;
  // An event callback given by the caller wins over a window. With only a window, the object
  // installs its own HwndCallback with itself as context, so PullMode and the thread choices in
  // startStep treat both cases alike.
  if (event != nullptr || event_ext != nullptr) {
    event_cb_ = event;
    event_ext_ = event_ext;
    event_ctx_ = event_ctx;
  } else if (window != nullptr) {
    event_cb_ = &BaseImpl::HwndCallback;
    event_ext_ = nullptr;
    event_ctx_ = this;
    window_ = window;
    message_ = message;
  } else {
    event_cb_ = nullptr;
    event_ext_ = nullptr;
    event_ctx_ = nullptr;
  }

  if (PullMode()) {
    expo_cb_ = nullptr;
    expo_ctx_ = nullptr;
    chrome_cb_ = nullptr;
    chrome_ctx_ = nullptr;
    uint32_t w = 0, h = 0;
    BinnedResolution(w, h);
    const uint32_t bits = OutputBits(pipeline_->OutputFormat());
    // The larger of the two orientations is taken, so one block fits an image that is w wide as
    // well as one that is h wide.
    const size_t size = std::max(RowBytes(w, bits) * h, RowBytes(h, bits) * w);
    std::lock_guard<std::mutex> lock(back_mutex_);
    for (uint32_t i = 0; i < back_count; ++i) {
      auto record = std::make_unique<BackBuffer>();
      // In raw mode the records carry no block, because the image stays in its front buffer. They
      // are still made in full number, so the count check below holds for both modes.
      if (!config_->raw) {
        record->data = spare_back_.Take(size);
        // A record without its block could never hold an image: refuse the start
        // rather than stream into a pull mode that cannot deliver.
        if (record->data == nullptr) break;
      }
      free_back_.push_back(record.release());
    }
    OSTREL_TRACE("%s: free = %u, backend = %d, size = %u", "start", unsigned(free_back_.size()), int(back_count),
                 unsigned(size));
  }
  if (PullMode() && free_back_.size() < back_count) {
    OSTREL_TRACE_ERROR("%s: failed, hr = 0x%08x", "start", unsigned(E_OUTOFMEMORY));
    Stop();
    return E_OUTOFMEMORY;
  }

  // The sink is set before startStep so that events the device raises during the start already
  // reach EvtCallback.
  device_->m_event_sink = [this](uint32_t code, uint32_t length, const void* data) {
    EvtCallback(code, length, data);
  };
  const HRESULT hr = startStep(true);
  if (FAILED(hr)) {
    // startStep creates these threads suspended and may fail before it resumes them. A suspended
    // thread can never see that it should leave its loop, so they are let run before Stop(). The
    // event thread is not in the list because it is started running.
    for (auto* t : {grab_thread_.get(), pipeline_thread_.get(), callback_thread_.get()})
      if (t != nullptr) t->Resume();
    Stop();
    OSTREL_TRACE_ERROR("%s: failed, hr = 0x%08x", "start", unsigned(hr));
  } else {
    OSTREL_TRACE("%s: ok, hr = 0x%08x", "start", unsigned(hr));
  }
  return hr;
}

// With start_camera the device is opened, programmed and told to stream; without it the camera is
// taken to be streaming already, and only the buffers, events and threads are set up again. The
// order matters: buffers and loop states must be ready before a worker runs.
HRESULT BaseImpl::startStep(bool start_camera) {
  OSTREL_TRACE("%s: startcamera = %s", "startStep", start_camera ? "1" : "0");
  {
    std::lock_guard<std::mutex> lock(snap_mutex_);
    snap_queue_.clear();
  }
  waiting_triggered_ = false;
  snap_pending_ = false;
  trigger_count_ = 0;
  seen_frame_ = false;
  back_full_ = pipeline_count_ = front_full_ = pulled_images_ = 0;
  pipeline_time_ns_ = 0;

  // In raw mode ServeFrame does not return the front buffer after delivery, since the image handed
  // on still lies in it. The extra back_count buffers make up for those held that way, so the grab
  // side keeps its front_count.
  const uint32_t count = front_count + (config_->raw ? back_count : 0);
  // Fewer buffers than asked for are accepted with a logged error; only zero stops the start. The
  // lambda lets the buffer side ask for the bin byte when it needs it instead of keeping the value
  // of this moment.
  const uint32_t made = Init(count, FrontBufferSize(), [this] { return BinByte(); });
  if (made < count) OSTREL_TRACE_ERROR("%s: failed to malloc front buffer, %d", "init_frontbuffer", int(made));
  // Without a single front buffer the grab thread would wait for one forever.
  if (made == 0) return E_OUTOFMEMORY;
  if ((ModelFlags() & (kFlagGmcy8 | kFlagGmcy12)) != 0) {
    uint32_t w = 0, h = 0;
    BinnedResolution(w, h);
    gmcy_scratch_.assign(size_t(w) * h * ((ModelFlags() & kFlagGmcy12) != 0 ? 2 : 1), 0);
  }

  // The free buffers are announced and signals left from an earlier run are cleared. A stale
  // stop_event_ would end each wait of the pipeline loop at once and turn it into a busy loop.
  free_event.Set();
  full_event.Reset();
  if (trigger_event_) trigger_event_->Reset();
  if (triggered_frame_) triggered_frame_->Reset();
  callback_event_.Reset();
  grab_interrupt_.Reset();
  stop_event_.Reset();

  const bool usb = (ModelFlags() & kFlagNotUsb) == 0;
  if (start_camera) {
    UpdateCpuPolicy(true, ModelFlags(), config_->cpulatency);
    const HRESULT open = EnsureOpen();
    if (FAILED(open)) {
      OSTREL_TRACE_ERROR("%s: hropen = 0x%08x", "startStep", unsigned(open));
      return open;
    }
    HRESULT hr = StartCamera(pipeline_->ResolutionIndex());
    if (FAILED(hr)) {
      OSTREL_TRACE_ERROR("%s: startcamera = 0x%08x", "startStep", unsigned(hr));
      return hr;
    }
    SetDdrRealtime();  // answers E_NOTIMPL without frame memory; nothing to undo either way
    hr = pipeline_->StartStep2();
    if (FAILED(hr)) return hr;
    if ((ModelFlags() & kFlagPcieGenTL) == 0 && device_->Roi() != RoiRect{}) {
      // The region is written right here, so the change mark is cleared first; otherwise the block
      // further down would write the same region a second time.
      device_->m_roi_changed = 0;
      hr = WriteRegion();
      if (FAILED(hr)) return hr;
    }
    hr = device_->StartSensor();
    if (FAILED(hr)) {
      OSTREL_TRACE_ERROR("%s: firstpush = 0x%08x", "startStep", unsigned(hr));
      return hr;
    }
    // The event thread of a focus-motor model reports moves from the position the
    // pipeline part gives here.
    constexpr uint64_t kFocusEvents = kFlagFocusPosition | kFlagHardwareEvents;
    if ((ModelFlags() & kFocusEvents) == kFocusEvents) focus_pos_ = FocusStatePosition();
    if (usb && usb_ != nullptr) {
      // The "trigger" option's mixed form is external mode plus this flag: the camera
      // learns whether software pulses count as well only here.
      if (device_->m_trigger_mode.load() == 2 && (device_->GetCaps() & kCapMixedTrigger) != 0) {
        hr = WriteRegister(usb_, 0xEC29, device_->m_mixed_trigger.load() != 0 ? 1 : 0);
        if (FAILED(hr)) return hr;
      }
      if (usb_->legacy_firmware()) {
        hr = usb_->bLegacyInit(3);
      } else {
        OSTREL_TRACE("%s", "bNewStart");
        hr = usb_->VenReq(VenSetup{0, 0x8A, 0, 0}, nullptr, 0, nullptr, false);
      }
      if (FAILED(hr)) return hr;
    }
  } else if (usb && usb_ != nullptr) {
    // The camera kept streaming through the stop step, which cut the frame being read:
    // without dropping its rest the restarted grab would begin mid-frame.
    const HRESULT hr = StreamReset(*usb_);
    if (FAILED(hr)) {
      OSTREL_TRACE_ERROR("%s: streamreset = 0x%08x", "startStep", unsigned(hr));
      return hr;
    }
  }
  // A region set while stopped or interrupted reaches the sensor before the first grab.
  bool region_written = false;
  // The exchange reads and clears the mark in one step, so a change that arrives afterwards sets
  // it again instead of being wiped. A failed write is only logged here, whereas the one in the
  // camera start ends the start.
  if ((ModelFlags() & kFlagPcieGenTL) == 0 && device_->m_roi_changed.exchange(0) != 0) {
    const HRESULT hr = WriteRegion();
    if (FAILED(hr)) OSTREL_TRACE_ERROR("%s: writeroi = 0x%08x", "startStep", unsigned(hr));
    region_written = true;
  }

  // PCIe and GenTL parts write format, binning and region themselves: every start
  // hands them what was chosen since, or it would never reach the camera.
  if ((ModelFlags() & kFlagPcieGenTL) != 0) {
    const HRESULT hr = device_->InitAfterOpen();
    if (FAILED(hr)) {
      OSTREL_TRACE_ERROR("%s: initafteropen = 0x%08x", "startStep", unsigned(hr));
      return hr;
    }
  }

  // These states must be set before the threads exist. A loop state left at stop would end a
  // worker on its first turn, and a negative grab_result_ from the last run would make
  // PipelineLoop report an error at once.
  grab_running_ = true;
  pipeline_running_ = true;
  grab_result_ = 1;
  if (usb) {
    grab_loop_ = kLoopRun;
    grab_thread_ = std::make_unique<win::Thread>();
    if (!grab_thread_->Start([this] { GrabLoop(); }, win::ThreadOptions::Suspended().WithName("grab")))
      return E_FAIL;
  }
  pipeline_loop_ = kLoopRun;
  if (PushMode() || event_cb_ != nullptr || event_ext_ != nullptr) {
    pipeline_thread_ = std::make_unique<win::Thread>();
    if (!pipeline_thread_->Start([this] { PipelineLoop(); }, win::ThreadOptions::Suspended().WithName("pipeline")))
      return E_FAIL;
  }
  if (callback_thread_wanted_ && event_cb_ != nullptr) {
    callback_thread_ = std::make_unique<win::Thread>();
    callback_queue_on_ = true;
    if (!callback_thread_->Start([this] { CallbackLoop(); }, win::ThreadOptions::Suspended().WithName("callback")))
      return E_FAIL;
  }
  if (usb && (((ModelFlags() & kFlagHardwareEvents) != 0 && hardware_events_wanted_) || lens_ != nullptr)) {
    event_thread_ = std::make_unique<win::Thread>();
    if (!event_thread_->Start([this] { EventLoop(); }, win::ThreadOptions().WithName("event"))) return E_FAIL;
  }
  // The three workers begin only when all of the threads have been created, so a failed creation
  // never finds a frame already on its way.
  for (auto* t : {grab_thread_.get(), pipeline_thread_.get(), callback_thread_.get()})
    if (t != nullptr) t->Resume();

  const HRESULT handed = device_->EnableAcquisition(descriptors(), this->count());
  if ((ModelFlags() & (kFlagNetwork | kFlagHandBack)) != 0) {
    OSTREL_TRACE("%s: cycl = %s", "startStep", handed == 1 ? "true" : "false");
    // A result of 1 means buffers go round between the device and this object: those given back
    // are queued at the device again through this hook. With any other result no hook is set.
    if (handed == 1)
      SetHandBack([this](FrontBuffer* const* buffers, uint32_t n) { device_->RequeueBuffers(buffers, n); });
  }
  // A new region changes the sensor's frame timing: the precise frame rate is set
  // again (its maximum when none was chosen).
  PlBase* base = pipeline_->Base();
  // Outside a fresh start this runs when the region was just written; models with kFlagNoBandwidth
  // get it on each pass. A stored m_precise of 0 stands for no choice and is replaced by the
  // current maximum.
  if (base != nullptr && (ModelFlags() & kFlagPreciseFrameRate) != 0 &&
      ((ModelFlags() & kFlagNoBandwidth) != 0 || (region_written && !start_camera))) {
    base->SetPrecise(base->m_precise != 0 ? base->m_precise : base->PlbGetMaxPrecise());
  }
  OSTREL_TRACE("%s: hr = 0x%08x", "startStep", 0u);
  return S_OK;
}

// The bounding rectangle goes along with a region list as well, and an empty list means the
// bounding rectangle is the single region.
HRESULT BaseImpl::WriteRegion() {
  const RoiRect bounding = device_->Roi();
  const std::vector<RoiRect>& list = device_->m_roi_list;
  if (list.empty()) return device_->bWriteRoi(bounding);
  return device_->bWriteRoiList(list.data(), uint32_t(list.size()), bounding);
}

HRESULT BaseImpl::SetDdrRealtime() {
  if ((ModelFlags() & kFlagDdr) == 0) return E_NOTIMPL;
  if (device_ == nullptr) return E_UNEXPECTED;
  const int32_t realtime = pipeline_->RealTime();
  int32_t auto_exposure = 0;
  if (FAILED(get_AutoExpoEnable(&auto_exposure))) auto_exposure = 0;
  // One reason is enough to turn it on, but auto exposure counts only outside trigger mode. With
  // real time 0, depth 3 and auto exposure on, a free-running camera gets 1 and a triggered one
  // gets 0. A failed auto exposure query counts as off.
  const bool on = realtime == 1 || realtime == -1 || ddr_depth_.load() == 1 || (!InTriggerMode() && auto_exposure != 0);
  OSTREL_TRACE("%s: %d", "SetDdrRealtime", int(on));
  return device_->SetRealtime(uint8_t(on));
}

// ---- Grab thread ----------------------------------------------------------------------------

// Each worker applies the priority setting to itself, at its start and whenever the
// setting changed since (the next turn of its loop, at most a grab time-out later).
// On Linux the levels are nice values; a level the process may not take (raising
// needs CAP_SYS_NICE) is left as it was.
void BaseImpl::FollowThreadPriority(std::atomic<int32_t>& applied) {
  const int32_t wanted = thread_priority_.load();
  if (applied.load() == wanted) return;
  win::SetCurrentThreadPriority(wanted >= 3   ? win::ThreadPriority::kTimeCritical
                                : wanted == 2 ? win::ThreadPriority::kHighest
                                : wanted == 1 ? win::ThreadPriority::kAboveNormal
                                              : win::ThreadPriority::kNormal);
  applied = wanted;
}

// Moves buffers from the free list through PriPreviewFrame to the full queue. A buffer taken here
// must leave the turn either by QueueFull or by ReturnUnfilled, or the pool shrinks until the loop
// waits forever.
void BaseImpl::GrabLoop() {
  OSTREL_TRACE("%s: <--", "thread_grab");
  grab_thread_id_ = win::CurrentThreadId();
  // A new thread does not inherit what was applied to the last one, so the remembered level is set
  // to a value that matches none of the levels 1 to 3, and the first turn applies the setting.
  grab_priority_ = -1;
  const bool emulated_trigger = (ModelFlags() & kFlagHardwareTrigger) == 0 && trigger_event_ != nullptr;
  while (grab_loop_.load() != kLoopStop) {
    FollowThreadPriority(grab_priority_);
    int32_t state = kLoopInterrupting;
    // Acknowledges an interrupt request between frames, when no buffer is held. The swap happens
    // only from kLoopInterrupting, so a stop set at the same moment is not overwritten.
    grab_loop_.compare_exchange_strong(state, kLoopInterrupted);
    if (grab_loop_.load() == kLoopInterrupted || paused_.load()) {
      win::SleepMs(2);
      continue;
    }
    bool took_trigger = false;
    if (emulated_trigger && InTriggerMode()) {
      // The counter holds triggers not yet served. At 2 the subtraction returns 2, leaves 1 and
      // the loop goes on; at 0 it returns 0, the count is put back and the thread sleeps. That
      // wait has no time limit, so whoever changes the loop state must also set trigger_event_ for
      // the change to be noticed.
      if (trigger_count_.fetch_sub(1) <= 0) {
        trigger_count_.fetch_add(1);
        trigger_event_->Wait(INFINITE);
        continue;
      }
      took_trigger = true;
    }
    FrontBuffer* buffer = TakeFree();
    if (buffer == nullptr) {
      // No frame was taken for this trigger, so it is put back and will be tried again once a
      // buffer is free. The same is done below when the grab brings nothing.
      if (took_trigger) trigger_count_.fetch_add(1);
      const uint32_t counted = ++front_full_;
      OSTREL_TRACE("%s: full front buffer, %u", "thread_grab", counted);
      free_event.Wait(INFINITE);
      continue;
    }
    const int32_t result = PriPreviewFrame(*buffer);
    if (result < 0) {
      ReturnUnfilled(buffer);
      OSTREL_TRACE_ERROR("%s: %d", "GrabError", result);
      // The result is stored before stopThread because PipelineLoop looks at it ahead of its loop
      // state. That way the loop still sends its end notification instead of leaving silently on
      // the stop.
      grab_result_ = result;
      stopThread();
      break;
    }
    if (result == 0) {
      ReturnUnfilled(buffer);
      if (took_trigger) trigger_count_.fetch_add(1);
      continue;
    }
    QueueFull(buffer, pipeline_->RealTime() != 0 && !InTriggerMode());
  }
  OSTREL_TRACE("%s: -->", "thread_grab");
}

// Returns a negative number for an error that ends the stream, 0 for a try that brought no frame,
// and a positive number for a filled buffer. The packet time-out -3 is turned into 0 after its
// event, so the loop simply tries again.
int32_t BaseImpl::PriPreviewFrame(FrontBuffer& buffer) {
  OSTREL_TRACE_VERBOSE("%s: <--", "PriPreviewFrame");
  const uint64_t now = win::SteadyMs();
  uint32_t w = 0, h = 0;
  BinnedResolution(w, h);
  int32_t result = pipeline_->Grab(buffer, w, h, &grab_interrupt_);
  if (result == 1) {
    pipeline_->FrameStep(buffer);
    last_attempt_ms_ = last_frame_ms_ = now;
    seen_frame_ = true;
  }
  if (result < 0 && result != -3) {
    const uint32_t counted = ++grab_error_;
    OSTREL_TRACE_ERROR("%s: -->, %d, grab err = %u", "PriPreviewFrame", result, counted);
    return result;
  }
  if (result == -3) {
    const uint32_t counted = ++grab_retry_;
    EvtCallback(OSTREL_EVENT_NOPACKETTIMEOUT, 0, nullptr);
    OSTREL_TRACE("%s: -->, %d, grab retry = %u", "PriPreviewFrame", 0, counted);
    return 0;
  }
  if (result == 0) {
    last_attempt_ms_ = now;
    if (!seen_frame_) {
      // Until the first frame has come, the reference time moves along with each attempt, so a
      // slow start is not reported as a missing frame.
      last_frame_ms_ = now;
    } else if (!paused_.load() && !InTriggerMode() && no_frame_timeout_ != 0) {
      // The value 0 turns the check off, 1 derives the limit from the exposure, and others are
      // milliseconds. For 1, an exposure time of 500000 gives 2 * 500 + 2000 = 3000 ms. The last
      // frame time is not moved when the limit is passed, so the event repeats with each further
      // empty attempt.
      const uint64_t limit =
          no_frame_timeout_ == 1 ? 2 * uint64_t(pipeline_->ExposureTime() / 1000) + 2000 : uint64_t(no_frame_timeout_.load());
      if (last_attempt_ms_ - last_frame_ms_ > limit) {
        OSTREL_TRACE_ERROR("%s: no frame timeout, timeout = %u", "PriPreviewFrame", unsigned(limit));
        EvtCallback(OSTREL_EVENT_NOFRAMETIMEOUT, 0, nullptr);
      }
    }
    const uint32_t counted = ++grab_retry_;
    OSTREL_TRACE("%s: -->, %d, grab retry = %u", "PriPreviewFrame", 0, counted);
    return 0;
  }
  if ((buffer.info.flag & OSTREL_FRAMEINFO_FLAG_SEQ) != 0) {
    const uint64_t now_us = win::SteadyNs() / 1000;
    // The elapsed time runs from the last frame that passed this check. A bad one returns before
    // last_sequence_us_ is updated, so the next frame is measured across it.
    const SequenceCheck::Result r =
        sequence_check_.Check(buffer.info.seq, now_us - last_sequence_us_, pipeline_->ExposureTime());
    if (r.verdict == SequenceCheck::Verdict::kBad) {
      // Delivered all the same (its pixels may be whole), but counted as bad, not as a gap.
      const uint32_t counted = ++grab_error_;
      OSTREL_TRACE_ERROR("%s: bad sequence, seq = %u, grab err = %u", "PriPreviewFrame", buffer.info.seq, counted);
      return result;
    }
    if (r.gap > 0) sequence_gap_ = r.gap;
    last_sequence_us_ = now_us;
  }
  const uint32_t counted = ++grab_ok_;
  OSTREL_TRACE_VERBOSE("%s: -->, %d, grab ok = %u", "PriPreviewFrame", result, counted);
  return result;
}

// ---- Pipeline thread ------------------------------------------------------------------------

void BaseImpl::PipelineLoop() {
  OSTREL_TRACE("%s: <--", "thread_pipeline");
  pipeline_thread_id_ = win::CurrentThreadId();
  pipeline_priority_ = -1;
  SnapRequest request;
  uint32_t remaining = 0;  // images an in-stream still still has to take
  for (;;) {
    FollowThreadPriority(pipeline_priority_);
    // This test stands before the stop test on purpose of order: after a grab error both
    // conditions may hold, and the application must still get its end notification.
    if (grab_result_.load() < 0) {
      EndNotification();
      break;
    }
    int32_t state = kLoopInterrupting;
    pipeline_loop_.compare_exchange_strong(state, kLoopInterrupted);
    state = pipeline_loop_.load();
    if (state == kLoopStop) break;
    if (state == kLoopInterrupted) {
      win::SleepMs(2);
      continue;
    }
    bool still_grab = false;
    if (remaining == 0 && snap_pending_.load()) {
      std::lock_guard<std::mutex> lock(snap_mutex_);
      if (!snap_queue_.empty()) {
        request = snap_queue_.front();
        snap_queue_.pop_front();
      }
      snap_pending_ = !snap_queue_.empty();
      if (request.count != 0) {
        // A still at the running resolution is cut from the stream by marking the next frames; any
        // other resolution needs the camera switched, which StillGrab does after the queued video
        // frames are dropped.
        if (request.resolution == pipeline_->ResolutionIndex()) {
          remaining = request.count;
        } else {
          still_grab = true;
        }
      }
    }
    FrontBuffer* buffer = nullptr;
    if (paused_.load() || still_grab) {
      DropFull();
      if (still_grab) StillGrab(request);
      request = SnapRequest{};
    } else {
      buffer = TakeFull(pipeline_->RealTime() != 0 && !InTriggerMode());
    }
    if (buffer != nullptr) {
      const bool snap = remaining != 0;
      // Only a frame that ServeFrame really delivered counts against the request, so one skipped
      // by the rate limit or lost for want of a target does not cost the caller a still.
      if (ServeFrame(buffer, snap, request) && snap && --remaining == 0) request = SnapRequest{};
      continue;
    }
    // No frame is ready, so the unfinished part goes back to the front of the queue. Of 5 stills
    // with 2 taken, a request for 3 returns, ahead of later ones. When it is picked up again its
    // resolution is compared anew, so a switch in between leads to StillGrab.
    if (remaining != 0) {
      SnapRequest rest = request;
      rest.count = remaining;
      {
        std::lock_guard<std::mutex> lock(snap_mutex_);
        snap_queue_.push_front(rest);
      }
      snap_pending_ = true;
      remaining = 0;
      request = SnapRequest{};
    }
    // The one second limit makes the loop look at its state, the grab result and the priority
    // setting even when neither event is signalled.
    win::WaitForMultiple({&full_event, &stop_event_}, false, 1000);
  }
  OSTREL_TRACE("%s: -->", "thread_pipeline");
}

// Returns true only when an image was delivered. The paths that drop the frame must give the
// buffer back before they return, with Return or, if it is to be served later, with Requeue.
bool BaseImpl::ServeFrame(FrontBuffer* buffer, bool snap, const SnapRequest& request) {
  if (snap) {
    buffer->info.flag |= OSTREL_FRAMEINFO_FLAG_STILL;
    if (request.raw != 0) {
      DeliverStreamStill(*buffer, request);
      return true;
    }
  }
  const uint32_t now = win::TickCount();
  if (!LimitAllows(now, snap || InTriggerMode())) {
    HookSkippedFrame(*buffer);
    Return(buffer);
    return false;
  }
  const bool raw = config_->raw;
  if (PushMode()) {
    CountDelivered(now);
    void* image = nullptr;
    void* raw_copy = nullptr;
    void* second = nullptr;
    if (provider_ != nullptr) {
      provider_(0, &image, &raw_copy, &second, buffer->pixel_format, data_ctx_);
    } else if (!raw) {
      // The block is made for the first frame and used again for the following ones, so each image
      // overwrites the one before. If it cannot be made, the stream ends the way a grab error ends
      // it, through grab_result_ and stopThread.
      if (push_block_ == nullptr) {
        uint32_t w = 0, h = 0;
        BinnedResolution(w, h);
        const uint32_t bits = OutputBits(pipeline_->OutputFormat());
        push_block_size_ = uint32_t(std::max(RowBytes(w, bits) * h, RowBytes(h, bits) * w));
        push_block_ = AllocateAligned(push_block_size_, true);
        if (push_block_ == nullptr) {
          OSTREL_TRACE_ERROR("%s: %d", "GrabError", -1);
          grab_result_ = -1;
          stopThread();
          Return(buffer);
          return false;
        }
      }
      image = push_block_;
    }
    if (!raw && image == nullptr) {
      Return(buffer);
      return false;
    }
    BackBuffer scratch;
    PipelineAccept(*buffer, &scratch, static_cast<uint8_t*>(image), second, raw_copy, snap);
  } else {
    BackBuffer* record = PopBackBuffer();
    if (record == nullptr) {
      // No record means the loop has left its running state, not that the frame is bad, so the
      // frame goes back in the queue instead of being returned as free.
      Requeue(buffer);
      return false;
    }
    CountDelivered(now);
    PipelineAccept(*buffer, record, record->data, nullptr, nullptr, snap);
  }
  if (!raw) Return(buffer);
  return true;
}

// Blocks the pipeline thread until a record is free or pipeline_loop_ leaves kLoopRun, in which
// case the answer is null. Both conditions are looked at again after each wake, so code that
// changes the loop state must also notify back_cv_.
BackBuffer* BaseImpl::PopBackBuffer() {
  std::unique_lock<std::mutex> lock(back_mutex_);
  uint32_t waits = 0;
  BackBuffer* record = nullptr;
  while (pipeline_loop_.load() == kLoopRun) {
    if (!free_back_.empty()) {
      record = free_back_.back();
      free_back_.pop_back();
      break;
    }
    ++back_full_;
    ++waits;
    back_cv_.Wait(lock);
  }
  lock.unlock();
  if (waits != 0) OSTREL_TRACE("%s: full back buffer, %u", "pop_backbuffer", waits);
  return record;
}

// A data callback learns of the end by a call with null image pointers. One callback is called,
// the newest form first, and then the event callback hears whether the device went away (-2) or
// failed otherwise.
void BaseImpl::EndNotification() {
  if (data_ext_ != nullptr) {
    data_ext_(nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, 0, 0, data_ctx_);
  } else if (data_v4_ != nullptr) {
    data_v4_(nullptr, nullptr, 0, data_ctx_);
  } else if (data_v2_ != nullptr) {
    data_v2_(nullptr, nullptr, 0, data_ctx_);
  } else if (data_v1_ != nullptr) {
    data_v1_(nullptr, nullptr, 0, data_ctx_);
  }
  EvtCallback(grab_result_.load() == -2 ? OSTREL_EVENT_DISCONNECTED : OSTREL_EVENT_ERROR, 0, nullptr);
}

// ---- Still capture at another resolution ------------------------------------------------------

void BaseImpl::StillGrab(const SnapRequest& request) {
  OSTREL_TRACE("%s: size = %hhu, num = %u", "still_grab", request.resolution, request.count);
  const bool raw = config_->raw || request.raw != 0;
  const uint32_t w = model_->res[request.resolution].width, h = model_->res[request.resolution].height;
  const uint32_t out_bits = OutputBits(pipeline_->OutputFormat());
  const OstrelBitmapHeader header = ImageHeader(w, h, raw, pipeline_->PixelFormat(), pipeline_->OutputFormat(), 0);
  if (!interrupt_grab(true)) return;
  video_resolution_ = pipeline_->ResolutionIndex();
  OSTREL_TRACE("%s: StillCapture: %hhu, true", "still_grab", request.resolution);
  SwitchStill(request.resolution, 1, request.raw);
  const uint32_t w0 = model_->res[0].width, h0 = model_->res[0].height;
  // Sized for resolution 0 whatever was asked for, so a block kept in still_blocks_ fits later
  // requests too. For 4000 x 3000 at 24 bits an image takes 36000000 bytes, while the eight bytes
  // per pixel kept as a floor give 96000000.
  const size_t block_size = std::max({RowBytes(w0, out_bits) * h0, RowBytes(h0, out_bits) * w0, size_t(w0) * h0 * 8});
  bool ended = false;
  for (uint32_t i = 0; i < request.count && grab_loop_.load() != kLoopStop; ++i) {
    void* image = nullptr;
    void* raw_copy = nullptr;
    void* second = nullptr;
    uint8_t* block = nullptr;
    if (provider_ != nullptr) {
      provider_(1, &image, &raw_copy, &second, pipeline_->PixelFormat(), data_ctx_);
    } else {
      {
        std::lock_guard<std::mutex> lock(back_mutex_);
        if (!still_blocks_.empty()) {
          block = still_blocks_.front();
          still_blocks_.pop_front();
        }
      }
      if (block == nullptr) block = AllocateAligned(block_size, true);
      if (block == nullptr) continue;
      image = block;
    }
    StillGrabArgs args;
    // With a provider, its second buffer is preferred and filled at 48 bits, otherwise the first
    // at 24; a raw request leaves the image out and fills only raw_copy. Without a provider the
    // one block serves either as raw or as image target, never both.
    args.image = provider_ != nullptr ? (request.raw != 0 ? nullptr : (second != nullptr ? second : image))
                                      : (raw ? nullptr : block);
    args.raw = provider_ != nullptr ? raw_copy : (raw ? block : nullptr);
    args.bits = provider_ != nullptr ? (second != nullptr ? 48 : 24) : (raw ? 0 : out_bits);
    args.stop = &stop_event_;
    args.resolution = request.resolution;
    StillGrabResult result;
    GrabFrame(&result, args);
    // For a single still, video resumes before the delivery, so the time spent in the
    // application's callback does not hold up the stream. A series stays at the still resolution
    // until its last image, and ended keeps the camera from being switched back twice.
    if (request.count == 1) {
      EndStillGrab(video_resolution_, false);
      ended = true;
    }
    if (result.result < 1) {
      OSTREL_TRACE_ERROR("%s: ret = %d", "still_grab", result.result);
      // A negative result ends the whole stream, while 0 loses just this image. Either way a block
      // taken here goes back to the pool.
      if (result.result < 0) {
        OSTREL_TRACE_ERROR("%s: %d", "GrabError", result.result);
        grab_result_ = result.result;
        stopThread();
      }
      if (block != nullptr) PushStillBlock(block);
      continue;
    }
    OSTREL_TRACE("%s: ret = %d", "still_grab", result.result);
    const bool library_block = block != nullptr;
    DeliverStill(header, static_cast<uint8_t*>(image), result.pixel_format, result.info, raw, request.user);
    // In push mode the block is free again once DeliverStill returns. In pull mode it is not taken
    // back here, since the image in it has still to be pulled.
    if (library_block && PushMode()) PushStillBlock(block);
  }
  if (!ended) EndStillGrab(video_resolution_, false);
}

void BaseImpl::EndStillGrab(uint8_t resolution, bool flush) {
  OSTREL_TRACE("%s", "end_to_still_grab");
  OSTREL_TRACE("%s: StillCapture: %hhu, false", "end_to_still_grab", resolution);
  SwitchStill(resolution, 0, 0);
  // The drivers' way back to video programs the resolution's whole frame: a region the
  // user chose is written again, or video would come back at the full frame while the
  // frames are read at the region's size.
  if ((ModelFlags() & kFlagPcieGenTL) == 0 && device_->Roi() != RoiRect{}) {
    const HRESULT hr = WriteRegion();
    if (FAILED(hr)) OSTREL_TRACE_ERROR("%s: writeroi = 0x%08x", "end_to_still_grab", unsigned(hr));
  }
  // Forgetting the seen frame restarts the no-frame clock, or the time spent on the still would
  // count as missing video. The grab thread is released only afterwards, when resolution and
  // region are in place again.
  seen_frame_ = false;
  interrupt_grab(false);
  if (flush && (ModelFlags() & kFlagDdr) != 0) {
    OSTREL_TRACE("%s: ddrflush", "end_to_still_grab");
    device_->DdrFlush();
  }
}

// The pool shares back_mutex_ with the back buffers. Blocks are added at the end and StillGrab
// takes them from the front, so the one unused longest comes first.
void BaseImpl::PushStillBlock(uint8_t* block) {
  if (block == nullptr) return;
  std::lock_guard<std::mutex> lock(back_mutex_);
  still_blocks_.push_back(block);
}

}  // namespace ostrel
