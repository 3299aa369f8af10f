// Counted arrays of every element form, short texts and list blocks over arbitrary
// bytes: the first byte picks the form and the count, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/description_fields.h"

using namespace ostrel;

namespace {

// Traps unless the reader left exactly `count` elements, however short the body was, and used no
// more bytes than remained. `element` is the size of one element in the body; 0 skips the multiple
// test, and with it a division by zero.
template <typename T>
void Check(const std::vector<T>& v, uint32_t count, size_t used, size_t remaining, size_t element) {
  if (v.size() != count || used > remaining || (element != 0 && used % element != 0)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Low three bits give the form, the top five a count of 0 to 31: 0x2B is form 3 with count 5.
  const uint8_t form = data[0] & 7;
  const uint32_t count = data[0] >> 3;
  const uint8_t* body = data + 1;
  const size_t left = size - 1;
  switch (form) {
    // `v` is bound by reference, so Check sees its size after the read done in the argument list.
    case 0: { std::vector<uint32_t> v; Check(v, count, ReadCountedArray(v, count, body, left), left, 4); break; }
    case 1: { std::vector<uint16_t> v; Check(v, count, ReadCountedArray(v, count, body, left), left, 2); break; }
    case 2: { std::vector<U16Pair> v; Check(v, count, ReadCountedArray(v, count, body, left), left, 4); break; }
    case 3: { std::vector<U32Quad> v; Check(v, count, ReadCountedArray(v, count, body, left), left, 16); break; }
    case 4: {
      std::vector<std::string> v;
      const size_t used = ReadCountedArray(v, count, body, left,
                                           [](std::string& t, const uint8_t* p, size_t n) {
                                             return ReadShortText(t, p, n);
                                           });
      // Texts vary in length, so no multiple is tested.
      Check(v, count, used, left, 0);
      break;
    }
    case 5: {
      std::string t;
      const long used = ReadShortText(t, body, left);
      // A negative result passes as a refusal; testing the sign first keeps the cast from turning
      // it into a huge size.
      if (used > long(left) || (used >= 0 && t.size() > size_t(used))) __builtin_trap();
      break;
    }
    case 6: {
      std::vector<uint32_t> v;
      const long used = ReadListBlock(v, body, left);
      if (used > long(left)) __builtin_trap();
      break;
    }
    default: {
      std::vector<uint8_t> v;
      const long used = ReadListBlock(v, body, left);
      // For bytes, the element count must equal body[2], looked at only once the block is
      // accepted.
      if (used > long(left) || (used >= 0 && v.size() != body[2])) __builtin_trap();
      break;
    }
  }
  return 0;
}
