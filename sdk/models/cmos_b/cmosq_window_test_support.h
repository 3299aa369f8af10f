// A CCmos on the simulated plain CMOS camera, opened, for the tests that send the CmosQ
// window, region and timing steps and read back what the sensor saw.
#pragma once

#include <memory>

#include "base/sensor_bases/ccmos.h"
#include "base/usb/usb_test_support.h"
#include "models/cmos_b/register_writes_test_support.h"

namespace ostrel::models::cmos_b {

class CmosQSimTest : public CUsbSimTest {
 protected:
  void SetUp() override {
    cam = sim.Plug("SIMCMOS");
    cmos = std::make_unique<CCmos>(&resolution, uint8_t(1), &record, nullptr, sim.Path(*cam), 4u, uint8_t(0));
    ASSERT_EQ(cmos->bOpenUSB(true, false), S_OK);
  }
  camsim::SimCamera* cam = nullptr;
  std::unique_ptr<CCmos> cmos;
};

}  // namespace ostrel::models::cmos_b
