// Vendor requests on endpoint 0: the camera's USB part in the library, a simulated
// device in tests. The SPI bridge of the FPGA player and the ST4 port both use it.
#pragma once

#include <cstdint>

#include "win/hresult.h"

namespace ostrel::accessory {

class ControlChannel {
 public:
  virtual ~ControlChannel() = default;
  virtual HRESULT ControlOut(uint8_t request, uint16_t value, uint16_t index, const uint8_t* data,
                             uint32_t length) = 0;
  virtual HRESULT ControlIn(uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint32_t length) = 0;
};

}  // namespace ostrel::accessory
