/*
 * Judges a received frame by its length and reads the values the camera stores near its end.
 * fix_extrabytes compares the received count with the image size that FrameImageBytes derives from
 * the geometry, and answers with a usable length and its trailer size, or with zeros.
 * ReadFrameTrailer then walks the camera's item list, whose offsets count back from the last byte
 * of the frame, and copies the values that fit. No state is kept between calls.
 */
#include "network/frame_delivery.h"

#include <cmath>
#include <cstring>

#include "base/log/trace_log.h"
#include "base/plbase/frame_trailer.h"
#include "base/plbase/pixel_formats.h"
#include "network/datagram.h"

namespace ostrel {
namespace {

constexpr uint32_t kMaxTrailer = 8192;

// The binned size, rounded down to an even number.
int64_t Binned(int32_t size, uint32_t factor) {
  if (factor <= 1) return size;
  // 1000 lines at factor 3 give 333, and clearing the low bit leaves 332. Factors 0 and 1 have
  // returned above, so an odd size stays odd there and nothing divides by zero.
  return (int64_t(size) / factor) & ~int64_t(1);
}

uint64_t U64At(const uint8_t* p) { return LoadU64(p); }

}  // namespace

uint64_t FrameImageBytes(const FrameGeometry& g, bool& valid) {
  valid = true;
  int64_t w = 0, h = 0;
  // A region replaces the binned size entirely; the binning factors are not applied to its
  // rectangle.
  if (g.roi) {
    w = int64_t(g.right) - g.left;
    h = int64_t(g.bottom) - g.top;
  } else {
    w = Binned(g.width, g.hbin);
    h = Binned(g.height, g.vbin);
  }
  if (w < 0 || h < 0) {
    valid = false;
    return 0;
  }
  const uint64_t pixels = uint64_t(w) * uint64_t(h);
  // Two pixels take three bytes. Multiplying before halving keeps odd counts right: 101 x 3 pixels
  // make 909 / 2 = 454 bytes.
  if (g.pixel_format == kFormatRaw12Pack) return 3 * pixels / 2;
  if (g.pixel_format == kFormatYuv444 || g.pixel_format == kFormatRgb888) return 3 * pixels;
  return IsDeepFormat(g.pixel_format) ? 2 * pixels : pixels;
}

FrameLength fix_extrabytes(const FrameGeometry& g, uint32_t trailer_in, int32_t extrabytes, uint32_t received) {
  bool valid = false;
  const uint64_t expected = FrameImageBytes(g, valid) + trailer_in;
  if (valid) {
    // The camera's own figure is tried first and is not held to kMaxTrailer; a negative one skips
    // to the range check.
    if (extrabytes >= 0 && uint64_t(received) == expected + uint64_t(extrabytes)) {
      return {received, uint32_t(extrabytes)};
    }
    // The first comparison must come before the unsigned subtraction, which would wrap for a short
    // frame. With 2073600 bytes expected, 2073700 received gives a trailer of 100.
    if (received >= expected && received - expected <= kMaxTrailer) {
      return {received, uint32_t(received - expected)};
    }
  }
  OSTREL_TRACE("%s: bad length, frame = %llu, extrabytes = %d, recv = %u", "fix_extrabytes",
               static_cast<unsigned long long>(expected), extrabytes, received);
  return {};
}

void ReadFrameTrailer(FrameInfo& info, const std::vector<FrameInfoItem>& items, double tsclock,
                      const uint8_t* data, size_t length) {
  for (const FrameInfoItem& item : items) {
    if (item.offset <= 0) continue;
    const size_t offset = size_t(item.offset);
    const size_t size = item.id == 13 ? kGpsBlockSize : FrameInfoSize(item.id);
    // Size 0 marks an id without a known width. The two offset tests keep p and the whole value
    // inside the frame: an 8-byte value at offset 4 would run past the end, one at offset 300 of
    // 256 would start before it.
    if (size == 0 || offset < size || offset > length) continue;
    const uint8_t* p = data + length - offset;
    switch (item.id) {
      case 0: info.seq = LoadU32(p); info.flag |= 0x1; break;
      case 1: {
        // Kept as an integer so that the unscaled path preserves all 64 bits; a double is exact
        // for every integer only up to 2^53.
        const uint64_t raw = U64At(p);
        uint64_t ts = raw;
        if (tsclock > 0) {
          const double scaled = double(raw) / tsclock;
          // 2^64 and above cannot be held; below it every value is kept.
          ts = scaled >= 18446744073709551616.0 ? UINT64_MAX : uint64_t(scaled);
        }
        info.timestamp = ts;
        info.flag |= 0x2;
        break;
      }
      case 2: info.valueB = LoadU32(p); info.flag |= 0x4; break;
      case 3: info.valueC = LoadU16(p); info.flag |= 0x8; break;
      case 4: info.valueD = LoadU16(p); info.flag |= 0x10; break;
      case 5: info.valueA = LoadU32(p); info.flag |= 0x20; break;
      // Items 6 and 7 share one bit, as 10 to 12 do, so the flag alone does not tell which of them
      // arrived. Items 8 and 9 set none.
      case 6: info.lum = LoadU32(p); info.flag |= 0x80; break;
      case 7: info.fv = U64At(p); info.flag |= 0x80; break;
      case 8: info.brightness[0] = LoadU32(p); break;
      case 9: info.brightness[1] = LoadU32(p); break;
      case 10: info.valueF = LoadU32(p); info.flag |= 0x100; break;
      case 11: info.valueE = U64At(p); info.flag |= 0x100; break;
      case 12: info.valueG = LoadU32(p); info.flag |= 0x100; break;
      case 13: {
        GpsPosition gps;
        // Parsed into a local first: a refused block changes neither the fields nor the flag.
        if (!ParseGpsInfo(gps, p)) break;
        info.utcstart = gps.utc_start;
        info.utcend = gps.utc_end;
        info.longitude = gps.longitude;
        info.latitude = gps.latitude;
        info.altitude = gps.altitude;
        info.satellites = gps.satellites;
        info.flag |= 0x40;
        break;
      }
      default: break;
    }
  }
}

}  // namespace ostrel
