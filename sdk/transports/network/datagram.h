// The datagram layer of the network transport: the header test every receiver
// applies, the padding every host send gets, and the counted-array reader that the
// self-description's lists are read with.
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "network/gige_protocol.h"

namespace ostrel {

// True for a datagram the adapter sockets and the command channel look at: at least
// the header and beginning 'X', 'W'. Anything else is ignored unread.
bool IsGigeDatagram(std::span<const uint8_t> datagram);

// The bytes a host send puts on the wire: the datagram, zero-padded to 30 bytes.
// `storage` holds the padded copy when one is needed; the result views it or `data`.
std::span<const uint8_t> PadForSend(std::span<const uint8_t> data,
                                    std::vector<uint8_t>& storage);

// Element forms of counted arrays.
struct U16Pair {
  uint16_t first = 0;
  uint16_t second = 0;
  bool operator==(const U16Pair&) const = default;
};
struct U32Quad {
  uint32_t v[4] = {0, 0, 0, 0};
  bool operator==(const U32Quad&) const = default;
};

// Reads `count` elements from `body` (`remaining` bytes) into `dst`, which is resized
// to exactly `count` (added elements zero). Elements are copied while a whole one
// remains; of a last, partial composite element the whole fields that fit are
// copied. Returns the bytes of whole elements copied: a body that cuts the array
// short is not an error here, its missing elements stay zero.
size_t ReadCountedArray(std::vector<uint32_t>& dst, uint32_t count, const uint8_t* body,
                        size_t remaining);
size_t ReadCountedArray(std::vector<uint16_t>& dst, uint32_t count, const uint8_t* body,
                        size_t remaining);
size_t ReadCountedArray(std::vector<uint8_t>& dst, uint32_t count, const uint8_t* body,
                        size_t remaining);
size_t ReadCountedArray(std::vector<U16Pair>& dst, uint32_t count, const uint8_t* body,
                        size_t remaining);
size_t ReadCountedArray(std::vector<U32Quad>& dst, uint32_t count, const uint8_t* body,
                        size_t remaining);

// Nested records: `reader(element, bytes, remaining)` answers the bytes it consumed or
// a negative value, which stops the copy. Returns the sum the successful readers
// consumed.
template <typename T, typename Reader>
size_t ReadCountedArray(std::vector<T>& dst, uint32_t count, const uint8_t* body,
                        size_t remaining, Reader&& reader) {
  dst.clear();
  dst.resize(count);
  size_t used = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const long n = reader(dst[i], body + used, remaining - used);
    if (n < 0) break;
    used += size_t(n);
  }
  return used;
}

// Little-endian field readers over a bounds-checked cursor.
inline uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
         (uint32_t(p[3]) << 24);
}
inline void StoreU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint64_t LoadU64(const uint8_t* p) {
  return uint64_t(LoadU32(p)) | (uint64_t(LoadU32(p + 4)) << 32);
}

// What became of each datagram a socket delivered: used as its kind says, dropped as
// malformed (short, foreign, of a kind the socket does not carry, or whose body does
// not read), or valid but for nobody (an answer to no current command). Written by
// the manager's loop, read by anyone.
enum class Fate { kReceived, kDiscarded, kIgnored };
struct DatagramCounts {
  uint64_t received = 0;
  uint64_t discarded = 0;
  uint64_t ignored = 0;
  uint64_t total() const { return received + discarded + ignored; }
};
class DatagramCounters {
 public:
  void Count(Fate fate) {
    (fate == Fate::kReceived ? received_ : fate == Fate::kDiscarded ? discarded_ : ignored_)
        .fetch_add(1, std::memory_order_relaxed);
  }
  DatagramCounts Read() const {
    return {received_.load(std::memory_order_relaxed), discarded_.load(std::memory_order_relaxed),
            ignored_.load(std::memory_order_relaxed)};
  }

 private:
  std::atomic<uint64_t> received_{0};
  std::atomic<uint64_t> discarded_{0};
  std::atomic<uint64_t> ignored_{0};
};

// An adapter's link speed in Mbit/s as the manager's lines write it: "1.0G" from
// 1000 on, "55M" below, empty for 0.
std::string SpeedText(uint32_t mbits);

}  // namespace ostrel
