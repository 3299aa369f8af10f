/*
 * Builds a fan control with levels, a primed temperature read and the denoise list on the shared
 * cooler registers. Stopping the fan clears the caller's cooler_on, and passing that flag on makes
 * the next ReadTemperaturePrimed write its zeros first.
 */
#include "models/common/cooler_forms.h"

#include "models/common/denoise_map.h"
#include "models/frame/cooling.h"
#include "models/common/cooler.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

uint16_t FanLevelValue(int32_t level) {
  switch (level) {
    case 1: return 450;
    case 2: return 300;
    case 4: return 0;
    default: return 150;
  }
}

HRESULT SetFanLevel(RegisterPort& port, bool& cooler_on, int32_t level, const FanStopPauses& pauses) {
  win::SleepMs(20);
  if (level != 0) {
    const HRESULT hr = port.WriteRegister(0x4900, 0);
    if (FAILED(hr)) return hr;
    return port.WriteRegister(0x4C00, FanLevelValue(level));
  }
  if (pauses.before_off != 0) win::SleepMs(pauses.before_off);
  cooler_on = false;
  HRESULT hr = port.WriteRegister(cooler_reg::kEnable, 0);
  if (pauses.after_off != 0) win::SleepMs(pauses.after_off);
  for (uint16_t reg : {cooler_reg::kFanOff, cooler_reg::kPowerStage}) {
    // Checked at the top of the loop, so a failed switch-off is answered only after
    // pauses.after_off has passed; the last write's result leaves through the final return.
    if (FAILED(hr)) return hr;
    win::SleepMs(20);
    hr = port.WriteRegister(reg, 0);
  }
  return hr;
}

HRESULT ReadTemperaturePrimed(RegisterPort& port, bool cooler_on, int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  if (!cooler_on) {
    for (int i = 0; i < 2; ++i) {
      // A failed priming write ends the read here, whereas ReadCoolerTemperature still tries it.
      if (FAILED(port.WriteRegister(cooler_reg::kTemperature, 0))) return E_FAIL;
      win::SleepMs(1);
    }
  }
  return ReadTenths(port, cooler_reg::kTemperature, temperature);
}

HwList DenoiseList(uint8_t strength) { return DenoiseCoefficientList(kDenoiseBurstMap, strength); }

}  // namespace ostrel::models::group3
