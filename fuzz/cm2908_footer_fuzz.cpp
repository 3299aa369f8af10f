// CM2908's frame read of its two footers (68 bytes, or 132 with the receiver's position
// block at 64) over hostile frames: the request's size, region and format, the buffer
// size, the read's answer and the bytes the camera sends all come from the input. The
// buffer is allocated at exactly its size, so a read or store past it is caught; a
// refused request must not touch the buffer.
//
// Input: [0] bit 0 the receiver's footer, bit 1 the region flag, [1] pixel format,
// [2-3] width, [4-5] height, [6-13] region left, top, right, bottom (i16), [14-17]
// buffer bytes (below 4 MiB), [18] the read's answer (1, 0, -1 by its low two bits),
// then the camera's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "models/frame/raw_frame.h"
#include "models/group3/cm2908_driver.h"

namespace {

constexpr size_t kHeader = 19;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
int32_t I16(const uint8_t* p) { return int16_t(U16(p)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  if (size < kHeader) return 0;
  const bool receiver = (data[0] & 1) != 0;
  FrameReadPlan plan;
  plan.trailer = &models::group3::Cm2908Footer(receiver);
  const uint32_t capacity = (uint32_t(U16(data + 14)) | uint32_t(data[16]) << 16 | uint32_t(data[17] & 0x3F) << 24) %
                            (4u << 20);
  plan.capacity = capacity;
  PlbFrame frame;
  frame.pixel_format = data[1];
  frame.region_active = frame.use_effective = (data[0] & 2) != 0 ? 1 : 0;
  frame.region = frame.effective = {I16(data + 6), I16(data + 8), I16(data + 10), I16(data + 12)};
  std::vector<uint8_t> buffer(capacity);
  frame.data = buffer.data();
  const int32_t answers[] = {1, 0, -1, 1};
  const int32_t answer = answers[data[18] & 3];
  const uint8_t* camera = data + kHeader;
  const size_t camera_bytes = size - kHeader;
  const RawRead read = [&](uint8_t* /*into*/, uint32_t bytes, uint32_t /*wait_ms*/) {
    // The reader must never ask for more than the buffer holds.
    if (bytes > buffer.size()) __builtin_trap();
    std::memcpy(buffer.data(), camera, std::min<size_t>(bytes, camera_bytes));
    return answer;
  };
  (void)ReadRawFrameWith(read, frame, U16(data + 2), U16(data + 4), plan);
  return 0;
}
