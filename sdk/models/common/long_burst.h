// The I/O block's frames per trigger of the sensors with a long-exposure state, where
// each trigger counts 2n - 1 frames for n (the 2992 x 3000 and 6224 x 4168 cameras on
// the later board with the I/O block).
#pragma once

#include <cstdint>

#include "base/usb/vendor_request.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

// 0xEC0E / 0xEC03 of n frames per trigger (2n - 1 in the long-exposure state).
inline HwList LongBurstList(uint16_t count, bool long_exposure) {
  const uint32_t n = long_exposure ? 2u * count - 1 : count;
  return HwList().Fpga(0xEC0E, n >> 16).Fpga(0xEC03, n & 0xFFFF);
}

// The two registers one write each, high word first; the second write's result.
inline HRESULT WriteLongBurst(CUsb* usb, uint16_t count, bool long_exposure) {
  const HwList l = LongBurstList(count, long_exposure);
  (void)WriteRegister(usb, 0xEC0E, l.triples()[0].value);
  return WriteRegister(usb, 0xEC03, l.triples()[1].value);
}

}  // namespace ostrel::models::cooled_b
