// The device part of an open GenTL camera: the feature mapping over the camera's
// remote port (and, for frame grabbers, the device module), plus the GenTL open
// (interface semaphore, exclusive device), close, stream engine and buffer hand-back.
//
// Lock: `engine_mutex_` guards the engine pointer only (start and stop run on the
// caller's thread, hand-back on the camera object's threads); no producer call is
// made under it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "description/feature_mapped_cam.h"
#include "gentl/tl_eng.h"
#include "gentl/tl_module.h"

namespace ostrel {

inline constexpr uint32_t kInterfaceWaitMs = 3000;

class TLImpl : public FeatureMappedCam {
 public:
  TLImpl(std::shared_ptr<TLCam> cam, const ModelRecord* model, Implcfg* config);
  ~TLImpl() override;

  HRESULT OpenCam(const FrontBufferSupplier& supplier, const FrontBufferReceiver& receiver) override;
  void CloseCam() override;
  // Starts the engine (1: buffers are handed back one by one) or, with 0 buffers, stops.
  HRESULT EnableAcquisition(FrontBuffer* buffers, uint32_t count) override;
  HRESULT RequeueBuffers(FrontBuffer* const* buffers, uint32_t count) override;
  HRESULT StopCamera();

  std::shared_ptr<TLEng> engine();
  // "stat": the stream's statistics record (ten 32-bit words: frames delivered,
  // deliveries of a buffer not free, failed hand-backs, stream failures, the rest 0),
  // counted from the last start; other names as the feature mapping answers them.
  HRESULT ReadNamedValue(const char* name, void* buffer, int32_t value) override;

 protected:
  FeatureBinding Binding() override;
  bool Streaming() override { return engine() != nullptr; }

 private:
  void onframe(FrontBuffer* buffer);
  bool IsCoaXPress() const { return cam_ && cam_->interface->tl_type == "CXP"; }
  HRESULT Command(const char* name);

  std::shared_ptr<TLCam> cam_;
  const GenTLFunctions* f_ = nullptr;
  DEV_HANDLE device_ = nullptr;
  PORT_HANDLE port_ = nullptr;
  bool acquired_ = false;
  FrontBufferSupplier supplier_;
  FrontBufferReceiver receiver_;
  std::mutex engine_mutex_;
  std::shared_ptr<TLEng> engine_;
  // Written by the stream-event thread and the hand-back, read by "stat".
  std::atomic<uint32_t> frames_{0}, not_free_{0}, requeue_failures_{0}, stream_failures_{0};
};

}  // namespace ostrel
