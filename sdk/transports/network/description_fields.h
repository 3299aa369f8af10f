// The two composite field forms of a camera's self-description: short texts and
// list blocks. Both answer the bytes the field occupies, or -1 when it is refused;
// neither reads past `remaining`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/datagram.h"

namespace ostrel {

// Capacity byte C, length byte L, then C bytes; the text is the first L. L = 0xFF
// marks an unset field, which must hold only 0xFF bytes and reads empty. Refused when
// fewer than C + 2 bytes remain, when L exceeds C, or when an unset field holds
// another byte.
long ReadShortText(std::string& text, const uint8_t* body, size_t remaining);

// u16 byte length N, u8 count n, then N bytes, of which the n elements are read with
// ReadCountedArray, bounded by what remains of the body (not by N). Answers N + 3,
// the field's length whatever the elements took; refused when fewer remain.
template <typename T, typename... Reader>
long ReadListBlock(std::vector<T>& dst, const uint8_t* body, size_t remaining,
                   Reader&&... reader) {
  if (remaining < 3) return -1;
  const size_t n = LoadU16(body);
  if (n > remaining - 3) return -1;
  ReadCountedArray(dst, body[2], body + 3, remaining - 3, reader...);
  return long(n + 3);
}

}  // namespace ostrel
