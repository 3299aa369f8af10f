// The camera name kept in device storage: a 72-byte record at address 0, the eight
// ASCII bytes "$NAMEV1$" and then the name, zero-filled.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/sensor/register_port.h"

namespace ostrel {

inline constexpr char kNameMagic[] = "$NAMEV1$";
inline constexpr size_t kNameMagicSize = 8;
inline constexpr size_t kNameSize = 64;
inline constexpr size_t kNameRecordSize = kNameMagicSize + kNameSize;
using NameRecord = std::array<uint8_t, kNameRecordSize>;

// The record of `name`; none for a name of 64 bytes or more.
std::optional<NameRecord> BuildNameRecord(std::string_view name);

// Writes the record at address 0 and reads it back: E_INVALIDARG for a name of 64
// bytes or more, 0x80070017 when the read-back differs, a failing transfer's result.
HRESULT WriteName(RegisterPort& port, const char* name);
// Reads the record into `out` (64 bytes, always zero-terminated): E_NOTIMPL for a
// short read, E_UNEXPECTED for a wrong magic, S_FALSE (out unchanged) when no name is
// stored.
HRESULT ReadName(RegisterPort& port, char* out);

}  // namespace ostrel
