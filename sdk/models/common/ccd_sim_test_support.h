// A CCcd driver base opened on the simulated CCD camera, for tests that send register
// lists and read back what the camera decoded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "base/sensor_bases/ccmos.h"
#include "base/usb/usb_test_support.h"
#include "models/common/ccd_writes.h"

namespace ostrel::models::ccd {

class CcdSimTest : public CUsbSimTest {
 protected:
  void SetUp() override {
    cam = sim.Plug("SIMCCD");
    ccd = std::make_unique<CCcd>(&resolution, uint8_t(2), &record, nullptr, sim.Path(*cam), 4u,
                                 uint8_t(0));
    ASSERT_EQ(ccd->bOpenUSB(true, false), S_OK);
  }
  // The writes the camera decoded since `mark`: space, address, value.
  std::vector<camsim::SpacedWrite> WritesSince(size_t mark) const { return cam->trace().WritesSince(mark); }
  // Those of `space` only: address, value.
  std::vector<std::pair<uint32_t, uint32_t>> WritesSince(size_t mark, camsim::Space space) const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& [s, address, value] : cam->trace().WritesSince(mark, space)) out.emplace_back(address, value);
    return out;
  }
  // Stalls that fail one write: the host sends a request with a data stage (the packed
  // front-end form) a second time after a stall.
  static constexpr uint32_t kFailFpgaWrite = 1;
  static constexpr uint32_t kFailAfeWrite = 2;

  camsim::SimCamera* cam = nullptr;
  std::unique_ptr<CCcd> ccd;
};

}  // namespace ostrel::models::ccd
