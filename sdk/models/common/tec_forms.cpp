/*
 * Switches the cooler and stops the fan through ordered register writes with board-specific
 * pauses. Both functions end their off path in the same power-stage step, and the caller's flag
 * reports the cooler as on only after a complete start.
 */
#include "models/common/tec_forms.h"

#include "models/common/cooler.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

namespace {

void PauseMs(uint32_t ms) {
  if (ms != 0) win::SleepMs(ms);
}

HRESULT PowerStageOff(RegisterPort& port, const TecPauses& pauses) {
  PauseMs(pauses.before_off);
  return port.WriteRegister(cooler_reg::kPowerStage, 0);
}

}  // namespace

HRESULT SetTecPaused(RegisterPort& port, bool& cooler_on, bool on, const TecPauses& pauses) {
  cooler_on = false;
  HRESULT hr = port.WriteRegister(cooler_reg::kEnable, 0);
  if (FAILED(hr)) return hr;
  if (!on) return PowerStageOff(port, pauses);
  struct Write {
    uint16_t reg, value;
    uint32_t pause;
  };
  const Write start[] = {{0x4900, 0, pauses.after_fan}, {0x4400, 0, pauses.after_stage}, {0x4800, 0x30, 0}};
  // A pause follows only a write that succeeded. With kTecPauses10 the writes fall at 0, 10 and 20
  // ms, and the enable follows at 20 ms.
  for (const Write& w : start) {
    hr = port.WriteRegister(w.reg, w.value);
    if (FAILED(hr)) return hr;
    PauseMs(w.pause);
  }
  hr = port.WriteRegister(cooler_reg::kEnable, 1);
  if (FAILED(hr)) return hr;
  cooler_on = true;
  return S_OK;
}

HRESULT SetFanPaused(RegisterPort& port, bool& cooler_on, int32_t speed, const TecPauses& pauses) {
  // Only zero matters: 1 and 5 send the same write and leave cooler_on alone.
  if (speed != 0) return port.WriteRegister(0x4900, 0);
  cooler_on = false;
  for (uint16_t reg : {cooler_reg::kEnable, cooler_reg::kFanOff}) {
    const HRESULT hr = port.WriteRegister(reg, 0);
    if (FAILED(hr)) return hr;
  }
  return PowerStageOff(port, pauses);
}

}  // namespace ostrel::models::group3
