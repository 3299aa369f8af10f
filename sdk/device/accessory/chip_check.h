// The open-time check of the LED light source and the firmware-update device: the
// chip id is read every 100 ms until it is the expected one, for at most two seconds.
#pragma once

#include <cstdint>
#include <functional>

#include "win/hresult.h"

namespace ostrel::accessory {

inline constexpr uint16_t kLedLightSourceChipId = 0x326A;
inline constexpr uint16_t kFwUpdatorChipId = 0x331B;
// HRESULT_FROM_WIN32(ERROR_GEN_FAILURE): the device never showed its id.
inline constexpr HRESULT kChipIdTimeout = int32_t(0x8007001Fu);

// `read_id` answers false when the read failed or the reply was not valid. `skip` (the
// private flag that bypasses the check) ends the wait at once.
HRESULT WaitForChipId(const std::function<bool(uint16_t& id)>& read_id, uint16_t expected, bool skip);

}  // namespace ostrel::accessory
