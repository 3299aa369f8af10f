// Test rig: a lens controller wired to the simulated EF lens on the virtual clock
// (register traffic through an IAF adapter, device events from the model's thread).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "camsim/sim_ef_lens.h"
#include "device/accessory/lens_controller.h"
#include "win/clock.h"
#include "win/virtual_clock.h"

namespace ostrel::accessory::testing {

class SimLensPort : public IAF {
 public:
  explicit SimLensPort(camsim::SimEfLens& lens) : lens_(lens) {}
  std::array<uint8_t, 64> storage{};
  uint32_t transfer_limit = UINT32_MAX;  // bytes one transfer moves at most (a worn EEPROM)
  HRESULT WriteLensRegister(uint16_t address, uint16_t value) override { return lens_.WriteRegister(address, value); }
  HRESULT ReadLensRegister(uint16_t address, uint16_t* value) override { return lens_.ReadRegister(address, value); }
  HRESULT WriteLensStorage(uint32_t address, const uint8_t* buffer, uint32_t length) override {
    if (address + length > storage.size()) return E_INVALIDARG;
    length = std::min(length, transfer_limit);
    std::memcpy(storage.data() + address, buffer, length);
    return HRESULT(length);  // the camera's storage answers the bytes moved
  }
  HRESULT ReadLensStorage(uint32_t address, uint8_t* buffer, uint32_t length) override {
    if (address + length > storage.size()) return E_INVALIDARG;
    length = std::min(length, transfer_limit);
    std::memcpy(buffer, storage.data() + address, length);
    return HRESULT(length);
  }

 private:
  camsim::SimEfLens& lens_;
};

struct LensRig {
  win::VirtualClockScope clock;
  camsim::SimEfLens lens;
  SimLensPort port{lens};
  std::unique_ptr<LensController> controller;

  // `remote`: the controller is told the camera's transport is not USB.
  explicit LensRig(camsim::SimEfLens::Config config = {}, bool remote = false) : lens(std::move(config)) {
    controller = LensController::Create(&port, remote);
    EXPECT_NE(controller, nullptr);
    lens.Start([c = controller.get()](uint8_t kind, std::span<const uint8_t> payload) {
      c->OnDeviceEvent(kind, payload);
    });
  }
  ~LensRig() {
    lens.Stop();
    controller.reset();
  }

  // Waits on the virtual clock until `condition` holds; false after `limit_ms`.
  template <class Condition>
  bool WaitFor(Condition condition, uint32_t limit_ms = 60000) {
    const uint64_t end = win::SteadyMs() + limit_ms;
    while (!condition()) {
      if (win::SteadyMs() >= end) return false;
      win::SleepMs(5);
    }
    return true;
  }

  // Initialises the lens (mode 0) and waits for the fall-back to manual control.
  // Manual control takes the lens position as its target when it starts, up to
  // 100 ms after the mode reads 1: the extra pause keeps a test's target from being
  // overwritten by that start.
  bool Initialise() {
    EXPECT_EQ(controller->PutAFMode(0, false, 0, 0), S_OK);
    AFState state{};
    const bool done = WaitFor([&] {
      controller->GetAFState(&state);
      return state.mode == 1 && state.stops_ready == 1;
    });
    win::SleepMs(300);
    return done;
  }

  LensInfo Info() {
    LensInfo info{};
    EXPECT_EQ(controller->GetLensInfo(&info), S_OK);
    return info;
  }
};

}  // namespace ostrel::accessory::testing
