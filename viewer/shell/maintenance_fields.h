// Reading and showing the fields of the technician's vendor-request and A/D offset
// dialogs: plain text in, values or a refusal out.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// A hexadecimal 16-bit field: blanks around it ignored, empty is 0; anything after
// the digits or a value above 0xFFFF refuses.
std::optional<uint16_t> ParseHex16Field(std::string_view text);

// The bytes an OUT request sends: `length` bytes, zeroed, filled from pairs of
// hexadecimal digits (high half first) of the trimmed text; a character that is not a
// digit counts as 0 and a missing last digit leaves the low half 0.
std::vector<uint8_t> ParseHexBuffer(std::string_view text, size_t length);

// Two lowercase digits per byte, no separators.
std::string HexBytes(std::span<const uint8_t> bytes);

// "HRESULT: OK", "HRESULT: FAIL" (0x80004005) or "HRESULT: 0x%08x".
std::string HresultLine(int32_t code);

// The A/D offset edit: a decimal value in -255..255, empty (send -32768, store
// nothing), not a number, or out of range.
struct AdOffsetInput {
  enum Kind { kValue, kEmpty, kNotANumber, kOutOfRange } kind = kNotANumber;
  int16_t value = 0;
};
inline constexpr int16_t kAdOffsetEmpty = -32768;
AdOffsetInput ParseAdOffset(std::string_view text);

}  // namespace kestrix
