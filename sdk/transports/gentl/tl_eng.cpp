/*
 * Runs one stream from construction to destruction. The constructor opens the stream, registers
 * its event, announces and queues the buffers, starts the acquisition and last the thread; the
 * first failing call ends it with a negative status. Loop() then passes announced buffers to the
 * frame sink, and Requeue() returns them to the producer. The destructor undoes whatever part of
 * the start was reached.
 */
#include "gentl/tl_eng.h"

#include <cstring>

#include "base/log/trace_log.h"
#include "device/camera/front_buffer.h"

namespace ostrel {
namespace {
constexpr size_t kStreamIdBuffer = 256;
}  // namespace

HRESULT TLEng::Fail(const char* call, GC_ERROR code) {
  status_ = MapGenTLError(code);
  OSTREL_TRACE("%s: %s, err = %d, id = %s", "TLEng", call, code, cam_->id.c_str());
  return status_;
}

// Failures return instead of throwing, so the object is complete and its destructor still runs to
// clean up a partial start.
TLEng::TLEng(const GenTLFunctions& f, std::shared_ptr<TLCam> cam, DEV_HANDLE device, FrontBuffer* buffers,
             uint32_t count, TLEngSinks sinks)
    : f_(f), cam_(std::move(cam)), sinks_(std::move(sinks)) {
  OSTREL_TRACE("%s: id = %s", "TLEng", cam_->id.c_str());
  char stream_id[kStreamIdBuffer] = {};
  size_t size = sizeof stream_id;
  GC_ERROR e = f_.DevGetDataStreamID(device, 0, stream_id, &size);
  if (e < 0) {
    Fail("DevGetDataStreamID", e);
    return;
  }
  // An id that fills all 256 bytes might come without a terminator.
  stream_id[sizeof stream_id - 1] = '\0';
  if ((e = f_.DevOpenDataStream(device, stream_id, &stream_)) < 0) {
    // The destructor closes any stream that is not null, so a handle from a failed call must not
    // remain.
    stream_ = nullptr;
    Fail("DevOpenDataStream", e);
    return;
  }
  if ((e = f_.GCRegisterEvent(stream_, EVENT_NEW_BUFFER, &event_)) < 0) {
    event_ = nullptr;
    Fail("GCRegisterEvent", e);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    FrontBuffer& b = buffers[i];
    BUFFER_HANDLE handle = nullptr;
    if ((e = f_.DSAnnounceBuffer(stream_, b.data, b.capacity, &b, &handle)) < 0) {
      Fail("DSAnnounceBuffer", e);
      return;
    }
    b.transport_value = reinterpret_cast<uintptr_t>(handle);
    announced_.push_back(&b);
    if ((e = f_.DSQueueBuffer(stream_, handle)) < 0) {
      Fail("DSQueueBuffer", e);
      return;
    }
  }
  if ((e = f_.DSStartAcquisition(stream_, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE)) < 0) {
    Fail("DSStartAcquisition", e);
    return;
  }
  // Started last, because the loop reads the event handle and the announced list without a lock.
  thread_.Start([this] { Loop(); }, win::ThreadOptions{}.WithName("tlevent"));
}

TLEng::~TLEng() {
  OSTREL_TRACE("%s: id = %s", "~TLEng", cam_->id.c_str());
  // The join waits for at most one 100 ms event wait plus a running sink call. The handles are
  // released afterwards because the loop uses them.
  if (thread_.Started()) {
    running_ = false;
    thread_.Join();
  }
  if (event_ != nullptr) f_.GCUnregisterEvent(stream_, EVENT_NEW_BUFFER);
  if (stream_ != nullptr) {
    f_.DSStopAcquisition(stream_, ACQ_STOP_FLAGS_KILL);
    f_.DSClose(stream_);
  }
}

bool TLEng::Announced(const FrontBuffer* buffer) const {
  for (const FrontBuffer* b : announced_)
    if (b == buffer) return true;
  return false;
}

void TLEng::Loop() {
  OSTREL_TRACE("%s: <--", "loop");
  while (running_) {
    // Bytes the producer leaves unwritten stay zero, and a null user pointer matches no announced
    // buffer.
    uint8_t data[sizeof(EVENT_NEW_BUFFER_DATA)] = {};
    size_t size = sizeof data;
    const GC_ERROR e = f_.EventGetData(event_, data, &size, kEventWaitMs);
    if (e == GC_ERR_TIMEOUT) continue;
    if (e < 0) {
      OSTREL_TRACE("%s: EventGetData, err = %d, id = %s", "loop", e, cam_->id.c_str());
      if (sinks_.event) sinks_.event(kStreamFailureEvent);
      break;
    }
    EVENT_NEW_BUFFER_DATA event;
    // The byte array has no alignment guarantee for the structure, so it is copied.
    std::memcpy(&event, data, sizeof event);
    // The user pointer is the producer's word: only a buffer we announced is touched.
    auto* buffer = static_cast<FrontBuffer*>(event.pUserPointer);
    if (!Announced(buffer)) {
      OSTREL_TRACE_ERROR("%s: unknown buffer %p, id = %s", "loop", event.pUserPointer, cam_->id.c_str());
      continue;
    }
    if (sinks_.frame) sinks_.frame(buffer);
  }
  OSTREL_TRACE("%s: -->", "loop");
}

// Stops at the first failure; buffers before it stay queued, and those after it are not tried.
HRESULT TLEng::Requeue(FrontBuffer* const* buffers, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const GC_ERROR e = f_.DSQueueBuffer(stream_, reinterpret_cast<BUFFER_HANDLE>(buffers[i]->transport_value));
    if (e < 0) {
      OSTREL_TRACE_ERROR("%s: err = %d, id = %s", "cycle", e, cam_->id.c_str());
      return MapGenTLError(e);
    }
  }
  return S_OK;
}

}  // namespace ostrel
