// Test side: the simulated FPGA of camsim reached as the library's vendor-request
// channel.
#pragma once

#include "camsim/sim_fpga_spi.h"
#include "device/accessory/control_channel.h"

namespace ostrel::accessory::testing {

class SimSpiBridge : public ControlChannel, public camsim::SimFpgaSpi {
 public:
  HRESULT ControlOut(uint8_t request, uint16_t value, uint16_t index, const uint8_t* data,
                     uint32_t length) override {
    return Out(request, value, index, data, length);
  }
  HRESULT ControlIn(uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint32_t length) override {
    return In(request, value, index, data, length);
  }
};

}  // namespace ostrel::accessory::testing
