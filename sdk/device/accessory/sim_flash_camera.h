// Test side: a camera opened for an update, with flash areas per selected target, a
// busy time after each write and failures to inject. It stands for the roads the USB
// simulator does not have: network cameras (whole-area erase, 1024-byte blocks
// addressed in bytes), the named-value and I2C firmware writes, the FPGA reload and a
// chosen SPI answer. The USB flash road runs against the simulated device
// (update_device_test.cpp).
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "device/accessory/update_entry.h"

namespace ostrel::accessory::testing {

class FlashCamera : public UpdateCamera {
 public:
  std::string model = "CamA";
  std::string hardware = "1.5";
  HRESULT open_status = S_OK;
  int closes = 0;
  int hardware_reads = 0;

  HRESULT OpenStatus() override { return open_status; }
  std::string ModelName() override { return model; }
  HRESULT HardwareVersion(std::string& text) override { return ++hardware_reads, text = hardware, S_OK; }
  void Close() override { ++closes; }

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
  int resets = 0, reboots = 0, page_writes = 0, last_action = 0;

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
    last_action = action;
    spi_image.assign(image.begin(), image.end());
    if (progress != nullptr) progress(50, context);
    return spi_answer;
  }
  HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t) override {
    if (index != 0) return E_INVALIDARG;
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

}  // namespace ostrel::accessory::testing
