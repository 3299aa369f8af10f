// Text into a 64-byte field of an exported record, cut at 63 bytes on a UTF-8
// character boundary and terminated.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace ostrel {

inline void CopyTextField(char (&field)[64], std::string_view text) {
  size_t n = text.size();
  if (n > sizeof field - 1) {
    n = sizeof field - 1;
    while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace ostrel
