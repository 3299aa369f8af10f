#include "models/group1/cooler.h"

#include <cmath>
#include <iterator>

#include "win/clock.h"

namespace ostrel {

using namespace cooler_reg;

namespace {

// Writes `reg` = 0 twice, 1 ms apart, so the next read returns a fresh value.
HRESULT Prime(RegisterPort& port, uint16_t reg) {
  const uint16_t pairs[] = {reg, 0, kSleepMarker, 1, reg, 0, kSleepMarker, 1};
  return port.WriteRegisterList(pairs, uint32_t(std::size(pairs)));
}

}  // namespace

HRESULT SetTec(RegisterPort& port, bool& cooler_on, bool on) {
  cooler_on = false;
  HRESULT hr = port.WriteRegister(kEnable, 0);
  if (FAILED(hr)) return hr;
  if (!on) return port.WriteRegister(kPowerStage, 0);
  hr = port.WriteRegisterList(kCoolerStartPairs, uint32_t(std::size(kCoolerStartPairs)));
  if (FAILED(hr)) return hr;
  hr = port.WriteRegister(kEnable, 1);
  if (FAILED(hr)) return hr;
  cooler_on = true;
  return S_OK;
}

HRESULT SetHeat(RegisterPort& port, int32_t level) {
  if (level == 0) return port.WriteRegister(kHeaterEnable, 0);
  const uint16_t period = level == 2 ? 250 : level == 3 ? 150 : level == 4 ? 0 : 350;
  const HRESULT hr = port.WriteRegister(kHeaterPeriod, period);
  if (FAILED(hr)) return hr;
  return port.WriteRegister(kHeaterEnable, 1);
}

HRESULT SetTecTarget(RegisterPort& port, int16_t target) {
  win::SleepMs(20);
  return port.WriteRegister(kTarget, uint16_t(target));
}

HRESULT SetFan(RegisterPort& port, bool& cooler_on, int32_t level) {
  if (level != 0) return port.WriteRegister(0x4900, 0);
  cooler_on = false;
  for (uint16_t reg : {kEnable, kFanOff, kPowerStage}) {
    const HRESULT hr = port.WriteRegister(reg, 0);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT ReadCoolerTemperature(RegisterPort& port, bool cooler_on, int16_t* out) {
  if (!cooler_on) (void)Prime(port, kTemperature);  // a failed priming still tries the read
  uint16_t raw = 0;
  const double celsius = FAILED(port.ReadRegister(kTemperature, &raw)) ? -2732.0 : int16_t(raw) * 0.1;
  if (celsius <= -2730.0) return E_FAIL;
  *out = int16_t(std::trunc(celsius * 10.0));
  return S_OK;
}

int32_t ReadCoolerValue(RegisterPort& port, bool cooler_on, uint16_t reg) {
  if (!cooler_on && FAILED(Prime(port, reg))) return -1;
  uint16_t value = 0;
  return FAILED(port.ReadRegister(reg, &value)) ? -1 : int32_t(value);
}

HRESULT SetLight(RegisterPort& port, int32_t state) {
  if (state == 2) return E_NOTIMPL;
  return port.WriteRegister(kLight, state == 1 ? 1 : 0);
}

uint32_t LineTimeNs(uint32_t line_period, uint16_t fpga_version) {
  const double mhz = fpga_version < 1064 ? 50.3226 : 50.0;
  return uint32_t(double(line_period) * 1000.0 / mhz);
}

}  // namespace ostrel
