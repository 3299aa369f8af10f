// What the camera object needs of the pipeline base of its model: the current
// resolution, formats and settings, the device open, the frame grab and the image
// pipeline run. The pipeline base (PlBase) serves it for every USB model; a handle
// class hands its object to BaseImpl at construction.
//
// Threads: Grab and FrameStep run on the grab thread, Process on the pipeline thread,
// the rest on callers' threads; the camera object serialises start, stop and close.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ostrel.h"
#include "win/event.h"
#include "win/hresult.h"

namespace ostrel {

struct FrontBuffer;
class PlBase;

class CameraPipeline {
 public:
  // Current preview resolution index (into the model's resolution table).
  virtual uint8_t ResolutionIndex() = 0;
  // Current raw pixel format 0..18.
  virtual uint8_t PixelFormat() = 0;
  // Output format index 0..5 (RGB24, RGB48, RGB32, grey 8, grey 16, RGB64).
  virtual uint8_t OutputFormat() = 0;
  // 0, 90, 180 or 270.
  virtual int32_t Rotation() = 0;
  // Real-time mode -2..2.
  virtual int32_t RealTime() = 0;
  // Exposure time in microseconds.
  virtual uint32_t ExposureTime() = 0;
  // Whether the zero offset is taken off in software.
  virtual bool SoftwareZeroOffset() = 0;

  // The device open of a USB model (EnsureOpen's step); answers the status.
  virtual HRESULT OpenDevice() = 0;
  // The pipeline base's part of the start sequence, after the sensor started.
  virtual HRESULT StartStep2() = 0;
  // The pipeline base's part of Stop: store its settings, stop its pipeline.
  virtual void Fini() = 0;

  // Prepares the descriptor (region, window, pixel format, cleared FrameInfo) and
  // grabs one frame of `width` x `height` into it: the grab results (1 frame, 0 none,
  // -3 no data within the no-packet time-out, -2 device gone, other negative error).
  virtual int32_t Grab(FrontBuffer& buffer, uint32_t width, uint32_t height, win::Event* cancel) = 0;
  // The per-frame step after a grab that answered 1.
  virtual void FrameStep(FrontBuffer& buffer) = 0;
  // Runs the pipeline on a prepared raw frame of `width` x `height` (after a software
  // bin by `factor`, 1 for none; `raw_bytes` with what the device appended) into
  // `image` (rows of the output format) and, when given, `second`. The pipeline may
  // change `raw` in place.
  virtual void Process(uint8_t* raw, size_t raw_bytes, uint8_t pixel_format, uint32_t width, uint32_t height,
                       uint8_t factor, const FrameInfo& info, void* image, void* second, bool snap) = 0;

  // The pipeline base behind this seam, for the first-open and setting steps that
  // reach it directly; null for a model without one.
  virtual PlBase* Base() { return nullptr; }

 protected:
  ~CameraPipeline() = default;
};

}  // namespace ostrel
