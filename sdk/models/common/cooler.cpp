/*
 * Drives the cooler, fan, heater and lights through register writes on the caller's port. No state
 * is kept here: the caller owns cooler_on, SetTec and SetFan change it, and the two reads use it
 * to decide whether their register must be primed first. A CoolerRow chooses how the start-up and
 * priming writes travel.
 */
#include "models/common/cooler.h"

#include <iterator>

#include "models/frame/cooling.h"
#include "win/clock.h"

namespace ostrel {

namespace {

HRESULT WriteStartPairs(RegisterPort& port, CoolerWrites form, uint16_t pause_ms) {
  // Only the host-played form carries the pause, as a 0xFFFF entry after the first pair; the bulk
  // form ignores pause_ms.
  if (form == CoolerWrites::kSingle && pause_ms != 0) {
    const uint16_t paused[] = {kCoolerStartPairs[0], kCoolerStartPairs[1], 0xFFFF, pause_ms, kCoolerStartPairs[2],
                               kCoolerStartPairs[3], kCoolerStartPairs[4], kCoolerStartPairs[5]};
    return port.WriteRegisterList(paused, uint32_t(std::size(paused)));
  }
  if (form == CoolerWrites::kSingle) {
    return port.WriteRegisterList(kCoolerStartPairs, uint32_t(std::size(kCoolerStartPairs)));
  }
  HwList list;
  for (size_t i = 0; i + 1 < std::size(kCoolerStartPairs); i += 2) {
    list.Fpga(kCoolerStartPairs[i], kCoolerStartPairs[i + 1]);
  }
  return WriteTriples(port, list);
}

}  // namespace

HRESULT SetTec(RegisterPort& port, bool& cooler_on, bool on, const CoolerRow& row) {
  // Cleared before the first write, so every early return leaves the flag off, even when the
  // disable write itself failed.
  cooler_on = false;
  HRESULT hr = port.WriteRegister(cooler_reg::kEnable, 0);
  if (FAILED(hr)) return hr;
  if (!on) return port.WriteRegister(cooler_reg::kPowerStage, 0);
  hr = WriteStartPairs(port, row.start, row.start_pause_ms);
  if (FAILED(hr)) return hr;
  hr = port.WriteRegister(cooler_reg::kEnable, 1);
  if (FAILED(hr)) return hr;
  cooler_on = true;
  return S_OK;
}

HRESULT SetHeat(RegisterPort& port, int32_t level, const CoolerRow& row) {
  return WriteHeater(port, cooler_reg::kHeaterEnable, cooler_reg::kHeaterPeriod, level, row.heater_level4);
}

HRESULT SetTecTarget(RegisterPort& port, int16_t target) {
  win::SleepMs(20);
  return port.WriteRegister(cooler_reg::kTarget, uint16_t(target));
}

HRESULT SetFan(RegisterPort& port, bool& cooler_on, int32_t level) {
  if (level != 0) return port.WriteRegister(0x4900, 0);
  cooler_on = false;
  for (uint16_t reg : {cooler_reg::kEnable, cooler_reg::kFanOff, cooler_reg::kPowerStage}) {
    const HRESULT hr = port.WriteRegister(reg, 0);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT ReadCoolerTemperature(RegisterPort& port, bool cooler_on, int16_t* out, const CoolerRow& row) {
  if (!cooler_on) {  // a failed priming still tries the read
    (void)(row.priming == CoolerWrites::kBulk ? PrimeByBulk(port, cooler_reg::kTemperature) : PrimeByPairs(port, cooler_reg::kTemperature));
  }
  return ReadTenths(port, cooler_reg::kTemperature, out);
}

int32_t ReadCoolerValue(RegisterPort& port, bool cooler_on, uint16_t reg) {
  // Unlike in the temperature read, a failed priming ends the call. -1 cannot be mistaken for a
  // reading, since a 16-bit value gives 0 to 65535.
  if (!cooler_on && FAILED(PrimeByPairs(port, reg))) return -1;
  uint16_t value = 0;
  return FAILED(port.ReadRegister(reg, &value)) ? -1 : int32_t(value);
}

HRESULT SetLight(RegisterPort& port, int32_t state) {
  if (state == 2) return E_NOTIMPL;
  return port.WriteRegister(cooler_reg::kLight, state == 1 ? 1 : 0);
}

uint32_t LineTimeNs(uint32_t line_period, uint16_t fpga_version) {
  const double mhz = fpga_version < 1064 ? 50.3226 : 50.0;
  // The product is formed in double, so a large period does not wrap at 32 bits. The cast drops
  // the fraction: 1000 ticks at 50.3226 MHz give 19871, not 19872.
  return uint32_t(double(line_period) * 1000.0 / mhz);
}

}  // namespace ostrel
