/*
 * Opens one GenTL camera, runs its stream and moves frames between the engine and the camera
 * object. OpenCam takes the interface before the device and its port, and CloseCam gives them
 * back. EnableAcquisition creates the engine, or drops it when the count is 0. Filled buffers
 * arrive in onframe on the engine's event thread, are claimed through the supplier and go to the
 * receiver; RequeueBuffers sends them back to the producer. The engine pointer is shared between
 * threads and guarded by its mutex.
 */
#include "gentl/tl_impl.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/log/trace_log.h"
#include "device/camera/front_buffer.h"
#include "gentl/gentl_port.h"
#include "win/clock.h"

namespace ostrel {
namespace {

constexpr int kSpinTries = 64;
// Nanoseconds since 1970 of the year 10000: later times have no four-digit year.
constexpr uint64_t kYear10000Ns = 253402300800ull * 1000000000ull;

// A UTC time of the frame header as year, month, day, time and the fractions down to
// the nanosecond; the plain number when it has no calendar form.
std::string UtcText(uint64_t ns) {
  char text[48];
  if (ns >= kYear10000Ns) {
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(ns));
    return text;
  }
  // Dividing by 100 gives 100 ns ticks, too coarse for the last digits, so micro- and nanoseconds
  // come from the input: 1704067200123456789 ends in .123.456.789.
  const win::LocalTime t = win::ToUniversalTime(int64_t(ns / 100));
  std::snprintf(text, sizeof text, "%04hu%02hu%02huT%02hu:%02hu:%02hu.%03hu.%03hu.%03hu", uint16_t(t.year),
                uint16_t(t.month), uint16_t(t.day), uint16_t(t.hour), uint16_t(t.minute), uint16_t(t.second),
                uint16_t(t.millisecond), uint16_t(ns / 1000 % 1000), uint16_t(ns % 1000));
  return text;
}

// Cuts everything up to the second '^', so "^0^X1" becomes "X1". An id with fewer than two is
// returned whole.
std::string GenTLDeviceId(const std::string& id) {
  const size_t first = id.find('^');
  const size_t second = first == std::string::npos ? first : id.find('^', first + 1);
  return second == std::string::npos ? id : id.substr(second + 1);
}

// Takes the interface, retrying until `deadline_ms`: a short spin, then 1 ms sleeps.
bool TakeInterface(TLInterface& iface, uint64_t deadline_ms) {
  for (int i = 0; i < kSpinTries; ++i)
    if (iface.TryTake()) return true;
  while (!iface.TryTake()) {
    // Checked after a failed try, so even a deadline already past gets its full set of attempts.
    if (win::SteadyMs() >= deadline_ms) return false;
    win::SleepMs(1);
  }
  return true;
}

}  // namespace

// The base is initialized first and still reads the parameter; after the move it is empty, so the
// function table is reached through the member.
TLImpl::TLImpl(std::shared_ptr<TLCam> cam, const ModelRecord* model, Implcfg* config)
    : FeatureMappedCam(model, config, cam->description.get()), cam_(std::move(cam)), f_(&cam_->module->f) {}

// The stop command needs the open port, and the stream belongs to the device, so the device is
// closed last.
TLImpl::~TLImpl() {
  StopCamera();
  CloseCam();
}

std::shared_ptr<TLEng> TLImpl::engine() {
  std::lock_guard<std::mutex> lock(engine_mutex_);
  return engine_;
}

FeatureBinding TLImpl::Binding() {
  FeatureBinding b;
  if (!cam_) return b;
  b.description = cam_->description;
  b.read = GenTLPortRead(*f_, port_);
  b.write = GenTLPortWrite(*f_, port_);
  b.frame_grabber = cam_->module->frame_grabber();
  if (b.frame_grabber && cam_->module_description) {
    b.module_description = cam_->module_description;
    // The device handle is the device module's port.
    b.module_read = GenTLPortRead(*f_, device_);
    b.module_write = GenTLPortWrite(*f_, device_);
  }
  return b;
}

// A failure after the interface was taken leaves it held, possibly with the device open. CloseCam
// or the destructor releases both.
HRESULT TLImpl::OpenCam(const FrontBufferSupplier& supplier, const FrontBufferReceiver& receiver) {
  if (!cam_) return E_UNEXPECTED;
  const bool ok = TakeInterface(*cam_->interface, win::SteadyMs() + kInterfaceWaitMs);
  OSTREL_TRACE("%s: %s, id = %s", "acquire", ok ? "ok" : "busy", cam_->id.c_str());
  if (!ok) return E_BUSY;
  acquired_ = true;
  const std::string device_id = GenTLDeviceId(cam_->id);
  GC_ERROR e = f_->IFOpenDevice(cam_->interface->handle, device_id.c_str(), DEVICE_ACCESS_EXCLUSIVE, &device_);
  if (e < 0 || device_ == nullptr) {
    OSTREL_TRACE("%s: IFOpenDevice, err = %d, id = %s", "OpenCam", e, cam_->id.c_str());
    device_ = nullptr;
    return e < 0 ? MapGenTLError(e) : E_FAIL;
  }
  if ((e = f_->DevGetPort(device_, &port_)) < 0) {
    OSTREL_TRACE("%s: DevGetPort, err = %d, id = %s", "OpenCam", e, cam_->id.c_str());
    port_ = nullptr;
    return MapGenTLError(e);
  }
  supplier_ = supplier;
  receiver_ = receiver;
  return S_OK;
}

void TLImpl::CloseCam() {
  if (device_ != nullptr) {
    port_ = nullptr;
    f_->DevClose(device_);
    device_ = nullptr;
  }
  // Only an open that took the interface gives it back.
  if (acquired_) cam_->module->Release(*cam_);
  acquired_ = false;
  supplier_ = nullptr;
  receiver_ = nullptr;
}

// The binding is built anew for each command, so it uses the port that is open now.
HRESULT TLImpl::Command(const char* name) {
  const FeatureBinding b = Binding();
  const FeaturePort port{b.description.get(), b.read, b.write, nullptr, {}};
  return port.WriteCommand(name);
}

HRESULT TLImpl::EnableAcquisition(FrontBuffer* buffers, uint32_t count) {
  if (count == 0) {
    StopCamera();
    return S_OK;
  }
  // An existing engine is not started again, even if its start failed or its thread has ended; its
  // stored status is the answer.
  std::shared_ptr<TLEng> engine = this->engine();
  if (!engine) {
    if (!cam_ || device_ == nullptr) return E_UNEXPECTED;
    // CoaXPress cameras stream only after the command, and it must come before the
    // data stream opens.
    if (IsCoaXPress()) {
      const HRESULT hr = Command("AcquisitionStart");
      if (hr < 0) return hr;
    }
    // Each new start numbers its frames from 0 again.
    frames_ = not_free_ = requeue_failures_ = stream_failures_ = 0;
    TLEngSinks sinks{[this](FrontBuffer* b) { onframe(b); },
                     [this](uint32_t code) {
                       ++stream_failures_;
                       EvtCallbackData(code, 0, nullptr);
                     }};
    engine = std::make_shared<TLEng>(*f_, cam_, device_, buffers, count, std::move(sinks));
    std::lock_guard<std::mutex> lock(engine_mutex_);
    engine_ = engine;
  }
  OSTREL_TRACE("%s: hr = 0x%08x", "bEng", unsigned(engine->status()));
  return engine->status() < 0 ? engine->status() : 1;
}

HRESULT TLImpl::RequeueBuffers(FrontBuffer* const* buffers, uint32_t count) {
  const std::shared_ptr<TLEng> engine = this->engine();
  if (!engine) return E_UNEXPECTED;
  const HRESULT hr = engine->Requeue(buffers, count);
  if (hr < 0) ++requeue_failures_;
  return hr;
}

HRESULT TLImpl::ReadNamedValue(const char* name, void* buffer, int32_t value) {
  if (name == nullptr || std::strcmp(name, "stat") != 0) return FeatureMappedCam::ReadNamedValue(name, buffer, value);
  if (buffer == nullptr) return E_POINTER;
  // Ten 32-bit values, so the caller's buffer needs 40 bytes. The four counters come first and the
  // other six are zero.
  const uint32_t record[10] = {frames_.load(), not_free_.load(), requeue_failures_.load(), stream_failures_.load()};
  std::memcpy(buffer, record, sizeof record);
  return S_OK;
}

HRESULT TLImpl::StopCamera() {
  // A failed stop command is ignored, so the engine is dropped in any case.
  if (IsCoaXPress() && device_ != nullptr) (void)Command("AcquisitionStop");
  std::shared_ptr<TLEng> engine;
  {
    std::lock_guard<std::mutex> lock(engine_mutex_);
    // Swapped out under the lock but released after it: the engine's destructor joins the event
    // thread, and a frame callback there may be waiting for this mutex in RequeueBuffers.
    engine.swap(engine_);
  }
  if (engine) OSTREL_TRACE("%s: %p", "StopCamera", static_cast<void*>(engine.get()));
  OSTREL_TRACE("%s: sfalse", "StopCamera");
  return S_OK;
}

void TLImpl::onframe(FrontBuffer* buffer) {
  // A buffer the camera object does not hold free (a producer delivering one twice)
  // would be queued twice: it is dropped instead.
  if (supplier_(buffer) == nullptr) {
    ++not_free_;
    OSTREL_TRACE_ERROR("%s: buffer not free, %p", "onframe", static_cast<void*>(buffer));
    return;
  }
  buffer->filled = buffer->capacity;
  // The producer's buffers carry no header the camera object reads: the frame is
  // numbered and timed as it arrives.
  StampArrival(*buffer, frames_.fetch_add(1));
  if (LogVerbose()) {
    const FrameInfo& i = buffer->info;
    // If both flags are set, the position line wins and the other is not traced.
    if ((i.flag & 0x40) != 0) {
      OSTREL_TRACE_VERBOSE("%s: seq = %u, ts = %llu, utcstart = %s, utcend = %s, longitude = %.6f, "
                           "latitude = %.6f, altitude = %.3f, satellite = %hu",
                           "onframe", i.seq, static_cast<unsigned long long>(i.timestamp),
                           UtcText(i.utcstart).c_str(), UtcText(i.utcend).c_str(), i.longitude / 1e6,
                           i.latitude / 1e6, i.altitude / 1e3, i.satellites);
    } else if ((i.flag & 0x80) != 0) {
      OSTREL_TRACE_VERBOSE("%s: seq = %u, ts = %llu, fv = %llu, lum = %u", "onframe", i.seq,
                           static_cast<unsigned long long>(i.timestamp), static_cast<unsigned long long>(i.fv),
                           i.lum);
    }
  }
  receiver_(buffer, true);
}

}  // namespace ostrel
