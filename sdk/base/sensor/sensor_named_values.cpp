#include "base/sensor/sensor_named_values.h"

#include <cstdio>
#include <cstring>

#include "base/sensor/cam.h"
#include "base/sensor/capability.h"
#include "base/sensor/sensor_name_record.h"
#include "win/clock.h"

namespace ostrel {

namespace {

constexpr uint16_t kNoValue = 0x9999;  // what the camera answers for a missing register

HRESULT ReadOemId(RegisterPort& port, const NamedValueDevice& device, void* out) {
  if ((device.caps & kCapOemId) == 0) return E_NOTIMPL;
  uint16_t high = 0;
  uint16_t low = 0;
  HRESULT hr = port.ReadRegister(0xF700, &high);
  if (FAILED(hr)) return hr;
  hr = port.ReadRegister(0xF500, &low);
  if (FAILED(hr)) return hr;
  if (high == kNoValue && low == kNoValue) return E_NOTIMPL;
  const uint32_t id = (uint32_t(high) << 16) | low;
  std::memcpy(out, &id, sizeof(id));
  return S_OK;
}

HRESULT ReadMcuVersion(RegisterPort& port, void* out) {
  HRESULT hr = port.WriteRegister(0x4F00, 1);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  uint16_t v[3] = {};
  constexpr uint16_t kRegisters[3] = {0xFD00, 0xFB00, 0xF900};
  for (int i = 0; i < 3; ++i) {
    hr = port.ReadRegister(kRegisters[i], &v[i]);
    if (FAILED(hr)) return hr;
  }
  if (v[0] == kNoValue && v[1] == kNoValue && v[2] == kNoValue) return E_NOTIMPL;
  FormatMcuVersion(v[0], v[1], v[2], static_cast<char*>(out), kNamedValueOutSize);
  return S_OK;
}

HRESULT ReadVersionText(RegisterPort& port, uint8_t request, void* out) {
  char* text = static_cast<char*>(out);
  uint32_t got = 0;
  const HRESULT hr = port.VendorIn(request, 0, 0, text, kVersionTextMax, &got);
  if (FAILED(hr)) return hr;
  if (got == 0) return E_FAIL;
  // Sixteen bytes arrive unterminated; the terminator goes after them in any case.
  text[got < kVersionTextMax ? got : kVersionTextMax] = '\0';
  return S_OK;
}

}  // namespace

void FormatMcuVersion(uint16_t a, uint16_t b, uint16_t c, char* out, size_t size) {
  std::snprintf(out, size, "%d.%d.%d.%04d%02d%02d", a & 0xFF, a >> 8, b & 0xFF, 2000 + (b >> 8), c & 0xFF,
                c >> 8);
}

HRESULT UsbReadNamedValue(RegisterPort& port, const NamedValueDevice& device, const char* key, void* out) {
  if (key == nullptr) return E_POINTER;
  if (std::strcmp(key, "revision") == 0) return port.Revision();
  if (out == nullptr) return E_POINTER;
  if (std::strcmp(key, "pid") == 0 || std::strcmp(key, "vid") == 0) {
    const uint16_t id = key[0] == 'p' ? device.product_id : device.vendor_id;
    std::memcpy(out, &id, sizeof(id));
    return S_OK;
  }
  if (std::strcmp(key, "name") == 0) return ReadName(port, static_cast<char*>(out));
  if (std::strcmp(key, "oemid") == 0) return ReadOemId(port, device, out);
  if (std::strcmp(key, "mcuversion") == 0) return ReadMcuVersion(port, out);
  if (std::strcmp(key, "fwversion") == 0) return ReadVersionText(port, 0x1E, out);
  if (std::strcmp(key, "hwversion") == 0) return ReadVersionText(port, 0x1F, out);
  return E_NOTIMPL;
}

HRESULT UsbWriteNamedValue(RegisterPort& port, const char* key, const char* value) {
  if (key == nullptr) return E_POINTER;
  if (std::strcmp(key, "name") != 0) return E_NOTIMPL;
  return WriteName(port, value);
}

}  // namespace ostrel
