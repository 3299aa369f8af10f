#include "base/sensor/sensor_cooler.h"

#include "base/sensor/sensor_temperature.h"
#include "win/clock.h"

namespace ostrel {

namespace {

// One step of a sequence: a register write, then the wait the camera needs after it.
struct CoolerStep {
  uint16_t reg;
  uint32_t value;
  uint32_t sleep_ms;
};

template <size_t N>
HRESULT RunCcdSteps(RegisterPort& port, const CoolerStep (&steps)[N]) {
  for (const CoolerStep& s : steps) {
    const HRESULT hr = port.WriteCcdReg32(s.reg, s.value);
    if (FAILED(hr)) return hr;
    if (s.sleep_ms != 0) win::SleepMs(s.sleep_ms);
  }
  return S_OK;
}

constexpr uint16_t kCcdCoolerRegister = 0x2700;
constexpr uint8_t kCcdReadRequest = 0x0C;

}  // namespace

HRESULT SetFpgaReg(RegisterPort& port, uint8_t& cooler_mode, uint8_t value, uint16_t reg) {
  win::SleepMs(20);
  cooler_mode = value;
  const HRESULT hr = port.WriteRegister(reg, value);
  if (FAILED(hr)) return hr;
  win::SleepMs(100);
  return S_OK;
}

HRESULT SonyCmosSetFanSpeed(RegisterPort& port, uint8_t& cooler_mode, int32_t speed) {
  win::SleepMs(20);
  if (speed != 0) return port.WriteRegister(0xB000, 0);
  HRESULT hr = SetFpgaReg(port, cooler_mode, 0, 0x2700);
  if (FAILED(hr)) return hr;
  win::SleepMs(20);
  hr = port.WriteRegister(0xE000, 0);
  if (FAILED(hr)) return hr;
  win::SleepMs(20);
  return port.WriteRegister(0xF000, 0);
}

int32_t SonyCmosGetTecVoltage(RegisterPort& port, uint8_t cooler_mode) {
  return ReadRegisterPrimed(port, port.Revision() < 256 ? 0x7200 : 0x4600, cooler_mode);
}

HRESULT SetCcdCoolerByte(RegisterPort& port, uint8_t value) {
  const HRESULT hr = port.WriteCcdReg32(kCcdCoolerRegister, value);
  if (FAILED(hr)) return hr;
  win::SleepMs(100);
  return S_OK;
}

HRESULT SonyCcdSetTecEnable(RegisterPort& port, int32_t on) {
  if (on != 0) {
    static constexpr CoolerStep kOn[] = {{0xB000, 0, 10}, {0xD000, 0, 10}, {0xA000, 48, 20}};
    const HRESULT hr = RunCcdSteps(port, kOn);
    if (FAILED(hr)) return hr;
    return SetCcdCoolerByte(port, 1);
  }
  const HRESULT hr = SetCcdCoolerByte(port, 0);
  if (FAILED(hr)) return hr;
  static constexpr CoolerStep kOff[] = {{0xF000, 0, 10}};
  return RunCcdSteps(port, kOff);
}

HRESULT SonyCcdSetTECTarget(RegisterPort& port, int16_t target) {
  return port.WriteCcdReg32(0x2600, uint16_t(target));
}

uint32_t SonyCcdFanDuty(int32_t speed) {
  static constexpr uint32_t kDuty[] = {20, 30, 35};
  return speed >= 1 && speed <= 3 ? kDuty[speed - 1] : 100;
}

HRESULT SonyCcdSetFanSpeed(RegisterPort& port, int32_t speed) {
  if (speed == 0) {
    static constexpr CoolerStep kOff[] = {{0xE000, 0, 10}, {0xF000, 0, 10}};
    return RunCcdSteps(port, kOff);
  }
  const CoolerStep on[] = {{0xB000, 0, 10}, {0x2400, 1000, 0}, {0x2300, SonyCcdFanDuty(speed), 20}};
  return RunCcdSteps(port, on);
}

int32_t SonyCcdGetTecVoltage(RegisterPort& port) {
  constexpr uint16_t kRegister = 0x8000;
  if (FAILED(port.WriteCcdReg32(kRegister, 0)) || FAILED(port.WriteCcdReg32(kRegister, 0))) return -1;
  uint8_t b[4] = {};
  uint32_t got = 0;
  if (FAILED(port.VendorIn(kCcdReadRequest, 0, kRegister, b, 4, &got)) || got < 4) return -1;
  const uint32_t value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
  // A voltage reading fits 31 bits; anything larger is no reading (and would look
  // like a failure code to the caller).
  return value > 0x7FFFFFFFu ? -1 : int32_t(value);
}

HRESULT SonyCcdReadFpgaVersion(RegisterPort& port, uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  uint8_t b[4] = {};
  uint32_t got = 0;
  const HRESULT hr = port.VendorIn(kCcdReadRequest, 0, 0xFFF0, b, 4, &got);
  if (FAILED(hr)) return hr;
  if (got < 4) return E_FAIL;
  if (b[0] == 0x99 && b[1] == 0x99 && b[2] == 0x99 && b[3] == 0x99) return E_NOTIMPL;
  *version = uint16_t(b[2] * 256 + b[3]);
  return S_OK;
}

}  // namespace ostrel
