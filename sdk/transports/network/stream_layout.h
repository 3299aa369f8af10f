// What the stream engine derives before it receives anything: the frame's largest
// byte count, the packet slots per frame and the pool they need (all in 64-bit, so
// a huge resolution fails cleanly instead of wrapping), and the datagrams it sends:
// the start packet, the host acknowledgement and the resend request.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel {

inline constexpr int32_t kStreamOutOfMemory = int32_t(0x8007000Eu);
inline constexpr int32_t kStreamInvalidArg = int32_t(0x80070057u);

// Stream datagram kinds and sizes.
inline constexpr size_t kStreamHeaderSize = 16;  // 'X', 'W', session, kind, fno, pno, count
inline constexpr size_t kHostAckSize = 30;
inline constexpr size_t kResendSize = 16;
inline constexpr size_t kStartPacketRoom = 1500;
inline constexpr size_t kStartPacketBase = 18;
// As many extra regions as the 1500-byte start packet holds.
inline constexpr size_t kMaxExtraRegions = (kStartPacketRoom - kStartPacketBase) / 8;
static_assert(kMaxExtraRegions == 185);

// The largest image of a format over `pixels`: RAW12PACK 3/2, YUV444 and RGB888 3,
// other formats of at most 8 bits 1, the rest 2 bytes per pixel.
uint64_t ImageBytesOf(uint64_t pixels, uint8_t pixel_format);

struct StreamSizes {
  uint32_t gsize = 0;        // one packet buffer: packet bytes + 64
  uint64_t frame_bytes = 0;  // image bytes + max(extrabytes, 8192)
  uint32_t maxnum = 0;       // packet slots per frame
  uint64_t pool_bytes = 0;   // gsize x maxnum x 4
};

// 0 and the sizes; E_INVALIDARG for a payload or packet size of 0 or a payload
// larger than the packet; 0x8007000E when a size does not fit its field or the pool
// is beyond what one allocation may take.
int32_t ComputeStreamSizes(int32_t width, int32_t height, uint8_t pixel_format,
                           int32_t extrabytes, uint32_t packet_bytes, uint32_t payload_bytes,
                           StreamSizes& out);

// The size code of the start packet for the payload per packet.
uint8_t StartSizeCode(uint32_t payload_bytes);

struct StreamRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct StartPacketFields {
  uint8_t session = 0;
  uint8_t resolution = 0;
  bool deep = false;  // bit depth above 8
  uint32_t payload_bytes = 0;
  uint8_t pixel_format = 0;
  StreamRect roi;
  std::vector<std::array<uint32_t, 4>> extra;  // left, top, right, bottom
};

// The start packet (18 + 8 n bytes), or empty when the extra regions do not fit the
// packet's room or exceed `max_regions` (the camera's own bound; 0: none).
std::vector<uint8_t> BuildStartPacket(const StartPacketFields& fields, size_t max_regions);

// The host acknowledgement (30 bytes) and the resend request (16 bytes).
std::array<uint8_t, kHostAckSize> BuildHostAck(uint8_t session, uint32_t frame);
std::array<uint8_t, kResendSize> BuildResendRequest(uint8_t session, uint32_t frame,
                                                   uint32_t first, uint32_t last);

}  // namespace ostrel
