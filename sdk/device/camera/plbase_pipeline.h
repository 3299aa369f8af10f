// PlBasePipeline: the camera object's pipeline seam (CameraPipeline) served by the
// model's pipeline base (PlBase). The grab prepares a PlBase frame record over the
// front buffer's block and reads through the model's frame read (PlBase slot 3);
// the per-frame step is PlBase's defect repair and auto-exposure step; processing
// takes the 8-bit dispatch for samples of at most 8 bits and the 16-bit frame drivers
// for deeper samples on models deeper than 8 bits.
//
// Also the still grab of a model on PlBase (its handle slot 197) and the mapping of
// PlBase's frame information onto the public FrameInfo.
//
// Threads: as CameraPipeline says. Grab and FrameStep touch only the buffer they are
// given and PlBase's frame road; the camera object calls Fini only after its grab and
// pipeline threads stopped, so stopping the pipeline's helpers never races a frame.
#pragma once

#include <cstdint>

#include "base/plbase/plbase.h"
#include "device/camera/camera_pipeline.h"

namespace ostrel {

struct StillGrabResult;
struct StillGrabArgs;

class PlBasePipeline final : public CameraPipeline {
 public:
  // `base` outlives this object; its sensor (m_sensor) is set. The pipeline helpers
  // count the machine's logical processors from here on.
  explicit PlBasePipeline(PlBase& base);

  uint8_t ResolutionIndex() override { return base_.m_resolution; }
  uint8_t PixelFormat() override { return base_.m_pixel_format; }
  uint8_t OutputFormat() override;
  int32_t Rotation() override;
  int32_t RealTime() override { return int32_t(base_.m_realtime); }
  uint32_t ExposureTime() override;
  bool SoftwareZeroOffset() override { return software_zero_offset_; }
  HRESULT OpenDevice() override;
  HRESULT StartStep2() override;
  void Fini() override;
  int32_t Grab(FrontBuffer& buffer, uint32_t width, uint32_t height, win::Event* cancel) override;
  void FrameStep(FrontBuffer& buffer) override;
  void UnpackedFrameStep(FrontBuffer& buffer) override;
  void Process(uint8_t* raw, size_t raw_bytes, uint8_t pixel_format, uint32_t width, uint32_t height,
               const int32_t* region, uint8_t factor, const FrameInfo& info, void* image, void* second,
               bool snap) override;
  PlBase* Base() override { return &base_; }

  // The still grab through PlbGrabFrame (a model's handle slot 197).
  void GrabStill(StillGrabResult* result, const StillGrabArgs& args);

  // Set by the zero-offset option when the device cannot apply the offset itself.
  void set_software_zero_offset(bool on) { software_zero_offset_ = on; }

 private:
  PlBase& base_;
  bool software_zero_offset_ = false;
};

// A still frame grabbed through the pipeline base into the handle's result record: what a
// driver on PlBase without a still grab of its own answers.
void GrabStillThrough(PlBase& base, StillGrabResult* result, const StillGrabArgs& args);

// The frame record of a front buffer that a grab filled (its block, format, region
// and sensor window, information).
PlbFrame ToPlbFrame(FrontBuffer& buffer);

}  // namespace ostrel
