#include "pcie/pci_eng.h"

#include "base/log/trace_log.h"
#include "device/camera/front_buffer.h"
#include "pcie/pci_cam.h"
#include "pcie/protocol_constants.h"
#include "win/clock.h"

namespace ostrel {
namespace {
// How long the loop waits for a free buffer before it checks whether it should stop.
constexpr uint32_t kFreeWaitMs = 100;
constexpr uint32_t kErrorPauseMs = 1;
constexpr const char* kDmaFile = "\\c2h_0";
}  // namespace

PciEng::PciEng(std::shared_ptr<PciCam> cam, FrontBufferSupplier supplier, FrontBufferReceiver receiver,
               win::Event* free_event, size_t frame_bytes)
    : cam_(std::move(cam)),
      supplier_(std::move(supplier)),
      receiver_(std::move(receiver)),
      free_event_(free_event),
      frame_bytes_(frame_bytes) {
  PciBase& base = *cam_->base;
  OSTREL_TRACE("%s: id = %s", "PciEng", base.id().c_str());
  const pcie::OpenResult opened = base.backend().Open(base.path() + kDmaFile);
  if (!opened.ok()) {
    OSTREL_TRACE_ERROR("%s: errno = %u, %s", "PciEng", win::Win32ErrorFromErrno(opened.error), base.id().c_str());
    status_ = win::HresultFromErrno(opened.error);
    return;
  }
  stream_ = opened.handle;
  status_ = base.sendcmd(pcie::kStreamStart);
  if (status_ >= 0) thread_.Start([this] { Loop(); }, win::ThreadOptions{}.WithName("pcie_dma"));
}

PciEng::~PciEng() {
  PciBase& base = *cam_->base;
  OSTREL_TRACE("%s: id = %s", "~PciEng", base.id().c_str());
  if (thread_.Started()) {
    running_ = false;
    if (free_event_ != nullptr) free_event_->Set();
    thread_.Join();
  }
  if (stream_ >= 0) {
    base.sendcmd(pcie::kStreamStop);
    base.backend().Close(stream_);
  }
}

void PciEng::Loop() {
  OSTREL_TRACE("%s: <--", "loop");
  pcie::Backend& backend = cam_->base->backend();
  while (running_) {
    FrontBuffer* buffer = supplier_(nullptr);
    if (buffer == nullptr) {
      // Every buffer is held downstream: wait until one comes back instead of asking
      // (and counting a miss) in a tight loop.
      if (free_event_ != nullptr) free_event_->Wait(kFreeWaitMs);
      else win::SleepMs(1);
      continue;
    }
    const pcie::IoResult r = backend.Read(stream_, buffer->data, buffer->capacity);
    if (!r.ok()) {
      OSTREL_TRACE_ERROR("%s: errno = %u", "loop", win::Win32ErrorFromErrno(r.error));
      receiver_(buffer, false);
      // A failing file fails again at once: pause so the loop does not spin.
      win::SleepMs(kErrorPauseMs);
      continue;
    }
    // A read shorter than a whole frame would deliver stale bytes after its end.
    const size_t whole = frame_bytes_;
    if (r.bytes > 0 && r.bytes < whole) {
      const uint32_t n = ++short_reads_;
      OSTREL_TRACE_ERROR("%s: short read %u of %u, %u", "loop", unsigned(r.bytes), unsigned(whole), n);
      receiver_(buffer, false);
      continue;
    }
    buffer->filled = uint32_t(r.bytes);
    // The DMA stream carries pixels only: the frame is numbered and timed as it arrives.
    if (r.bytes > 0) StampArrival(*buffer, frames_++);
    receiver_(buffer, r.bytes > 0);
  }
  OSTREL_TRACE("%s: -->", "loop");
}

}  // namespace ostrel
