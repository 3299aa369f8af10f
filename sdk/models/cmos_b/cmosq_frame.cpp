#include "models/cmos_b/cmosq_frame.h"

#include <algorithm>

namespace ostrel::models::cmos_b {

namespace {

// The request's trailer length read after the pixels, not decoded and left as it stands.
constexpr TrailerForm kCmosQTrailer{.length = 0, .decodes = false, .stored = false, .preset = true};

CmosQFrameCount CmosQFrameCountOf(uint8_t row) {
  return row >= 1 && row <= kCmosQRows ? kCmosQFrameCounts[row - 1] : CmosQFrameCount::kPlain;
}

// Row 2 sends two bytes a pixel: a plain frame twice as wide.
std::optional<uint32_t> CmosQReadWidth(uint8_t row, uint32_t width) {
  if (CmosQFrameCountOf(row) != CmosQFrameCount::kDouble) return width;
  const uint64_t doubled = uint64_t(width) * 2;
  if (doubled > 0xFFFFFFFFu) return std::nullopt;
  return uint32_t(doubled);
}

// width x height bytes; a still request read `still_reads` times.
FrameReadPlan CmosQPlainPlan(uint32_t wait_ms, uint64_t capacity, uint8_t still_reads) {
  FrameReadPlan plan;
  plan.wait_ms = wait_ms;
  plan.capacity = capacity;
  plan.plain = true;
  plan.still_reads = still_reads;
  return plan;
}

}  // namespace

uint32_t CmosQFrameWaitMs(bool trigger_mode, uint32_t max_exposure_us) {
  return FrameWaitLimitMs(trigger_mode, max_exposure_us);
}

FrameReadPlan CmosQFramePlan(uint8_t row, bool device_flag, uint32_t wait_ms, uint64_t capacity) {
  switch (CmosQFrameCountOf(row)) {
    case CmosQFrameCount::kPlain:
    case CmosQFrameCount::kDouble: return CmosQPlainPlan(wait_ms, capacity, 1);
    case CmosQFrameCount::kDiscard: return CmosQPlainPlan(wait_ms, capacity, device_flag ? 2 : 1);
    case CmosQFrameCount::kFormat: break;
  }
  FrameReadPlan plan;
  plan.wait_ms = wait_ms;
  plan.capacity = capacity;
  plan.trailer = &kCmosQTrailer;
  // No trailer length reaches past the buffer (the byte count is bounded by it too).
  plan.preset_limit = capacity != 0 ? uint32_t(std::min<uint64_t>(capacity, 0xFFFFFFFFu)) : 0xFFFFFFFFu;
  return plan;
}

std::optional<uint64_t> CmosQFrameBytes(uint8_t row, const PlbFrame& frame, uint32_t width, uint32_t height,
                                        uint64_t capacity) {
  const std::optional<uint32_t> w = CmosQReadWidth(row, width);
  if (!w) return std::nullopt;
  const FrameReadPlan plan = CmosQFramePlan(row, false, kWaitForever, capacity);
  const std::optional<RawFrameSize> size = RawFrameBytes(frame, *w, height, plan);
  if (!size || (capacity != 0 && size->bytes > capacity)) return std::nullopt;
  return size->bytes;
}

int32_t ReadCmosQFrame(const RawRead& read, PlbFrame& frame, uint32_t width, uint32_t height, uint8_t row,
                       bool device_flag, uint32_t wait_ms, uint64_t capacity) {
  const std::optional<uint32_t> w = CmosQReadWidth(row, width);
  if (!w) return -1;
  return ReadRawFrameWith(read, frame, *w, height, CmosQFramePlan(row, device_flag, wait_ms, capacity));
}

int32_t ReadRawFrameWithDiscard(const RawRead& read, PlbFrame& frame, uint32_t width, uint32_t height,
                                bool device_flag, uint32_t wait_ms, uint64_t capacity) {
  return ReadRawFrameWith(read, frame, width, height, CmosQPlainPlan(wait_ms, capacity, device_flag ? 2 : 1));
}

}  // namespace ostrel::models::cmos_b
