// The arguments a driver gives the USB base's constructor. They follow from the
// sensor base alone (one C2630 model keeps a longer read ring), so drivers take them
// from here and never spell them out.
#pragma once

#include <cstdint>

#include "catalogue/family_drivers.h"

namespace ostrel {

struct UsbConstants {
  uint8_t endpoint = 1;         // bulk IN endpoint of the frames
  uint8_t transfer_blocks = 4;  // transfer buffers in flight
  bool framing = false;         // the C2630 framing / new-device byte
  bool legacy_init = true;      // the base's legacy-initialisation allowance at open
};

// `wide_ring`: the C2630 model that keeps 24 reads in flight instead of 14.
constexpr UsbConstants UsbConstantsOf(SensorBase base, bool wide_ring = false) {
  switch (base) {
    case SensorBase::kSonyCmos: return {.endpoint = 1, .transfer_blocks = 4, .framing = false, .legacy_init = true};
    case SensorBase::kCmos: return {.endpoint = 2, .transfer_blocks = 4, .framing = false, .legacy_init = false};
    case SensorBase::kC2630:
      return {.endpoint = 1, .transfer_blocks = uint8_t(wide_ring ? 24 : 14), .framing = true, .legacy_init = false};
    case SensorBase::kCcd: return {.endpoint = 2, .transfer_blocks = 4, .framing = false, .legacy_init = true};
    case SensorBase::kSonyCcd: return {.endpoint = 1, .transfer_blocks = 4, .framing = false, .legacy_init = true};
    case SensorBase::kUnstated:
    case SensorBase::kNone: break;
  }
  return {};
}

}  // namespace ostrel
