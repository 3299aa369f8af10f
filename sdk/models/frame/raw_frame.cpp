#include "models/frame/raw_frame.h"

#include <cstring>

#include "base/plbase/frame_trailer.h"
#include "base/plbase/pixel_formats.h"

namespace ostrel {

std::optional<uint64_t> RawFrameBytes(uint8_t pixel_format, const RoiRect* region, uint32_t width,
                                      uint32_t height, uint32_t trailer_length) {
  uint64_t pixels = uint64_t(width) * height;
  if (region != nullptr) {
    const RoiRect& r = *region;
    if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top || uint32_t(r.right) > width ||
        uint32_t(r.bottom) > height) {
      return std::nullopt;
    }
    pixels = uint64_t(r.right - r.left) * uint64_t(r.bottom - r.top);
  }
  if (pixels == 0) return std::nullopt;
  return FrameBytesOf(pixel_format, pixels, trailer_length);
}

uint32_t FrameWaitLimitMs(bool trigger_mode, uint32_t exposure_bound_us) {
  return trigger_mode ? kWaitForever : exposure_bound_us / 1000 + 3000;
}

namespace {

uint64_t LittleEndian(std::span<const uint8_t> bytes, uint32_t at, uint32_t size) {
  uint64_t v = 0;
  for (uint32_t i = 0; i < size && at + i < bytes.size(); ++i) v |= uint64_t(bytes[at + i]) << (8 * i);
  return v;
}

}  // namespace

void DecodeTrailer(const TrailerSpec& spec, std::span<const uint8_t> trailer, PlbFrameInfo& info) {
  info.seq = uint32_t(LittleEndian(trailer, spec.counter_at, 4));
  info.timestamp = uint64_t(double(LittleEndian(trailer, spec.stamp_at, 8)) / spec.ticks_per_us);
  info.flag |= 0x1 | 0x2;
}

void RotateSamples12(uint8_t* data, uint64_t samples) {
  for (uint64_t i = 0; i < samples; ++i) {
    uint16_t v;
    std::memcpy(&v, data + 2 * i, 2);
    v = uint16_t((v << 4) | (v >> 12));
    std::memcpy(data + 2 * i, &v, 2);
  }
}

int32_t ReadRawFrameWith(const RawRead& read, PlbFrame& frame, uint32_t width, uint32_t height,
                         const FrameReadPlan& plan) {
  frame.trailer_length = plan.trailer != nullptr ? plan.trailer->length : 0;
  // The camera sends the aligned window the sensor was given (the effective region),
  // not the region asked for: a region grown to the sensor's smallest window or snapped
  // to its grid is read at its aligned size.
  const RoiRect* region = frame.use_effective != 0 ? &frame.effective : nullptr;
  const std::optional<uint64_t> bytes = RawFrameBytes(frame.pixel_format, region, width, height, frame.trailer_length);
  if (!bytes || *bytes > 0xFFFFFFFFu || (plan.capacity != 0 && *bytes > plan.capacity) || frame.data == nullptr) {
    return -1;
  }
  const int32_t result = read(frame.data, uint32_t(*bytes), plan.wait_ms);
  if (result != 1) return result;
  const uint64_t pixel_bytes = *bytes - frame.trailer_length;
  if (plan.rotate12 && IsDeepFormat(frame.pixel_format)) RotateSamples12(frame.data, pixel_bytes / 2);
  if (plan.trailer != nullptr) {
    const std::span<const uint8_t> trailer(frame.data + pixel_bytes, frame.trailer_length);
    DecodeTrailer(*plan.trailer, trailer, frame.info);
    if (plan.gps_at != 0 && plan.gps_at + kGpsBlockSize <= trailer.size() &&
        ParseGpsInfo(frame.info.gps, trailer.data() + plan.gps_at)) {
      frame.info.flag |= kFrameInfoGps;
    }
  }
  return 1;
}

}  // namespace ostrel
