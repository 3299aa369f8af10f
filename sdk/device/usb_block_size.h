// Scaling the USB transfer size of every USB model record by a percentage (the
// UsbBlockSize option).
#pragma once

#include <cstdint>

namespace ostrel {

// Model flags the rule reads.
inline constexpr uint64_t kModelFlagUsb3 = 0x40;
inline constexpr uint64_t kModelFlagTransportMask = uint64_t(0xF) << 45;  // bits 45..48
inline constexpr uint64_t kModelFlagsNotScaled =
    (uint64_t(1) << 63) | (uint64_t(1) << 52) | (uint64_t(1) << 51);

// The transfer size of one record after scaling by `percent`: the scaled size rounded
// up to a whole number of units (1024 bytes for USB3 models, else 512), computed
// without overflow. Records of other transports or with a flag of
// kModelFlagsNotScaled keep `size`, as does a record whose result is below one unit.
uint32_t ScaledUsbTransferSize(uint64_t flags, uint32_t size, uint32_t percent);

// For a percentage in 10..1000 other than 100: traces it and scales the transfer size
// of every registered USB model record. Other values change nothing.
void CfgUsbBlockSize(uint32_t percent);

}  // namespace ostrel
