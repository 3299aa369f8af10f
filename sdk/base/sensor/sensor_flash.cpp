#include "base/sensor/sensor_flash.h"

namespace ostrel {

HRESULT CheckFlashRange(uint32_t operation, uint32_t address, uint32_t length, uint32_t zone_size,
                        const void* buffer) {
  const uint64_t end = uint64_t(address) + length;
  if (address >= zone_size || end > zone_size) return E_INVALIDARG;
  if (operation == kFlashErase) {
    return address % kFlashEraseUnit == 0 && length % kFlashEraseUnit == 0 ? S_OK : E_INVALIDARG;
  }
  if (buffer == nullptr || address % kFlashPage != 0 || length > kFlashPage || length % kFlashPage != 0) {
    return E_INVALIDARG;
  }
  return S_OK;
}

bool UsbFlashBusy(RegisterPort& port) {
  uint16_t value = 0;
  // A failed read reports idle: a caller polling for idle then meets the failure in
  // its next transfer instead of waiting forever.
  return SUCCEEDED(port.ReadRegister(0x2E00, &value)) && value != 0;
}

HRESULT UsbFlashBlockWrite(RegisterPort& port, int32_t block, const void* data, uint32_t length) {
  HRESULT hr = port.WriteRegister(0x3300, uint16_t(uint32_t(block)));
  if (FAILED(hr)) return hr;
  hr = port.WriteRegister(0x3500, uint16_t(uint32_t(block) >> 16));
  if (FAILED(hr)) return hr;
  hr = port.VendorOut(0xD9, 0, 0x3700, data, length);
  if (FAILED(hr)) return hr;
  return port.WriteRegister(0x2100, 1);
}

HRESULT UsbFlashBlockErase(RegisterPort& port, int32_t block, uint32_t length) {
  const uint16_t pairs[10] = {0x2500, uint16_t(uint32_t(block)), 0x2700, uint16_t(uint32_t(block) >> 16),
                              0x2900, uint16_t(length),          0x2C00, uint16_t(length >> 16),
                              0x2300, 1};
  return port.WriteRegBulk(pairs, sizeof(pairs));
}

}  // namespace ostrel
