// Test fixture for the host side against simulated cameras: the virtual clock, a
// simulator routed in as the library's USB back end, and CUsb objects on it.
#pragma once

#include <memory>
#include <string>

#include "base/usb/c2630_protocol.h"
#include "base/usb/cusb.h"
#include "base/usb/usb_backend_select.h"
#include "camsim/sim_test_support.h"
#include "catalogue/model_record.h"

namespace ostrel {

// A CUsb with the C2630 base's open-time check, challenge, legacy steps and packet check.
class C2630Usb final : public CUsb {
 public:
  using CUsb::CUsb;
  HRESULT bCheckSelf() override { return bCheckSelf2630(*this); }
  HRESULT bCheckCRC() override { return bCheckCRC2630(*this); }
  HRESULT SendChallenge(const uint8_t* bytes, uint32_t length) override {
    return SendChallenge2630(*this, bytes, length);
  }
  HRESULT bLegacyInit(uint8_t step) override { return bLegacyInit2630(*this, step); }
  HRESULT bLegacyFini() override { return bLegacyFini2630(*this); }
  bool OnGrabPacket(GrabPlan& plan, uint32_t index) override { return OnGrabPacket2630(plan, index); }
};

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
  // The same for a C2630 camera.
  std::unique_ptr<CUsb> OpenC2630(camsim::SimCamera& cam, HRESULT& hr) {
    auto usb = std::make_unique<C2630Usb>(&resolution, uint8_t(1), &record, nullptr, sim.Path(cam), 14u, uint8_t(1));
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
