// The update requests on a simulated camera's flash, and the profile rule that decides
// what requests 0x31-0x35 mean.
#include "camsim/sim_update_flash.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camsim/sensor_personality.h"
#include "win/clock.h"
#include "win/virtual_clock.h"

namespace camsim {
namespace {

constexpr FlashProfile kFlash{};
constexpr SensorProfile kFlashSensor = [] {
  SensorProfile s;
  s.flash = &kFlash;
  return s;
}();

usb::SimResult Send(SensorPersonality& device, bool in, uint8_t request, uint16_t index, std::vector<uint8_t>& data) {
  usb::ControlSetup setup;
  setup.request_type = in ? usb::kVendorIn : usb::kVendorOut;
  setup.request = request;
  setup.index = index;
  uint32_t transferred = 0;
  return device.Control(setup, data.data(), uint32_t(data.size()), transferred);
}

TEST(UpdateFlash, TheProfileDecidesWhatTheRequestsMean) {
  win::VirtualClockScope clock;
  const struct {
    bool flash, spi;
    const char* meaning;
  } kCases[] = {{false, false, "unknown"}, {true, false, "flash"}, {false, true, "spi"}, {true, true, "spi"}};
  for (const auto& c : kCases) {
    Profile profile = *FindProfile("SIMCMOS");
    profile.sensor = c.flash ? &kFlashSensor : nullptr;
    profile.fpga_spi = c.spi;
    auto camera = std::make_shared<SimCamera>(profile);
    SensorPersonality device(camera);
    std::vector<uint8_t> none;
    const usb::SimResult result = Send(device, false, 0x35, 1, none);  // select target 1 / enter SPI mode
    size_t mode_changes = 0;
    camera->WithFpgaSpi([&](SimFpgaSpi& spi) { mode_changes = spi.mode_changes.size(); });
    const std::string meaning = camera->UnknownRequests() == 1 ? "unknown"
                                : mode_changes == 1            ? "spi"
                                : device.UpdateFlash().target == 1 ? "flash"
                                                                   : "?";
    EXPECT_EQ(meaning, c.meaning) << c.flash << c.spi;
    EXPECT_EQ(result == usb::SimResult::kOk, meaning != "unknown") << c.flash << c.spi;
  }
}

// Programming clears bits only, takes its time, and a write that comes while the page
// before is still being programmed is refused.
TEST(UpdateFlash, WritesProgramBitsAndWaitForTheBusyFlag) {
  win::VirtualClockScope clock;
  Profile profile = *FindProfile("SIMCMOS");
  profile.sensor = &kFlashSensor;
  SensorPersonality device(std::make_shared<SimCamera>(profile));
  std::vector<uint8_t> page(256, 0xF0), busy(1), back(256);
  ASSERT_EQ(Send(device, false, 0x31, 2, page), usb::SimResult::kOk);
  ASSERT_EQ(Send(device, true, 0x34, 0, busy), usb::SimResult::kOk);
  EXPECT_EQ(busy[0], 1);
  std::vector<uint8_t> second(256, 0x3C);
  EXPECT_EQ(Send(device, false, 0x31, 2, second), usb::SimResult::kStall);
  EXPECT_EQ(device.FlashCommandsRefused(), 1u);
  win::SleepMs(kFlash.program_ms);
  ASSERT_EQ(Send(device, true, 0x34, 0, busy), usb::SimResult::kOk);
  EXPECT_EQ(busy[0], 0);
  ASSERT_EQ(Send(device, false, 0x31, 2, second), usb::SimResult::kOk);
  win::SleepMs(kFlash.program_ms);
  ASSERT_EQ(Send(device, true, 0x32, 2, back), usb::SimResult::kOk);
  EXPECT_EQ(back, std::vector<uint8_t>(256, 0xF0 & 0x3C));
  EXPECT_EQ(device.Flash()[2 * kUpdatePositionUnit], 0xF0 & 0x3C);
  // Erasing sets the whole 64 KiB block back to 0xFF, and takes its time.
  const uint64_t start = win::TickCount64();
  ASSERT_EQ(Send(device, true, 0x33, 0, busy), usb::SimResult::kOk);
  EXPECT_GE(win::TickCount64() - start, uint64_t(kFlash.erase_unit_ms));
  ASSERT_EQ(Send(device, true, 0x32, 2, back), usb::SimResult::kOk);
  EXPECT_EQ(back, std::vector<uint8_t>(256, 0xFF));
  // Past the end of a target: refused.
  EXPECT_EQ(Send(device, true, 0x32, uint16_t(kFlash.size / 2 / kUpdatePositionUnit), back), usb::SimResult::kStall);
}

}  // namespace
}  // namespace camsim
