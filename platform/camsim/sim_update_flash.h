// The firmware-update requests on a simulated camera's flash (the flash of its
// SensorPersonality, the one the USB base's block commands reach too).
//
// Which meaning requests 0x31-0x35 have is decided by the profile alone: a profile with
// a flash-based FPGA in SPI mode (`fpga_spi`) sends them to its SPI bridge; otherwise a
// profile whose sensor has a flash serves them as flash operations; any other profile
// does not know them. Requests 0x30 (reset) and 0xFE (reboot) are served with the flash.
//
//   0x31 OUT  write page: index = position in 256-byte units within the selected
//             target, the data programmed (bits only go from 1 to 0)
//   0x32 IN   read page at the position
//   0x33 IN   erase 64 KiB block (index low byte) of the target; the status byte (0)
//             is answered once the block is erased, so the request takes that long
//   0x34 IN   one byte: 1 while a write or erase is being carried out, else 0
//   0x35 OUT  select target (index 0 or 1): each target is one half of the flash
//
// A write while a page is being programmed, or a write, read or erase that reaches past
// its target, stalls.
#pragma once

#include <cstdint>

#include "camsim/profile.h"

namespace camsim {

inline constexpr uint32_t kUpdatePositionUnit = 256;
inline constexpr uint32_t kUpdateEraseBlock = 0x10000;

bool ServesUpdateFlash(const Profile& profile, uint8_t request);

struct UpdateFlashState {
  uint8_t target = 0;
  uint32_t pages_written = 0;
  uint32_t erases = 0;
  uint32_t resets = 0;
  uint32_t reboots = 0;
  // Fault injection: the next n page writes stall; the next n page reads answer the
  // first byte inverted; the busy flag never clears.
  uint32_t refuse_writes = 0;
  uint32_t corrupt_reads = 0;
  bool stuck_busy = false;
};

}  // namespace camsim
