// The simulated CCD cameras of the CCcd base: the front-end registers they are written.
#include <gtest/gtest.h>

#include "camsim/sim_test_support.h"
#include "usb/protocol_constants.h"

namespace camsim {
namespace {

constexpr uint8_t kFrontEndRequest = 0x08;

class SimCcdCameraTest : public SimulatorTest {
 protected:
  void TearDown() override {
    device.reset();
    SimulatorTest::TearDown();
  }
  void Open(const Profile& profile) {
    cam = &sim.Plug(profile, Frames::kLiveStatic);
    ASSERT_EQ(sim.backend().Open(sim.Path(*cam), device), 0u);
  }
  void Out(uint8_t request, uint16_t value, uint16_t index, uint8_t* data = nullptr, uint32_t length = 0) {
    const usb::ControlSetup setup{usb::kVendorOut, request, value, index};
    ASSERT_EQ(device->ControlTransfer(setup, data, length, nullptr), 0u);
  }
  // The packed front-end write: register and value in five bytes masked by the token's key.
  void FrontEndPacked(uint16_t reg, uint32_t value) {
    uint8_t b[5] = {uint8_t(reg), uint8_t(((value & 0xF) << 4) | ((reg >> 8) & 0xF)), uint8_t(value >> 4),
                    uint8_t(value >> 12), uint8_t(value >> 20)};
    for (uint8_t& byte : b) byte ^= usb::protocol::AfeKeyByte(cam->Token());
    Out(kFrontEndRequest, 0, 0, b, 5);
  }
  // The older front-end write: value bits 8-23 in the value field, the register and value
  // bits 0-7 in the index, both scrambled.
  void FrontEndLegacy(uint8_t reg, uint32_t value) {
    const uint16_t key = usb::protocol::RequestKey(cam->Token());
    Out(kFrontEndRequest, uint16_t(uint16_t(value >> 8) ^ key), uint16_t(uint16_t(reg << 8 | (value & 0xFF)) ^ key));
  }

  SimCamera* cam = nullptr;
  std::unique_ptr<usb::Device> device;  // closed before the streams go
};

// Both front-end forms reach the front end's registers with their whole values: the
// packed form's 28 bits and the older form's 24.
TEST_F(SimCcdCameraTest, FrontEndWritesKeepTheirWholeValues) {
  Open(*FindProfile("SIMCCD"));
  FrontEndPacked(0x534, 0x3FFE000 + 1445);
  FrontEndPacked(0xABC, 0xFFFFFFF);
  FrontEndLegacy(0x62, 0xC7C003);
  EXPECT_EQ(cam->Register(Space::kAfe, 0x534), 0x3FFE000u + 1445);
  EXPECT_EQ(cam->Register(Space::kAfe, 0xABC), 0xFFFFFFFu);
  EXPECT_EQ(cam->Register(Space::kAfe, 0x62), 0xC7C003u);
}

}  // namespace
}  // namespace camsim
