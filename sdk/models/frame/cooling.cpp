#include "models/frame/cooling.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_cooler.h"
#include "win/clock.h"

namespace ostrel {

using namespace first_gen_reg;

namespace {
constexpr uint32_t kTriplePiece = 4092;  // whole triples per request
}  // namespace

HRESULT SetTec(RegisterPort& port, const FirstGenerationCooler& row, uint8_t& cooler_mode,
               bool on) {
  HRESULT hr = SetFpgaReg(port, cooler_mode, 0, row.tec);
  if (FAILED(hr)) return hr;
  if (!on) {
    win::SleepMs(20);
    return port.WriteRegister(kCoolerStop, 0);
  }
  const uint16_t start[] = {kSleepMarker, 20, row.fan,      0,    kSleepMarker, 20, kStartStage, 0,
                            kSleepMarker, 20, kCoolerStart, 0x30, kSleepMarker, 20};
  hr = port.WriteRegisterList(start, uint32_t(std::size(start)));
  if (FAILED(hr)) return hr;
  // SetFpgaReg stores the mode before its write: the flag follows only a write that
  // went through.
  uint8_t mode = cooler_mode;
  hr = SetFpgaReg(port, mode, 1, row.tec);
  if (FAILED(hr)) return hr;
  cooler_mode = mode;
  return S_OK;
}

HRESULT SetTecTarget(RegisterPort& port, const FirstGenerationCooler& row, int16_t target) {
  win::SleepMs(20);
  return port.WriteRegister(row.target, uint16_t(target));
}

HRESULT SetFan(RegisterPort& port, const FirstGenerationCooler& row, uint8_t& cooler_mode,
               int32_t speed) {
  win::SleepMs(20);
  if (speed != 0) return port.WriteRegister(row.fan, 0);
  const HRESULT hr = SetFpgaReg(port, cooler_mode, 0, row.tec);
  if (FAILED(hr) && row.fan_stop_checks_switch) return hr;
  const uint16_t stop[] = {kSleepMarker, 20, kFanStop, 0, kSleepMarker, 20, kCoolerStop, 0};
  return port.WriteRegisterList(stop, uint32_t(std::size(stop)));
}

HRESULT SetHeat(RegisterPort& port, const FirstGenerationCooler& row, int32_t level) {
  const HRESULT hr =
      WriteHeater(port, row.heater_enable, row.heater_level, level, row.heater_level4);
  return level == 0 && !row.heater_off_result ? S_OK : hr;
}

HRESULT ReadCoolerTemperature(RegisterPort& port, const FirstGenerationCooler& row,
                              uint8_t cooler_mode, int16_t* out) {
  if (cooler_mode == 0)
    (void)PrimeByPairs(port, row.temperature);  // a failed priming still tries the read
  return ReadTenths(port, row.temperature, out);
}

uint16_t HeaterLevelValue(int32_t level, uint16_t level4) {
  switch (level) {
    case 2:
      return 250;
    case 3:
      return 150;
    case 4:
      return level4;
    default:
      return 350;
  }
}

HRESULT WriteHeater(RegisterPort& port, uint16_t enable_reg, uint16_t level_reg, int32_t level,
                    uint16_t level4) {
  if (level == 0) return port.WriteRegister(enable_reg, 0);
  const HRESULT hr = port.WriteRegister(level_reg, HeaterLevelValue(level, level4));
  if (FAILED(hr)) return hr;
  return port.WriteRegister(enable_reg, 1);
}

HRESULT PrimeByPairs(RegisterPort& port, uint16_t reg) {
  const uint16_t pairs[] = {reg, 0, kSleepMarker, 1, reg, 0, kSleepMarker, 1};
  return port.WriteRegisterList(pairs, uint32_t(std::size(pairs)));
}

HRESULT PrimeByBulk(RegisterPort& port, uint16_t reg) {
  HwList list;
  return WriteTriples(port, list.Fpga(reg, 0).Wait(1).Fpga(reg, 0).Wait(1));
}

HRESULT ReadTenths(RegisterPort& port, uint16_t reg, int16_t* out) {
  uint16_t raw = 0;
  const double celsius = FAILED(port.ReadRegister(reg, &raw)) ? -2732.0 : int16_t(raw) * 0.1;
  if (celsius <= -2730.0) return E_FAIL;
  *out = int16_t(std::trunc(celsius * 10.0));
  return S_OK;
}

HRESULT WriteTriples(RegisterPort& port, const HwList& list) {
  if (LogRegister()) {
    for (const HwTriple& t : list.triples())
      TraceLog("%s: 0x%04x, 0x%04x, 0x%04x", "bWriteHwBulk", t.target, t.reg, t.value);
  }
  // The wire order is little-endian whatever the host.
  std::vector<uint8_t> wire;
  wire.reserve(list.triples().size() * 6);
  for (uint16_t w : list.Words()) wire.insert(wire.end(), {uint8_t(w), uint8_t(w >> 8)});
  for (size_t at = 0; at < wire.size(); at += kTriplePiece) {
    const uint32_t piece = uint32_t(std::min<size_t>(kTriplePiece, wire.size() - at));
    const HRESULT hr = port.VendorOut(0x22, 0, 0, wire.data() + at, piece);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace ostrel
