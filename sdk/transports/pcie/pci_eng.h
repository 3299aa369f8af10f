// The DMA stream of a running PCIe camera: opens the card's DMA file, sends the
// start command and runs the read thread that fills the camera object's front
// buffers, one frame per read. Destruction stops it (the thread is joined first).
//
// Threads: the read thread is the only user of the DMA file; it calls the supplier
// and the receiver on itself. `running_` is the only field it shares.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/sensor/cam.h"
#include "win/event.h"
#include "win/thread.h"

namespace ostrel {

class PciCam;

class PciEng {
 public:
  // `free_event` (optional, not owned) is set whenever a front buffer becomes free;
  // `frame_bytes` is the size of one whole frame at the format and size of this start
  // (shorter reads are handed back empty; 0 takes any read).
  PciEng(std::shared_ptr<PciCam> cam, FrontBufferSupplier supplier, FrontBufferReceiver receiver,
         win::Event* free_event, size_t frame_bytes);
  ~PciEng();
  PciEng(const PciEng&) = delete;
  PciEng& operator=(const PciEng&) = delete;

  // 0 or the start command's result; a failure code when the stream could not start.
  int32_t status() const { return status_; }
  bool has_thread() const { return thread_.Started(); }
  // Reads handed back empty because they were short, and misses of a free buffer.
  uint32_t short_reads() const { return short_reads_.load(); }

 private:
  void Loop();

  std::shared_ptr<PciCam> cam_;
  FrontBufferSupplier supplier_;
  FrontBufferReceiver receiver_;
  win::Event* free_event_;
  size_t frame_bytes_;
  int32_t status_ = 0;
  std::atomic<bool> running_{true};
  std::atomic<uint32_t> short_reads_{0};
  uint32_t frames_ = 0;  // the read thread only: the next frame's number
  int stream_ = -1;
  win::Thread thread_;
};

}  // namespace ostrel
