#include "base/sensor/sensor_temperature.h"

#include "base/sensor/sensor_conversions.h"
#include "win/clock.h"

namespace ostrel {

int32_t ReadRegisterPrimed(RegisterPort& port, uint16_t reg, uint8_t cooler_mode) {
  if (cooler_mode == 0) {
    if (FAILED(port.WriteRegister(reg, 0))) return -1;
    win::SleepMs(1);
    if (FAILED(port.WriteRegister(reg, 0))) return -1;
  }
  uint16_t value = 0;
  if (FAILED(port.ReadRegister(reg, &value))) return -1;
  return value;
}

int16_t SensorTemperatureFromRaw(uint16_t raw) {
  // Raw values above about 11 600 lie below the i16 range: they saturate.
  return TruncateSaturated<int16_t>(10.0 * (246.312 - raw * 0.304));
}

HRESULT ReadSensorTemperature(RegisterPort& port, int16_t* out, const SensorTemperatureTable& table) {
  if (out == nullptr) return E_POINTER;
  HRESULT hr = port.WriteRegister(table[0], table[1]);
  if (FAILED(hr)) return hr;
  hr = port.WriteRegister(table[2], table[3]);
  if (FAILED(hr)) return hr;
  uint16_t low = 0;
  uint16_t high = 0;
  hr = port.ReadRegister(table[4], &low);
  if (FAILED(hr)) return hr;
  hr = port.ReadRegister(table[5], &high);
  if (FAILED(hr)) return hr;
  *out = SensorTemperatureFromRaw(uint16_t(((high & 0xFF) << 8) | (low & 0xFF)));
  return S_OK;
}

float CcdTemperatureFromBytes(const uint8_t* bytes) {
  // The camera reports signed tenths of a degree in bytes 2 and 3.
  return float(int16_t(uint16_t((bytes[2] << 8) | bytes[3])) * 0.1);
}

float ReadCcdTemperature(RegisterPort& port) {
  constexpr uint16_t kRegister = 0x6000;
  if (FAILED(port.WriteCcdReg32(kRegister, 0)) || FAILED(port.WriteCcdReg32(kRegister, 0))) return kNoTemperature;
  uint8_t bytes[4] = {};
  uint32_t got = 0;
  if (FAILED(port.VendorIn(0x0C, 0, kRegister, bytes, 4, &got)) || got < 4) return kNoTemperature;
  return CcdTemperatureFromBytes(bytes);
}

HRESULT TemperatureTenths(float celsius, int16_t* out) {
  if (out == nullptr) return E_POINTER;
  if (celsius <= kTemperatureFailureLimit) return E_FAIL;
  *out = TruncateSaturated<int16_t>(celsius * 10.0f);
  return S_OK;
}

}  // namespace ostrel
