// Camera 13C1's shutter on the 0x294A sensor, which uncooled_b's 13C1 and uncooled_e's
// 13CE both send: the shutter's two bytes (0x302C, 0x302D) between the register hold's
// set and release (0x302B), the long-exposure pair (0x300E, 0x300F) cleared inside it.
#pragma once

#include <cstdint>

#include "models/frame/hw_list.h"

namespace ostrel::models::uncooled_b {

// 13C1's six sensor pairs: the shutter inside the hold, the long-exposure pair cleared.
inline HwList Shutter13C1(uint32_t shutter) {
  HwList l;
  l.Fpga(0x302B, 1).Fpga(0x302C, shutter & 0xFF).Fpga(0x302D, (shutter >> 8) & 0xFF);
  return l.Fpga(0x300E, 0).Fpga(0x300F, 0).Fpga(0x302B, 0);
}

}  // namespace ostrel::models::uncooled_b
