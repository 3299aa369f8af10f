#include "device/accessory/firmware_update.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "device/accessory/package_writer.h"
#include "device/accessory/sim_flash_camera.h"
#include "win/clock.h"
#include "win/virtual_clock.h"

namespace ostrel::accessory {
namespace {

using testing::FlashCamera;

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 13u + seed);
  return v;
}

struct Package {
  std::vector<uint8_t> sensor = Pattern(5000, 1);
  std::vector<uint8_t> firmware = Pattern(100, 2);
  std::vector<uint8_t> fpga = Pattern(9000, 3);
  std::string flags;

  FirmwarePackage Load() const {
    const std::string header = "MODEL CamA\nSENSOR 0 " + std::to_string(sensor.size()) + "\nFIRMWARE 1.2.3 " +
                               std::to_string(sensor.size()) + " " + std::to_string(firmware.size()) + "\nFPGA 1.0 " +
                               std::to_string(sensor.size() + firmware.size()) + " " + std::to_string(fpga.size()) +
                               "\n" + flags;
    FirmwarePackage p;
    EXPECT_TRUE(LoadFirmwarePackageBytes(
        testing::WritePackage(header, {{0, sensor},
                                       {uint32_t(sensor.size()), firmware},
                                       {uint32_t(sensor.size() + firmware.size()), fpga}}),
        p));
    return p;
  }
};

std::vector<int>* Record(std::vector<int>& v) { return &v; }
void OnProgress(int percent, void* context) { static_cast<std::vector<int>*>(context)->push_back(percent); }

bool Monotone(const std::vector<int>& v) { return std::is_sorted(v.begin(), v.end()); }

TEST(FirmwareUpdate, WritesEverySectionAndVerifies) {
  win::VirtualClockScope clock;
  const Package pkg;
  const FirmwarePackage p = pkg.Load();
  for (const bool network : {false, true}) {
    FlashCamera cam;
    cam.network = network;
    std::vector<int> progress;
    ASSERT_EQ(RunFirmwareUpdate(cam, p, OnProgress, Record(progress)), S_OK) << network;
    EXPECT_EQ(cam.Bytes(0, 0, pkg.sensor.size()), pkg.sensor);
    EXPECT_EQ(cam.Bytes(0, 255, pkg.firmware.size()), pkg.firmware);
    EXPECT_EQ(cam.Bytes(1, 255, pkg.fpga.size()), pkg.fpga);
    // The block's unused bytes were written as 0xFF (the flash keeps any zero written).
    const std::vector<uint8_t> block = cam.Bytes(0, 255, network ? 1024 : 4096);
    EXPECT_TRUE(std::all_of(block.begin() + 100, block.end(), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_TRUE(Monotone(progress));
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(cam.led_states.back(), 0);
    EXPECT_EQ(cam.resets, 1);
    EXPECT_EQ(cam.reboots, 1);
  }
}

TEST(FirmwareUpdate, OneInjectedFailureIsRetriedAfterAPause) {
  win::VirtualClockScope clock;
  const FirmwarePackage p = Package{}.Load();
  FlashCamera cam;
  cam.fail_page_write = 3;
  std::vector<int> progress;
  const uint64_t start = win::TickCount64();
  ASSERT_EQ(RunFirmwareUpdate(cam, p, OnProgress, Record(progress)), S_OK);
  EXPECT_GE(win::TickCount64() - start, 5000u + 2000u);
  EXPECT_EQ(progress.back(), 100);
  // The sensor area was erased again by the second pass.
  EXPECT_EQ(std::count(cam.erases.begin(), cam.erases.end(), std::pair<uint32_t, uint32_t>{0, 0}), 2);
  EXPECT_EQ(cam.Bytes(1, 255, 9000), Package{}.fpga);

  FlashCamera broken;
  broken.corrupt_reads = 1000;
  EXPECT_EQ(RunFirmwareUpdate(broken, p, nullptr, nullptr), E_CRC_MISMATCH);
  EXPECT_EQ(broken.led_states.back(), 0);
}

TEST(FirmwareUpdate, ReloadModeSkipsTheReadBackAndNeedsTheReload) {
  win::VirtualClockScope clock;
  Package pkg;
  pkg.flags = "SPI 1\n";
  const FirmwarePackage p = pkg.Load();
  FlashCamera cam;
  std::vector<int> progress;
  ASSERT_EQ(RunFirmwareUpdate(cam, p, OnProgress, Record(progress)), S_OK);
  EXPECT_EQ(cam.named, std::vector<std::string>{"reloadflash"});
  EXPECT_EQ(cam.Bytes(1, 255, pkg.fpga.size()), pkg.fpga);
  EXPECT_TRUE(Monotone(progress));

  FlashCamera refusing;
  refusing.refuse_reload = true;
  EXPECT_EQ(RunFirmwareUpdate(refusing, p, nullptr, nullptr), E_NOTIMPL);
}

TEST(FirmwareUpdate, FpgaOverSpiIsNotRetried) {
  win::VirtualClockScope clock;
  Package pkg;
  pkg.flags = "MPFSPI 1\n";
  const FirmwarePackage p = pkg.Load();
  FlashCamera cam;
  cam.spi_answer = E_FAIL;
  EXPECT_EQ(RunFirmwareUpdate(cam, p, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(cam.spi_image, pkg.fpga);
  EXPECT_EQ(cam.last_action, 4);
  EXPECT_EQ(std::count(cam.erases.begin(), cam.erases.end(), std::pair<uint32_t, uint32_t>{0, 0}), 1);
  EXPECT_EQ(cam.resets, 0);

  // A successful programming ends the update at 100 (the player's own percentages are
  // placed on the FPGA's share in between).
  FlashCamera good;
  std::vector<int> progress;
  ASSERT_EQ(RunFirmwareUpdate(good, p, OnProgress, Record(progress)), S_OK);
  EXPECT_TRUE(Monotone(progress));
  EXPECT_EQ(progress.back(), 100);
}

TEST(FirmwareUpdate, FirmwareThroughNamedValueOrI2c) {
  win::VirtualClockScope clock;
  for (const char* flag : {"GIGE 1\n", "IIC 1\n"}) {
    Package pkg;
    pkg.flags = flag;
    FlashCamera cam;
    std::vector<int> progress;
    EXPECT_EQ(RunFirmwareUpdate(cam, pkg.Load(), OnProgress, Record(progress)), S_OK) << flag;
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(cam.Bytes(0, 255, 1).size(), 0u) << flag;  // nothing went to the main flash of target 0
  }
}

TEST(FlashBlock, PaddingRetriesAndBoundedBusyWait) {
  win::VirtualClockScope clock;
  const std::vector<uint8_t> data = Pattern(100, 9);
  FlashCamera cam;
  cam.Erase(0, 0);
  ASSERT_EQ(WriteFlashBlock(cam, false, 0, data.data(), 100, 0, 4096), S_OK);
  const std::vector<uint8_t> block = cam.Bytes(0, 0, 4096);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), block.begin()));
  EXPECT_TRUE(std::all_of(block.begin() + 100, block.end(), [](uint8_t b) { return b == 0xFF; }));

  cam.corrupt_reads = 4;  // the fifth attempt reads back clean
  EXPECT_EQ(WriteFlashBlock(cam, false, 0, data.data(), 100, 0, 4096), S_OK);
  EXPECT_EQ(cam.page_writes, 1 + 5);
  cam.corrupt_reads = 5;
  EXPECT_EQ(WriteFlashBlock(cam, false, 0, data.data(), 100, 0, 4096), E_CRC_MISMATCH);

  cam.always_busy = true;
  EXPECT_EQ(WriteFlashBlock(cam, true, 0, data.data(), 100, 0, 4096), E_WAIT_TIMEOUT);
}

TEST(FlashErase, LargeUsbSectionIsErasedBlockByBlock) {
  win::VirtualClockScope clock;
  Package pkg;
  pkg.sensor = Pattern(65537, 4);
  FlashCamera cam;
  ASSERT_EQ(RunFirmwareUpdate(cam, pkg.Load(), nullptr, nullptr), S_OK);
  EXPECT_EQ(std::count_if(cam.erases.begin(), cam.erases.end(), [](const auto& e) { return e.first == 0; }), 2);
  EXPECT_EQ(cam.Bytes(0, 0, pkg.sensor.size()), pkg.sensor);
}

}  // namespace
}  // namespace ostrel::accessory
