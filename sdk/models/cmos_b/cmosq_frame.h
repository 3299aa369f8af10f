// The raw frame read of the CmosQ cameras: how many bytes a frame asks for (by row: the
// plain width x height, twice that for row 2's two-byte pixels, or the region, pixel
// format and trailer), how long the read may wait, and row 15's read that discards the
// first frame of a still in its second mode. Every count is bounded by the frame
// buffer, so a bad region or trailer length never moves a read outside it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/plbase/frame_step.h"
#include "models/cmos_b/cmosq_state.h"
#include "models/frame/raw_frame.h"

namespace ostrel::models::cmos_b {

enum class CmosQFrameCount : uint8_t {
  kPlain,    // width x height bytes
  kDouble,   // width x height x 2
  kFormat,   // the region's pixels in the pixel format's bytes, plus the request's trailer length
  kDiscard,  // width x height, a still read twice in the device-flag mode (ReadRawFrameWithDiscard)
};

// By row (index = row - 1).
inline constexpr std::array<CmosQFrameCount, kCmosQRows> kCmosQFrameCounts = [] {
  using enum CmosQFrameCount;
  return std::array<CmosQFrameCount, kCmosQRows>{kPlain,  kDouble, kPlain, kPlain,  kFormat, kPlain,
                                                 kFormat, kFormat, kFormat, kPlain, kFormat, kPlain,
                                                 kFormat, kFormat, kDiscard, kPlain, kFormat, kFormat};
}();
static_assert(kCmosQFrameCounts.size() == kCmosQRows);

// No limit in a trigger mode (a frame waits for its trigger); else the model's maximum
// exposure / 1000 + 3000 ms.
uint32_t CmosQFrameWaitMs(bool trigger_mode, uint32_t max_exposure_us);

// How `row` reads: `wait_ms` per read, `capacity` the frame buffer's bytes (0: not known).
FrameReadPlan CmosQFramePlan(uint8_t row, bool device_flag, uint32_t wait_ms, uint64_t capacity);

// The bytes one read of `row` asks for; nothing when the region does not lie in
// width x height, the count is empty, or it would pass `capacity` (0: not known).
std::optional<uint64_t> CmosQFrameBytes(uint8_t row, const PlbFrame& frame, uint32_t width, uint32_t height,
                                        uint64_t capacity);

// One frame of `row` through `read` (the USB frame read); -1 without reading when the
// count has no answer.
int32_t ReadCmosQFrame(const RawRead& read, PlbFrame& frame, uint32_t width, uint32_t height, uint8_t row,
                       bool device_flag, uint32_t wait_ms, uint64_t capacity);

// Row 15's read: width x height once; with the device flag a still request (the still
// grab's) is read twice and the second frame answers. A failed or empty read ends it.
int32_t ReadRawFrameWithDiscard(const RawRead& read, PlbFrame& frame, uint32_t width, uint32_t height,
                                bool device_flag, uint32_t wait_ms, uint64_t capacity);

}  // namespace ostrel::models::cmos_b
