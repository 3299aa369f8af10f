// Test fixture for the host side against simulated cameras: the virtual clock, a
// simulator routed in as the library's USB back end, and CUsb objects on it.
#pragma once

#include <memory>
#include <string>

#include "base/usb/cusb.h"
#include "base/usb/usb_backend_select.h"
#include "camsim/sim_test_support.h"
#include "catalogue/model_record.h"

namespace ostrel {

class CUsbSimTest : public camsim::SimulatorTest {
 protected:
  CUsbSimTest() { SetUsbBackendForTesting(&sim.backend()); }
  ~CUsbSimTest() override { SetUsbBackendForTesting(nullptr); }

  std::unique_ptr<CUsb> Make(const std::string& path, uint8_t c2630 = 0) {
    return std::make_unique<CUsb>(&resolution, uint8_t(1), &record, nullptr, path, 4u, c2630);
  }
  // Opens a CUsb on the camera's WinUSB path; the open's result in `hr`.
  std::unique_ptr<CUsb> Open(camsim::SimCamera& cam, HRESULT& hr) {
    auto usb = Make(sim.Path(cam));
    hr = usb->bOpenUSB(true, false);
    return usb;
  }

  int resolution = 0;
  ModelRecord record = [] {
    ModelRecord r;
    r.blocksize = 0x10000;
    return r;
  }();
};

}  // namespace ostrel
