// GUID as the Windows design stores it: Data1..Data4 in a 16-byte struct. Files and
// records keep Microsoft binary order (Data1, Data2, Data3 little-endian, Data4 as
// bytes); ReadGuid/WriteGuid are the one place that converts, so host order never
// leaks into a stored layout.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace win {

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  std::array<uint8_t, 8> Data4{};

  friend bool operator==(const GUID&, const GUID&) = default;
  // Field order (Data1, Data2, Data3, Data4), which is also the order of the text form.
  friend std::strong_ordering operator<=>(const GUID&, const GUID&) = default;
};
static_assert(sizeof(GUID) == 16);

inline constexpr GUID GUID_NULL{};

// The 16 bytes of `guid` in Microsoft binary order.
std::array<uint8_t, 16> GuidToBytes(const GUID& guid);
// The GUID stored in Microsoft binary order at the start of `bytes`; nullopt when
// fewer than 16 bytes are given.
std::optional<GUID> GuidFromBytes(std::span<const uint8_t> bytes);
// Writes the 16 bytes of `guid` in Microsoft binary order to out[0..15].
void WriteGuid(const GUID& guid, uint8_t* out);
// Reads 16 bytes in Microsoft binary order from in[0..15].
GUID ReadGuid(const uint8_t* in);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex (StringFromGUID2's form).
std::string GuidToString(const GUID& guid);
// Accepts the 38-character braced form or the 36-character bare form, hex digits
// of either case; anything else (wrong length, misplaced hyphens, one brace,
// non-hex digits, surrounding spaces) is refused with nullopt.
std::optional<GUID> GuidFromString(std::string_view text);

}  // namespace win
