// The AD offset record kept in device storage: at address 72, "$1A", up to 14 data
// bytes, "#2D", zero-filled to 20 bytes. The length is not stored: a reader names it,
// and the tail must follow exactly the data it asked for.
#pragma once

#include <cstdint>

#include "base/sensor/cam.h"
#include "win/hresult.h"

namespace ostrel {

inline constexpr uint32_t kAdOffsetAddress = 72;
inline constexpr uint32_t kAdOffsetRecordSize = 20;
inline constexpr uint32_t kAdOffsetMaxData = 14;

// Writes `length` data bytes as the record: E_INVALIDARG past 14 bytes, E_POINTER for
// no data with a length, E_FAIL for a short transfer, a failing transfer's result.
HRESULT WriteAdOffsetRecord(Cam& device, const uint8_t* data, uint32_t length);

// Reads `length` data bytes of the record into `buffer`: the checks of the write,
// 0x80070017 when the markers do not stand around that many bytes. What the handle's
// named value reads, and drivers whose start-up applies the stored offset.
HRESULT ReadAdOffsetRecord(Cam& device, uint8_t* buffer, uint32_t length);

}  // namespace ostrel
