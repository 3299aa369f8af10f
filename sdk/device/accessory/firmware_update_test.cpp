#include "device/accessory/firmware_update.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "device/accessory/package_writer.h"
#include "win/clock.h"
#include "win/virtual_clock.h"

namespace ostrel::accessory {
namespace {

// A camera's flash areas (per selected target) with a busy time after each write and
// failures to inject.
class FlashCamera : public UpdateDevice {
 public:
  bool network = false;
  uint32_t busy_polls = 2;     // busy answers after each write
  bool always_busy = false;
  int fail_page_write = 0;     // this page write (1-based, counted over the run) fails
  int corrupt_reads = 0;       // this many reads answer damaged data
  bool refuse_reload = false;
  HRESULT spi_answer = S_OK;

  std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> flash;  // (target, area)
  std::vector<std::pair<uint32_t, uint32_t>> erases;
  std::vector<uint16_t> led_states;
  std::vector<std::string> named;
  std::vector<uint8_t> spi_image;
  int resets = 0, reboots = 0, page_writes = 0;

  std::vector<uint8_t>& Area(uint32_t area) {
    std::vector<uint8_t>& a = flash[{area == 255 ? target_ : 0, area}];
    if (a.empty()) a.assign(4 * 0x10000, 0xA5);  // unerased content
    return a;
  }
  size_t Address(uint32_t position) const { return network ? position : size_t(position) * 256; }

  bool IsNetworkCamera() const override { return network; }
  HRESULT WriteFlashPage(uint32_t area, const void* data, uint32_t length, uint32_t position) override {
    if (++page_writes == fail_page_write) return E_FAIL;
    std::vector<uint8_t>& a = Area(area);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // Flash programming clears bits only: an unerased block keeps stray zeros.
    for (uint32_t i = 0; i < length; ++i) a[Address(position) + i] &= p[i];
    busy_left_ = busy_polls;
    return S_OK;
  }
  HRESULT FlashBusy(uint32_t) override {
    if (always_busy) return E_PENDING;
    return busy_left_ > 0 ? (--busy_left_, E_PENDING) : S_OK;
  }
  HRESULT ReadFlashPage(uint32_t area, void* buffer, uint32_t length, uint32_t position) override {
    std::vector<uint8_t>& a = Area(area);
    std::memcpy(buffer, a.data() + Address(position), length);
    if (corrupt_reads > 0) {
      --corrupt_reads;
      static_cast<uint8_t*>(buffer)[0] ^= 0xFF;
    }
    return S_OK;
  }
  HRESULT Erase(uint32_t area, uint32_t block) override {
    erases.push_back({area, block});
    std::vector<uint8_t>& a = Area(area);
    const size_t start = network ? 0 : size_t(block) * kUsbEraseBlock;
    const size_t end = network ? a.size() : start + kUsbEraseBlock;
    std::fill(a.begin() + ptrdiff_t(start), a.begin() + ptrdiff_t(end), 0xFF);
    return S_OK;
  }
  HRESULT SelectFlash(uint32_t target) override { return target_ = target, S_OK; }
  HRESULT ResetDevice() override { return ++resets, S_OK; }
  HRESULT Reboot() override { return ++reboots, S_OK; }
  HRESULT bFWWrite(uint32_t length, const void* data) override {
    i2c_.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    return HRESULT(length);
  }
  HRESULT bFWRead(uint32_t length, void* buffer) override {
    const uint32_t n = std::min<uint32_t>(length, uint32_t(i2c_.size()));
    std::memcpy(buffer, i2c_.data(), n);
    return HRESULT(n);
  }
  HRESULT ProgramFpgaSpi(int action, std::span<const uint8_t> image, FpgaProgress progress, void* context) override {
    EXPECT_EQ(action, 4);
    spi_image.assign(image.begin(), image.end());
    if (progress != nullptr) progress(50, context);
    return spi_answer;
  }
  HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t) override {
    EXPECT_EQ(index, 0);
    led_states.push_back(state);
    return S_OK;
  }
  HRESULT SetNamedValue(const char* name, const void* data, uint32_t length) override {
    named.push_back(name);
    if (std::string(name) == "reloadflash") return refuse_reload ? E_NOTIMPL : S_OK;
    enum_.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    return S_OK;
  }
  HRESULT QueryNamedValue(const char*, void* buffer, uint32_t length, uint32_t* received) override {
    *received = std::min<uint32_t>(length, uint32_t(enum_.size()));
    std::memcpy(buffer, enum_.data(), *received);
    return S_OK;
  }

  std::vector<uint8_t> Bytes(uint32_t target, uint32_t area, size_t length) {
    const std::vector<uint8_t>& a = flash[{target, area}];
    return std::vector<uint8_t>(a.begin(), a.begin() + ptrdiff_t(std::min(length, a.size())));
  }

 private:
  uint32_t target_ = 0;
  uint32_t busy_left_ = 0;
  std::vector<uint8_t> i2c_, enum_;
};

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
  EXPECT_EQ(std::count(cam.erases.begin(), cam.erases.end(), std::pair<uint32_t, uint32_t>{0, 0}), 1);
  EXPECT_EQ(cam.resets, 0);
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
