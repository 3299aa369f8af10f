// The frame record the pipeline base prepares before each read and the steps that
// run on it: byte count, region activity, defect table choice, the still grab.
//
// The defect repair, the auto-exposure step and the still conversion are the
// pipeline's frame road; the pipeline base reaches them through `FrameRoad`, filled
// with the pipeline's functions by default and replaceable by its owner (or a test).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/plbase/frame_trailer.h"
#include "base/sensor/cam.h"
#include "ostrel.h"
#include "pipeline/pipeline.h"

namespace win {
class Event;
}

namespace ostrel {

// The parts of the frame information this step reads or fills.
struct PlbFrameInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t flag = 0;  // 0x1/0x2 sequence/time stamp, 0x40 position, 0x80 focus, 0x8000 still
  uint32_t seq = 0;
  uint64_t timestamp = 0;
  uint64_t focus_value = 0;
  uint32_t luminance = 0;
  GpsPosition gps;
  // What the pipeline reads of a frame: the exposure time (us, valid with 0x4) and gain
  // (percent, valid with 0x8) it was taken with, and the camera's own brightness
  // measures (plain mean, percentile mean) on cameras that measure it themselves.
  uint32_t expo_time = 0;
  uint16_t expo_gain = 0;
  uint32_t brightness[2] = {};
  // Further values some trailers carry (value A with 0x20, D with 0x10, E without a
  // flag) and the camera's own mean value, handed out in values F (low word) and G.
  uint32_t value_a = 0;
  uint16_t value_d = 0;
  uint64_t value_e = 0;
  int64_t mean = 0;
};
inline constexpr uint32_t kFrameInfoStill = 0x8000;
inline constexpr uint32_t kFrameInfoGps = 0x40;
inline constexpr uint32_t kFrameInfoFocus = 0x80;
inline constexpr uint32_t kFrameInfoExpoTime = 0x4;
inline constexpr uint32_t kFrameInfoExpoGain = 0x8;
inline constexpr uint32_t kFrameInfoValueD = 0x10;
inline constexpr uint32_t kFrameInfoValueA = 0x20;

// The pipeline's view of a frame: the flag word (0x200 marks a frame that may feed a
// dark-field run), the exposure values where the frame reports them (0 otherwise, so
// auto exposure does not take them for the current ones) and the brightness measures.
PlFrameHeader FrameHeaderOf(const PlbFrameInfo& info);

// The camera object's frame header and this step's view of it. The exposure the frame
// was taken with is the header's value B (time, us) and value C (gain); fields this
// step does not know are left as they are in `out`.
PlbFrameInfo PlbFrameInfoOf(const FrameInfo& info);
void CopyIntoFrameInfo(const PlbFrameInfo& info, FrameInfo& out);

// UTC nanoseconds as "YYYYMMDDThh:mm:ss.mmm.uuu.nnn", or as the number when the time
// cannot be converted.
std::string FormatUtc(uint64_t nanoseconds);

struct PlbFrame {
  uint8_t pixel_format = 0;
  uint8_t region_active = 0;
  uint8_t use_effective = 0;
  uint8_t still = 0;
  RoiRect region{};
  RoiRect effective{};
  uint8_t* data = nullptr;
  // Bytes `data` holds (0: not known). The front buffers of a smaller resolution hold
  // less than the record's frame size, so a read is bounded by this as well.
  uint64_t capacity = 0;
  uint32_t trailer_length = 0;
  PlbFrameInfo info;
};

struct PlbStillResult {
  int32_t result = -1;
  uint8_t pixel_format = 19;
  PlbFrameInfo info;
};

struct FrameRoad {
  // Repairs the defect pixels of `frame` with `list` (8- or 16-bit pipeline).
  std::function<void(Pipeline* p, const CameraDefectList& list, uint32_t width, uint32_t height, uint8_t* raw,
                     const RoiRect* rect)>
      correct_defects;
  // One auto-exposure step on a raw frame, with the rectangle (or none).
  std::function<void(Pipeline* p, const uint8_t* raw, const RoiRect* rect, const PlbFrameInfo& info)> auto_exposure;
  // The 8-bit pipeline's frame drivers: monochrome and raw colour frames, and colour
  // frames already turned into the RGB image (`data` null). Region or none, software
  // bin factor, flip flags.
  using Process8 = std::function<void(Pipeline* p, uint8_t* data, uint8_t* out, const RoiRect* region,
                                      uint8_t factor, uint32_t flip, const PlbFrameInfo& info)>;
  Process8 process_mono8;
  Process8 process_raw8;
  Process8 process_rgb8;
  // The 16-bit pipeline's frame drivers for frames deeper than 8 bits: colour raw and
  // monochrome, into the 8-bit output `out` or the 16-bit output `out16`.
  using Process16 = std::function<void(Pipeline* p, uint16_t* data, uint8_t* out, uint16_t* out16,
                                       const RoiRect* region, uint8_t factor, uint32_t flip,
                                       const PlbFrameInfo& info)>;
  Process16 process_mono16;
  Process16 process_raw16;
  // Converts a still raw frame into `out` with `bits` per pixel; false on failure.
  std::function<bool(Pipeline* p, uint8_t* raw, void* out, uint32_t bits, uint32_t width, uint32_t height)>
      convert_still;
};

// The pipeline's own steps (8- or 16-bit by the pipeline given); PlBase starts with
// these and its owner may replace any of them.
FrameRoad PipelineFrameRoad();

// Whether a region is active in a W x H frame: not all zero and smaller than the frame.
bool RegionActive(const RoiRect& region, uint32_t width, uint32_t height);

}  // namespace ostrel
