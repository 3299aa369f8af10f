// The capability word answered by Cam::GetCaps (slot 3): which optional slots and
// options a device part supports. The bases set only kCapHwDefect (from model flag
// bit 56) and kCapFeatureLevel (CUsb, from the feature-level byte); drivers set the
// rest.
#pragma once

#include <cstdint>

namespace ostrel {

inline constexpr uint32_t kCapReload = 0x1;                 // slot 57
inline constexpr uint32_t kCapMixedTrigger = 0x2;           // external and software triggering
inline constexpr uint32_t kCapTailLight = 0x10;             // slot 121
inline constexpr uint32_t kCapDelays = 0x200;               // slots 60..63
inline constexpr uint32_t kCapPreciseSequencer = 0x800;     // changed steps kept for next start
inline constexpr uint32_t kCapHdr = 0x4000;                 // slots 98, 99
inline constexpr uint32_t kCapFpncHw = 0x8000;              // slot 124
inline constexpr uint32_t kCapHwDefect = 0x10000;           // slots 115, 119
inline constexpr uint32_t kCapFeatureLevel = 0x20000;       // feature-level byte >= 56
inline constexpr uint32_t kCapExposureOutput = 0x40000;     // I/O control types 47..54
inline constexpr uint32_t kCapOemId = 0x80000;              // named value "oemid"
inline constexpr uint32_t kCapCds = 0x100000;               // slot 127
inline constexpr uint32_t kCapZeroOffset = 0x400000;        // slot 128
inline constexpr uint32_t kCapSeqTimestampReset = 0x800000; // slot 108
inline constexpr uint32_t kCapMechanicalShutter = 0x2000000;// slot 130
inline constexpr uint32_t kCapUptime = 0x4000000;           // slot 132
inline constexpr uint32_t kCapBitRange = 0x8000000;         // slot 104
inline constexpr uint32_t kCapSequencer = 0x10000000;       // slots 68..71
inline constexpr uint32_t kCapIoSerial = 0x20000000;        // serial channel through CIo
inline constexpr uint32_t kCapSeqTimestampMode = 0x40800000;// either bit: slot 105
inline constexpr uint32_t kCapTimedTrigger = 0x80000000;    // slots 137, 138

inline constexpr uint64_t kModelFlagHwDefect = 1ULL << 56;
inline constexpr uint8_t kFeatureLevelCaps = 56;

// Cam's default word from the model's flag word.
constexpr uint32_t CamDefaultCaps(uint64_t model_flags) {
  return (model_flags & kModelFlagHwDefect) != 0 ? kCapHwDefect : 0;
}

// CUsb's default word: Cam's, plus kCapFeatureLevel from the feature-level byte.
constexpr uint32_t UsbDefaultCaps(uint64_t model_flags, uint8_t feature_level) {
  return CamDefaultCaps(model_flags) | (feature_level >= kFeatureLevelCaps ? kCapFeatureLevel : 0);
}

}  // namespace ostrel
