// The network camera's frame checks over arbitrary frames: a geometry, a frameinfo
// list and a received length from the input, then the length check and the trailer
// reader over the frame bytes that follow. Nothing may be read outside the frame.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "network/datagram.h"
#include "network/frame_delivery.h"

using namespace ostrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHead = 32;
  if (size < kHead) return 0;
  FrameGeometry g;
  g.width = int32_t(LoadU16(data));
  g.height = int32_t(LoadU16(data + 2));
  g.hbin = data[4] % 5;
  g.vbin = data[5] % 5;
  g.roi = data[6] & 1;
  g.left = int16_t(LoadU16(data + 7));
  g.top = int16_t(LoadU16(data + 9));
  g.right = int16_t(LoadU16(data + 11));
  g.bottom = int16_t(LoadU16(data + 13));
  g.pixel_format = data[15] % 24;
  const int32_t extrabytes = int32_t(LoadU32(data + 16));
  const uint32_t received = LoadU32(data + 20);
  double tsclock = 0;
  std::memcpy(&tsclock, data + 24, sizeof tsclock);
  (void)fix_extrabytes(g, data[6] >> 1, extrabytes, received);

  // Items: the next bytes in fours (id, offset), as many as a length byte says.
  size_t at = kHead;
  std::vector<FrameInfoItem> items;
  const size_t count = at < size ? data[at++] % 32 : 0;
  for (size_t i = 0; i < count && at + 4 <= size; ++i, at += 4) {
    items.push_back({LoadU16(data + at), int16_t(LoadU16(data + at + 2))});
  }
  // The rest is the frame, copied so that any read past it is caught.
  std::vector<uint8_t> frame(data + at, data + size);
  FrameInfo info{};
  ReadFrameTrailer(info, items, tsclock, frame.data(), frame.size());
  return 0;
}
