#include "device/accessory/firmware_update.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "win/clock.h"

namespace ostrel::accessory {
namespace {

constexpr uint32_t kAttempts = 5;
constexpr uint32_t kAreaSensor = 0;
constexpr uint32_t kAreaMain = 255;
constexpr uint32_t kReloadSeconds = 60;
constexpr uint32_t kRetryPauseMs = 5000;
constexpr double kFpgaShare = 68;  // points of the FPGA step: erase 10 and write 58

// Whether a failed step starts the whole sequence again.
struct Step {
  HRESULT hr;
  bool retry;
};

// One pass over the package. Owned by the update's thread.
class Pass {
 public:
  Pass(UpdateDevice& device, const FirmwarePackage& package, FpgaProgress progress, void* context)
      : dev_(device), pkg_(package), callback_(progress), context_(context) {}

  Step Run() {
    if (const Step s = Sensor(); FAILED(s.hr)) return s;
    if (const Step s = Firmware(); FAILED(s.hr)) return s;
    if (const Step s = Fpga(); FAILED(s.hr)) return s;
    win::SleepMs(2000);
    if (firmware_written_) {
      win::SleepMs(10);
      dev_.ResetDevice();
    }
    Add(2);
    return {S_OK, false};
  }

 private:
  Step Sensor() {
    const uint32_t s = pkg_.sensor_length;
    if (s == 0) return Add(10), Step{S_OK, false};
    const double unit = 10.0 / s;
    const std::span<const uint8_t> data = pkg_.Section(pkg_.sensor_offset, s);
    if (const HRESULT hr = EraseRegion(kAreaSensor, s, unit); FAILED(hr)) return {hr, true};
    win::SleepMs(10);
    return {WriteRegion(false, kAreaSensor, data, unit), true};
  }

  Step Firmware() {
    const uint32_t f = pkg_.firmware_length;
    if (f == 0) return Add(20), Step{S_OK, false};
    const double unit = 20.0 / f;
    const std::span<const uint8_t> data = pkg_.Section(pkg_.firmware_offset, f);
    HRESULT hr;
    if (pkg_.gige) {
      dev_.SetLedState(0, 2, 500);
      hr = WriteNamed(data, unit);
    } else if (pkg_.iic) {
      hr = WriteI2c(data, unit);
    } else {
      dev_.SelectFlash(0);
      win::SleepMs(10);
      hr = EraseRegion(kAreaMain, f, unit);
      win::SleepMs(10);
      if (SUCCEEDED(hr)) {
        dev_.SetLedState(0, 2, 500);
        hr = WriteRegion(false, kAreaMain, data, unit);
      }
    }
    firmware_written_ = SUCCEEDED(hr);
    return {hr, true};
  }

  Step Fpga() {
    const uint32_t g = pkg_.fpga_length;
    if (g == 0) return Add(kFpgaShare), Step{S_OK, false};
    const std::span<const uint8_t> data = pkg_.Section(pkg_.fpga_offset, g);
    if (pkg_.mpfspi) {
      dev_.SetLedState(0, 2, 500);
      // The player counts 1 to 99 per component. Passed on as they stand, the caller
      // would see the percentage fall back to 32 at the end of a successful update; so
      // they are placed on the FPGA's share of the update's scale. A failure is final.
      spi_base_ = percent_;
      const HRESULT hr = dev_.ProgramFpgaSpi(4, data, &Pass::OnSpiProgress, this);
      if (SUCCEEDED(hr)) RiseTo(spi_base_ + kFpgaShare);
      return {hr, false};
    }
    dev_.SelectFlash(1);
    dev_.SetLedState(0, 2, 1500);
    if (const HRESULT hr = EraseRegion(kAreaMain, g, 10.0 / g); FAILED(hr)) return {hr, true};
    win::SleepMs(10);
    dev_.SetLedState(0, 2, 500);
    if (const HRESULT hr = WriteRegion(pkg_.spi != 0, kAreaMain, data, 58.0 / g); FAILED(hr)) return {hr, true};
    dev_.SelectFlash(0);
    win::SleepMs(10);
    dev_.Reboot();
    return {S_OK, false};
  }

  // Every erase answer is checked: in reload mode nothing reads the flash back, so an
  // unerased block would otherwise go unnoticed.
  HRESULT EraseRegion(uint32_t area, uint32_t length, double unit) {
    if (dev_.IsNetworkCamera()) {
      const HRESULT hr = dev_.Erase(area, 0);
      if (SUCCEEDED(hr)) Add(length * unit);
      return hr;
    }
    const uint32_t blocks = uint32_t((uint64_t(length) + kUsbEraseBlock - 1) / kUsbEraseBlock);
    for (uint32_t b = 0; b < blocks; ++b) {
      if (b > 0) win::SleepMs(10);
      if (const HRESULT hr = dev_.Erase(area, b); FAILED(hr)) return hr;
      Add(double(length) * unit / blocks);
    }
    return S_OK;
  }

  HRESULT WriteRegion(bool reload, uint32_t area, std::span<const uint8_t> data, double unit) {
    const bool network = dev_.IsNetworkCamera();
    const uint32_t size = LargestFlashBlock(dev_);
    const uint32_t step = network ? 1024 : 16;
    const double weight = reload ? 1.0 : 0.5;
    const uint32_t length = uint32_t(data.size());
    const uint32_t blocks = (length + size - 1) / size;
    for (uint32_t k = 0; k < blocks; ++k) {
      const uint32_t n = std::min(size, length - k * size);
      if (const HRESULT hr = WriteFlashBlock(dev_, reload, area, data.data() + size_t(k) * size, n, k * step, size);
          FAILED(hr))
        return hr;
      Add(n * unit * weight);
    }
    if (reload) {
      // A camera that refuses to reload keeps its old FPGA: that is a failed update.
      if (const HRESULT hr = dev_.SetNamedValue("reloadflash", nullptr, 0); FAILED(hr)) return hr;
      for (uint32_t s = 0; s < kReloadSeconds; ++s) {
        win::SleepMs(1000);
        Add(1.0 / kReloadSeconds);
      }
      return S_OK;
    }
    std::vector<uint8_t> back(size_t(blocks) * size);
    for (uint32_t k = 0; k < blocks; ++k) {
      if (const HRESULT hr = dev_.ReadFlashPage(area, back.data() + size_t(k) * size, size, k * step); FAILED(hr))
        return hr;
      win::SleepMs(10);
      Add(std::min(size, length - k * size) * unit * weight);
    }
    return std::equal(data.begin(), data.end(), back.begin()) ? S_OK : E_CRC_MISMATCH;
  }

  HRESULT WriteNamed(std::span<const uint8_t> data, double unit) {
    const uint32_t length = uint32_t(data.size());
    if (const HRESULT hr = dev_.SetNamedValue("enum", data.data(), length); FAILED(hr)) return hr;
    Add(length * unit * 0.5);
    std::vector<uint8_t> back(length, 0);
    uint32_t received = 0;
    if (const HRESULT hr = dev_.QueryNamedValue("enum", back.data(), length, &received); FAILED(hr)) return hr;
    if (received < length) return E_FAIL;
    Add(length * unit * 0.5);
    return std::equal(data.begin(), data.end(), back.begin()) ? S_OK : E_CRC_MISMATCH;
  }

  HRESULT WriteI2c(std::span<const uint8_t> data, double unit) {
    const uint32_t length = uint32_t(data.size());
    if (const HRESULT hr = dev_.bFWWrite(length, data.data()); FAILED(hr)) return hr;
    Add(length * unit * 0.5);
    std::vector<uint8_t> back(length, 0);
    const HRESULT count = dev_.bFWRead(length, back.data());
    if (FAILED(count)) return count;
    if (uint32_t(count) != length) return E_FAIL;
    Add(length * unit * 0.5);
    return std::equal(data.begin(), data.end(), back.begin()) ? S_OK : E_CRC_MISMATCH;
  }

  void Add(double amount) {
    percent_ += amount;
    if (callback_ != nullptr) callback_(std::min(100, int(percent_)), context_);
  }
  void RiseTo(double percent) {
    if (percent > percent_) Add(percent - percent_);
  }
  static void OnSpiProgress(int percent, void* context) {
    Pass& self = *static_cast<Pass*>(context);
    self.RiseTo(self.spi_base_ + kFpgaShare * std::clamp(percent, 0, 99) / 99.0);
  }

  UpdateDevice& dev_;
  const FirmwarePackage& pkg_;
  FpgaProgress callback_;
  void* context_;
  double percent_ = 0;
  double spi_base_ = 0;  // the percentage when the SPI programming began
  bool firmware_written_ = false;
};

}  // namespace

HRESULT WriteFlashBlock(UpdateDevice& device, bool no_verify, uint32_t area, const uint8_t* data, uint32_t length,
                        uint32_t position, uint32_t block_size) {
  // The caller's size is checked before it sizes any buffer.
  if (block_size == 0 || block_size > LargestFlashBlock(device) || length > block_size) return E_INVALIDARG;
  win::Event* const cancel = device.Cancel();
  // A pause between steps that a stop or close of the camera cuts short: false then.
  const auto pause = [cancel] {
    if (cancel == nullptr) {
      win::SleepMs(10);
      return true;
    }
    return cancel->Wait(10) == WAIT_TIMEOUT;
  };
  std::vector<uint8_t> block(block_size, 0xFF);
  if (length > 0) std::memcpy(block.data(), data, length);
  std::vector<uint8_t> back(block_size);
  for (uint32_t attempt = 0; attempt < kAttempts; ++attempt) {
    if (const HRESULT hr = device.WriteFlashPage(area, block.data(), block_size, position); FAILED(hr)) return hr;
    if (!pause()) return E_ABORT;
    uint32_t polls = 0;
    for (; device.FlashBusy(area) == E_PENDING; ++polls) {
      if (polls == kFlashBusyPolls) return E_WAIT_TIMEOUT;
      if (!pause()) return E_ABORT;
    }
    if (no_verify) return S_OK;
    if (const HRESULT hr = device.ReadFlashPage(area, back.data(), block_size, position); FAILED(hr)) return hr;
    if (std::equal(block.begin(), block.begin() + length, back.begin())) return S_OK;
  }
  return E_CRC_MISMATCH;
}

HRESULT RunFirmwareUpdate(UpdateDevice& device, const FirmwarePackage& package, FpgaProgress progress,
                          void* context) {
  Step step{S_OK, false};
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) win::SleepMs(kRetryPauseMs);
    step = Pass(device, package, progress, context).Run();
    if (SUCCEEDED(step.hr) || !step.retry) break;
  }
  device.SetLedState(0, 0, 0);
  return step.hr;
}

}  // namespace ostrel::accessory
