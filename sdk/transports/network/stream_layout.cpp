/*
 * Works out the buffer sizes of a stream from the picture and packet sizes, and lays out the
 * datagrams the host sends. ComputeStreamSizes has to run first: it refuses sizes before anything
 * is allocated, and StreamReceiver builds its pool from the result. The datagram builders share
 * PutHeader for their first four bytes and keep no state between calls.
 */
#include "network/stream_layout.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/plbase/pixel_formats.h"
#include "network/datagram.h"
#include "network/gige_protocol.h"

namespace ostrel {
namespace {

// One allocation of the packet pool never takes more than this; a description that
// asks for more is refused before anything is allocated.
constexpr uint64_t kMaxPoolBytes = uint64_t(8) << 30;

// Low byte first whatever the host's own byte order; 640 goes out as 0x80, 2.
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void PutHeader(uint8_t* p, uint8_t session, uint8_t kind) {
  p[0] = gige::kMagic0;
  p[1] = gige::kMagic1;
  p[2] = session;
  p[3] = kind;
}

}  // namespace

// RAW12PACK multiplies before halving, so an odd count rounds down only once: 303 pixels give 909
// / 2 = 454.
uint64_t ImageBytesOf(uint64_t pixels, uint8_t pixel_format) {
  if (pixel_format == kFormatRaw12Pack) return 3 * pixels / 2;
  if (pixel_format == kFormatYuv444 || pixel_format == kFormatRgb888) return 3 * pixels;
  if (BitsOfFormat(pixel_format) <= 8) return pixels;
  return 2 * pixels;
}

int32_t ComputeStreamSizes(int32_t width, int32_t height, uint8_t pixel_format,
                           int32_t extrabytes, uint32_t packet_bytes, uint32_t payload_bytes,
                           StreamSizes& out) {
  // Cleared first, so a refused start leaves zero sizes, which StreamReceiver takes as no pool.
  out = {};
  if (payload_bytes == 0 || packet_bytes == 0 || payload_bytes > packet_bytes) return kStreamInvalidArg;
  // A negative dimension from the description counts as none.
  const uint64_t pixels = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
  const uint64_t frame = ImageBytesOf(pixels, pixel_format) + uint64_t(std::max(extrabytes, 8192));
  const uint64_t gsize = uint64_t(packet_bytes) + 64;
  // At least four slots more than the whole payloads in the frame, rounded up to a multiple of 32:
  // 2081792 / 1408 = 1478, plus 35 is 1513, and 1513 / 32 * 32 = 1504.
  const uint64_t maxnum = (frame / payload_bytes + 35) / 32 * 32;
  if (gsize > std::numeric_limits<uint32_t>::max() || maxnum > std::numeric_limits<uint32_t>::max() ||
      frame > uint64_t(std::numeric_limits<int32_t>::max())) {
    return kStreamOutOfMemory;
  }
  // Divided before multiplying, so the product cannot wrap.
  if (maxnum > kMaxPoolBytes / 4 / gsize) return kStreamOutOfMemory;
  const uint64_t pool = gsize * maxnum * 4;
  out.gsize = uint32_t(gsize);
  out.frame_bytes = frame;
  out.maxnum = uint32_t(maxnum);
  out.pool_bytes = pool;
  return 0;
}

// Tested from the largest down, as the codes do not rise with the size: 8799 gives 0, 4000 gives
// 2, 3999 gives 1.
uint8_t StartSizeCode(uint32_t payload_bytes) {
  if (payload_bytes >= 8800) return 3;
  if (payload_bytes >= 8000) return 0;
  if (payload_bytes >= 4000) return 2;
  return 1;
}

std::vector<uint8_t> BuildStartPacket(const StartPacketFields& f, size_t max_regions) {
  const size_t n = f.extra.size();
  // The bound of 185 also keeps n within the single count byte at offset 17.
  if (n > kMaxExtraRegions || (max_regions != 0 && n > max_regions)) return {};
  std::vector<uint8_t> p(kStartPacketBase + 8 * n, 0);
  PutHeader(p.data(), f.session, gige::kStreamStart);
  p[4] = f.resolution;
  p[5] = f.deep ? 1 : 0;
  p[6] = StartSizeCode(f.payload_bytes);
  p[7] = f.pixel_format;
  // The main region goes as left, top, width, height; the extra ones as corners.
  PutU16(&p[8], uint16_t(f.roi.left));
  PutU16(&p[10], uint16_t(f.roi.top));
  PutU16(&p[12], uint16_t(f.roi.right - f.roi.left));
  PutU16(&p[14], uint16_t(f.roi.bottom - f.roi.top));
  p[16] = 0;
  p[17] = uint8_t(n);
  for (size_t i = 0; i < n; ++i) {
    for (size_t k = 0; k < 4; ++k) PutU16(&p[kStartPacketBase + 8 * i + 2 * k], uint16_t(f.extra[i][k]));
  }
  return p;
}

// Bytes 8 to 29 stay zero from the initialiser.
std::array<uint8_t, kHostAckSize> BuildHostAck(uint8_t session, uint32_t frame) {
  std::array<uint8_t, kHostAckSize> a{};
  PutHeader(a.data(), session, gige::kAck);
  StoreU32(&a[4], frame);
  return a;
}

std::array<uint8_t, kResendSize> BuildResendRequest(uint8_t session, uint32_t frame, uint32_t first,
                                                   uint32_t last) {
  std::array<uint8_t, kResendSize> r{};
  PutHeader(r.data(), session, gige::kResend);
  StoreU32(&r[4], frame);
  StoreU32(&r[8], first);
  StoreU32(&r[12], last);
  return r;
}

}  // namespace ostrel
